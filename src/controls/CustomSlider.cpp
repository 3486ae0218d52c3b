#include "src/controls/CustomSlider.h"

IMPLEMENT_DYNAMIC(CCustomSlider, CWnd)

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
}  // namespace

CCustomSlider::CCustomSlider() : m_BackColor(GetSysColor(COLOR_WINDOW)) { RegisterWindowClass(); }

CCustomSlider::~CCustomSlider() {
  const HBITMAP track = m_Track, thumb = m_Thumb, pressed = m_PressedThumb;
  m_Track = m_Thumb = m_PressedThumb = nullptr;
  // Each distinct image once.
  if (track) ::DeleteObject(track);
  if (thumb && thumb != track) ::DeleteObject(thumb);
  if (pressed && pressed != track && pressed != thumb) ::DeleteObject(pressed);
  // GDI does not delete a bitmap while it is selected into a device context, so the original one
  // goes back in first.
  if (m_MemDC.m_hDC && m_OldBitmap) ::SelectObject(m_MemDC.m_hDC, m_OldBitmap);
  m_MemBitmap.DeleteObject();
  m_MemDC.DeleteDC();
}

void CCustomSlider::RegisterWindowClass() {
  HINSTANCE instance = AfxGetInstanceHandle();
  WNDCLASS wc;
  if (GetClassInfo(instance, kClassName, &wc)) return;
  wc = WNDCLASS{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = instance;
  // No background brush, because OnEraseBkgnd does the erasing itself.
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  wc.lpszClassName = kClassName;
  RegisterClass(&wc);  // ignored when it fails
}

// ---- configuration ------------------------------------------------------------------------------

void CCustomSlider::Repaint() {
  // Erasing must be asked for: it is what clears the previous thumb from the surface before the
  // next one is drawn.
  if (m_hWnd) Invalidate(TRUE);
}

void CCustomSlider::SetRange(int minimum, int maximum) {
  m_Min = minimum;
  m_Max = maximum;
  Repaint();
}

int CCustomSlider::Clamp(int position) const {
  if (position < m_Min) return m_Min;
  if (position > m_Max) return m_Max;
  return position;
}

// Clamps against the range held at the time of the call, so set a new range before the position
// that belongs to it.
void CCustomSlider::SetPos(int position) {
  m_Pos = Clamp(position);
  Repaint();
}

void CCustomSlider::SetReversed(BOOL reversed) {
  m_Reversed = reversed != FALSE;
  Repaint();
}

void CCustomSlider::SetBackColor(COLORREF color) {
  m_BackColor = color;
  Repaint();
}

// Deleted only when no field holds it any more (the same handle may serve as thumb and pressed thumb).
void CCustomSlider::ReleaseImage(HBITMAP image) {
  if (image && image != m_Track && image != m_Thumb && image != m_PressedThumb) ::DeleteObject(image);
}

void CCustomSlider::SetBitmaps(HBITMAP track, HBITMAP thumb, HBITMAP pressedThumb) {
  auto sizeOf = [](HBITMAP image, int& width, int& height) {
    BITMAP bm{};
    width = height = 0;
    if (::GetObject(image, sizeof bm, &bm) > 0) {
      width = bm.bmWidth;
      height = bm.bmHeight;
    }
  };
  // The fields take the new handles before the old ones are released, because ReleaseImage
  // compares against the fields. If A served as thumb and pressed thumb and only the thumb is
  // replaced, A survives in the other field; if both are replaced, the checks below delete A once.
  const HBITMAP oldTrack = m_Track, oldThumb = m_Thumb, oldPressed = m_PressedThumb;
  if (track) {
    m_Track = track;
    sizeOf(track, m_TrackWidth, m_TrackHeight);
  }
  if (thumb) {
    m_Thumb = thumb;
    sizeOf(thumb, m_ThumbWidth, m_ThumbHeight);
  }
  if (pressedThumb) m_PressedThumb = pressedThumb;
  ReleaseImage(oldTrack);
  if (oldThumb != oldTrack) ReleaseImage(oldThumb);
  if (oldPressed != oldTrack && oldPressed != oldThumb) ReleaseImage(oldPressed);
  Repaint();
}

// ---- arithmetic ---------------------------------------------------------------------------------

int CCustomSlider::CentreOf(int position) const {
  CRect client;
  if (m_hWnd) GetClientRect(&client);
  const int span = m_Max - m_Min;
  // An empty range puts the thumb at the minimum's end rather than divide by zero.
  const int offset = span > 0 ? position - m_Min : 0;
  const int divisor = span > 0 ? span : 1;
  // The centre travels from half a thumb inside one end to half a thumb inside the other. With
  // width 200, thumb 20 and range 0 to 100, position 25 gives 180 * 25 / 100 + 10 = 55, or 200 -
  // 45 - 10 = 145 when reversed.
  if (m_Horizontal) {
    const int W = client.Width(), tw = m_ThumbWidth;
    if (!m_Reversed) return (W - tw) * offset / divisor + (tw >> 1);
    return W - (W - tw) * offset / divisor - (tw >> 1);
  }
  // Client y grows downward, so the unreversed case subtracts from the height.
  const int H = client.Height(), th = m_ThumbHeight;
  if (!m_Reversed) return H - (H - th) * offset / divisor - (th >> 1);
  return (H - th) * offset / divisor + (th >> 1);
}

int CCustomSlider::PositionAt(int coordinate) const {
  CRect client;
  if (m_hWnd) GetClientRect(&client);
  const int lo = m_Min, hi = m_Max;
  const int size = m_Horizontal ? client.Width() : client.Height();
  const int thumb = m_Horizontal ? m_ThumbWidth : m_ThumbHeight;
  const int half = thumb >> 1;
  const int length = size - thumb;
  int result;
  // Points within half a thumb of an end snap to that end's value; the rest scale linearly,
  // rounding the offset down. With width 200, thumb 20 and range 0 to 100, x = 55 gives 45 * 100 /
  // 180 = 25, or 75 when reversed.
  if (m_Horizontal) {
    if (coordinate < half) result = m_Reversed ? hi : lo;
    else if (coordinate > size - half) result = m_Reversed ? lo : hi;
    else if (length <= 0) result = m_Reversed ? hi : lo;  // no room to slide: the minimum's end
    else if (!m_Reversed) result = lo + (coordinate - half) * (hi - lo) / length;
    else result = hi - (coordinate - half) * (hi - lo) / length;
  } else {
    if (coordinate < half) result = m_Reversed ? lo : hi;
    else if (coordinate > size - half) result = m_Reversed ? hi : lo;
    else if (length <= 0) result = m_Reversed ? lo : hi;
    else if (!m_Reversed) result = hi - (coordinate - half) * (hi - lo) / length;
    else result = lo + (coordinate - half) * (hi - lo) / length;
  }
  // An odd thumb size can overshoot: width 200, thumb 21 and range 0 to 1000 at x = 190 give 180 *
  // 1000 / 179 = 1005, cut here to 1000.
  return Clamp(result);
}

// ---- painting -----------------------------------------------------------------------------------

BOOL CCustomSlider::OnEraseBkgnd(CDC*) {
  if (m_MemDC.m_hDC) {
    CRect client;
    GetClientRect(&client);
    HBRUSH brush = ::CreateSolidBrush(m_BackColor);
    ::FillRect(m_MemDC.m_hDC, &client, brush);
    ::DeleteObject(brush);
  }
  return TRUE;
}

// Black pixels of the image are left out, so whatever is already on the surface shows through
// them.
void CCustomSlider::DrawImage(HBITMAP image, int x, int y, int width, int height) {
  HDC source = ::CreateCompatibleDC(m_MemDC.m_hDC);
  if (!source) return;
  HGDIOBJ old = ::SelectObject(source, image);
  if (old) {
    ::TransparentImage(m_MemDC.m_hDC, x, y, width, height, source, 0, 0, width, height, kBlack);
    ::SelectObject(source, old);
  }
  ::DeleteDC(source);
}

void CCustomSlider::OnPaint() {
  CRect client;
  GetClientRect(&client);
  // This must come before the CPaintDC below, whose construction triggers the erase that fills the
  // surface. The flag is set at once, so a failed set-up is not tried again and later paints stop
  // at the check after CPaintDC.
  if (!m_Initialised) {
    m_Initialised = true;
    m_Horizontal = (GetStyle() & TBS_VERT) == 0;
    if (HDC window = ::GetDC(m_hWnd)) {
      m_MemDC.m_hDC = ::CreateCompatibleDC(window);
      HBITMAP bitmap = ::CreateCompatibleBitmap(window, client.Width(), client.Height());
      if (m_MemDC.m_hDC && bitmap) {
        m_OldBitmap = ::SelectObject(m_MemDC.m_hDC, bitmap);
        m_MemBitmap.Attach(bitmap);
      } else if (bitmap) {
        ::DeleteObject(bitmap);
      }
      ::ReleaseDC(m_hWnd, window);
    }
  }
  CPaintDC dc(this);  // erases the surface when the control was invalidated with erasing
  if (!m_MemDC.m_hDC || !m_MemBitmap.m_hObject) return;
  if (m_Track) {
    DrawImage(m_Track, 0, 0, m_TrackWidth, m_TrackHeight);
    // The pressed image is drawn with the normal thumb's width and height, so both images should
    // be the same size.
    const HBITMAP thumb = (m_Pressed && m_PressedThumb) ? m_PressedThumb : m_Thumb;
    if (thumb) {
      const int centre = CentreOf(m_Pos);
      if (m_Horizontal)
        DrawImage(thumb, centre - (m_ThumbWidth >> 1), (client.Height() - m_ThumbHeight) / 2, m_ThumbWidth,
                  m_ThumbHeight);
      else
        DrawImage(thumb, (client.Width() - m_ThumbWidth) / 2, centre - (m_ThumbHeight >> 1), m_ThumbWidth,
                  m_ThumbHeight);
    }
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &m_MemDC, 0, 0, SRCCOPY);
}

// ---- input --------------------------------------------------------------------------------------

void CCustomSlider::Notify(UINT code) {
  // The message carries only the low 16 bits of the position; GetPos returns the whole value.
  // SendMessage returns after the parent has handled it, and the position is already updated by
  // then.
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  ::SendMessage(parent, m_Horizontal ? WM_HSCROLL : WM_VSCROLL,
                MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(m_Pos)), reinterpret_cast<LPARAM>(m_hWnd));
}

UINT CCustomSlider::OnGetDlgCode() { return DLGC_WANTARROWS; }

void CCustomSlider::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  const bool forward = m_Horizontal ? key == VK_RIGHT : key == VK_DOWN;  // where the screen's coordinate grows
  const bool back = m_Horizontal ? key == VK_LEFT : key == VK_UP;
  if (!forward && !back) {
    CWnd::OnKeyDown(key, repeat, flags);
    return;
  }
  // The neighbouring position whose thumb lies that way (a reversed range runs the other way).
  const int centre = CentreOf(m_Pos);
  for (const int next : {Clamp(m_Pos - 1), Clamp(m_Pos + 1)}) {
    const int c = CentreOf(next);
    if (forward ? c > centre : c < centre) {
      m_Pos = next;
      Notify(kThumbPosition);
      Repaint();
      return;
    }
  }
}

void CCustomSlider::Press(CPoint point) {
  m_Pressed = true;
  // Capture keeps moves coming once the stylus is outside the client area, which is how
  // OnMouseMove notices that a drag has left.
  SetCapture();
  m_Pos = PositionAt(m_Horizontal ? point.x : point.y);
  Notify(kThumbPosition);
  Repaint();
}

void CCustomSlider::OnLButtonDown(UINT, CPoint point) {
  Press(point);
  Default();
}

void CCustomSlider::OnLButtonDblClk(UINT, CPoint point) {
  // The class asks for double taps; the second tap of one is a press like the first.
  Press(point);
  Default();
}

void CCustomSlider::OnMouseMove(UINT, CPoint point) {
  if (m_Pressed) {
    CRect client;
    GetClientRect(&client);
    UINT code;
    if (client.PtInRect(point)) {
      m_Pos = PositionAt(m_Horizontal ? point.x : point.y);
      code = kThumbTrack;
    } else {
      // Leaving ends the drag: the position stays at the last one taken inside, and coming back
      // does nothing until a new press.
      m_Pressed = false;
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      code = kThumbPosition;
    }
    Notify(code);
    Repaint();
  }
  Default();
}

void CCustomSlider::OnLButtonUp(UINT, CPoint) {
  // The release point is not turned into a position; the parent gets the one set by the last press
  // or move.
  m_Pressed = false;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Repaint();
  Notify(kThumbPosition);
  Default();
}
