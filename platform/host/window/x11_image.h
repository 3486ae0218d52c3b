// The window's pixels on X11 in an image of shared memory (MIT-SHM) of the window's own: a frame
// is one XShmPutImage of the changed rectangle, sent without waiting for the server. SDL's own
// shared image is followed by XSync, a round trip that wakes the program a second time each frame.
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace x11image {

class Image {
 public:
  // An image of width x height pixels for the window; nullptr when the window is not on X11, its
  // pixels are not 32-bit 0x00RRGGBB words, or the server cannot share memory with the program
  // (no MIT-SHM, or a display on another machine). Waits for the server once, to know.
  static std::unique_ptr<Image> Create(SDL_Window* window, int width, int height);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Row y's width pixels, 0x00RRGGBB.
  std::uint32_t* Row(int y);
  // Sends the rectangle to the window and returns at once: the request asks for no reply.
  void Put(int x, int y, int w, int h);

 private:
  struct X;
  Image() = default;
  std::unique_ptr<X> x_;
  int width_ = 0;
  int height_ = 0;
};

// Waits until the window's X server has done what was sent to it (tests read the window then).
void Sync(void* display);

}  // namespace x11image
