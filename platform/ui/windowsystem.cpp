// The window system as a whole: its reset to a bare desktop, the class registrars, the hooks of the
// framework and the hosts, and the shell's notifier.
#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/ui/screen.h"
#include "platform/ui/wndcore.h"

using namespace ui;

namespace ui {
namespace {
std::function<void()>& ShellNotifier() {
  static std::function<void()> notifier;
  return notifier;
}
}  // namespace
void SetShellNotifier(std::function<void()> notifier) { ShellNotifier() = std::move(notifier); }
void NotifyShell() {
  if (ShellNotifier()) ShellNotifier()();
}
}  // namespace ui

namespace WindowSystem {
namespace {
std::vector<void (*)()>& ClassRegistrars() {
  static std::vector<void (*)()> registrars;
  return registrars;
}
}  // namespace

void AddClassRegistrar(void (*registrar)()) { ClassRegistrars().push_back(registrar); }

void Reset() {
  State& s = S();
  s.inputWaiter = nullptr;
  s.creationHook = nullptr;
  if (s.desktop) {
    // Top-level windows first, so that each sees a living desktop while it goes.
    std::vector<HWND> tops;
    for (Window* c : s.desktop->children) tops.push_back(c->handle);
    for (HWND t : tops) DestroyWindow(t);
    DestroyWindow(s.desktop->handle);
  }
  for (const auto& d : s.windowDcs) DeleteDC(d.dc);
  s.windowDcs.clear();
  s.windows.clear();
  s.recent = {};
  s.classes.clear();
  s.desktop = nullptr;
  s.capture = nullptr;
  s.focus = nullptr;
  s.active = nullptr;
  s.releaseAfterUp = nullptr;
  s.lastDown = {};
  s.stylusDown = false;
  s.shiftDown = false;
  s.focusCues = false;
  s.paintsHeld = false;
  s.destroyListeners.clear();
  s.classFault = 0;
  ResetTimersAndQueue();
  ResetShell();
  RegisterDesktopClass();
  RegisterDialogClass();
  RegisterMessageBoxClass();
  RegisterShellClasses();
  for (auto registrar : ClassRegistrars()) registrar();
  const RECT screen = DeviceScreen::Bounds();
  const HWND desktop = CreateWindowEx(0, u"DesktopExplorerWindow", u"", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                      RectWidth(screen), RectHeight(screen), nullptr, nullptr, nullptr, nullptr);
  s.desktop = Get(desktop);
  s.desktop->parent = nullptr;
  ShowWindow(desktop, SW_SHOWNA);
}

void SetInputWaiter(std::function<void()> waiter) { S().inputWaiter = std::move(waiter); }

void SetCreationHook(std::function<void(HWND)> hook) { S().creationHook = std::move(hook); }

void AddDestroyListener(std::function<void(HWND)> listener) { S().destroyListeners.push_back(std::move(listener)); }

void FailClassRegistrations(DWORD error) { S().classFault = error; }

}  // namespace WindowSystem
