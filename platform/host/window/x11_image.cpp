#include "platform/host/window/x11_image.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

namespace x11image {

// The image is written while the server may still be reading it for the frame before: nothing
// waits for the server to have copied it. No torn frame can stay on the window. The image always
// holds the whole current screen, so a late copy of the last frame's rectangle takes, outside the
// new frame's rectangle, pixels that did not change between the two frames; inside it, the new
// frame's request, which the server does right after the last one (a connection's requests are
// done in order), puts the new pixels over whatever the late copy took. At worst a few of the new
// frame's pixels come a request early.
struct Image::X {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool attached = false;

  ~X() {
    if (attached) XShmDetach(display, &shm);
    if (gc) XFreeGC(display, gc);
    if (image) XDestroyImage(image);  // the structure only: the pixels are the segment's
    // The segment was marked for removal when it was attached: it goes with the last detach, the
    // server's own, after the requests that still read it.
    if (shm.shmaddr) shmdt(shm.shmaddr);
    if (display) XFlush(display);
  }
};

namespace {

// The request whose error is awaited, and whether it came; errors of other requests go to the
// handler that was in place.
unsigned long g_awaited = 0;
bool g_refused = false;
XErrorHandler g_before = nullptr;

int CatchRefusal(Display* display, XErrorEvent* error) {
  if (error->serial == g_awaited) {
    g_refused = true;
    return 0;
  }
  return g_before ? g_before(display, error) : 0;
}

}  // namespace

std::unique_ptr<Image> Image::Create(SDL_Window* window, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* d = info.info.x11.display;
  if (!XShmQueryExtension(d)) return nullptr;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, info.info.x11.window, &a)) return nullptr;
  // The screen's words go in unchanged.
  if (a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF) return nullptr;
  std::unique_ptr<Image> result(new Image);
  result->width_ = width;
  result->height_ = height;
  result->x_ = std::make_unique<X>();
  X& x = *result->x_;
  x.display = d;
  x.window = info.info.x11.window;
  x.image = XShmCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &x.shm,
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
  const int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (!x.image || x.image->bits_per_pixel != 32 || x.image->byte_order != nativeOrder) return nullptr;
  // Only the program's own user may map the segment (the server checks the client's user).
  x.shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(x.image->bytes_per_line) * static_cast<std::size_t>(height),
                       IPC_CREAT | 0600);
  if (x.shm.shmid < 0) return nullptr;
  void* at = shmat(x.shm.shmid, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    shmctl(x.shm.shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  x.shm.shmaddr = x.image->data = static_cast<char*>(at);
  x.shm.readOnly = True;
  // A server on another machine, or one that may not map the segment, refuses the attach with an
  // error, which arrives only with the round trip.
  g_refused = false;
  g_awaited = NextRequest(d);
  g_before = XSetErrorHandler(CatchRefusal);
  x.attached = XShmAttach(d, &x.shm);
  XSync(d, False);
  XSetErrorHandler(g_before);
  // Removed now, the segment is not left behind however the program ends.
  shmctl(x.shm.shmid, IPC_RMID, nullptr);
  if (!x.attached || g_refused) {
    x.attached = false;
    return nullptr;
  }
  x.gc = XCreateGC(d, x.window, 0, nullptr);
  return result;
}

Image::~Image() = default;

std::uint32_t* Image::Row(int y) {
  return reinterpret_cast<std::uint32_t*>(x_->image->data + static_cast<std::ptrdiff_t>(y) * x_->image->bytes_per_line);
}

void Image::Put(int x, int y, int w, int h) {
  XShmPutImage(x_->display, x_->window, x_->gc, x_->image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), False);
  XFlush(x_->display);
}

void Sync(void* display) {
  if (display) XSync(static_cast<Display*>(display), False);
}

}  // namespace x11image
