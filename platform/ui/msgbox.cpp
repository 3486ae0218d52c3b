// Message boxes: a modal box centred in the work area with a caption band, an icon, the text and
// its buttons.
#include <algorithm>
#include <functional>

#include "platform/base/geometry.h"
#include "platform/base/ustring.h"
#include "platform/ui/screen.h"
#include "platform/ui/dialog.h"
#include "platform/ui/system.h"
#include "platform/ui/wndcore.h"

namespace ui {
CreationExtras BareDialog(DLGPROC proc, bool modal);
INT_PTR RunBareModal(HWND hwnd, const std::function<void()>& shown);
}  // namespace ui

namespace {

// Pixels, stacked from the top as caption, margin, body, margin, buttons, margin. A short text
// with an icon gives 20 + 8 + 32 + 8 + 22 + 8 = 98.
constexpr int kCaption = 20;
constexpr int kMargin = 8;
constexpr int kIcon = 32;
constexpr int kButtonW = 60;
constexpr int kButtonH = 22;

// The static inside the function is built on first use, so SetSource does not depend on the order
// in which globals are set up.
MessageBoxAnswers::Source& AnswerSource() {
  static MessageBoxAnswers::Source source;
  return source;
}

struct BoxInfo {
  std::u16string text;
  std::u16string caption;
  UINT type = 0;
  HFONT font = nullptr;
  HFONT bold = nullptr;
  RECT textRect;
  HWND hwnd = nullptr;
};

// The boxes open now, the innermost last (a box's owner may open another from its modal loop).
std::vector<const BoxInfo*>& OpenBoxes() {
  static auto* boxes = new std::vector<const BoxInfo*>;
  return *boxes;
}

HFONT MakeFont(LONG weight) {
  LOGFONTW lf;
  // A negative height asks for the size of the characters themselves; a positive one, as in
  // DrawIcon, is the height of the whole text cell.
  lf.lfHeight = -11;
  lf.lfWeight = weight;
  WideCopy(lf.lfFaceName, LF_FACESIZE, u"Tahoma");
  return CreateFontIndirect(&lf);
}

// Changes the DC's text colour and background mode and leaves them so; BoxProc sets its text
// colour again afterwards.
void DrawIcon(HDC dc, int x, int y, UINT icon) {
  const bool question = icon == MB_ICONQUESTION;
  const bool warning = icon == MB_ICONEXCLAMATION;
  const bool error = icon == MB_ICONHAND;
  // Question and information share the blue disc and differ only in the glyph.
  const COLORREF colour = error ? RGB(200, 0, 0) : warning ? RGB(230, 180, 0) : RGB(0, 70, 200);
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Ellipse(dc, x, y, x + kIcon, y + kIcon);
  // The old objects must go back first, since a brush or pen may not be deleted while it is
  // selected into a DC.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  LOGFONTW lf;
  lf.lfHeight = 24;
  lf.lfWeight = FW_BOLD;
  WideCopy(lf.lfFaceName, LF_FACESIZE, u"Tahoma");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  RECT r{x, y, x + kIcon, y + kIcon};
  const char16_t* glyph = question ? u"?" : (warning || error) ? u"!" : u"i";
  DrawText(dc, glyph, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

INT_PTR BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  // Null until MessageBox stores the pointer, which happens after the window is created; WM_PAINT
  // checks for that.
  auto* info = reinterpret_cast<BoxInfo*>(GetWindowLongPtr(hwnd, DWLP_USER));
  switch (message) {
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam);
      // Other ids are swallowed and leave the box open. IDCANCEL ends the box even when it shows
      // no Cancel button.
      if (id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO) EndDialog(hwnd, id);
      return TRUE;
    }
    case WM_PAINT: {
      if (!info) return FALSE;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
      // The window has no caption style, so the band is part of the client area and the text has
      // to start below it.
      RECT band{0, 0, r.right, kCaption};
      FillRect(dc, &band, GetSysColorBrush(COLOR_ACTIVECAPTION));
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
      SetBkMode(dc, TRANSPARENT);
      HGDIOBJ old = SelectObject(dc, info->bold);
      SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
      RECT cap{kMargin / 2 + 2, 0, r.right - 4, kCaption};
      DrawText(dc, info->caption.c_str(), static_cast<int>(info->caption.size()), &cap,
               DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      SelectObject(dc, info->font);
      const UINT icon = info->type & MB_ICONMASK;
      if (icon) DrawIcon(dc, kMargin, kCaption + kMargin, icon);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      RECT t = info->textRect;
      DrawText(dc, info->text.c_str(), static_cast<int>(info->text.size()), &t, DT_WORDBREAK | DT_NOPREFIX);
      // old was saved before the bold font went in, so neither font of info stays selected in the
      // DC.
      SelectObject(dc, old);
      EndPaint(hwnd, &ps);
      return TRUE;
    }
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area, so erasing first would only flicker. TRUE merely
      // says "handled"; the real answer, 1, travels in DWLP_MSGRESULT.
      SetWindowLongPtr(hwnd, DWLP_MSGRESULT, 1);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

namespace ui {
void RegisterMessageBoxClass() {}
}  // namespace ui

namespace MessageBoxAnswers {
void SetSource(Source source) { AnswerSource() = std::move(source); }

HWND Waiting(std::u16string* text, UINT* type) {
  if (OpenBoxes().empty()) return nullptr;
  const BoxInfo& box = *OpenBoxes().back();
  if (text) *text = box.text;
  if (type) *type = box.type;
  return box.hwnd;
}
}  // namespace MessageBoxAnswers

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  BoxInfo info;
  info.text = text ? text : u"";
  info.caption = caption ? caption : u"Error";
  info.type = type;
  info.font = MakeFont(FW_NORMAL);
  info.bold = MakeFont(FW_BOLD);

  const UINT kind = type & MB_TYPEMASK;
  std::vector<std::pair<int, const char16_t*>> buttons;
  if (kind == MB_YESNO || kind == MB_YESNOCANCEL) {
    buttons = {{IDYES, u"Yes"}, {IDNO, u"No"}};
    if (kind == MB_YESNOCANCEL) buttons.push_back({IDCANCEL, u"Cancel"});
  } else if (kind == MB_OKCANCEL) {
    buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
  } else {
    buttons = {{IDOK, u"OK"}};
  }

  const RECT work = DeviceScreen::WorkArea();
  const int width = std::min<int>(RectWidth(work) - 16, 300);
  const int textLeft = (type & MB_ICONMASK) ? kMargin + kIcon + kMargin : kMargin;
  RECT measure{textLeft, kCaption + kMargin, width - kMargin, kCaption + kMargin + 1};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, info.font);
  DrawText(dc, info.text.c_str(), static_cast<int>(info.text.size()), &measure, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteDC(dc);
  measure.right = width - kMargin;
  info.textRect = measure;
  const int body = std::max<int>(RectHeight(measure), (type & MB_ICONMASK) ? kIcon : 0);
  const int height = std::min<int>(kCaption + kMargin + body + kMargin + kButtonH + kMargin, RectHeight(work));
  const int x = work.left + (RectWidth(work) - width) / 2;
  const int y = work.top + (RectHeight(work) - height) / 2;

  HWND ownerTop = owner && IsWindow(owner) ? owner : nullptr;
  HWND hwnd = ui::CreateWindowInternal(WS_EX_TOPMOST, kDialogClassName, info.caption.c_str(), WS_POPUP, x, y,
                                       width, height, ownerTop, nullptr, nullptr, nullptr,
                                       ui::BareDialog(BoxProc, true));
  if (!hwnd) {
    DeleteObject(info.font);
    DeleteObject(info.bold);
    return 0;
  }
  SetWindowLongPtr(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(&info));
  info.hwnd = hwnd;
  const int count = static_cast<int>(buttons.size());
  const int gap = 8;
  const int total = count * kButtonW + (count - 1) * gap;
  int bx = (width - total) / 2;
  for (const auto& [id, label] : buttons) {
    HWND b = CreateWindowEx(0, u"Button", label, WS_CHILD | WS_VISIBLE | WS_TABSTOP, bx, height - kMargin - kButtonH,
                            kButtonW, kButtonH, hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (b) SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(info.font), FALSE);
    bx += kButtonW + gap;
  }
  OpenBoxes().push_back(&info);
  const INT_PTR result = ui::RunBareModal(hwnd, [&] {
    if (!AnswerSource()) return;
    UpdateWindow(hwnd);
    const int answer = AnswerSource()(info.text, info.caption, type);
    if (answer > 0 && IsWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(answer), BN_CLICKED), 0);
  });
  std::erase(OpenBoxes(), &info);
  DeleteObject(info.font);
  DeleteObject(info.bold);
  return static_cast<int>(result);
}
