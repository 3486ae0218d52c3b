#include "platform/host/window/host.h"

#include <SDL.h>
#include <png.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/host/ending.h"
#include "platform/host/window/sound_queue.h"
#include "platform/host/window/x11_image.h"
#include "platform/host/window/x11_wait.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/sound.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"

namespace {

// SDL's audio device for the sound sink: opened at the first sound in that sound's format and kept;
// a sound in another format is converted to the device's.
class SdlAudioOutput : public IAudioOutput {
 public:
  ~SdlAudioOutput() override {
    if (device_) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_AudioQuit();
  }
  bool Open(const WAVE_SOUND& first) override {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(first.SamplesPerSec);
    want.format = Format(first);
    want.channels = static_cast<Uint8>(first.Channels);
    want.samples = 1024;
    // A driver the user named (SDL_AUDIODRIVER) is SDL's to pick; else each that may play, in turn.
    std::vector<std::string> drivers{""};
    if (!SDL_GetHint(SDL_HINT_AUDIODRIVER)) {
      std::vector<std::string> available;
      for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) available.emplace_back(SDL_GetAudioDriver(i));
      drivers = AudioDriversToTry(available, AlsaMayPlay());
    }
    for (const std::string& driver : drivers) {
      if (SDL_AudioInit(driver.empty() ? nullptr : driver.c_str()) != 0) continue;
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
      if (device_) {
        initialised_ = true;
        return true;
      }
      SDL_AudioQuit();
    }
    return false;
  }
  void Start(const WAVE_SOUND& sound) override {
    SDL_ClearQueuedAudio(device_);
    if (static_cast<int>(sound.SamplesPerSec) == spec_.freq && Format(sound) == spec_.format &&
        sound.Channels == spec_.channels) {
      SDL_QueueAudio(device_, sound.Samples, sound.Size);
    } else {
      SDL_AudioCVT cvt;
      if (SDL_BuildAudioCVT(&cvt, Format(sound), static_cast<Uint8>(sound.Channels), static_cast<int>(sound.SamplesPerSec),
                            spec_.format, spec_.channels, spec_.freq) < 0)
        return;
      buffer_.assign(static_cast<std::size_t>(sound.Size) * static_cast<std::size_t>(std::max(1, cvt.len_mult)), 0);
      std::copy(sound.Samples, sound.Samples + sound.Size, buffer_.begin());
      cvt.buf = buffer_.data();
      cvt.len = static_cast<int>(sound.Size);
      if (SDL_ConvertAudio(&cvt) != 0) return;
      SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(cvt.len_cvt));
    }
    SDL_PauseAudioDevice(device_, 0);
  }
  void Cut() override { SDL_ClearQueuedAudio(device_); }
  // A paused device costs nothing while no sound plays.
  void Rest() override { SDL_PauseAudioDevice(device_, 1); }

 private:
  static SDL_AudioFormat Format(const WAVE_SOUND& s) { return s.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB; }
  // A sound card's playback device, or a configuration of ALSA's that may route it elsewhere.
  static bool AlsaMayPlay() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
      if (entry.path().filename().string().starts_with("pcmC")) return true;
    if (::access("/etc/asound.conf", F_OK) == 0) return true;
    const char* home = std::getenv("HOME");
    return home && ::access((std::string(home) + "/.asoundrc").c_str(), F_OK) == 0;
  }

  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  std::vector<Uint8> buffer_;
};

// Whether SDL's video driver puts the window where someone can see it. SDL falls back to a driver
// that shows nothing (offscreen, dummy) when the display it was given cannot be reached (a stale
// DISPLAY): that is no display, unless SDL_VIDEODRIVER named that driver (the host's own tests).
bool ShowsAWindow() {
  const char* current = SDL_GetCurrentVideoDriver();
  if (!current) return false;
  const std::string_view driver(current);
  if (driver != "offscreen" && driver != "dummy" && driver != "evdev") return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked && SDL_strcasecmp(asked, current) == 0;
}

}  // namespace

// The desktop icon's PNG, compiled in (platform/host/CMakeLists.txt).
extern const unsigned char kWindowIconPng[];
extern const unsigned long kWindowIconPng_size;

namespace {

// Gives the window the program's icon, which the window manager shows (_NET_WM_ICON on X11).
void SetIcon(SDL_Window* window) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, kWindowIconPng, kWindowIconPng_size)) return;
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), static_cast<int>(image.width),
                                                         static_cast<int>(image.height), 32,
                                                         static_cast<int>(PNG_IMAGE_ROW_STRIDE(image)), SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// While nothing is shown, the timers wake the loop at most this often.
constexpr ULONGLONG kUnseenWakeMs = 1000;

// SDL turns SIGINT and SIGTERM into its quit event, the close button's, when it is next pumped.
// The window's own handlers pass those signals on to SDL's (SIGHUP as a SIGTERM) and mark that SDL
// must be pumped: the wait on the X connection would not wake for them on its own.
struct sigaction g_sdlAction[NSIG];  // SDL's action on SIGINT and SIGTERM, SIG_DFL elsewhere
struct sigaction g_ownAction;
volatile sig_atomic_t g_signalled = 0;

void PassSignalOn(int sig) {
  const int sdlSig = sig == SIGHUP ? SIGTERM : sig;
  g_sdlAction[sdlSig].sa_handler(sdlSig);
  // SDL's handler puts itself back in place (signal(2)): the window's goes back over it.
  sigaction(sdlSig, &g_ownAction, nullptr);
  g_signalled = 1;
}

// The device's virtual key for a desktop key, 0 for the keys the device has no use for.
UINT VirtualKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    default: return 0;
  }
}

// The largest zoom up to 2 at which a w x h screen fits the desktop's usable area; 1 at least.
int FittingZoom(int w, int h) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 2;
  for (int zoom = 2; zoom > 1; --zoom)
    if (w * zoom <= usable.w && h * zoom <= usable.h) return zoom;
  return 1;
}

}  // namespace

struct WindowHost::Impl {
  SDL_Window* window = nullptr;
  void* x11 = nullptr;  // the window's X display, waited on directly; nullptr: SDL's own wait
  // The window's pixels on X11 when the server shares memory; nullptr: SDL's window surface.
  std::unique_ptr<x11image::Image> image;
  struct sigaction hangup{};  // SIGHUP's action before the window took it
  bool tookHangup = false;
  bool took[2] = {};  // SIGINT and SIGTERM taken over from SDL
  int askedZoom = 0;  // 0: fit the desktop
  int zoom = 2;
  bool buttonDown = false;
  bool exposed = true;  // the window's pixels must all be put again
  bool seen = true;     // not minimized or hidden: there is someone to draw for
  std::unique_ptr<QueuedSoundSink> sound;
  // What the window shows, as the device's screen pixels, to find what changed.
  std::vector<std::uint32_t> shown;
  int shownWidth = 0;
  int shownHeight = 0;
  RECT lastShown{};
  ULONGLONG lastWake = 0;  // when the last Pump ended, on the device clock

  void Deliver(int timeoutMs);

  // Puts the parts of the screen that changed since the last call into the window, and nothing
  // when nothing changed.
  void Present() {
    if (!seen) return;
    auto screen = DeviceScreen::GetSurface();
    const int w = screen->Width();
    const int h = screen->Height();
    if (w != shownWidth || h != shownHeight) {
      zoom = askedZoom ? askedZoom : FittingZoom(w, h);
      SDL_SetWindowSize(window, w * zoom, h * zoom);
      shown.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
      shownWidth = w;
      shownHeight = h;
      exposed = true;
      image.reset();
      if (x11) image = x11image::Image::Create(window, w * zoom, h * zoom);
      if (image && zoom == 1) std::vector<std::uint32_t>().swap(shown);  // the image is what is shown
    }
    // At a zoom of 1 the image holds what the window shows pixel for pixel: it is compared and
    // written in place of `shown`.
    const bool inImage = image && zoom == 1;
    // Only where something may have been drawn since the last frame can pixels differ.
    const RECT touched = DeviceScreen::TakeTouched();
    const RECT area = exposed ? RECT{0, 0, w, h} : touched;
    // The bounding box of the changed pixels. Each changed run of a row is copied into `shown` and
    // into the image, at the zoom, in the same pass that finds it (at a zoom of 1, into the image).
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = area.top; y < area.bottom; ++y) {
      const std::uint32_t* row = screen->Row(y);
      std::uint32_t* was = inImage ? image->Row(y) : &shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
      int x0 = area.left;
      int x1 = area.right - 1;
      if (!exposed) {
        if (std::memcmp(row + x0, was + x0, static_cast<std::size_t>(x1 - x0 + 1) * 4) == 0) continue;
        // Sixteen pixels at a time first: rows that changed mostly changed in a part of their width.
        constexpr int kRun = 16;
        while (x1 - x0 >= kRun && std::memcmp(row + x0, was + x0, kRun * 4) == 0) x0 += kRun;
        while (row[x0] == was[x0]) ++x0;
        while (x1 - x0 >= kRun && std::memcmp(row + x1 - kRun + 1, was + x1 - kRun + 1, kRun * 4) == 0) x1 -= kRun;
        while (row[x1] == was[x1]) --x1;
      }
      std::copy(row + x0, row + x1 + 1, was + x0);
      if (image && !inImage) Scale(row, x0, x1, y);
      top = std::min(top, y);
      bottom = y;
      left = std::min(left, x0);
      right = std::max(right, x1);
    }
    exposed = false;
    lastShown = {};
    if (bottom < 0) return;
    const RECT box{left * zoom, top * zoom, (right + 1) * zoom, (bottom + 1) * zoom};
    if (image) {
      image->Put(box.left, box.top, box.right - box.left, box.bottom - box.top);
      lastShown = box;
      return;
    }
    // What could not be drawn is drawn whole next time: the changes are already in `shown`.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) {
      exposed = true;
      return;
    }
    // Screen pixels are 0x00RRGGBB words, as SDL's RGB888.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(shown.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
    if (!source) {
      exposed = true;
      return;
    }
    SDL_Rect from{left, top, right - left + 1, bottom - top + 1};
    SDL_Rect to{box.left, box.top, box.right - box.left, box.bottom - box.top};
    if (zoom == 1) SDL_BlitSurface(source, &from, target, &to);
    else SDL_BlitScaled(source, &from, target, &to);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurfaceRects(window, &to, 1);
    lastShown = box;
  }

  // Screen row y's pixels x0 to x1 into the image, each as a square of zoom x zoom (a zoom over 1:
  // at 1 the image is compared and written directly).
  void Scale(const std::uint32_t* row, int x0, int x1, int y) {
    std::uint32_t* out = image->Row(y * zoom) + x0 * zoom;
    const std::size_t n = static_cast<std::size_t>(x1 - x0 + 1) * static_cast<std::size_t>(zoom);
    std::uint32_t* o = out;
    for (int x = x0; x <= x1; ++x) o = std::fill_n(o, zoom, row[x]);
    for (int i = 1; i < zoom; ++i) std::copy(out, out + n, image->Row(y * zoom + i) + x0 * zoom);
  }

  void Show(bool visible) {
    seen = visible;
    WindowSystem::HoldPaints(!visible);
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            // Nothing is drawn or sent that no one sees; the scans go on.
            Show(false);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            if (!seen) exposed = true;  // the first frame is whole, and painted from what is current
            Show(true);
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            Show(true);
            exposed = true;
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          buttonDown = true;
          DeviceInput::StylusDown(e.button.x / zoom, e.button.y / zoom);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && buttonDown) {
          buttonDown = false;
          DeviceInput::StylusUp(e.button.x / zoom, e.button.y / zoom);
        }
        break;
      case SDL_MOUSEMOTION:
        if (buttonDown) DeviceInput::StylusMove(e.motion.x / zoom, e.motion.y / zoom);
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_r) DeviceScreen::Rotate();
        else if (const UINT vk = VirtualKey(e.key.keysym.sym)) DeviceInput::Key(vk, (e.key.keysym.mod & KMOD_SHIFT) != 0);
        break;
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches) DeviceInput::Wheel(x / zoom, y / zoom, notches * WHEEL_DELTA);
        break;
      }
      case SDL_QUIT:
        AskProgramToEnd();
        break;
      default:
        break;
    }
  }
};

WindowHost::~WindowHost() {
  if (!impl_) return;
  DeviceSound::SetSink(nullptr);
  impl_->sound.reset();  // closes the audio device before SDL goes
  impl_->image.reset();  // on the window's connection
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->tookHangup) sigaction(SIGHUP, &impl_->hangup, nullptr);
  // SDL's own handlers back, for SDL_Quit to find and take away.
  for (int sig : {SIGINT, SIGTERM})
    if (impl_->took[sig == SIGTERM]) sigaction(sig, &g_sdlAction[sig], nullptr);
  delete impl_;
  SDL_Quit();
}

bool WindowHost::Open(int zoom) {
  // Audio is started with the first sound, on the sound's own thread.
  // Only the kind of display the environment names: SDL would otherwise try the others too, and a
  // failed Wayland connection writes its own words on standard error.
  if (!std::getenv("SDL_VIDEODRIVER")) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasX = x && *x;
    const bool hasWayland = wayland && *wayland;
    if (hasX != hasWayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, hasX ? "x11" : "wayland");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  if (!ShowsAWindow()) {
    SDL_Quit();
    return false;
  }
  // On X11 SDL's window surface (used where the host's own image cannot be had) is a shared image
  // that takes just the changed rectangles; a renderer behind it would start OpenGL (and its
  // threads) to copy the whole window. Other drivers may have nothing else.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  auto* impl = new Impl;
  impl->askedZoom = std::max(0, zoom);
  impl->zoom = impl->askedZoom ? impl->askedZoom : FittingZoom(DeviceScreen::PixelWidth(), DeviceScreen::PixelHeight());
  impl->window = SDL_CreateWindow("Fernwick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  DeviceScreen::PixelWidth() * impl->zoom, DeviceScreen::PixelHeight() * impl->zoom,
                                  SDL_WINDOW_HIDDEN);
  // On X11 the window's pixels go through an image of the host's own, else through SDL's window
  // surface, made now to know that there is one (on X11, only when the image cannot be had).
  if (impl->window) impl->x11 = x11wait::DisplayOf(impl->window);
  if (!impl->window || (!impl->x11 && !SDL_GetWindowSurface(impl->window))) {
    if (impl->window) SDL_DestroyWindow(impl->window);
    delete impl;
    SDL_Quit();
    return false;
  }
  // The icon is in place before the window is mapped, when window managers read it.
  SetIcon(impl->window);
  SDL_ShowWindow(impl->window);
  impl->sound = std::make_unique<QueuedSoundSink>(std::make_unique<SdlAudioOutput>());
  // Closing the terminal the window was started from (SIGHUP) asks what SIGTERM asks, unless the
  // hangup is ignored (nohup).
  g_ownAction = {};
  g_ownAction.sa_handler = PassSignalOn;
  sigemptyset(&g_ownAction.sa_mask);
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction& sdl = g_sdlAction[sig];
    if (sigaction(sig, nullptr, &sdl) == 0 && !(sdl.sa_flags & SA_SIGINFO) && sdl.sa_handler != SIG_DFL &&
        sdl.sa_handler != SIG_IGN)
      impl->took[sig == SIGTERM] = sigaction(sig, &g_ownAction, nullptr) == 0;
  }
  if (impl->took[1] && sigaction(SIGHUP, nullptr, &impl->hangup) == 0 && impl->hangup.sa_handler == SIG_DFL)
    impl->tookHangup = sigaction(SIGHUP, &g_ownAction, nullptr) == 0;
  impl_ = impl;
  return true;
}

void WindowHost::Install() {
  DeviceSound::SetSink(impl_->sound.get());
  // Asleep until the user does something or the timers need the program; with no timer, until the
  // user.
  WindowSystem::SetInputWaiter([this] { Pump(TimerWait()); });
}

int WindowHost::Zoom() const { return impl_->zoom; }
RECT WindowHost::LastShown() const { return impl_->lastShown; }
void WindowHost::SyncDisplay() const { x11image::Sync(impl_->x11); }

int WindowHost::TimerWait() const {
  const int ms = TimerWaitMs();
  if (impl_->seen || ms < 0) return ms;
  // Nothing is shown, so no one sees a tick's timing: as desktop systems do for hidden windows,
  // the timers share one wake-up a second. The scan still reads everything the adapter gathered.
  const ULONGLONG now = DeviceClock::Now();
  const ULONGLONG earliest = impl_->lastWake + kUnseenWakeMs;
  return now + static_cast<ULONGLONG>(ms) >= earliest ? ms : static_cast<int>(earliest - now);
}

void WindowHost::Pump(int timeoutMs) {
  impl_->Deliver(timeoutMs);
  impl_->lastWake = DeviceClock::Now();
}

void WindowHost::Impl::Deliver(int timeoutMs) {
  // Everything is painted when the loop waits: show what changed, then wait for the user or the
  // next timer.
  Present();
  SDL_Event e;
  if (x11) {
    if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
      if (!x11wait::Wait(x11, timeoutMs, g_signalled)) return;
      SDL_PumpEvents();
    }
    // Delivered as queued: each poll would read the connection again.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(e);
    return;
  }
  if (timeoutMs < 0) {
    if (!SDL_WaitEvent(&e)) return;
  } else if (!SDL_WaitEventTimeout(&e, timeoutMs)) {
    return;
  }
  Handle(e);
  while (SDL_PollEvent(&e)) Handle(e);
}
