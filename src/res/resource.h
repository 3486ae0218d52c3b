// Resource ids shared by the resource script and the program's code. Plain #define lines: the
// resource compiler reads this file too.
#pragma once

// ---- Dialog templates ------------------------------------------------------------------------
#define IDD_MAIN 102      // the main window
#define IDD_SCANNER 148   // the scanner page
#define IDD_OPTIONS 149   // the options page

// Main window (IDD_MAIN).
#define IDC_EXIT 1000     // Exit button
#define IDC_SUSPEND 1006  // Suspend / Resume toggle
#define IDC_TAB 1009      // tab container ("CCustomTabCtrl")

// Scanner page (IDD_SCANNER).
#define IDC_LIST 1018     // network list (report view, owner data)
#define IDC_STATUS 1019   // status text, left
#define IDC_HINT 1020     // hint text, right
#define IDC_OSCOPE 1025   // strip chart ("OScopeCtrlClass")

// Options page (IDD_OPTIONS).
#define IDC_ABOUT 1000           // about button (image)
#define IDC_LANGUAGE 1002        // language button (flag image)
#define IDC_ADAPTER 1004         // adapter combo box
#define IDC_SPEED_SLIDER 1010    // scan-speed slider ("CustomSliderClass")
#define IDC_FONTSIZE_SLIDER 1011 // list font-size slider ("CustomSliderClass")
#define IDC_HIDE_PEERS 1013      // peers toggle
#define IDC_HIDE_SECURE 1014     // security toggle
#define IDC_SOUND_OFF 1015       // sound toggle
#define IDC_SPEED_NAME 1017      // name of the chosen speed
#define IDC_ADAPTER_LABEL 1021   // "Use adapter:"
#define IDC_SPEED_LABEL 1022     // "Scan speed:"
#define IDC_FONTSIZE_LABEL 1023  // "List font size:"

// ---- Menus -----------------------------------------------------------------------------------
// The network list's pop-up menu and its commands.
#define IDR_LIST_MENU 160
#define ID_GO_LARGE 32771
#define ID_HISTORY 32772
#define ID_CONNECT 32773
#define ID_DISCONNECT 32774

// The language menu and its commands.
#define IDR_LANGUAGE_MENU 175
#define ID_LANGUAGE_ENGLISH 32780
#define ID_LANGUAGE_FRENCH 32781
#define ID_LANGUAGE_HUNGARIAN 32782
#define ID_LANGUAGE_POLISH 32783
#define ID_LANGUAGE_PORTUGUESE 32784
#define ID_LANGUAGE_RUSSIAN 32785
#define ID_LANGUAGE_GERMAN 32786
#define ID_LANGUAGE_DUTCH 32787
#define ID_LANGUAGE_CZECH 32788
#define ID_LANGUAGE_DANISH 32789
#define ID_LANGUAGE_NORWEGIAN 32790
#define ID_LANGUAGE_ITALIAN 32791
#define ID_LANGUAGE_SWEDISH 32792
#define ID_LANGUAGE_SPANISH 32793

// ---- Bitmaps ---------------------------------------------------------------------------------
// Slider (80 x 30 track, 20 x 30 thumbs, 24-bit, on black).
#define IDB_SLIDER_TRACK 150
#define IDB_SLIDER_THUMB_PRESSED 151
#define IDB_SLIDER_THUMB 152
// Options page toggles (16 x 16 on black; 153-156 24-bit, 158-159 8-bit).
#define IDB_LOCK 153
#define IDB_LOCK_OFF 154
#define IDB_SOUND 155
#define IDB_SOUND_OFF 156
#define IDB_PEER_OFF 158
#define IDB_PEER 159
// About button: blue information "i", 16 x 15.
#define IDB_ABOUT 164
// Associated-network stars, yellow on white: 18, 10 and 14 pixels square.
#define IDB_STAR_18 187
#define IDB_STAR_10 188
#define IDB_STAR_14 189
// Activity indicator, 42 x 42 on white: no adapter (warning triangle), scanning (radio mast).
#define IDB_WARNING 185
#define IDB_SCANNING 186

// Flag bitmaps, 16 x 10, 24-bit, one per language.
#define IDB_FLAG_PORTUGUESE 170
#define IDB_FLAG_FRENCH 171
#define IDB_FLAG_ENGLISH 172
#define IDB_FLAG_HUNGARIAN 173
#define IDB_FLAG_POLISH 174
#define IDB_FLAG_RUSSIAN 176
#define IDB_FLAG_GERMAN 177
#define IDB_FLAG_DUTCH 178
#define IDB_FLAG_SWEDISH 179
#define IDB_FLAG_CZECH 180
#define IDB_FLAG_DANISH 181
#define IDB_FLAG_ITALIAN 182
#define IDB_FLAG_NORWEGIAN 183
#define IDB_FLAG_SPANISH 190

// String table: language L owns ids IDS_LANGUAGE_BASE + IDS_LANGUAGE_BLOCK * L + offset.
#define IDS_LANGUAGE_BASE 2000
#define IDS_LANGUAGE_BLOCK 200
