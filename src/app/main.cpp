// Fernwick: the five global objects, in the order they are built (and, reversed, destroyed), and
// the entry point, which hands the device to its host.
#include "platform/host/host.h"
#include "src/app/MainApp.h"
#include "src/netdata/NetworkTable.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Settings.h"
#include "src/wifi/WifiVarn.h"

CMainApp theApp;
CSettings g_Settings;
CLanguageStrings g_LanguageStrings;
CNetworkTable g_NetworkTable(g_Settings, g_LanguageStrings);
CWifiVarn g_WifiVarn;  // opens the driver

int main(int argc, char** argv) { return DeviceMain(argc, argv); }
