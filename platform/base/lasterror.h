// The per-thread last-error code that every failing platform call sets.
#pragma once

#include "platform/base/wintypes.h"

DWORD GetLastError();
void SetLastError(DWORD code);
