#include "platform/host/window/host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/host/ending.h"
#include "platform/host/window/sound_queue.h"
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
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool Open(const WAVE_SOUND& first) override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(first.SamplesPerSec);
    want.format = Format(first);
    want.channels = static_cast<Uint8>(first.Channels);
    want.samples = 1024;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
    return device_ != 0;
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

  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  std::vector<Uint8> buffer_;
};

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
  int askedZoom = 0;  // 0: fit the desktop
  int zoom = 2;
  bool buttonDown = false;
  bool exposed = true;  // the window's pixels must all be put again
  std::unique_ptr<QueuedSoundSink> sound;
  // What the window shows, as the device's screen pixels, to find what changed.
  std::vector<std::uint32_t> shown;
  int shownWidth = 0;
  int shownHeight = 0;
  RECT lastShown{};

  // Puts the parts of the screen that changed since the last call into the window, and nothing
  // when nothing changed.
  void Present() {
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
    }
    // The bounding box of the changed pixels.
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* row = screen->Row(y);
      std::uint32_t* was = &shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
      if (!exposed && std::equal(row, row + w, was)) continue;
      int x0 = 0;
      int x1 = w - 1;
      if (!exposed) {
        while (row[x0] == was[x0]) ++x0;
        while (row[x1] == was[x1]) --x1;
      }
      std::copy(row + x0, row + x1 + 1, was + x0);
      top = std::min(top, y);
      bottom = y;
      left = std::min(left, x0);
      right = std::max(right, x1);
    }
    exposed = false;
    lastShown = {};
    if (bottom < 0) return;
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
    SDL_Rect to{left * zoom, top * zoom, from.w * zoom, from.h * zoom};
    if (zoom == 1) SDL_BlitSurface(source, &from, target, &to);
    else SDL_BlitScaled(source, &from, target, &to);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurfaceRects(window, &to, 1);
    lastShown = {to.x, to.y, to.x + to.w, to.y + to.h};
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) exposed = true;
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
        break;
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
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  delete impl_;
  SDL_Quit();
}

bool WindowHost::Open(int zoom) {
  // Audio is started with the first sound, on the sound's own thread.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  // On X11 the window's own shared-memory image takes just the changed rectangles; a renderer
  // behind the window surface would start OpenGL (and its threads) to copy the whole window.
  // Other drivers may have nothing else.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  auto* impl = new Impl;
  impl->askedZoom = std::max(0, zoom);
  impl->zoom = impl->askedZoom ? impl->askedZoom : FittingZoom(DeviceScreen::PixelWidth(), DeviceScreen::PixelHeight());
  impl->window = SDL_CreateWindow("Fernwick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  DeviceScreen::PixelWidth() * impl->zoom, DeviceScreen::PixelHeight() * impl->zoom, 0);
  if (!impl->window || !SDL_GetWindowSurface(impl->window)) {
    if (impl->window) SDL_DestroyWindow(impl->window);
    delete impl;
    SDL_Quit();
    return false;
  }
  impl->sound = std::make_unique<QueuedSoundSink>(std::make_unique<SdlAudioOutput>());
  impl_ = impl;
  return true;
}

void WindowHost::Install() {
  DeviceSound::SetSink(impl_->sound.get());
  WindowSystem::SetInputWaiter([this] {
    // Asleep until the user does something or the next timer is due; with no timer, until the user.
    const ULONGLONG due = WindowSystem::NextTimerDue();
    const ULONGLONG now = DeviceClock::Now();
    if (due == 0) {
      Pump(-1);
      return;
    }
    Pump(static_cast<int>(std::min<ULONGLONG>(due > now ? due - now : 0, 24ULL * 3600 * 1000)));
  });
}

int WindowHost::Zoom() const { return impl_->zoom; }
RECT WindowHost::LastShown() const { return impl_->lastShown; }

void WindowHost::Pump(int timeoutMs) {
  // Everything is painted when the loop waits: show what changed, then wait for the user or the
  // next timer.
  impl_->Present();
  SDL_Event e;
  if (timeoutMs < 0) {
    if (!SDL_WaitEvent(&e)) return;
  } else if (!SDL_WaitEventTimeout(&e, timeoutMs)) {
    return;
  }
  impl_->Handle(e);
  while (SDL_PollEvent(&e)) impl_->Handle(e);
}
