// The picture in the window: the last one presented, drawn at the 4:3 shape
// of the VGA screen, centred on black, by one of two paths: scaled on the CPU
// straight into the window's own pixels, or in two passes of the renderer.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "frame/sdl/sharp_scale.h"

namespace frame {

// Where a picture of the 4:3 shape goes in a w x h area: as large as fits,
// centred, the rest left for black bars.
SDL_Rect PictureRect(int w, int h);

class WindowPicture {
 public:
  WindowPicture() = default;
  ~WindowPicture() { Detach(); }
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  // Draws into window from now on: with renderer, through its textures;
  // without, on the window's surface. Neither is owned.
  void Attach(SDL_Window* window, SDL_Renderer* renderer);
  // Lets the window and the renderer go, with every texture made for them.
  void Detach();

  // A new picture: 64000 palette indexes through 768 six-bit DAC bytes,
  // copied, and drawn at once where it changed.
  void Show(const uint8_t* pixels, const uint8_t* dac);
  // No picture any more: the window shows black.
  void Forget() { havePicture_ = false; }
  bool HavePicture() const { return havePicture_; }
  const uint8_t* Pixels() const { return pixels_.data(); }
  const uint8_t* Dac() const { return dac_.data(); }

  // Draws the window anew; with whole false, only what Show changed.
  void Redraw(bool whole = true);
  // The window's size changed: its surface is a new one, to draw all over.
  void SurfaceReplaced() { lastSurface_ = nullptr; }
  // The renderer lost every texture with its device: make them again.
  void TexturesLost();

 private:
  bool CreateTextures();
  void DestroyTextures();
  void Upload();
  bool DrawOnSurface(bool whole);
  void DrawOnGpu(const SDL_Rect& rect);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // none: the CPU scales into the surface
  SDL_Texture* picture_ = nullptr;    // 320 x 200, the framebuffer through the DAC
  SDL_Texture* scaled_ = nullptr;     // a whole-number nearest-neighbour upscale of it
  int scaledW_ = 0;
  int scaledH_ = 0;
  SharpScaler scaler_;
  bool pictureDirty_ = false;  // presented but not yet in the textures
  // The window surface the scaler last drew on, whose pixels it may keep.
  SDL_Surface* lastSurface_ = nullptr;
  void* lastSurfacePixels_ = nullptr;
  // The last picture presented: what a redraw and a screenshot show.
  std::array<uint8_t, 64000> pixels_{};
  std::array<uint8_t, 768> dac_{};
  bool havePicture_ = false;
};

}  // namespace frame
