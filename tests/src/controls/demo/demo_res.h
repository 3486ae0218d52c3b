// Ids of the controls demo's resources, read by rcc and by C++: the program's own ids (and its
// bitmaps) where the demo shows the program's controls, and ids of its own for the second copies.
#pragma once

#include "../../../../src/res/resource.h"

#define IDD_DEMO 300
#define IDC_EXIT_HELD 1101
#define IDC_SUSPEND_DOWN 1106
#define IDC_HIDE_PEERS_CHECKED 1113
#define IDC_HIDE_SECURE_CHECKED 1114
#define IDC_SOUND_OFF_CHECKED 1115
#define IDC_SPEED_VALUE 1117
#define IDC_FONTSIZE_VALUE 1118
#define IDC_DEMO_LANGUAGE 1202
#define IDC_DEMO_ABOUT 1200
