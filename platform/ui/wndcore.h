// Internal state of the window system, shared by its source files; not for use outside platform/ui.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/window.h"

namespace ui {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  int wndExtra = 0;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<const WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  Window* parent = nullptr;  // tree parent; the desktop for top-level windows
  Window* owner = nullptr;   // top-level windows only
  std::vector<Window*> children;  // z-order, topmost first
  RECT rect;  // window rectangle in the parent's client coordinates
  std::u16string text;
  LONG_PTR userData = 0;
  std::vector<LONG_PTR> extra;
  RECT invalid;  // client coordinates; valid only when hasInvalid
  bool hasInvalid = false;
  bool erase = false;
  bool frameDirty = false;
  bool destroying = false;
  bool clipsChildren = false;  // as WS_CLIPCHILDREN, without the style (WindowSystem::KeepChildrenOutOfPaint)
  SIZE reportedClient{-1, -1};  // the client size WM_SIZE last announced
};

inline bool ClipsChildren(const Window* w) { return w->clipsChildren || (w->style & WS_CLIPCHILDREN); }

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  ULONGLONG due = 0;
  TIMERPROC proc = nullptr;
  ULONGLONG order = 0;
};

struct RawInput {
  enum Kind { Down, Move, Up, Key, Wheel } kind = Down;
  POINT pt;  // screen
  ULONGLONG time = 0;
  int value = 0;  // the virtual key, or the wheel's delta
  bool shift = false;
};

struct State {
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  // The windows looked up last, by their handle's low bits: a paint's notifications go to the same
  // two or three windows hundreds of times.
  struct Recent {
    HWND handle = nullptr;
    Window* window = nullptr;
  };
  std::array<Recent, 64> recent{};
  Recent& RecentSlot(HWND h) { return recent[(reinterpret_cast<std::uintptr_t>(h) >> 2) & 63]; }
  std::uintptr_t nextHandle = 0x10000;
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
  Window* desktop = nullptr;
  Window* capture = nullptr;
  Window* focus = nullptr;
  Window* active = nullptr;
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  ULONGLONG timerOrder = 0;
  UINT_PTR nextThreadTimerId = 0x7F00;
  std::deque<RawInput> input;
  bool stylusDown = false;
  bool shiftDown = false;   // with the key message taken last
  bool focusCues = false;   // a key has been used: the focus window shows its mark
  bool paintsHeld = false;  // nobody sees the screen: no WM_PAINT is made
  Window* releaseAfterUp = nullptr;  // the capture to drop once the button-up has been handled
  struct {
    HWND target = nullptr;
    ULONGLONG time = 0;
    POINT pt;
    bool valid = false;
  } lastDown;
  MSG lastMsg;
  std::function<void()> inputWaiter;
  std::function<void(HWND)> creationHook;
  std::vector<std::function<void(HWND)>> destroyListeners;
  // Device contexts on the screen, each with the bounds of where it can draw (screen units).
  struct ScreenDc {
    HDC dc;
    RECT bounds;
  };
  std::vector<ScreenDc> windowDcs;
  DWORD classFault = 0;  // RegisterClass refuses with this error while it is not 0
};

// Inline: every message and most window calls look their window up.
extern State* g_state;  // made by the first S(), never destroyed
State& MakeState();
inline State& S() { return g_state ? *g_state : MakeState(); }
// A window not among the recent ones; null for a dead handle.
Window* FindWindowOf(HWND hwnd);
// Sets ERROR_INVALID_WINDOW_HANDLE.
void FailDeadWindow();
// Get and GetOrFail in the calls made for every message (sending, a control's state, its parent
// and id), where their call would cost more than the look-up of a recent window.
[[gnu::always_inline]] inline Window* LookUp(HWND hwnd) {
  if (!hwnd) return nullptr;
  const State::Recent& slot = S().RecentSlot(hwnd);
  if (slot.handle == hwnd) return slot.window;
  return FindWindowOf(hwnd);
}
[[gnu::always_inline]] inline Window* LookUpOrFail(HWND hwnd) {
  Window* w = LookUp(hwnd);
  if (!w) FailDeadWindow();
  return w;
}
Window* Get(HWND hwnd);
// Sets ERROR_INVALID_WINDOW_HANDLE when the handle is dead.
Window* GetOrFail(HWND hwnd);
bool IsTopLevel(const Window* w);
Window* TopLevelOf(Window* w);
bool IsVisibleChain(const Window* w);  // the window and all its ancestors are visible

// The window tree: a new child goes in its parent's z-order (new top-level windows above the
// ordinary ones and below the topmost; children at the bottom, in tab order); Unlink takes a window
// out of its parent's list.
void InsertChild(Window* parent, Window* w);
void Unlink(Window* w);
// After the active window went: its owner, else the topmost visible window that takes activation.
void ActivateNext(Window* gone);

// Frame width on each side (the client area's inset in the window rectangle).
int FrameInset(const Window* w);
POINT WindowOriginScreen(const Window* w);
POINT ClientOriginScreen(const Window* w);
RECT WindowRectScreen(const Window* w);
RECT ClientRectScreen(const Window* w);
RECT ClientRect(const Window* w);

// The screen rectangles a window may draw into (client area or whole window), clipped by its
// ancestors, the windows above it and, with WS_CLIPCHILDREN, its children.
std::vector<RECT> VisibleRects(const Window* w, bool client);
void SubtractRect(std::vector<RECT>& rects, const RECT& cut);
void IntersectRects(std::vector<RECT>& rects, const RECT& with);

// Invalidates client rectangle r of w (null: all), and the children under it unless w clips them.
void InvalidateInternal(Window* w, const RECT* r, bool erase);
// Invalidates the children under `area` (client coordinates of w) unless w clips its children.
void InvalidateChildren(Window* w, const RECT& area, bool erase);
// Invalidates whatever of `root` and its descendants lies under a screen rectangle (after a window
// moved away, was hidden or destroyed).
void ExposeScreenRect(Window* root, const RECT& screen);
void ClearInvalid(Window* w);

// The shell learns of activation and caption changes so that the task bar follows.
void NotifyShell();
void SetShellNotifier(std::function<void()> notifier);

// What a window's maker puts in place before the window's first message: room for fields of its
// own in the extra bytes (at least `extraBytes`, whatever the class asks), and a call that fills
// them (a dialog's procedure and state).
struct CreationExtras {
  int extraBytes = 0;
  std::function<void(HWND)> prepare;
};
HWND CreateWindowInternal(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                          const CreationExtras& extras);

// Built-in classes are registered by these at every reset.
void RegisterDesktopClass();
void RegisterDialogClass();
void RegisterMessageBoxClass();
void RegisterShellClasses();
void ResetTimersAndQueue();
void ResetShell();

}  // namespace ui
