// Ids of the controls demo's resources, read by rcc and by C++.
#pragma once

#define IDD_DEMO 300
#define IDC_EXIT 1000
#define IDC_EXIT_HELD 1001
#define IDC_SUSPEND 1006
#define IDC_SUSPEND_DOWN 1007
#define IDC_SPEED 1010
#define IDC_FONTSIZE 1011
#define IDC_SPEED_VALUE 1012
#define IDC_PEERS 1013
#define IDC_SECURE 1014
#define IDC_SOUND 1015
#define IDC_FONTSIZE_VALUE 1016
#define IDC_PEERS_CHECKED 1023
#define IDC_SECURE_CHECKED 1024
#define IDC_SOUND_CHECKED 1025
#define IDC_SPEED_LABEL 1026
#define IDC_FONTSIZE_LABEL 1027
