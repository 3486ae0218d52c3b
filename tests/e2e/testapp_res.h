// Ids of the end-to-end test program's resources, read by rcc and by C++.
#pragma once

#define IDD_TEST 102
#define IDD_PAGE 148
#define IDM_PAGE 160
#define IDS_QUESTION 7
#define IDC_TICKS 1001
#define IDC_ASK 1002
#define IDC_CHECK 1003
#define IDC_ANSWER 1004
#define IDC_SCREEN 1005
#define IDC_CUSTOM 1009
#define IDC_RIGHT 1020
#define IDC_LIST 1018
