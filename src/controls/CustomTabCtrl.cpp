#include "src/controls/CustomTabCtrl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/base/ustring.h"
#include "platform/kernel/clock.h"

namespace {

// Six 8 x 7 cells side by side, a row of six bytes each, most significant bit leftmost; 0 is ink.
// Cell 1 is the back triangle, cell 2 the forward one (0 and 3 the same with a bar, 4 a cross, 5
// solid ink).
constexpr BYTE kGlyphBits[7][6] = {
    {0xbd, 0xfb, 0xdf, 0xbd, 0x3c, 0x00}, {0xb9, 0xf3, 0xcf, 0x9d, 0x99, 0x00},
    {0xb1, 0xe3, 0xc7, 0x8d, 0xc3, 0x00}, {0xa3, 0xc7, 0xe3, 0xc5, 0xe7, 0x00},
    {0xb1, 0xe3, 0xc7, 0x8d, 0xc3, 0x00}, {0xb9, 0xf3, 0xcf, 0x9d, 0x99, 0x00},
    {0xbd, 0xfb, 0xdf, 0xbd, 0x3c, 0x00},
};
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 7;
constexpr int kBackCell = 1;
constexpr int kForwardCell = 2;

LOGFONT TabFontRecord(int height) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = 0;
  lf.lfEscapement = 0;
  lf.lfOrientation = 0;
  lf.lfWeight = FW_NORMAL;
  lf.lfItalic = FALSE;
  lf.lfUnderline = FALSE;
  lf.lfStrikeOut = FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_CHARACTER_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = 0;
  WideCopy(lf.lfFaceName, LF_FACESIZE, u"Tahoma");
  return lf;
}

// The larger layout on screens beyond QVGA in either direction.
bool LargeScreen() { return GetSystemMetrics(SM_CXSCREEN) > 320 || GetSystemMetrics(SM_CYSCREEN) > 320; }

int Width(const RECT& r) { return r.right - r.left; }

}  // namespace

// Strip and font double together on a large screen, 50 and 24 against 25 and 12. There is no
// window yet, so the font is set without a redraw and no layout runs.
CCustomTabCtrl::CCustomTabCtrl() {
  RegisterWindowClass();
  // 48 pixels make three 16-bit words a row, so the rows need no padding.
  m_GlyphStrip.CreateBitmap(48, kGlyphHeight, 1, 1, kGlyphBits);
  m_Colors.Background = GetSysColor(COLOR_WINDOW);
  m_Colors.TabFace = GetSysColor(COLOR_3DFACE);
  m_Colors.SelectedFace = GetSysColor(COLOR_WINDOW);
  m_Colors.TabText = GetSysColor(COLOR_BTNTEXT);
  m_Colors.SelectedText = GetSysColor(COLOR_WINDOWTEXT);
  m_Colors.Outline = GetSysColor(COLOR_BTNTEXT);
  m_Colors.Shadow = GetSysColor(COLOR_3DSHADOW);
  m_GlyphColor = GetSysColor(COLOR_BTNTEXT);
  const bool large = LargeScreen();
  m_StripHeight = large ? 50 : 25;
  const LOGFONT lf = TabFontRecord(large ? 24 : 12);
  SetTabFont(&lf, FALSE);
}

CCustomTabCtrl::~CCustomTabCtrl() {
  for (TAB_ITEM* tab : m_Tabs) delete tab;
  m_Tabs.clear();
  m_Font.DeleteObject();
  m_BoldFont.DeleteObject();
  m_GlyphStrip.DeleteObject();
}

void CCustomTabCtrl::RegisterWindowClass() {
  HINSTANCE instance = AfxGetInstanceHandle();
  WNDCLASS wc;
  // The class is shared by every instance of the control in the process, so a second constructor
  // finds it registered and leaves it alone.
  if (GetClassInfo(instance, kClassName, &wc)) return;
  wc = WNDCLASS{};
  // Without CS_DBLCLKS the second tap of a pair would come as a plain button press and
  // OnLButtonDblClk would not run.
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_3DFACE + 1));
  wc.lpszClassName = kClassName;
  if (!RegisterClass(&wc)) AfxThrowResourceException();
}

// ---- operations --------------------------------------------------------------------------------

const TAB_ITEM* CCustomTabCtrl::GetTab(int index) const {
  return index >= 0 && index < GetTabCount() ? m_Tabs[static_cast<std::size_t>(index)] : nullptr;
}

int CCustomTabCtrl::InsertTab(int index, LPCWSTR text, DWORD data) {
  if (index < 0 || index > GetTabCount()) return CTCERR_INDEXOUTOFRANGE;
  const std::u16string_view label = text ? std::u16string_view(text) : std::u16string_view();
  // Text has room for 30 characters, so 29 is the longest label that still fits with its
  // terminator.
  if (label.size() > CTC_MAX_TEXT) return CTCERR_TEXTTOOLONG;
  auto* tab = new (std::nothrow) TAB_ITEM{};
  if (!tab) return CTCERR_NOMEMORY;
  // Growing the list can throw. The list does not own the new tab at that point, so it is deleted
  // here and the failure becomes an error code.
  try {
    m_Tabs.insert(m_Tabs.begin() + index, tab);
  } catch (const std::bad_alloc&) {
    delete tab;
    return CTCERR_NOMEMORY;
  }
  WideCopy(tab->Text, CTC_MAX_TEXT + 1, label);
  tab->Data = data;
  tab->Visibility = TabVisibility::Shown;
  tab->Selected = 0;
  // Keeps the selection on the same tab: with tab 2 selected, an insertion at 1 moves it to 3. The
  // value -1 for no selection is below every valid index and stays.
  if (m_SelectedIndex >= index) ++m_SelectedIndex;
  UpdateLayout(Refresh, m_SelectedIndex);
  if (m_hWnd) Invalidate(FALSE);
  return index;
}

int CCustomTabCtrl::SelectTab(int index, BOOL byUser) {
  if (index < 0 || index >= GetTabCount()) return CTCERR_INDEXOUTOFRANGE;
  if (m_SelectedIndex >= 0 && m_SelectedIndex < GetTabCount()) m_Tabs[static_cast<std::size_t>(m_SelectedIndex)]->Selected = 0;
  m_SelectedIndex = index;
  m_Tabs[static_cast<std::size_t>(index)]->Selected = 1;
  if (byUser) {
    UpdateLayout(EnsureVisible, index);
  } else {
    // The tab is put first and Refresh then scrolls back while the last tab leaves room, so
    // choosing the last of several tabs does not leave the strip mostly empty.
    m_FirstVisible = index;
    UpdateLayout(Refresh, index);
  }
  if (m_hWnd) Invalidate(FALSE);
  return 0;
}

void CCustomTabCtrl::GetTabColors(TAB_COLORS* colors) const {
  if (colors) *colors = m_Colors;
}

void CCustomTabCtrl::SetTabColors(const TAB_COLORS* colors, BOOL redraw) {
  if (!colors) return;
  m_Colors = *colors;
  if (redraw && m_hWnd) Invalidate(FALSE);
}

void CCustomTabCtrl::SetTabFont(const LOGFONT* logFont, BOOL redraw) {
  m_Font.DeleteObject();
  m_BoldFont.DeleteObject();
  if (!logFont || !m_Font.CreateFontIndirect(logFont)) {
    const LOGFONT fallback = TabFontRecord(12);
    m_Font.CreateFontIndirect(&fallback);
  }
  // The bold font is derived from the font actually made, so it follows the fallback as well.
  // Labels are measured in bold, and a tab therefore keeps its width when it becomes selected.
  LOGFONT bold;
  m_Font.GetLogFont(&bold);
  bold.lfWeight = FW_BOLD;
  m_BoldFont.CreateFontIndirect(&bold);
  if (redraw) {
    UpdateLayout(Refresh, m_SelectedIndex);
    if (m_hWnd) Invalidate(TRUE);
  }
}

void CCustomTabCtrl::ModifyTabStyle(DWORD remove, DWORD add, UINT flags) {
  ModifyStyle(remove, add, flags);
  UpdateLayout(Refresh, m_SelectedIndex);
  if (m_hWnd) Invalidate(FALSE);
}

// ---- layout ------------------------------------------------------------------------------------

CRect CCustomTabCtrl::StripRect() const {
  // The control is only used with its band at the top, so that is the one arrangement it knows.
  CRect r;
  if (m_hWnd) GetClientRect(&r);
  r.bottom = r.top + m_StripHeight;
  return r;
}

int CCustomTabCtrl::MeasureTabs(int widest) {
  if (m_Tabs.empty()) return 0;
  const int h = m_StripHeight;
  CDC* dc = GetDC();
  CFont* old = dc ? dc->SelectObject(&m_BoldFont) : nullptr;
  int x = 0;
  for (TAB_ITEM* tab : m_Tabs) {
    CRect text;
    int w = 0;
    if (dc && dc->DrawText(tab->Text, -1, &text, DT_CALCRECT | DT_SINGLELINE) > 0) w = text.Width();
    // A caption too wide for the strip keeps its tab within it; DrawText then draws it smaller.
    w = std::min(w, std::max(0, widest - h - 4));
    tab->TabRect = CRect(x, 0, x + h + w + 4, h);
    tab->TextRect = CRect(x + h / 2, 0, x + h / 2 + w + 4, h - 1);
    x += h + w + 4;
  }
  if (dc) {
    dc->SelectObject(old);
    ReleaseDC(dc);
  }
  return m_Tabs.back()->TabRect.right;
}

// Expects rectangles fresh from MeasureTabs, since a second call on the same ones would shift them
// twice. With offset 47, tabs 69 wide and tab 2 first, the shift goes from 47 to -22 to -91, and
// tab 2 moves from 138 to 47.
void CCustomTabCtrl::PlaceTabs(int offset) {
  int shift = offset;
  const int first = m_FirstVisible;
  for (int i = 0; i < GetTabCount(); ++i) {
    TAB_ITEM* tab = m_Tabs[static_cast<std::size_t>(i)];
    if (i < first - 1) {
      tab->Visibility = TabVisibility::Hidden;
      shift -= Width(tab->TabRect);
      ::SetRectEmpty(&tab->TextRect);
    } else if (i == first - 1) {
      // The edge tab: neither drawn nor hit, its rectangles empty.
      tab->Visibility = TabVisibility::Edge;
      // The width has to be taken off before the next line empties the rectangle, or the tabs
      // after it would start too far right.
      shift -= Width(tab->TabRect);
      tab->TabRect = RECT{0, 0, 0, 0};
      tab->TextRect = RECT{0, 0, 0, 0};
    } else {
      tab->Visibility = TabVisibility::Shown;
      ::OffsetRect(&tab->TabRect, shift, 0);
      ::OffsetRect(&tab->TextRect, shift, 0);
    }
  }
}

void CCustomTabCtrl::UpdateLayout(LayoutMode mode, int index) {
  const int total = MeasureTabs();
  const int width = StripRect().Width();
  const int count = GetTabCount();
  const bool needed = !(GetStyle() & CTCS_AUTOHIDEBUTTONS) || !(count < 2 || total <= width);
  if (!needed) {
    m_BackState = m_ForwardState = kButtonHidden;
    m_FirstVisible = 0;
    PlaceTabs(0);
    return;
  }
  if (m_BackState == kButtonHidden) m_BackState = m_ForwardState = kButtonShown;
  if (count == 0) return;
  const int reserved = ReservedWidth();
  auto recompute = [&] {
    MeasureTabs(width - reserved);
    PlaceTabs(reserved);
  };
  auto lastRight = [&] { return m_Tabs.back()->TabRect.right; };
  recompute();
  switch (mode) {
    case ScrollBack:
      if (m_FirstVisible > 0) {
        --m_FirstVisible;
        recompute();
      }
      break;
    case ScrollForward:
      if (lastRight() > width && m_FirstVisible != count - 1) {
        ++m_FirstVisible;
        recompute();
      }
      break;
    case EnsureVisible:
      if (index < 0 || index >= count) break;
      while (m_FirstVisible < index) {
        const RECT& r = m_Tabs[static_cast<std::size_t>(index)]->TabRect;
        if (r.right <= width || r.left <= reserved) break;
        ++m_FirstVisible;
        recompute();
      }
      break;
    case Refresh:
      // Scroll back as far as the last tab still ends left of the strip's end; never forward.
      if (lastRight() >= width) break;
      while (true) {
        --m_FirstVisible;
        if (m_FirstVisible < 0) {
          m_FirstVisible = 0;
          recompute();
          break;
        }
        recompute();
        if (lastRight() >= width) {
          ++m_FirstVisible;
          recompute();
          break;
        }
      }
      break;
  }
}

// The buttons are tested first and win where they overlap the tabs. At h = 25 back covers x 0 to
// 23 and forward 24 to 48, while the first tab starts at 47.
int CCustomTabCtrl::HitTestTab(int x, int y) const {
  const int h = m_StripHeight;
  const int b = h - 2;
  const POINT p{x, y};
  const RECT back{0, 0, b + 1, h};
  const RECT forward{b + 1, 0, 2 * b + 3, h};
  if (m_BackState != kButtonHidden && ::PtInRect(&back, p)) return CTCHT_BACK;
  if (m_ForwardState != kButtonHidden && ::PtInRect(&forward, p)) return CTCHT_FORWARD;
  for (int i = 0; i < GetTabCount(); ++i) {
    const TAB_ITEM* tab = m_Tabs[static_cast<std::size_t>(i)];
    // A hidden tab keeps a rectangle that may lie under the point, so its visibility has to be
    // checked. An edge tab needs no such check because its rectangle is empty and contains no
    // point.
    if (tab->Visibility != TabVisibility::Hidden && ::PtInRect(&tab->TabRect, p)) return i;
  }
  return CTCHT_NOWHERE;
}

// ---- painting ----------------------------------------------------------------------------------

void CCustomTabCtrl::OnPaint() {
  m_GlyphColor = GetSysColor(COLOR_BTNTEXT);
  CPaintDC dc(this);
  const CRect strip = StripRect();
  CRect client;
  GetClientRect(&client);
  CPen outline(PS_SOLID, 1, m_Colors.Outline);
  CDC mem;
  // CPaintDC has already validated the region, so giving up here leaves the old pixels without
  // another paint message following at once.
  if (!mem.CreateCompatibleDC(&dc)) return;
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) return;
  CBitmap* oldBitmap = mem.SelectObject(&bitmap);

  CBrush background(m_Colors.Background);
  mem.FillRect(&strip, &background);

  const int h = m_StripHeight;
  const int buttons = m_BackState != kButtonHidden ? 2 : 0;
  const CRect buttonArea = buttons ? CRect(0, 0, (h - 2) * buttons + 3, h - 1) : CRect();

  for (int i = 0; i < GetTabCount(); ++i) {
    const TAB_ITEM& tab = *m_Tabs[static_cast<std::size_t>(i)];
    // The selected tab waits until the others are drawn. Neighbours share a border column, a tab's
    // right line being the next one's left, and the selected tab's outline has to end up on top.
    if (tab.Visibility != TabVisibility::Hidden && i != m_SelectedIndex) DrawTab(&mem, &outline, tab, &m_Font);
  }
  const TAB_ITEM* selected = GetTab(m_SelectedIndex);
  // A selected tab that is scrolled out must not open a gap in the base line.
  if (selected && selected->Visibility == TabVisibility::Hidden) selected = nullptr;
  if (selected) DrawTab(&mem, &outline, *selected, &m_BoldFont);

  CPen* oldPen = mem.SelectObject(&outline);
  // The buttons come after the tabs and cover whatever reaches into their area.
  if (buttons) {
    mem.Rectangle(&buttonArea);  // inside in the memory context's own white brush
    DrawScrollButton(&mem, CRect(1, 1, h - 1, h), false, m_BackState);
    DrawScrollButton(&mem, CRect(h, 1, 2 * h - 2, h), true, m_ForwardState);
  }
  // The base line, open under the selected tab. An edge tab's rectangle is all zero, so the first
  // segment then runs back to x = 0 and the line is unbroken.
  const int y = h - 1;
  const int start = buttonArea.Width();
  if (selected) {
    mem.MoveTo(start, y);
    mem.LineTo(selected->TabRect.left, y);
    mem.MoveTo(selected->TabRect.right, y);
  } else {
    mem.MoveTo(start, y);
  }
  mem.LineTo(strip.Width(), y);
  mem.SelectObject(oldPen);

  dc.BitBlt(strip.left, strip.top, strip.Width(), strip.Height(), &mem, strip.left, strip.top, SRCCOPY);
  // The bitmap is destroyed before the memory context, so it must be deselected first.
  mem.SelectObject(oldBitmap);
}

void CCustomTabCtrl::DrawTab(CDC* dc, CPen* outline, const TAB_ITEM& tab, CFont* font) {
  const bool selected = tab.Selected == 1;
  const COLORREF face = selected ? m_Colors.SelectedFace : m_Colors.TabFace;
  const COLORREF text = selected ? m_Colors.SelectedText : m_Colors.TabText;
  CBrush brush(face);
  dc->FillRect(&tab.TabRect, &brush);

  const RECT& r = tab.TabRect;
  CPen* oldPen = dc->SelectObject(outline);
  // Left, top and right; the side towards the page stays open.
  dc->MoveTo(r.left, r.bottom);
  dc->LineTo(r.left, r.top);
  dc->LineTo(r.right, r.top);
  dc->LineTo(r.right, r.bottom);

  // Text is drawn on an opaque background by default, so the background colour has to match the
  // face or a box would show behind the label.
  const COLORREF oldBk = dc->SetBkColor(face);
  const COLORREF oldText = dc->SetTextColor(text);
  CFont* oldFont = dc->SelectObject(font);
  const int d = r.bottom - r.top;
  // Half the strip height is padding on each side. For the 69-pixel tab of a 40-pixel label at
  // height 25 this leaves 45, enough for the bold text it was measured with.
  CRect label(r.left + d / 2, r.top + 2, r.right - d / 2, r.bottom - 2);
  dc->DrawText(tab.Text, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SelectObject(oldFont);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBk);
  dc->SelectObject(oldPen);
}

void CCustomTabCtrl::DrawScrollButton(CDC* dc, CRect frame, bool forward, int state) {
  // The glyph is centred before the forward frame is widened, so the extra column does not move
  // it. For the back frame at h = 25, which is 23 by 24 from (1, 1), it lands at (8, 9).
  const int x = frame.left + (frame.Width() - kGlyphWidth) / 2;
  const int y = frame.top + (frame.Height() - kGlyphHeight) / 2;
  // The forward frame shares its left column with the back frame's right one.
  if (forward) frame.left -= 1;
  dc->DrawFrameControl(&frame, DFC_BUTTON, DFCS_BUTTONPUSH | (state == kButtonHeld ? DFCS_PUSHED : 0));
  DrawGlyph(dc, x, y, forward ? kForwardCell : kBackCell);
}

void CCustomTabCtrl::DrawGlyph(CDC* dc, int x, int y, int cell) {
  CDC mono;
  CDC color;
  if (!mono.CreateCompatibleDC(dc) || !color.CreateCompatibleDC(dc)) return;
  CBitmap colorBitmap;
  if (!colorBitmap.CreateCompatibleBitmap(dc, kGlyphWidth, kGlyphHeight)) return;
  CBitmap* oldMono = mono.SelectObject(&m_GlyphStrip);
  CBitmap* oldColor = color.SelectObject(&colorBitmap);
  const int sx = kGlyphWidth * cell;
  // Ink in the glyph colour, the rest white.
  color.SetTextColor(m_GlyphColor);
  color.SetBkColor(RGB(255, 255, 255));
  // Copying from one bit per pixel to colour turns 0 bits into the text colour and 1 bits into the
  // background colour, which is why the two colours are set first.
  color.BitBlt(0, 0, kGlyphWidth, kGlyphHeight, &mono, sx, 0, SRCCOPY);
  // xor, and with the mask, xor again: ink pixels become the glyph colour, the rest keep theirs.
  const COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
  const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
  dc->BitBlt(x, y, kGlyphWidth, kGlyphHeight, &color, 0, 0, SRCINVERT);
  // For an ink pixel the mask is 0, so the destination is cleared and the last xor leaves the
  // glyph colour. Elsewhere the mask is white, and the two xors with white cancel out.
  dc->BitBlt(x, y, kGlyphWidth, kGlyphHeight, &mono, sx, 0, SRCAND);
  dc->BitBlt(x, y, kGlyphWidth, kGlyphHeight, &color, 0, 0, SRCINVERT);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBk);
  color.SelectObject(oldColor);
  // A bitmap can be selected into one context at a time, so the shared strip is released here for
  // the next glyph.
  mono.SelectObject(oldMono);
}

// Reports the background as erased, so the class brush does not flash under the strip before
// OnPaint copies it, and the page area is left alone.
BOOL CCustomTabCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- messages ----------------------------------------------------------------------------------

BOOL CCustomTabCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == TCM_ADJUSTRECT) {
    auto* rect = reinterpret_cast<RECT*>(lParam);
    // Without the container style the message is still answered, but the rectangle comes back
    // unchanged.
    if (rect && (GetStyle() & CTCS_CONTAINER)) {
      if (wParam) GetWindowRect(rect);
      else rect->top = m_StripHeight;  // only ever asked for the client rectangle, whose top is 0
    }
    *result = 0;
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CCustomTabCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  ModifyStyle(0, WS_CLIPCHILDREN);
  UpdateLayout(Refresh, -1);
}

void CCustomTabCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A collapsed window has no width to lay tabs out in; keeping the old layout preserves the
  // scroll position until a real size arrives.
  if (cx != 0 && cy != 0) UpdateLayout(Refresh, m_SelectedIndex);
}

// The index may also be a hit code. GetTab then returns null, and text, data, rectangle and
// selected flag stay zero. The record lives on the stack, which works because SendMessage returns
// after the parent has handled it.
void CCustomTabCtrl::SendTabNotify(UINT code, int index, CPoint point) {
  TAB_NOTIFY_INFO info{};
  std::memset(static_cast<void*>(&info), 0, sizeof info);  // the padding too: the record leaves the control
  info.Hdr.hwndFrom = m_hWnd;
  info.Hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  info.Hdr.code = code;
  info.Index = index;
  if (const TAB_ITEM* tab = GetTab(index)) {
    std::memcpy(info.Text, tab->Text, sizeof info.Text);
    info.Data = tab->Data;
    info.Rect = tab->TextRect;
    info.Selected = tab->Selected;
  }
  info.PointX = point.x;
  info.PointY = point.y;
  HWND parent = ::GetParent(m_hWnd);
  if (parent) ::SendMessage(parent, WM_NOTIFY, info.Hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

int CCustomTabCtrl::PressAt(int hit, UINT, CPoint point) {
  // Capture brings the button release here even when the pointer has left the control, and
  // OnLButtonUp relies on that to stop the scrolling.
  SetCapture();
  if (hit == CTCHT_NOWHERE) return hit;
  if (hit == CTCHT_BACK || hit == CTCHT_FORWARD) {
    if (hit == CTCHT_BACK) {
      m_BackState = kButtonHeld;
      UpdateLayout(ScrollBack, m_SelectedIndex);
    } else {
      m_ForwardState = kButtonHeld;
      UpdateLayout(ScrollForward, m_SelectedIndex);
    }
    Invalidate(FALSE);
    // The first step happens at the press itself, so the repeat interval is counted from here.
    m_LastStepTime = GetTickCount();
    SetTimer(kRepeatTimer, kRepeatTick);
    return hit;
  }
  if (hit != m_SelectedIndex) {
    SelectTab(hit, TRUE);
    SendTabNotify(CTCN_SELCHANGE, m_SelectedIndex, point);
  } else {
    // Tapping the selected tab again still scrolls it fully into view when it is cut off, but is
    // not reported as a change.
    SelectTab(hit, TRUE);
  }
  return hit;
}

void CCustomTabCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // The hit is taken before the notification goes out, and the same value is then acted on, so the
  // parent hears of exactly the tab that is pressed.
  const int hit = HitTestTab(point.x, point.y);
  SendTabNotify(CTCN_CLICK, hit, point);
  PressAt(hit, flags, point);
  Default();
}

void CCustomTabCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  PressAt(HitTestTab(point.x, point.y), flags, point);
  // The point is tested again because the press may have scrolled the strip and put another tab
  // under it.
  SendTabNotify(CTCN_DBLCLK, HitTestTab(point.x, point.y), point);
  Default();
}

UINT CCustomTabCtrl::OnGetDlgCode() { return DLGC_WANTARROWS; }

void CCustomTabCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key != VK_LEFT && key != VK_RIGHT) {
    CWnd::OnKeyDown(key, repeat, flags);
    return;
  }
  const int next = m_SelectedIndex + (key == VK_RIGHT ? 1 : -1);
  if (next < 0 || next >= GetTabCount()) return;
  SelectTab(next, TRUE);
  SendTabNotify(CTCN_SELCHANGE, m_SelectedIndex, CPoint(0, 0));
}

void CCustomTabCtrl::OnLButtonUp(UINT, CPoint) {
  // With the buttons hidden no repeat timer can be wanted, and their states must stay hidden, so
  // just the capture is released.
  if (m_BackState != kButtonHidden || m_ForwardState != kButtonHidden) {
    m_BackState = m_ForwardState = kButtonShown;
    Invalidate(FALSE);
    KillTimer(kRepeatTimer);
  }
  ::ReleaseCapture();
}

void CCustomTabCtrl::OnTimer(UINT_PTR id) {
  Default();
  if (id != kRepeatTimer) return;
  const DWORD now = GetTickCount();
  bool stepped = false;
  // The timer ticks every 100 ms but a step needs 500, so about every fifth tick scrolls. The
  // unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512.
  if (m_BackState == kButtonHeld && now - m_LastStepTime >= kRepeatStep) {
    UpdateLayout(ScrollBack, m_SelectedIndex);
    stepped = true;
  } else if (m_ForwardState == kButtonHeld && now - m_LastStepTime >= kRepeatStep) {
    UpdateLayout(ScrollForward, m_SelectedIndex);
    stepped = true;
  }
  if (stepped) {
    Invalidate(FALSE);
    m_LastStepTime = now;
  }
}
