// The program's global objects as the scanner page reaches them, in their order.
#include "src/netdata/NetworkTable.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Settings.h"
#include "src/wifi/WifiVarn.h"

CSettings g_Settings;
CLanguageStrings g_LanguageStrings;
CNetworkTable g_NetworkTable(g_Settings, g_LanguageStrings);
CWifiVarn g_WifiVarn;
