// Ids of the tab strip demonstration's resources, read by rcc and by C++.
#pragma once

#define IDD_TABDEMO 102
#define IDD_TABPAGE 148
#define IDC_TABS 1009
#define IDC_PAGE_TEXT 1019
