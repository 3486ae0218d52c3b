// Code-page conversion. The device's 8-bit code page (CP_ACP) decodes UTF-8 and takes any byte that
// does not begin a valid UTF-8 sequence as Windows-1252, so names from old and new radios both read.
#pragma once

#include "platform/base/wintypes.h"

inline constexpr UINT CP_ACP = 0;

// As documented: srcLength -1 converts up to and including the terminating zero; dstLength 0 asks
// for the number of wide characters needed. Returns the number of wide characters, or 0 with the
// last-error code ERROR_INSUFFICIENT_BUFFER or ERROR_INVALID_PARAMETER (other code pages).
// Conversion never fails on the bytes themselves.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLength, LPWSTR dst, int dstLength);
