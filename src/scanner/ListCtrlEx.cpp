#include "src/scanner/ListCtrlEx.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "src/netdata/NetworkTable.h"
#include "src/options/Settings.h"
#include "src/wifi/WifiVarn.h"

IMPLEMENT_DYNAMIC(CListCtrlEx, CListCtrl)

namespace {

// A reflected notification the list answers with 1 and nothing else.
constexpr UINT kAnsweredWithOne = static_cast<UINT>(-50);

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBarFill = RGB(50, 255, 50);
constexpr COLORREF kBarSeparator = RGB(150, 150, 150);
constexpr COLORREF kBarEmpty = RGB(220, 220, 220);

// The stored font size reaches the cells unchecked, so every coordinate made from it is computed
// wide and brought back into the range of a coordinate.
int ToCoordinate(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

int FontSizeAsStored() {
  DWORD value = 0;
  g_Settings.GetValue(CSettings::FontSize, value);
  return static_cast<int>(value);
}

// The bar of DrawSignalBar, only the part inside `within` (the clip box, or less): each column is a
// box one pixel wide standing on the bottom, i pixels tall (column 0 has none), cut to it. Each is
// an opaque empty text in the background colour, set only when it changes and put back at the end.
void DrawBarWithin(CDC* dc, int left, int right, int bottom, int size, int rssi, const RECT& within) {
  const std::int64_t columns = static_cast<std::int64_t>(right) - left - 2;
  const std::int64_t first = std::max<std::int64_t>(1, static_cast<std::int64_t>(within.left) - left - 1);
  const std::int64_t end = std::min<std::int64_t>(columns, static_cast<std::int64_t>(within.right) - left - 1);
  const std::int64_t base = std::min<std::int64_t>(bottom, within.bottom);
  if (first >= end) return;
  const double v = std::fabs(static_cast<double>(rssi));
  std::int64_t filled = 0;
  if (v < 10) filled = columns;
  else if (v > 90) filled = 0;
  else filled = static_cast<std::int64_t>(std::floor(static_cast<double>(columns) - (v - 10) * 0.0125 * static_cast<double>(columns) + 0.5));
  const int step = size < 14 ? 3 : size <= 16 ? 4 : 5;
  const HDC hdc = dc->GetSafeHdc();
  const COLORREF old = ::GetBkColor(hdc);
  COLORREF current = old;
  for (std::int64_t i = first, phase = first % step; i < end; ++i, phase = phase + 1 == step ? 0 : phase + 1) {
    COLORREF colour = kBarEmpty;
    if (phase == 0 && i != columns - 1) colour = kBarSeparator;
    else if (i < filled) colour = kBarFill;
    const std::int64_t top = std::max<std::int64_t>(static_cast<std::int64_t>(bottom) - i, within.top);
    if (top >= base) continue;
    if (colour != current) ::SetBkColor(hdc, current = colour);
    const int x = static_cast<int>(left + 1 + i);
    const RECT box{x, static_cast<int>(top), x + 1, static_cast<int>(base)};
    ::ExtTextOut(hdc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
  }
  if (current != old) ::SetBkColor(hdc, old);
}

}  // namespace

CListCtrlEx::CListCtrlEx() {
  m_StarSmall.LoadBitmap(IDB_STAR_10);
  m_StarMedium.LoadBitmap(IDB_STAR_14);
  m_StarLarge.LoadBitmap(IDB_STAR_18);
}

CListCtrlEx::~CListCtrlEx() {
  m_StarLarge.DeleteObject();
  m_StarMedium.DeleteObject();
  m_StarSmall.DeleteObject();
}

// The codes OnWndMsg takes below; CListCtrl takes no reflected notification of its own.
bool CListCtrlEx::TakesReflectedNotify(UINT code) const { return code == NM_CUSTOMDRAW || code == kAnsweredWithOne; }

BOOL CListCtrlEx::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_REFLECT_BASE + WM_NOTIFY && lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == NM_CUSTOMDRAW) {
      OnCustomDraw(header, result);
      return TRUE;
    }
    if (header->code == kAnsweredWithOne) {
      *result = 1;
      return TRUE;
    }
  }
  return CListCtrl::OnWndMsg(message, wParam, lParam, result);
}

void CListCtrlEx::OnCustomDraw(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  *result = CDRF_DODEFAULT;
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      *result = CDRF_NOTIFYITEMDRAW;
      // The stored font size cannot change while the list paints: read once for the paint.
      m_FontSize = FontSizeAsStored();
      break;
    case CDDS_ITEMPREPAINT: {
      *result = CDRF_NOTIFYSUBITEMDRAW;
      const int position = static_cast<int>(draw->nmcd.dwItemSpec);
      if (position != -1) m_RowPresent = g_NetworkTable.GetByIndex(position, m_Row);
      break;
    }
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      DrawCell(draw);
      break;
    default:
      break;
  }
}

void CListCtrlEx::DrawCell(NMLVCUSTOMDRAW* draw) {
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF background = GetSysColor(COLOR_WINDOW);
  if (m_RowPresent) {
    const int column = draw->iSubItem;
    if ((column == 0 || column == 4) && m_Row.Security != 0) text = kRed;
    if (m_Row.Active == 0) text = GetSysColor(COLOR_GRAYTEXT);
    const int size = m_FontSize;
    RECT& cell = draw->nmcd.rc;
    if (column == 0) {
      // The associated network, asked of the adapter for each row.
      std::u16string adapter;
      g_Settings.GetStringValue(CSettings::Adapter, adapter);
      BYTE associated[6] = {};
      g_WifiVarn.GetPreferredMACAddress(adapter.c_str(), associated);
      if (std::memcmp(associated, m_Row.MacAddress, sizeof associated) == 0) {
        CBitmapEx* star = &m_StarLarge;
        int starSize = 18;
        if (size < 14) {
          star = &m_StarSmall;
          starSize = 10;
        } else if (size <= 16) {
          star = &m_StarMedium;
          starSize = 14;
        }
        // Signed division, rounded toward zero, as for every size.
        const std::int64_t offset = (static_cast<std::int64_t>(size) - starSize) / 2;
        star->Draw(CDC::FromHandle(draw->nmcd.hdc), cell.left, ToCoordinate(cell.top + offset));
        cell.left = ToCoordinate(static_cast<std::int64_t>(cell.left) + starSize + 2);
      }
    }
    if (column == 1 && m_Row.Active == 1) {
      const int left = cell.left;
      const int right = ToCoordinate(static_cast<std::int64_t>(left) + size + 2);
      cell.left = right;
      // The bar stays inside its cell, whatever size the setting holds: its boxes are cut to the
      // cell and the clip box, which needs no clip of its own.
      const RECT inCell{left, cell.top, std::max(left, static_cast<int>(cell.right)), cell.bottom};
      CDC* dc = CDC::FromHandle(draw->nmcd.hdc);
      RECT clip{}, within{};
      if (dc->GetClipBox(&clip) != ERROR && ::IntersectRect(&within, &clip, &inCell))
        DrawBarWithin(dc, left, right, cell.bottom, size, m_Row.Rssi, within);
    }
  }
  draw->clrText = text;
  draw->clrTextBk = background;
}

void CListCtrlEx::DrawSignalBar(CDC* dc, int left, int /*top*/, int right, int bottom, int size, int rssi) {
  RECT clip{};
  if (dc->GetClipBox(&clip) == ERROR) return;
  DrawBarWithin(dc, left, right, bottom, size, rssi, clip);
}
