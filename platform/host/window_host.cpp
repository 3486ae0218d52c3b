#include "platform/host/window_host.h"

#include <SDL.h>

#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/host/ending.h"
#include "platform/kernel/sound.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"

namespace {

// One voice: a new sound replaces the one playing.
class SdlSoundSink : public ISoundSink {
 public:
  ~SdlSoundSink() override { Stop(); }
  void Play(const WAVE_SOUND& sound) override {
    Stop();
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(sound.SamplesPerSec);
    want.format = sound.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(sound.Channels);
    want.samples = 1024;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) return;
    SDL_QueueAudio(device_, sound.Samples, sound.Size);
    SDL_PauseAudioDevice(device_, 0);
  }
  void Stop() override {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

 private:
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

struct WindowHost::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  int zoom = 2;
  bool buttonDown = false;
  SdlSoundSink sound;

  void Present() {
    auto surface = DeviceScreen::GetSurface();
    const int w = surface->Width();
    const int h = surface->Height();
    if (!texture || w != textureWidth || h != textureHeight) {
      if (texture) SDL_DestroyTexture(texture);
      // Screen pixels are 0x00RRGGBB words, as SDL's XRGB8888.
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
      textureWidth = w;
      textureHeight = h;
      SDL_SetWindowSize(window, w * zoom, h * zoom);
    }
    if (!texture) return;
    SDL_UpdateTexture(texture, nullptr, surface->Row(0), static_cast<int>(surface->Stride() * 4));
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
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
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  delete impl_;
  SDL_Quit();
}

bool WindowHost::Open(int zoom) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  auto* impl = new Impl;
  impl->zoom = std::max(1, zoom);
  impl->window = SDL_CreateWindow("Fernwick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  DeviceScreen::Width() * impl->zoom, DeviceScreen::Height() * impl->zoom, 0);
  if (impl->window) impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
  if (!impl->window || !impl->renderer) {
    if (impl->window) SDL_DestroyWindow(impl->window);
    delete impl;
    SDL_Quit();
    return false;
  }
  impl_ = impl;
  return true;
}

void WindowHost::Install() {
  DeviceSound::SetSink(&impl_->sound);
  WindowSystem::SetInputWaiter([this] { Pump(RealTimeWaitMs()); });
}

void WindowHost::Pump(int timeoutMs) {
  // Everything is painted when the loop waits: show it, then wait for the user or the next timer.
  impl_->Present();
  SDL_Event e;
  if (!SDL_WaitEventTimeout(&e, std::max(0, timeoutMs))) return;
  impl_->Handle(e);
  while (SDL_PollEvent(&e)) impl_->Handle(e);
}
