// The owner-painted tab strip: a row of tabs along the top of the control, one selected, with two
// scroll buttons at the left end while the tabs do not fit. Below the strip lies a page area that
// the control leaves unpainted (the tab container puts its pages there). Everything is drawn into
// an off-screen bitmap and copied in one transfer. Taps, double taps and selection changes go to
// the parent as WM_NOTIFY with a TAB_NOTIFY_INFO.
#pragma once

#include <climits>
#include <vector>

#include "platform/fw/afxwin.h"

// The control's own window-style bits (the program always sets all three).
inline constexpr DWORD CTCS_AUTOHIDEBUTTONS = 0x0004;  // scroll buttons only while the tabs do not fit
inline constexpr DWORD CTCS_CONTAINER = 0x0080;        // a band of tabs and a page area below it
inline constexpr DWORD CTCS_TOP = 0x0400;              // the band at the top edge

// Asks for the page area: wParam 0 turns the client rectangle in lParam into the page area;
// nonzero gives the control's window rectangle in screen coordinates.
inline constexpr UINT TCM_ADJUSTRECT = 0x1328;

// Notification codes. The click codes share the common NM_CLICK and NM_DBLCLK values.
inline constexpr UINT CTCN_SELCHANGE = 0;                     // after a tap selected another tab
inline constexpr UINT CTCN_CLICK = static_cast<UINT>(-2);     // every tap, before the control acts
inline constexpr UINT CTCN_DBLCLK = static_cast<UINT>(-3);    // every double tap, after it acted

// Hit codes (a tab index is 0 or more).
inline constexpr int CTCHT_BACK = -2;
inline constexpr int CTCHT_FORWARD = -3;
inline constexpr int CTCHT_NOWHERE = -6;

// Error results of InsertTab and SelectTab.
inline constexpr int CTCERR_NOMEMORY = -1;
inline constexpr int CTCERR_INDEXOUTOFRANGE = -2;
inline constexpr int CTCERR_TEXTTOOLONG = -7;

inline constexpr int CTC_MAX_TEXT = 29;  // characters of a tab's label

struct TAB_COLORS {
  COLORREF Background;    // the whole strip; the page area of a container without pages
  COLORREF TabFace;       // a tab that is not selected
  COLORREF SelectedFace;  // the selected tab
  COLORREF TabText;
  COLORREF SelectedText;
  COLORREF Outline;  // tab outlines, the base line, the scroll-button area
  COLORREF Shadow;   // kept for callers; nothing is drawn with it
};

enum class TabVisibility { Hidden, Edge, Shown };

struct TAB_ITEM {
  WCHAR Text[CTC_MAX_TEXT + 1];
  DWORD Data;
  RECT TabRect;   // client coordinates
  RECT TextRect;  // reported in notifications; drawing works from TabRect
  TabVisibility Visibility;
  DWORD Selected;
};

struct TAB_NOTIFY_INFO {
  NMHDR Hdr;
  int Index;  // the tab index or a hit code
  WCHAR Text[CTC_MAX_TEXT + 1];
  DWORD Data;
  RECT Rect;  // the tab's TextRect
  int PointX;
  int PointY;
  DWORD Selected;
  DWORD Highlighted;
};

class CCustomTabCtrl : public CWnd {
 public:
  static constexpr const WCHAR* kClassName = u"CCustomTabCtrl";
  static constexpr UINT_PTR kRepeatTimer = 1;
  static constexpr UINT kRepeatTick = 100;   // ms between checks while a scroll button is held
  static constexpr DWORD kRepeatStep = 500;  // ms between scroll steps while it is held

  enum LayoutMode { ScrollBack, ScrollForward, EnsureVisible, Refresh };
  // Scroll-button states.
  static constexpr int kButtonHidden = 0;
  static constexpr int kButtonShown = 1;
  static constexpr int kButtonHeld = 3;

  // Registers the window class unless it already exists; throws CResourceException when it
  // cannot. Strip height and fonts follow the screen size.
  CCustomTabCtrl();
  ~CCustomTabCtrl() override;

  // The index, or CTCERR_INDEXOUTOFRANGE (index < 0 or > count), CTCERR_TEXTTOOLONG (more than 29
  // characters), CTCERR_NOMEMORY. The new tab is not selected.
  int InsertTab(int index, LPCWSTR text, DWORD data);
  // 0 or CTCERR_INDEXOUTOFRANGE. byUser scrolls just enough to show the tab; otherwise the strip
  // starts at it (as far as the tabs allow). Sends no notification.
  int SelectTab(int index, BOOL byUser);
  void GetTabColors(TAB_COLORS* colors) const;
  void SetTabColors(const TAB_COLORS* colors, BOOL redraw);
  // A font that cannot be made is replaced by 12-pixel Tahoma; labels are measured in bold.
  void SetTabFont(const LOGFONT* logFont, BOOL redraw);
  void ModifyTabStyle(DWORD remove, DWORD add, UINT flags);
  // A tab index, CTCHT_BACK, CTCHT_FORWARD or CTCHT_NOWHERE for a client point.
  int HitTestTab(int x, int y) const;

  int GetTabCount() const { return static_cast<int>(m_Tabs.size()); }
  const TAB_ITEM* GetTab(int index) const;
  int GetSelectedIndex() const { return m_SelectedIndex; }
  int GetFirstVisibleIndex() const { return m_FirstVisible; }
  int GetBackButtonState() const { return m_BackState; }
  int GetForwardButtonState() const { return m_ForwardState; }
  int GetStripHeight() const { return m_StripHeight; }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PreSubclassWindow() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  // A desktop's keyboard: Left and Right select the neighbouring tab, as a tap on it does.
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  UINT OnGetDlgCode() override;

  // The total width of the tabs laid edge to edge from x = 0, each H + label width + 4 wide and at
  // most `widest` (the room beside the scroll buttons, when they are shown).
  int MeasureTabs(int widest = INT_MAX);
  // Hides the tabs before the first visible one and moves the rest to start at offset.
  void PlaceTabs(int offset);
  void UpdateLayout(LayoutMode mode, int index);
  int PressAt(int hit, UINT keyFlags, CPoint point);
  void SendTabNotify(UINT code, int index, CPoint point);
  CRect StripRect() const;

  TAB_COLORS m_Colors;
  int m_StripHeight;

 private:
  static void RegisterWindowClass();
  void DrawTab(CDC* dc, CPen* outline, const TAB_ITEM& tab, CFont* font);
  void DrawScrollButton(CDC* dc, CRect frame, bool forward, int state);
  void DrawGlyph(CDC* dc, int x, int y, int cell);
  int ReservedWidth() const { return (m_StripHeight - 3) * 2 + 3; }

  std::vector<TAB_ITEM*> m_Tabs;
  CFont m_Font;
  CFont m_BoldFont;
  CBitmap m_GlyphStrip;
  COLORREF m_GlyphColor;
  int m_SelectedIndex = -1;
  int m_FirstVisible = 0;
  int m_BackState = kButtonHidden;
  int m_ForwardState = kButtonHidden;
  DWORD m_LastStepTime = 0;
};
