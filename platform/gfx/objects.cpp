// The object table, stock objects, pens, brushes, fonts and object queries.
#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "platform/base/lasterror.h"
#include "platform/gfx/gdi_impl.h"

namespace gfx {
namespace {

struct Table {
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
  // The handles looked up last, by their low bits (a paint asks for the same few DCs, fonts and
  // brushes over and over); an entry points into the map, whose elements stay in place until erased.
  struct Recent {
    std::uintptr_t handle = 0;
    const std::shared_ptr<Object>* object = nullptr;
  };
  std::array<Recent, 64> recent{};
  Recent& Slot(std::uintptr_t handle) { return recent[(handle >> 3) & 63]; }
  // Handle values start high so that COLOR_* + 1 brush values can never be mistaken for one, and
  // are never reused.
  std::uintptr_t next = 0x10000;
};

Table& table() {
  static Table* t = new Table;  // outlives every static destructor that may release a handle
  return *t;
}

// The DC looked up last, apart and outside the table (no first-use check on the way): every
// drawing call asks for it, between the pens and brushes a paint makes and deletes, whose new
// handles would push it out of its slot. Handles are never reused, and erasing one forgets it.
struct LastDc {
  std::uintptr_t handle = 0;
  DcObject* dc = nullptr;
};
constinit LastDc lastDc;

}  // namespace

// Takes over the caller's reference, so the table entry keeps the object alive until it is erased.
// Values advance by 8: the first handle is 0x10000, the next 0x10008.
HGDIOBJ Insert(std::shared_ptr<Object> object) {
  Table& t = table();
  std::uintptr_t value = t.next;
  t.next += 8;
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HGDIOBJ>(value);
}

namespace {
const std::shared_ptr<Object>* Find(const void* handle) {
  Table& t = table();
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  Table::Recent& slot = t.Slot(value);
  if (slot.handle == value && slot.object) return slot.object;
  auto it = t.objects.find(value);
  if (it == t.objects.end()) return nullptr;
  slot = {value, &it->second};
  return &it->second;
}
}  // namespace

std::shared_ptr<Object> Lookup(const void* handle) {
  const std::shared_ptr<Object>* found = Find(handle);
  return found ? *found : nullptr;
}

void Erase(const void* handle) {
  Table& t = table();
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  if (t.Slot(value).handle == value) t.Slot(value) = {};
  if (lastDc.handle == value) lastDc = {};
  t.objects.erase(value);
}

DcObject* LookupDC(HDC hdc) {
  const auto value = reinterpret_cast<std::uintptr_t>(hdc);
  if (value && lastDc.handle == value) return lastDc.dc;
  const std::shared_ptr<Object>* found = Find(hdc);
  if (!found || (*found)->kind != Kind::DC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  lastDc = {value, static_cast<DcObject*>(found->get())};
  return lastDc.dc;
}

std::shared_ptr<BitmapObject> LookupBitmap(const void* handle) { return LookupAs<BitmapObject>(handle, Kind::Bitmap); }

// A system-colour brush leaves log.lbColor unset, so read a brush's colour through here rather
// than from log.
COLORREF BrushObject::Color() const { return sysColor >= 0 ? SysColor(sysColor) : log.lbColor; }

namespace {

// Slots that MakeStocks does not fill stay null, which is how GetStockObject recognises an index
// with no object behind it.
std::array<HGDIOBJ, 18>& stocks() {
  static std::array<HGDIOBJ, 18> s{};
  return s;
}

HGDIOBJ MakeStockPen(int style, COLORREF color) {
  auto p = std::make_shared<PenObject>();
  p->stock = true;
  p->log.lopnStyle = static_cast<UINT>(style);
  p->log.lopnWidth = {1, 0};
  p->log.lopnColor = color;
  return Insert(p);
}

HGDIOBJ MakeStockBrush(UINT style, COLORREF color) {
  auto b = std::make_shared<BrushObject>();
  b->stock = true;
  b->log.lbStyle = style;
  b->log.lbColor = color;
  return Insert(b);
}

HGDIOBJ MakeStockFont() {
  auto f = std::make_shared<FontObject>();
  f->stock = true;
  f->log.lfHeight = 12;
  f->log.lfWeight = FW_NORMAL;
  f->log.lfCharSet = DEFAULT_CHARSET;
  std::u16string_view name = u"Tahoma";
  std::copy(name.begin(), name.end(), f->log.lfFaceName);
  return Insert(f);
}

void MakeStocks() {
  auto& s = stocks();
  // Slot 0 doubles as the "already built" mark. This relies on WHITE_BRUSH being index 0, as in
  // the Windows API, so that entry must stay among those filled below.
  if (s[0]) return;
  s[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
  s[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
  s[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
  s[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
  s[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
  s[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
  s[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
  s[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
  s[NULL_PEN] = MakeStockPen(PS_NULL, 0);
  s[SYSTEM_FONT] = MakeStockFont();
  s[DEFAULT_GUI_FONT] = MakeStockFont();
}

}  // namespace
}  // namespace gfx

using namespace gfx;

HGDIOBJ GetStockObject(int index) {
  MakeStocks();
  // The range test has to come first, because a negative index cast to size_t would become a huge
  // subscript.
  if (index < 0 || index >= static_cast<int>(stocks().size()) || !stocks()[static_cast<std::size_t>(index)]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return stocks()[static_cast<std::size_t>(index)];
}

BOOL DeleteObject(HGDIOBJ object) {
  auto o = Lookup(object);
  if (!o || o->kind == Kind::DC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;
  Erase(object);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  auto o = Lookup(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    case Kind::DC: return static_cast<DcObject&>(*o).memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

namespace {
// With no buffer, returns the size needed and ignores the size argument. A short buffer receives
// just the leading bytes: size 4 copies 4 bytes and returns 4. A zero or negative size copies
// nothing and returns 0.
template <typename T>
int CopyOut(const T& value, int size, void* buffer) {
  if (!buffer) return static_cast<int>(sizeof(T));
  if (size < static_cast<int>(sizeof(T))) {
    if (size <= 0) return 0;
    std::memcpy(buffer, &value, static_cast<std::size_t>(size));
    return size;
  }
  std::memcpy(buffer, &value, sizeof(T));
  return static_cast<int>(sizeof(T));
}
}  // namespace

int GetObject(HGDIOBJ object, int size, void* buffer) {
  auto o = Lookup(object);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->kind) {
    case Kind::Pen: return CopyOut(static_cast<PenObject&>(*o).log, size, buffer);
    case Kind::Brush: {
      LOGBRUSH lb = static_cast<BrushObject&>(*o).log;
      lb.lbColor = static_cast<BrushObject&>(*o).Color();
      return CopyOut(lb, size, buffer);
    }
    case Kind::Font: return CopyOut(static_cast<FontObject&>(*o).log, size, buffer);
    case Kind::Bitmap: {
      auto& b = static_cast<BitmapObject&>(*o);
      BITMAP bm;
      bm.bmType = 0;
      bm.bmWidth = b.surface->UnitWidth();
      bm.bmHeight = b.surface->UnitHeight();
      bm.bmPlanes = 1;
      if (b.surface->IsMonochrome()) {
        bm.bmBitsPixel = 1;
        bm.bmWidthBytes = ((bm.bmWidth + 15) / 16) * 2;
      } else {
        bm.bmBitsPixel = 32;
        bm.bmWidthBytes = bm.bmWidth * 4;
      }
      bm.bmBits = b.dibBits;
      return CopyOut(bm, size, buffer);
    }
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  LOGPEN lp;
  lp.lopnStyle = static_cast<UINT>(style);
  lp.lopnWidth = {width, 0};
  lp.lopnColor = color;
  return CreatePenIndirect(&lp);
}

// CreatePen also ends up here, so both entry points share the same checks. Styles other than
// solid, dash and null are refused.
HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen || (pen->lopnStyle != PS_SOLID && pen->lopnStyle != PS_DASH && pen->lopnStyle != PS_NULL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<PenObject>();
  p->log = *pen;
  // Keeps the 24 colour bits and drops the top byte; the caller's structure is not touched.
  p->log.lopnColor &= 0xFFFFFF;
  if (p->log.lopnWidth.x < 0) p->log.lopnWidth.x = 0;
  return static_cast<HPEN>(Insert(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<BrushObject>();
  b->log.lbStyle = BS_SOLID;
  b->log.lbColor = color & 0xFFFFFF;
  return static_cast<HBRUSH>(Insert(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bm = LookupBitmap(bitmap);
  if (!bm) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto b = std::make_shared<BrushObject>();
  b->log.lbStyle = BS_PATTERN;
  const Surface& src = *bm->surface;
  b->pattern = std::make_shared<Surface>(src.Width(), src.Height(), src.IsMonochrome());
  // Copies pixels row by row, so later drawing into the bitmap, or deleting it, does not change
  // the brush.
  for (int y = 0; y < src.Height(); ++y) std::copy_n(src.Row(y), src.Width(), b->pattern->Row(y));
  return static_cast<HBRUSH>(Insert(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (brush->lbStyle == BS_SOLID) return CreateSolidBrush(brush->lbColor);
  // Hands out the shared stock handle rather than a new object, so a later DeleteObject on it is
  // harmless.
  if (brush->lbStyle == BS_NULL) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  // For a pattern brush, lbHatch carries the bitmap handle.
  if (brush->lbStyle == BS_PATTERN) return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}

HFONT CreateFontIndirect(const LOGFONTW* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto f = std::make_shared<FontObject>();
  f->log = *font;
  // Forces a terminator, because the caller's array may be filled to the last character and
  // readers of the name would run past its end.
  f->log.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Insert(f));
}

// ---- System colours --------------------------------------------------------------------------------

namespace gfx {
namespace {

// The CE headers tag system-colour indices with this bit; both forms are accepted.
constexpr int kSysColorIndexFlag = 0x40000000;

// Filled once with defaults on first use, then changed in place by SetSysColors. Entries not
// assigned below start as 0, which is black.
std::array<COLORREF, SYSCOLOR_COUNT>& sysColors() {
  static std::array<COLORREF, SYSCOLOR_COUNT> c = [] {
    std::array<COLORREF, SYSCOLOR_COUNT> a{};
    a[COLOR_SCROLLBAR] = RGB(192, 192, 192);
    a[COLOR_BACKGROUND] = RGB(255, 255, 255);
    a[COLOR_ACTIVECAPTION] = RGB(0, 90, 180);
    a[COLOR_INACTIVECAPTION] = RGB(128, 128, 128);
    a[COLOR_MENU] = RGB(255, 255, 255);
    a[COLOR_WINDOW] = RGB(255, 255, 255);
    a[COLOR_WINDOWFRAME] = RGB(0, 0, 0);
    a[COLOR_MENUTEXT] = RGB(0, 0, 0);
    a[COLOR_WINDOWTEXT] = RGB(0, 0, 0);
    a[COLOR_CAPTIONTEXT] = RGB(255, 255, 255);
    a[COLOR_ACTIVEBORDER] = RGB(192, 192, 192);
    a[COLOR_INACTIVEBORDER] = RGB(192, 192, 192);
    a[COLOR_APPWORKSPACE] = RGB(128, 128, 128);
    a[COLOR_HIGHLIGHT] = RGB(0, 90, 180);
    a[COLOR_HIGHLIGHTTEXT] = RGB(255, 255, 255);
    a[COLOR_BTNFACE] = RGB(192, 192, 192);
    a[COLOR_BTNSHADOW] = RGB(128, 128, 128);
    a[COLOR_GRAYTEXT] = RGB(128, 128, 128);
    a[COLOR_BTNTEXT] = RGB(0, 0, 0);
    a[COLOR_INACTIVECAPTIONTEXT] = RGB(224, 224, 224);
    a[COLOR_BTNHIGHLIGHT] = RGB(255, 255, 255);
    a[COLOR_3DDKSHADOW] = RGB(0, 0, 0);
    a[COLOR_3DLIGHT] = RGB(224, 224, 224);
    a[COLOR_INFOTEXT] = RGB(0, 0, 0);
    a[COLOR_INFOBK] = RGB(255, 255, 225);
    a[COLOR_STATIC] = RGB(255, 255, 255);
    a[COLOR_STATICTEXT] = RGB(0, 0, 0);
    a[COLOR_GRADIENTACTIVECAPTION] = RGB(90, 150, 220);
    a[COLOR_GRADIENTINACTIVECAPTION] = RGB(192, 192, 192);
    return a;
  }();
  return c;
}

// Strips the flag, then checks the range: 0x40000005 becomes 5, while a negative or too large
// index becomes -1. Code that subscripts the colour table goes through this first.
int SysIndex(int index) {
  index &= ~kSysColorIndexFlag;
  return (index >= 0 && index < SYSCOLOR_COUNT) ? index : -1;
}

}  // namespace

COLORREF SysColor(int index) {
  int i = SysIndex(index);
  // An invalid index yields 0, which a caller cannot tell from real black.
  return i < 0 ? 0 : sysColors()[static_cast<std::size_t>(i)];
}

std::shared_ptr<BrushObject> LookupBrush(HBRUSH brush) {
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  // Small values are colour indices plus one: 6 means index 5. Zero is left out, so a null brush
  // falls through to the table lookup and yields nullptr.
  if (value >= 1 && value <= SYSCOLOR_COUNT) {
    // This brush is never inserted in the table; it has no handle and lives only as long as the
    // returned pointer.
    auto b = std::make_shared<BrushObject>();
    b->log.lbStyle = BS_SOLID;
    b->sysColor = static_cast<int>(value - 1);
    return b;
  }
  return LookupAs<BrushObject>(brush, Kind::Brush);
}

}  // namespace gfx

DWORD GetSysColor(int index) { return SysColor(index); }

HBRUSH GetSysColorBrush(int index) {
  // One brush per colour, made on first request and then reused. Marking it stock keeps
  // DeleteObject from invalidating the cached handle.
  static std::array<HBRUSH, SYSCOLOR_COUNT> brushes{};
  int i = gfx::SysIndex(index);
  if (i < 0) return nullptr;
  auto& slot = brushes[static_cast<std::size_t>(i)];
  if (!slot) {
    auto b = std::make_shared<BrushObject>();
    b->stock = true;
    b->log.lbStyle = BS_SOLID;
    b->sysColor = i;
    slot = static_cast<HBRUSH>(Insert(b));
  }
  return slot;
}

BOOL SetSysColors(int count, const int* indices, const COLORREF* colors) {
  // A count of zero is accepted even with null arrays.
  if (count < 0 || (count > 0 && (!indices || !colors))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (int k = 0; k < count; ++k) {
    int i = gfx::SysIndex(indices[k]);
    // Unknown indices are skipped without failing the call, and if an index is repeated the last
    // colour wins. Brushes holding that index pick up the change at their next Color() call.
    if (i >= 0) gfx::sysColors()[static_cast<std::size_t>(i)] = colors[k] & 0xFFFFFF;
  }
  return TRUE;
}
