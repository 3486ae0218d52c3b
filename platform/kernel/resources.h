// The program's resources: what the build compiled from its resource script (src/res/fernwick.rc,
// by tools/rcc), looked up by type and id. Strings live in blocks of 16: string n is entry n mod 16
// of block n / 16 + 1, each entry a 16-bit length and that many UTF-16 code units; an empty entry
// counts as missing. Bitmaps are BMP files without their 14-byte file header; waves are RIFF files.
#pragma once

#include <string_view>

#include "platform/base/wintypes.h"

struct RESOURCE_ENTRY {
  UINT TypeId;            // RT_* for the standard types, 0 for a named type
  const char* TypeName;   // named type ("WAVE"), or null
  UINT Id;
  const BYTE* Data;
  DWORD Size;
};

struct RESOURCE_TABLE {
  const RESOURCE_ENTRY* Entries;
  std::size_t Count;
};

// The program's compiled resources. Weak, so that a test without resources links too.
extern const RESOURCE_TABLE g_ModuleResources __attribute__((weak));

// Tests put their own resources in place (null goes back to the program's).
void SetModuleResources(const RESOURCE_TABLE* table);
const RESOURCE_TABLE* GetModuleResources();

inline const LPCWSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline const LPCWSTR RT_MENU = MAKEINTRESOURCE(4);
inline const LPCWSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline const LPCWSTR RT_STRING = MAKEINTRESOURCE(6);
inline const LPCWSTR RT_RCDATA = MAKEINTRESOURCE(10);

struct HRSRC__ { int unused; };
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

// Finds a resource by id (MAKEINTRESOURCE) and type (RT_* or a type name such as u"WAVE").
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND when there is none.
HRSRC FindResource(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// Copies string id into buffer (at most max - 1 characters, terminated); returns the characters
// copied, 0 when the string is missing or empty.
int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int max);
// The string itself, without copying; empty when missing.
std::u16string_view FindString(UINT id);

// A resource's bytes by numeric type and id; an empty view when there is none.
std::basic_string_view<BYTE> FindResourceBytes(LPCWSTR type, UINT id);
