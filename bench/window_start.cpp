// window_start: how long a command takes to put a window with a picture on
// the screen. It starts the command, watches the X server for the first
// top-level windows mapped, then reads the last one's pixels until one is not
// black (the first picture shown), ends the command with SIGTERM and prints
//   MAP_MS DRAWN_MS PICTURE_MS
// when that window was mapped, when it was first drawn on (its centre no
// longer the grey of the root showing through) and when the picture was seen,
// all from the moment the command was started. Run it on an X server with
// no window manager and no other clients.
//
//   window_start COMMAND [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr unsigned long kGrey = 0x808080;

// Whether the window's centre is drawn on (no longer the grey showing through).
bool Drawn(Display* display, Window window, const XWindowAttributes& attributes) {
  XImage* image = XGetImage(display, window, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  const bool drawn = (XGetPixel(image, 0, 0) & 0xFFFFFF) != kGrey;
  XDestroyImage(image);
  return drawn;
}

// Whether a pixel of the window is neither grey nor black: a picture.
bool Lit(Display* display, Window window, const XWindowAttributes& attributes) {
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return false;
  bool lit = false;
  for (int y = 0; y < image->height && !lit; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
      if (pixel != 0 && pixel != kGrey) {
        lit = true;
        break;
      }
    }
  }
  XDestroyImage(image);
  return lit;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // a window may go while it is read

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_start COMMAND [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_start: no X display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XSetWindowBackground(display, root, kGrey);
  XClearWindow(display, root);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::perror("window_start: exec");
    _exit(127);
  }
  double mapMs = -1;
  double drawnMs = -1;
  double pictureMs = -1;
  Window window = 0;
  while (pictureMs < 0 && MsSince(start) < 10000) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "window_start: the command ended first\n");
      return 1;
    }
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      // A toolkit may map a window of its own first and take it away again:
      // the picture is looked for on the last one mapped that is still there.
      if (event.type == MapNotify && event.xmap.event == root) {
        window = event.xmap.window;
        mapMs = MsSince(start);
        drawnMs = -1;
      } else if ((event.type == UnmapNotify && event.xunmap.window == window) ||
                 (event.type == DestroyNotify && event.xdestroywindow.window == window)) {
        window = 0;
      }
    }
    XWindowAttributes attributes;
    if (window != 0 && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
      // The centre alone while the window is not drawn yet (quick to read),
      // then all of it for a picture.
      if (drawnMs < 0 && Drawn(display, window, attributes)) drawnMs = MsSince(start);
      if (drawnMs >= 0 && Lit(display, window, attributes)) {
        pictureMs = MsSince(start);
        break;
      }
    }
    usleep(window ? 500 : 200);
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  if (pictureMs < 0) {
    std::fprintf(stderr, "window_start: no picture within 10 s\n");
    return 1;
  }
  std::printf("%.1f %.1f %.1f\n", mapMs, drawnMs, pictureMs);
  return 0;
}
