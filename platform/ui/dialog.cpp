// Dialog templates, dialog windows, the modal loop and the dialog helpers.
#include "platform/ui/dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/kernel/resources.h"
#include "platform/ui/screen.h"
#include "platform/ui/wndcore.h"

namespace ui {

// A dialog's own state beside its window; its procedure and the DWLP_MSGRESULT and DWLP_USER
// values live in the window's extra bytes, where Get/SetWindowLongPtr reach them.
struct DialogData {
  LPARAM param = 0;
  bool modal = false;
  bool loopRunning = false;
  bool ended = false;
  INT_PTR result = 0;
  HFONT font = nullptr;
  SIZE baseUnits{6, 13};
  HWND disabledOwner = nullptr;
  ~DialogData() {
    if (font) DeleteObject(font);
  }
};

namespace {

// A failed read yields zero or an empty value and clears ok_ for good, so a caller can read
// several fields and test ok() once afterwards.
class Reader {
 public:
  explicit Reader(std::span<const BYTE> b) : bytes_(b) {}
  bool ok() const { return ok_; }
  WORD Word() {
    if (pos_ + 2 > bytes_.size()) return Fail16();
    const WORD v = static_cast<WORD>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  DWORD Dword() {
    const WORD lo = Word();
    const WORD hi = Word();
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
  }
  BYTE Byte() {
    if (pos_ + 1 > bytes_.size()) {
      ok_ = false;
      return 0;
    }
    return bytes_[pos_++];
  }
  std::u16string Sz() {
    std::u16string s;
    // Stops at the terminator or at the end of the bytes; in the second case ok_ is already false
    // and the part read so far is returned.
    while (ok_) {
      const WORD c = Word();
      if (!ok_ || c == 0) break;
      s.push_back(static_cast<char16_t>(c));
    }
    return s;
  }
  // A name field: 0 none, 0xFFFF followed by an ordinal, or a string.
  std::u16string NameOrOrdinal(WORD* ordinal) {
    *ordinal = 0;
    if (pos_ + 2 > bytes_.size()) {
      ok_ = false;
      return {};
    }
    // The first word is only looked at here, because in a string it is already the first character
    // and Sz has to read it again.
    const WORD first = static_cast<WORD>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    if (first == 0) {
      pos_ += 2;
      return {};
    }
    if (first == 0xFFFF) {
      pos_ += 2;
      *ordinal = Word();
      return {};
    }
    return Sz();
  }
  // Rounds up to a multiple of four counted from the start of the template: 30 becomes 32, and 32
  // stays. This may step past the end, which the next read then reports.
  void AlignDword() { pos_ = (pos_ + 3) & ~static_cast<std::size_t>(3); }
  std::vector<BYTE> Take(std::size_t n) {
    if (pos_ + n > bytes_.size()) {
      ok_ = false;
      return {};
    }
    std::vector<BYTE> v(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return v;
  }

 private:
  WORD Fail16() {
    ok_ = false;
    return 0;
  }
  std::span<const BYTE> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// An unknown number gives an empty name: ParseDialogTemplate rejects a control with it, while a
// dialog falls back to kDialogClassName.
std::u16string OrdinalClass(WORD ordinal) {
  switch (ordinal) {
    case 0x0080: return u"Button";
    case 0x0081: return u"Edit";
    case 0x0082: return u"Static";
    case 0x0083: return u"ListBox";
    case 0x0084: return u"ScrollBar";
    case 0x0085: return u"ComboBox";
    default: return {};
  }
}

// Rounds to nearest with halves away from zero, multiplying in 64 bits so the product cannot
// overflow. 7 units at base 6 over 4 give (42 + 2) / 4 = 11, and -7 gives -11, because the sign is
// taken off before the division truncates. div must be positive.
int MulDivRound(int value, int mul, int div) {
  const long long p = static_cast<long long>(value) * mul;
  const long long half = div / 2;
  return static_cast<int>(p >= 0 ? (p + half) / div : -((-p + half) / div));
}

bool IsShellDlgFace(const std::u16string& face) {
  return WideCompareNoCase(face, u"MS Shell Dlg") == 0 || WideCompareNoCase(face, u"MS Shell Dlg 2") == 0 ||
         WideCompareNoCase(face, u"MS Sans Serif") == 0 || face.empty();
}

HFONT MakeDialogFont(const DialogTemplate& t) {
  LOGFONTW lf;
  // A negative height asks for character height instead of cell height. 8 points become (768 + 36)
  // / 72 = 11 pixels, and a template size of 0 counts as 8.
  lf.lfHeight = -MulDivRound(t.pointSize ? t.pointSize : 8, 96, 72);
  lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
  lf.lfItalic = t.italic;
  lf.lfCharSet = DEFAULT_CHARSET;
  const std::u16string face = IsShellDlgFace(t.face) ? std::u16string(u"Tahoma") : t.face;
  WideCopy(lf.lfFaceName, LF_FACESIZE, face);
  return CreateFontIndirect(&lf);
}

// Base units as the device defines them: the average width of the 52 letters, rounded, and the
// font's cell height.
SIZE MeasureBaseUnits(HFONT font) {
  SIZE units{6, 13};
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return units;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  static const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  TEXTMETRICW tm{};
  if (GetTextExtentPoint32(dc, kLetters, 52, &size) && size.cx > 0 && GetTextMetrics(dc, &tm) && tm.tmHeight > 0) {
    // size.cx / 26 is twice the average width, and adding one before halving rounds it: 312 gives
    // 12 and then 6, 338 gives 13 and then 7.
    units.cx = (size.cx / 26 + 1) / 2;
    units.cy = tm.tmHeight;
  } else {
    Trace("%s: font not measurable, default base units. Err: %d", "CreateDialog", static_cast<int>(GetLastError()));
  }
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  return units;
}

// Measured on the first call and kept; a cx of 0 marks the value as not yet measured. The empty
// face in the template selects Tahoma, and if measuring fails, the 6 by 13 default is what gets
// cached.
SIZE SystemBaseUnits() {
  static SIZE units{0, 0};
  if (units.cx == 0) {
    DialogTemplate t;
    t.pointSize = 8;
    HFONT f = MakeDialogFont(t);
    units = MeasureBaseUnits(f);
    if (f) DeleteObject(f);
  }
  return units;
}

// Runs until EndDialog sets ended, the window is destroyed or WM_QUIT arrives; without EndDialog
// the result is 0. GetMessage gets no window filter, so other windows on the thread keep receiving
// their messages.
INT_PTR RunModalLoop(HWND hwnd, const std::shared_ptr<DialogData>& d) {
  d->loopRunning = true;
  while (!d->ended && IsWindow(hwnd)) {
    MSG m;
    if (!GetMessage(&m, nullptr, 0, 0)) {
      // This loop has taken WM_QUIT out of the queue, so it is posted again for the loop outside,
      // which would otherwise not see it.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (!IsDialogMessage(hwnd, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  d->loopRunning = false;
  return d->ended ? d->result : 0;
}

// DWLP_MSGRESULT, DWLP_DLGPROC and DWLP_USER.
constexpr int kDialogExtraBytes = DWLP_USER + static_cast<int>(sizeof(LONG_PTR));

// The living dialogs' states; an entry goes when its window does.
std::unordered_map<HWND, std::shared_ptr<DialogData>>& Dialogs() {
  static std::unordered_map<HWND, std::shared_ptr<DialogData>> dialogs;
  return dialogs;
}

std::shared_ptr<DialogData> SharedDataOf(HWND hwnd) {
  auto& dialogs = Dialogs();
  const auto it = dialogs.find(hwnd);
  return it == dialogs.end() ? nullptr : it->second;
}

DialogData* DataOf(HWND hwnd) { return SharedDataOf(hwnd).get(); }

// Puts the dialog's state and procedure in place before the window's first message.
CreationExtras DialogCreation(std::shared_ptr<DialogData> data, DLGPROC proc) {
  return {kDialogExtraBytes, [data = std::move(data), proc](HWND hwnd) {
            Dialogs()[hwnd] = data;
            SetWindowLongPtr(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
          }};
}

HWND CreateFromTemplate(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param,
                        bool modal, std::shared_ptr<DialogData>* out) {
  auto parsed = ParseDialogTemplate(bytes);
  if (!parsed) {
    Trace("%s: malformed dialog template. Err: %d", "CreateDialog", ERROR_INVALID_DATA);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const DialogTemplate& t = *parsed;
  auto data = std::make_shared<DialogData>();
  data->param = param;
  data->modal = modal;
  if (t.style & DS_SETFONT) {
    data->font = MakeDialogFont(t);
    data->baseUnits = MeasureBaseUnits(data->font);
  } else {
    data->baseUnits = SystemBaseUnits();
  }
  const SIZE bu = data->baseUnits;
  auto px = [&](int du) { return MulDivRound(du, bu.cx, 4); };
  auto py = [&](int du) { return MulDivRound(du, bu.cy, 8); };
  const DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
  int x = px(t.x);
  int y = py(t.y);
  int cx = px(t.cx);
  int cy = py(t.cy);
  const bool child = (t.style & WS_CHILD) != 0;
  if (!child) {
    const RECT work = DeviceScreen::WorkArea();
    if (t.style & DS_CENTER) {
      x = work.left + (RectWidth(work) - cx) / 2;
      y = work.top + (RectHeight(work) - cy) / 2;
    } else {
      x += work.left;
      y += work.top;
    }
  }
  const std::u16string cls = t.className.empty() ? std::u16string(kDialogClassName) : t.className;
  HWND hwnd = CreateWindowInternal(t.exStyle, cls.c_str(), t.title.c_str(), style, x, y, cx, cy, parent, nullptr,
                                   instance, nullptr, DialogCreation(data, proc));
  if (!hwnd) return nullptr;
  // The client area gets the template's size; child dialogs may have a frame round it.
  if (Window* w = Get(hwnd)) {
    const int inset = FrameInset(w);
    if (inset) SetWindowPos(hwnd, nullptr, 0, 0, cx + 2 * inset, cy + 2 * inset, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (data->font) SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(data->font), FALSE);
  for (const DialogItemTemplate& item : t.items) {
    if (!IsWindow(hwnd)) return nullptr;
    const DWORD itemStyle = item.style | WS_CHILD;
    HWND c = CreateWindowEx(item.exStyle, item.className.c_str(), item.title.c_str(), itemStyle, px(item.x), py(item.y),
                            px(item.cx), py(item.cy), hwnd,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(static_cast<WORD>(item.id))), instance,
                            item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
    if (!c) {
      Trace("%s: control %d of class %S not created. Err: %d", "CreateDialog", static_cast<int>(item.id),
            item.className.c_str(), static_cast<int>(GetLastError()));
      DestroyWindow(hwnd);
      SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
      return nullptr;
    }
    if (data->font) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(data->font), FALSE);
  }
  HWND first = nullptr;
  if (Window* w = Get(hwnd))
    for (Window* c : w->children)
      if ((c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) {
        first = c->handle;
        break;
      }
  const LRESULT focus = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(hwnd)) return nullptr;
  if (focus && first && IsWindow(first)) SetFocus(first);
  if ((t.style & WS_VISIBLE) && !modal && !data->ended) ShowWindow(hwnd, SW_SHOW);
  if (out) *out = data;
  return hwnd;
}

std::span<const BYTE> TemplateBytes(LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) return {};
  auto b = FindResourceBytes(RT_DIALOG, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
  return {b.data(), b.size()};
}

// A dialog ended inside WM_INITDIALOG is neither shown here nor looped, and its result is returned
// directly. -1 means it could not be created, so a dialog that ends with -1 looks the same to the
// caller.
INT_PTR RunModal(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param) {
  std::shared_ptr<DialogData> data;
  HWND hwnd = CreateFromTemplate(instance, bytes, parent, proc, param, true, &data);
  if (!hwnd) return -1;
  Window* w = Get(hwnd);
  Window* owner = w ? w->owner : nullptr;
  // An owner that is already disabled is left out, so that closing this dialog does not enable a
  // window that something else, such as an outer dialog, has disabled.
  if (owner && !(owner->style & WS_DISABLED) && !data->ended) {
    data->disabledOwner = owner->handle;
    EnableWindow(owner->handle, FALSE);
  }
  INT_PTR result = data->result;
  if (!data->ended) {
    ShowWindow(hwnd, SW_SHOW);
    result = RunModalLoop(hwnd, data);
  }
  // EndDialog has normally enabled the owner and cleared the field already; this covers a loop
  // left through WM_QUIT or a destroyed window.
  if (data->disabledOwner && IsWindow(data->disabledOwner)) EnableWindow(data->disabledOwner, TRUE);
  data->disabledOwner = nullptr;
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return result;
}

}  // namespace

CreationExtras BareDialog(DLGPROC proc, bool modal) {
  auto d = std::make_shared<DialogData>();
  d->modal = modal;
  d->baseUnits = SystemBaseUnits();
  return DialogCreation(std::move(d), proc);
}

INT_PTR RunBareModal(HWND hwnd, const std::function<void()>& shown) {
  Window* w = Get(hwnd);
  auto data = SharedDataOf(hwnd);
  if (!w || !data) return -1;
  Window* owner = w->owner;
  if (owner && !(owner->style & WS_DISABLED)) {
    data->disabledOwner = owner->handle;
    EnableWindow(owner->handle, FALSE);
  }
  ShowWindow(hwnd, SW_SHOW);
  if (shown) shown();
  const INT_PTR result = RunModalLoop(hwnd, data);
  if (data->disabledOwner && IsWindow(data->disabledOwner)) EnableWindow(data->disabledOwner, TRUE);
  data->disabledOwner = nullptr;
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return result;
}

void RegisterDialogClass() {
  WNDCLASSW wc;
  wc.lpfnWndProc = DefDlgProc;
  wc.cbWndExtra = kDialogExtraBytes;
  wc.lpszClassName = kDialogClassName;
  RegisterClass(&wc);
  // A reset starts with no windows; each dialog's state goes with its window.
  Dialogs().clear();
  WindowSystem::AddDestroyListener([](HWND hwnd) { Dialogs().erase(hwnd); });
}

}  // namespace ui

using namespace ui;

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> bytes) {
  Reader r(bytes);
  DialogTemplate t;
  const WORD first = r.Word();
  const WORD second = r.Word();
  // The extended layout opens with the words 1 and 0xFFFF. In the other one the same four bytes
  // are the style, low word first, so they are combined below instead of being read again.
  t.extended = first == 1 && second == 0xFFFF;
  WORD count = 0;
  if (t.extended) {
    r.Dword();  // help id
    t.exStyle = r.Dword();
    t.style = r.Dword();
  } else {
    t.style = static_cast<DWORD>(first) | (static_cast<DWORD>(second) << 16);
    t.exStyle = r.Dword();
  }
  count = r.Word();
  t.x = static_cast<short>(r.Word());
  t.y = static_cast<short>(r.Word());
  t.cx = static_cast<short>(r.Word());
  t.cy = static_cast<short>(r.Word());
  WORD ordinal = 0;
  t.menu = r.NameOrOrdinal(&ordinal);
  t.className = r.NameOrOrdinal(&ordinal);
  // NameOrOrdinal resets ordinal on each call, so a menu number is not mistaken for a class here.
  if (ordinal) t.className = OrdinalClass(ordinal);
  t.title = r.Sz();
  if (t.style & DS_SETFONT) {
    t.pointSize = r.Word();
    if (t.extended) {
      t.weight = r.Word();
      t.italic = r.Byte();
      t.charset = r.Byte();
    }
    t.face = r.Sz();
  }
  if (!r.ok()) return std::nullopt;
  for (WORD i = 0; i < count; ++i) {
    // Items start on a four-byte boundary, while the strings and creation data before them can end
    // anywhere.
    r.AlignDword();
    DialogItemTemplate item;
    if (t.extended) {
      r.Dword();  // help id
      item.exStyle = r.Dword();
      item.style = r.Dword();
    } else {
      // The two styles come in opposite order in the two layouts, and the id below takes four
      // bytes in the extended one and two in the other.
      item.style = r.Dword();
      item.exStyle = r.Dword();
    }
    item.x = static_cast<short>(r.Word());
    item.y = static_cast<short>(r.Word());
    item.cx = static_cast<short>(r.Word());
    item.cy = static_cast<short>(r.Word());
    item.id = t.extended ? r.Dword() : r.Word();
    item.className = r.NameOrOrdinal(&ordinal);
    if (ordinal) item.className = OrdinalClass(ordinal);
    item.title = r.NameOrOrdinal(&ordinal);
    const WORD extra = r.Word();
    if (extra) item.creationData = r.Take(extra);
    // One bad item rejects the whole template, including an item whose class is blank or an
    // unknown number.
    if (!r.ok() || item.className.empty()) return std::nullopt;
    t.items.push_back(std::move(item));
  }
  if (!r.ok()) return std::nullopt;
  return t;
}

HWND CreateDialogIndirectParam(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param) {
  return CreateFromTemplate(instance, bytes, parent, proc, param, false, nullptr);
}

HWND CreateDialogParam(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  const auto bytes = TemplateBytes(name);
  if (bytes.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateDialogIndirectParam(instance, bytes, parent, proc, param);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param) {
  return RunModal(instance, bytes, parent, proc, param);
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  const auto bytes = TemplateBytes(name);
  if (bytes.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return RunModal(instance, bytes, parent, proc, param);
}

// For a modeless dialog this leaves a hidden window that still has to be destroyed.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogData* d = DataOf(dialog);
  if (!d) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  d->ended = true;
  d->result = result;
  // The owner comes back before the dialog goes, so that it becomes the active window again.
  if (d->disabledOwner && IsWindow(d->disabledOwner)) {
    EnableWindow(d->disabledOwner, TRUE);
    d->disabledOwner = nullptr;
  }
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

bool IsModalDialogRunning(HWND dialog) {
  DialogData* d = DataOf(dialog);
  return d && d->modal && d->loopRunning;
}

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Get(hwnd)) return 0;
  std::shared_ptr<DialogData> d = SharedDataOf(hwnd);
  const auto proc = d ? reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC)) : nullptr;
  if (proc) {
    const INT_PTR r = proc(hwnd, message, wParam, lParam);
    if (r) {
      switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_INITDIALOG:
          return r;
        default:
          return GetWindowLongPtr(hwnd, DWLP_MSGRESULT);
      }
    }
    if (!IsWindow(hwnd)) return 0;
  }
  switch (message) {
    case WM_ERASEBKGND: {
      auto brush = reinterpret_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
      if (!brush) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      return 1;
    }
    case WM_CLOSE:
      PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 0;
    case WM_INITDIALOG:
      return 0;
    case WM_GETFONT:
      return d ? reinterpret_cast<LRESULT>(d->font) : 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

namespace {

// Whether a control takes the focus from Tab: a tab stop, a button, or a control that wants the
// arrow keys (a list, a slider), shown and enabled.
bool TakesFocus(HWND hwnd) {
  if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return false;
  if (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_TABSTOP) return true;
  const LRESULT code = SendMessage(hwnd, WM_GETDLGCODE, 0, 0);
  return (code & (DLGC_BUTTON | DLGC_WANTARROWS)) != 0 && !(code & DLGC_STATIC);
}

// The controls of the dialog in tab order (their creation order), those of the shown pages and
// containers inside it included.
void CollectTabOrder(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    if (TakesFocus(c)) out.push_back(c);
    CollectTabOrder(c, out);  // a container that takes the focus itself (the tab strip) holds controls too
  }
}

}  // namespace

// The dialog keys of a desktop keyboard: Tab and Shift+Tab move the focus through the controls,
// Space presses the focused button, Escape answers with the dialog's Cancel or No button where it
// has one. Other keys go on to the focus window (arrows to a list or a slider, Enter to a list).
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  const LRESULT code = msg->hwnd == dialog ? 0 : SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
  switch (msg->wParam) {
    case VK_TAB: {
      if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return FALSE;
      std::vector<HWND> order;
      CollectTabOrder(dialog, order);
      if (order.empty()) return TRUE;
      const auto at = std::find(order.begin(), order.end(), GetFocus());
      const bool back = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
      std::size_t next = 0;
      if (at == order.end()) next = back ? order.size() - 1 : 0;
      else next = (static_cast<std::size_t>(at - order.begin()) + (back ? order.size() - 1 : 1)) % order.size();
      SetFocus(order[next]);
      return TRUE;
    }
    case VK_ESCAPE:
      for (const int id : {IDCANCEL, IDNO})
        if (HWND button = GetDlgItem(dialog, id); button && IsWindowEnabled(button)) {
          PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
          return TRUE;
        }
      return FALSE;
    case VK_SPACE:
      if (!(code & DLGC_BUTTON) || (code & DLGC_STATIC)) return FALSE;
      SendMessage(msg->hwnd, BM_CLICK, 0, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

SIZE GetDialogBaseUnitsOf(HWND dialog) {
  DialogData* d = DataOf(dialog);
  return d ? d->baseUnits : SystemBaseUnits();
}

LONG GetDialogBaseUnits() {
  const SIZE s = SystemBaseUnits();
  return MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy));
}

// Each edge is converted and rounded by itself: at 6 by 13, a right edge of 100 becomes 150 and a
// bottom of 50 becomes 81.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (!rect) return FALSE;
  const SIZE bu = GetDialogBaseUnitsOf(dialog);
  rect->left = MulDivRound(rect->left, bu.cx, 4);
  rect->right = MulDivRound(rect->right, bu.cx, 4);
  rect->top = MulDivRound(rect->top, bu.cy, 8);
  rect->bottom = MulDivRound(rect->bottom, bu.cy, 8);
  return TRUE;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int max) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (buffer && max > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowText(c, buffer, max));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  const std::u16string w = Utf8ToUtf16(s);
  return SetDlgItemText(dialog, id, w.c_str());
}

// translated tells a real 0 from a failure, since both return 0. The whole text must be a number:
// "12a" fails because parsing stops at the a, and "-5" fails unless isSigned is set.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  HWND c = GetDlgItem(dialog, id);
  if (translated) *translated = FALSE;
  if (!c) return 0;
  const std::string s = Utf16ToUtf8(GetWindowTextString(c));
  if (s.empty()) return 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (!end || *end != 0 || (!isSigned && v < 0)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessage(c, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}
