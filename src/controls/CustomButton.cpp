#include "src/controls/CustomButton.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CCustomButton, CButton)

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kCheckSize = 16;

// Holds a one-pixel pen selected in a DC for the length of a scope. The members are initialised in
// the order they are declared, so `pen` must stay before `old`, whose initialiser selects it. The
// destructor puts the old pen back first, because a pen still selected in a DC cannot be deleted.
struct Pen {
  HDC dc;
  HPEN pen;
  HGDIOBJ old;
  Pen(HDC d, COLORREF color) : dc(d), pen(::CreatePen(PS_SOLID, 1, color)), old(::SelectObject(d, pen)) {}
  ~Pen() {
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
  // A copy would restore the old pen and delete the new one a second time.
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;
};

// A line that includes its start point and leaves out its end point.
void Line(HDC dc, COLORREF color, int x0, int y0, int x1, int y1) {
  Pen pen(dc, color);
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

void Dot(HDC dc, COLORREF color, int x, int y) { ::SetPixel(dc, x, y, color); }

void Polyline3(HDC dc, COLORREF color, POINT a, POINT b, POINT c) {
  Pen pen(dc, color);
  const POINT points[3] = {a, b, c};
  ::Polyline(dc, points, 3);
}

}  // namespace

CCustomButton::CCustomButton()
    : m_FaceColor(GetSysColor(COLOR_BTNFACE)),
      m_TextColor(GetSysColor(COLOR_BTNTEXT)),
      m_DownFaceColor(GetSysColor(COLOR_BTNFACE)),
      m_DownTextColor(GetSysColor(COLOR_BTNTEXT)) {
  RegisterWindowClass();
}

CCustomButton::~CCustomButton() {
  DeleteImages();
  FreeSurface();
}

void CCustomButton::RegisterWindowClass() {
  HINSTANCE instance = AfxGetInstanceHandle();
  WNDCLASS wc;
  // Each button constructed comes through here, so the class may be registered already.
  if (GetClassInfo(instance, kClassName, &wc)) return;
  wc = WNDCLASS{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  wc.lpszClassName = kClassName;
  RegisterClass(&wc);  // a failure is of no consequence: no window is ever made of this class
}

// ---- attaching ---------------------------------------------------------------------------------

void CCustomButton::PreSubclassWindow() {
  // The type bits must be read before ModifyStyle below replaces them with BS_OWNERDRAW; after
  // that m_Kind is the only record of what the button was.
  const DWORD style = GetStyle();
  switch (style & 0x07) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
      m_Kind = Kind::CheckBox;
      break;
    default:
      // Radio buttons and group boxes are never attached; they behave as push buttons.
      m_Kind = Kind::PushButton;
      m_Flat = (style & BS_FLAT) ? 1 : 0;
      break;
  }
  // The caption serves both states until SetTexts is called. It also overwrites texts set earlier,
  // so SetTexts has to come after the button is attached.
  GetWindowText(m_UpText);
  m_DownText = m_UpText;
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
  MakeSurface();
  CButton::PreSubclassWindow();
}

// Makes a bitmap of the client area's size and puts it in the memory DC. The DC is created once
// and kept; later calls only exchange the bitmap. If no bitmap can be made, the previous one stays
// in use.
void CCustomButton::MakeSurface() {
  CRect client;
  GetClientRect(&client);
  HDC window = ::GetDC(m_hWnd);
  if (!window) return;
  if (!m_MemDC.m_hDC) {
    m_MemDC.m_hDC = ::CreateCompatibleDC(window);
    m_OldBitmap = nullptr;
  }
  if (m_MemDC.m_hDC) {
    HBITMAP bitmap = ::CreateCompatibleBitmap(window, client.Width(), client.Height());
    if (bitmap) {
      HGDIOBJ replaced = ::SelectObject(m_MemDC.m_hDC, bitmap);
      // Only the first bitmap replaced is the DC's own; it is kept so that FreeSurface can put it
      // back. Those replaced later are earlier surfaces, deleted on the next line now that the DC
      // has let go of them.
      if (!m_OldBitmap) m_OldBitmap = replaced;
      m_MemBitmap.DeleteObject();
      m_MemBitmap.Attach(bitmap);
    }
  }
  ::ReleaseDC(m_hWnd, window);
}

// The order matters: the DC gets its own bitmap back, which frees the surface bitmap for deletion,
// and the DC goes last.
void CCustomButton::FreeSurface() {
  if (m_MemDC.m_hDC && m_OldBitmap) ::SelectObject(m_MemDC.m_hDC, m_OldBitmap);
  m_OldBitmap = nullptr;
  m_MemBitmap.DeleteObject();
  m_MemDC.DeleteDC();
}

void CCustomButton::OnSize(UINT type, int cx, int cy) {
  CButton::OnSize(type, cx, cy);
  // The surface follows the button's size, so that a button resized after it was attached is
  // drawn whole.
  BITMAP bm{};
  if (m_MemBitmap.m_hObject && m_MemBitmap.GetBitmap(&bm) && bm.bmWidth == cx && bm.bmHeight == cy) return;
  MakeSurface();
}

// ---- configuration ------------------------------------------------------------------------------

void CCustomButton::Redraw() {
  // Without a window there is nothing to repaint, so colours and layout may be set before the
  // button is attached.
  if (m_hWnd) Invalidate(TRUE);
}

void CCustomButton::SetTexts(const CString& upText, const CString& downText) {
  m_UpText = upText;
  m_DownText = downText.IsEmpty() ? upText : downText;
  ShowStateText();
  Redraw();
}

// Whoever changes m_Down calls this as well: the painters take their text from the window and not
// from m_UpText or m_DownText.
void CCustomButton::ShowStateText() {
  if (m_hWnd) SetWindowText(m_Down ? m_DownText : m_UpText);
}

// Takes over both handles. A null up image keeps the present one, and a null down image makes both
// states share the up image. The size is measured from the up image alone and used for both, so a
// pair should have equal dimensions.
void CCustomButton::SetImages(HBITMAP upImage, HBITMAP downImage) {
  const HBITMAP oldUp = m_UpImage;
  const HBITMAP oldDown = m_DownImage;
  if (upImage) {
    m_ImageWidth = 0;
    m_ImageHeight = 0;
    m_UpImage = upImage;
    BITMAP bm{};
    if (::GetObject(upImage, sizeof bm, &bm) > 0) {
      m_ImageWidth = bm.bmWidth;
      m_ImageHeight = bm.bmHeight;
    }
  }
  m_DownImage = downImage ? downImage : m_UpImage;
  // Each handle let go of is deleted once, and only when neither state still uses it.
  if (oldUp && oldUp != m_UpImage && oldUp != m_DownImage) ::DeleteObject(oldUp);
  // When both states shared one old handle, the line above has dealt with it already; oldDown !=
  // oldUp prevents a second deletion.
  if (oldDown && oldDown != oldUp && oldDown != m_UpImage && oldDown != m_DownImage) ::DeleteObject(oldDown);
  Redraw();
}

void CCustomButton::DeleteImages() {
  // A handle shared by both states is left for the next line, so that it is deleted once.
  if (m_DownImage && m_DownImage != m_UpImage) ::DeleteObject(m_DownImage);
  if (m_UpImage) ::DeleteObject(m_UpImage);
  m_DownImage = m_UpImage = nullptr;
}

void CCustomButton::SetFaceColor(COLORREF color) {
  m_FaceColor = color;
  Redraw();
}

void CCustomButton::SetDownFaceColor(COLORREF color) {
  m_DownFaceColor = color;
  Redraw();
}

void CCustomButton::SetGradientColors(COLORREF first, COLORREF second) {
  m_GradientFirst = first;
  m_GradientSecond = second;
  Redraw();
}

// The low four bits arrange text and image, as the painters read them; kGradient switches the face
// and the frame to the gradient look.
void CCustomButton::SetLayout(DWORD flags) {
  m_Layout = flags;
  m_Gradient = (flags & kGradient) ? 1 : 0;
  Redraw();
}

// Only the handle is kept, so the caller's font must outlive its use here. Null goes back to the
// memory DC's own font. Neither overload repaints; the font shows at the next paint.
void CCustomButton::SetTextFont(CFont* font) { m_Font = font ? static_cast<HFONT>(font->m_hObject) : nullptr; }

void CCustomButton::SetTextFont(HFONT font) { m_Font = font; }

// A positive factor darkens and a negative one lightens, each channel in proportion to its own
// value. At 0.2 a channel of 200 becomes 160; at -0.2 a channel of 100 becomes 120; at -0.3 a
// channel of 200 would reach 260 and stops at 255. A channel of 0 stays 0 either way. A factor of
// 0 or one beyond 1 or -1 returns the colour unshaded, with its top byte cleared.
COLORREF CCustomButton::ShadeColor(COLORREF color, double factor) {
  if (!(factor > 0.0 && factor <= 1.0) && !(factor >= -1.0 && factor < 0.0)) return color & 0x00FFFFFF;
  auto shade = [factor](BYTE c) -> BYTE {
    const double v = c;
    if (factor > 0.0) return static_cast<BYTE>(std::trunc(v - v * factor));
    if (std::trunc(v * (1.0 - factor)) >= 255.0) return 255;
    return static_cast<BYTE>(std::trunc(v + std::fabs(v * factor)));
  };
  return RGB(shade(GetRValue(color)), shade(GetGValue(color)), shade(GetBValue(color)));
}

// ---- input --------------------------------------------------------------------------------------

bool CCustomButton::Toggles() const { return m_Kind == Kind::CheckBox || (GetStyle() & BS_PUSHLIKE); }

void CCustomButton::Press() {
  if (!IsWindowEnabled()) return;
  if (!Toggles()) {
    m_Down = 1;
    ShowStateText();
  }
  // A toggle keeps its state until the tap ends on it; meanwhile the platform button reports it
  // as selected and it is drawn in the look of its other state.
  Redraw();
}

void CCustomButton::OnLButtonDown(UINT, CPoint) {
  Press();
  Default();
}

void CCustomButton::OnLButtonDblClk(UINT flags, CPoint point) {
  // The second tap of a double tap is a press like any other, for this class and for the platform
  // button underneath (which would otherwise report a double click instead of tracking a tap).
  Press();
  DefWindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

void CCustomButton::OnLButtonUp(UINT, CPoint) {
  // The button comes up before Default runs, because the platform button reports the click from
  // there: a click handler finds the button already released. Toggles are left to OnTap.
  if (IsWindowEnabled() && !Toggles()) {
    m_Down = 0;
    ShowStateText();
    Redraw();
  }
  Default();
}

// A tap (BN_CLICKED of the platform button, on its way to the parent): a toggle takes its other
// state before the parent hears of the tap.
void CCustomButton::OnTap() {
  if (m_Kind == Kind::CheckBox) {
    // Goes through the same message a program would send, so that state, text and repaint are
    // handled in one place.
    SendMessage(BM_SETCHECK, m_Down ? 0 : 1);
  } else if (GetStyle() & BS_PUSHLIKE) {
    m_Down = m_Down ? 0 : 1;
    ShowStateText();
    Redraw();
  }
}

BOOL CCustomButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case BM_SETCHECK:
      // The check state lives in m_Down, so neither check message is passed on to the platform
      // button. Only 1 checks the box; other values clear it. On a button that is not a check box
      // the message has no effect, though BM_GETCHECK still reports a push-like toggle's state.
      if (m_Kind == Kind::CheckBox) {
        m_Down = wParam == 1 ? 1 : 0;
        ShowStateText();
        Redraw();
      }
      *result = 0;
      return TRUE;
    case BM_GETCHECK:
      *result = m_Down ? 1 : 0;
      return TRUE;
    case WM_REFLECT_BASE + WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) OnTap();
      return FALSE;  // the parent hears of the tap as well
    default:
      return CButton::OnWndMsg(message, wParam, lParam, result);
  }
}

// ---- painting -----------------------------------------------------------------------------------

UINT CCustomButton::TextFormat() const {
  const DWORD style = GetStyle();
  UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  // BS_CENTER is the left and right bits together, so both bits or neither centre the text.
  switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    default: format |= DT_CENTER; break;
  }
  format |= (style & BS_VCENTER) == BS_BOTTOM ? DT_BOTTOM : DT_TOP;
  return format;
}

// Everything is painted on the surface and copied to the window in one step, so half-drawn states
// never show. Without a surface nothing is drawn.
void CCustomButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || !m_MemDC.m_hDC || !m_MemBitmap.m_hObject) return;
  const CRect item(dis->rcItem);
  // The platform button reports a toggle held under the stylus as selected: it shows its other
  // state until the tap ends.
  bool down = m_Down != 0;
  if (Toggles() && (dis->itemState & ODS_SELECTED)) down = !down;

  // The font must be selected before the painters run, since they measure the text with it to
  // place it.
  HGDIOBJ oldFont = m_Font ? ::SelectObject(m_MemDC.m_hDC, m_Font) : nullptr;
  if (m_Kind == Kind::CheckBox) PaintCheckBox(down, item);
  else PaintPushButton(down, item);
  if (oldFont) ::SelectObject(m_MemDC.m_hDC, oldFont);
  ::BitBlt(dis->hDC, 0, 0, item.Width(), item.Height(), m_MemDC.m_hDC, 0, 0, SRCCOPY);
}

void CCustomButton::FillFace(bool down, const CRect& item) {
  HBRUSH brush = ::CreateSolidBrush(down ? m_DownFaceColor : m_FaceColor);
  ::SetBrushOrgEx(m_MemDC.m_hDC, 0, 0, nullptr);
  HGDIOBJ old = ::SelectObject(m_MemDC.m_hDC, brush);
  ::PatBlt(m_MemDC.m_hDC, item.left, item.top, item.Width(), item.Height(), PATCOPY);
  ::SelectObject(m_MemDC.m_hDC, old);
  ::DeleteObject(brush);
}

// Fills rows 2 to ch - 3 from one gradient colour towards the other, leaving a two-pixel border
// for the frame; a down button runs the colours the other way. The channels are kept as doubles so
// that fractions add up from row to row. With ch = 16 and a channel going from 0 to 160 each row
// adds 10: row 2 gets 0 and row 13, the last, gets 110. A height of 4 or less leaves no row to
// fill.
void CCustomButton::DrawGradient(bool down, int cw, int ch) {
  if (ch - 2 <= 2) return;
  const COLORREF start = down ? m_GradientSecond : m_GradientFirst;
  const COLORREF end = down ? m_GradientFirst : m_GradientSecond;
  const double step = 1.0 / ch;
  double r = GetRValue(start), g = GetGValue(start), b = GetBValue(start);
  const double dr = (GetRValue(end) - GetRValue(start)) * step;
  const double dg = (GetGValue(end) - GetGValue(start)) * step;
  const double db = (GetBValue(end) - GetBValue(start)) * step;
  for (int y = 2; y <= ch - 3; ++y) {
    Line(m_MemDC.m_hDC, RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)), 2, y, cw - 3, y);
    r += dr;
    g += dg;
    b += db;
  }
}

// Two frames share this method: a plain two-pixel bevel in shades of the face colour, and a softer
// one in shades of the gradient's middle colour. Both swap light and dark when the button is down,
// which makes it look sunken.
void CCustomButton::DrawFrame(bool down, const CRect& item) {
  if (m_Flat) return;
  HDC dc = m_MemDC.m_hDC;
  const int L = item.left, T = item.top, R = item.right, B = item.bottom;
  if (!m_Gradient) {
    const COLORREF base = down ? m_DownFaceColor : m_FaceColor;
    const COLORREF l3 = ShadeColor(base, -0.3), l2 = ShadeColor(base, -0.2);
    const COLORREF d2 = ShadeColor(base, 0.2), d3 = ShadeColor(base, 0.3);
    Polyline3(dc, down ? d3 : l3, {L, B - 1}, {L, T}, {R, T});
    Polyline3(dc, down ? d2 : l2, {L + 1, B - 1}, {L + 1, T + 1}, {R, T + 1});
    // The bottom and right edges are drawn after the top and left ones and take the corner pixels
    // where they meet.
    Polyline3(dc, down ? l3 : d3, {L, B - 1}, {R - 1, B - 1}, {R - 1, T - 1});
    Polyline3(dc, down ? l2 : d2, {L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T});
    return;
  }
  const COLORREF first = m_GradientFirst, second = m_GradientSecond;
  const COLORREF m = RGB((GetRValue(first) + GetRValue(second)) / 2, (GetGValue(first) + GetGValue(second)) / 2,
                         (GetBValue(first) + GetBValue(second)) / 2);
  const COLORREF light = ShadeColor(m, -0.1), dark = ShadeColor(m, 0.2);
  if (!down) {
    // The outer lines stop short of the corners and single dots bridge some of the gaps, which
    // leaves the corner pixels in the face colour and makes the frame look rounded.
    Line(dc, light, L, T + 4, L, B - 3);
    Line(dc, light, L + 4, T, R - 4, T);
    Line(dc, m, L + 1, B - 3, L + 1, T + 2);
    Line(dc, m, L + 3, T + 1, R - 2, T + 1);
    Line(dc, dark, L + 3, B - 1, R - 3, B - 1);
    Line(dc, dark, R - 1, B - 4, R - 1, T + 2);
    Dot(dc, dark, R - 3, B - 1);
    Dot(dc, dark, R - 2, B - 2);
    Dot(dc, dark, R - 1, B - 3);
    Dot(dc, light, L + 2, T + 2);
  } else {
    Line(dc, dark, L, T + 3, L, B - 3);
    Line(dc, dark, L + 3, T, R - 4, T);
    Line(dc, m, L + 1, B - 3, L + 1, T + 2);
    Line(dc, m, L + 3, T + 1, R - 2, T + 1);
    Line(dc, light, L + 3, B - 1, R - 3, B - 1);
    Line(dc, light, R - 1, B - 4, R - 1, T + 2);
    Dot(dc, dark, L, T + 3);
    Dot(dc, dark, L + 1, T + 2);
    Dot(dc, dark, L + 2, T + 1);
    Dot(dc, light, R - 3, B - 1);
    Dot(dc, light, R - 2, B - 2);
    Dot(dc, light, R - 1, B - 3);
  }
  Line(dc, m, L + 2, B - 2, R - 2, B - 2);
  Line(dc, m, R - 2, B - 3, R - 2, T + 1);
}

// Black is the transparent colour: pure black pixels of the image let the face show through.
void CCustomButton::DrawImage(HBITMAP image, int x, int y, int width, int height) {
  HDC source = ::CreateCompatibleDC(m_MemDC.m_hDC);
  if (!source) return;
  HGDIOBJ old = ::SelectObject(source, image);
  if (old) {
    ::TransparentImage(m_MemDC.m_hDC, x, y, width, height, source, 0, 0, width, height, kBlack);
    ::SelectObject(source, old);
  }
  ::DeleteDC(source);
}

void CCustomButton::PaintPushButton(bool down, const CRect& item) {
  HDC dc = m_MemDC.m_hDC;
  CRect client;
  GetClientRect(&client);
  const int cw = client.Width(), ch = client.Height();
  FillFace(down, item);
  if (m_Gradient) DrawGradient(down, cw, ch);

  const HBITMAP image = down ? m_DownImage : m_UpImage;
  const int iw = m_ImageWidth, ih = m_ImageHeight;
  const DWORD arrangement = m_Layout & 0x0F;

  CString text;
  GetWindowText(text);
  const UINT format = TextFormat();
  CRect textRect;
  int tw = 0, th = 0;
  if (!text.IsEmpty()) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, down ? m_DownTextColor : m_TextColor);
    ::SetBkColor(dc, down ? m_DownFaceColor : m_FaceColor);
    textRect = client;
    if (image) {
      if (arrangement == 4 || arrangement == 8) textRect.bottom -= ih;
      else textRect.right -= iw;
    }
    // A text longer than its room keeps to the room (inside the frame, the pressed shift and a pixel
    // of ink); the drawing makes it smaller to fit.
    CRect room = textRect;
    if (!m_Flat) room.DeflateRect(4, 0);
    ::DrawText(dc, text, text.GetLength(), &textRect, format | DT_CALCRECT | DT_EXPANDTABS);
    tw = std::min(textRect.Width(), room.Width());
    th = std::min(textRect.Height(), room.Height());
    textRect.right = textRect.left + tw;
    textRect.bottom = textRect.top + th;
  }

  const bool hasText = !text.IsEmpty();
  const bool both = image && hasText;
  int ix = 0, iy = 0, tx = 0, ty = 0;
  if (arrangement == 0 || (arrangement & 0x02) || (arrangement & 0x01)) {
    const int free = cw - iw - tw;
    const int gap = both ? free / 3 : free / 2;
    if (arrangement == 0 || (arrangement & 0x02)) {
      ix = gap;
      tx = image ? iw + 2 * gap : gap;
    } else {
      tx = gap;
      ix = hasText ? tw + 2 * gap : gap;
    }
    ty = (ch - th) / 2;
    iy = (ch - ih) / 2;
  } else {
    const int free = ch - ih - th;
    const int gap = both ? free / 3 : free / 2;
    if (arrangement & 0x04) {
      ty = gap;
      iy = hasText ? th + 2 * gap : gap;
    } else {
      iy = gap;
      ty = image ? ih + 2 * gap : gap;
    }
    tx = (cw - tw) / 2;
    ix = (cw - iw) / 2;
  }
  const int shift = (!m_Flat && down) ? 1 : 0;
  ix += shift;
  iy += shift;
  tx += shift;
  ty += shift;

  if ((GetStyle() & BS_BITMAP) && image) DrawImage(image, ix, iy, iw, ih);
  if (hasText) {
    textRect.OffsetRect(tx - textRect.left, ty - textRect.top);
    ::DrawText(dc, text, text.GetLength(), &textRect, format | DT_EXPANDTABS);
  }
  DrawFrame(down, item);
}

void CCustomButton::PaintCheckBox(bool down, const CRect& item) {
  HDC dc = m_MemDC.m_hDC;
  CRect client;
  GetClientRect(&client);
  const int cw = client.Width(), ch = client.Height();
  FillFace(down, item);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, down ? m_DownTextColor : m_TextColor);
  ::SetBkColor(dc, down ? m_DownFaceColor : m_FaceColor);

  const HBITMAP image = down ? m_DownImage : m_UpImage;
  if (!image) {
    m_ImageWidth = kCheckSize;
    m_ImageHeight = kCheckSize;
  }
  const int iw = m_ImageWidth, ih = m_ImageHeight;

  CString text;
  GetWindowText(text);
  const UINT format = TextFormat();
  CRect textRect(0, 0, cw - iw - 4, ch);
  int th = 0;
  if (!text.IsEmpty()) {
    ::DrawText(dc, text, text.GetLength(), &textRect, format | DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK);
    textRect.right = cw - iw - 4;
    textRect.bottom = std::min<LONG>(textRect.bottom, ch);
    th = textRect.Height();
  }

  // Arrangements C and D (text and image one above the other) are not used on check boxes; they
  // place the indicator as A does.
  const DWORD arrangement = m_Layout & 0x0F;
  int ix = 0, tx = 0;
  if ((arrangement & 0x01) && !(arrangement & 0x02)) {
    ix = cw - iw;
    tx = 0;
  } else {
    ix = 0;
    tx = (GetStyle() & BS_RIGHT) ? iw + 2 : iw + 4;
  }
  const int iy = (ch - ih) / 2;
  const int ty = (ch - th) / 2 - 1;

  if (image) {
    DrawImage(image, ix, iy, iw, ih);
  } else {
    RECT box{ix, iy, ix + kCheckSize, iy + kCheckSize};
    ::DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (down ? DFCS_CHECKED : 0));
  }
  if (!text.IsEmpty()) {
    textRect.OffsetRect(tx, ty);
    ::DrawText(dc, text, text.GetLength(), &textRect, format | DT_EXPANDTABS | DT_WORDBREAK);
  }
}
