// Resource ids shared by the resource script and the program's code. Plain #define lines: the
// resource compiler reads this file too.
#pragma once

// String table: language L owns ids IDS_LANGUAGE_BASE + IDS_LANGUAGE_BLOCK * L + offset.
#define IDS_LANGUAGE_BASE 2000
#define IDS_LANGUAGE_BLOCK 200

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

// Flag bitmaps, 16 x 10, one per language.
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
