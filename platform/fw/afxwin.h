// The whole framework in one include, as the program's sources use it.
#pragma once

#include "platform/fw/app.h"
#include "platform/fw/cstring.h"
#include "platform/fw/dc.h"
#include "platform/fw/dialog.h"
#include "platform/fw/gdiobj.h"
#include "platform/fw/object.h"
#include "platform/fw/types.h"
#include "platform/fw/wnd.h"
#include "platform/ui/resdefs.h"
