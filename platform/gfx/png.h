// PNG files of surfaces, for screenshots and for the images that failing drawing tests leave behind.
#pragma once

#include <string>

#include "platform/gfx/gdi.h"
#include "platform/gfx/surface.h"

// Writes the surface as an 8-bit RGB PNG to path (UTF-8). False when the file cannot be written.
bool WritePng(const Surface& surface, const std::string& path);
// The bitmap or the surface a DC draws into.
bool WritePng(HBITMAP bitmap, const std::string& path);
bool WritePng(HDC hdc, const std::string& path);
