#include "frame/sdl/window_picture.h"

#include <algorithm>

#include "frame/palette.h"

namespace frame {

SDL_Rect PictureRect(int w, int h) {
  int pw = w;
  int ph = w * 3 / 4;
  if (ph > h) {
    ph = h;
    pw = h * 4 / 3;
  }
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

void WindowPicture::Attach(SDL_Window* window, SDL_Renderer* renderer) {
  window_ = window;
  renderer_ = renderer;
  CreateTextures();
  pictureDirty_ = havePicture_;
}

void WindowPicture::Detach() {
  DestroyTextures();
  lastSurface_ = nullptr;
  window_ = nullptr;
  renderer_ = nullptr;
}

void WindowPicture::Show(const uint8_t* pixels, const uint8_t* dac) {
  std::copy(pixels, pixels + pixels_.size(), pixels_.begin());
  std::copy(dac, dac + dac_.size(), dac_.begin());
  havePicture_ = true;
  pictureDirty_ = true;
  Redraw(/*whole=*/false);
}

void WindowPicture::TexturesLost() {
  DestroyTextures();
  CreateTextures();
  pictureDirty_ = havePicture_;
  Redraw();
}

bool WindowPicture::CreateTextures() {
  if (!renderer_) return false;
  picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  if (!picture_) return false;
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  return true;
}

void WindowPicture::DestroyTextures() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (picture_) SDL_DestroyTexture(picture_);
  scaled_ = picture_ = nullptr;
  scaledW_ = scaledH_ = 0;
}

// The framebuffer through the DAC into the 320 x 200 texture.
void WindowPicture::Upload() {
  if (!picture_) return;
  uint32_t colours[256];
  DacToArgb(dac_.data(), colours);
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_, nullptr, &target, &pitch) != 0) return;
  for (int y = 0; y < 200; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + y * pitch);
    const uint8_t* in = pixels_.data() + 320 * y;
    for (int x = 0; x < 320; ++x) row[x] = colours[in[x]];
  }
  SDL_UnlockTexture(picture_);
}

void WindowPicture::Redraw(bool whole) {
  if (!renderer_) {
    if (window_ && !DrawOnSurface(whole)) pictureDirty_ = true;
    return;
  }
  if (!renderer_) return;
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const SDL_Rect rect = PictureRect(w, h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (havePicture_ && rect.w > 0 && rect.h > 0) DrawOnGpu(rect);
  SDL_RenderPresent(renderer_);
}

// The window's own pixels: black bars, the picture scaled in place. They stay
// as drawn until the surface is replaced, so a present redraws and sends only
// the rows it changed.
bool WindowPicture::DrawOnSurface(bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (!surface) return false;
  const SDL_Rect rect = PictureRect(surface->w, surface->h);
  const bool kept = surface == lastSurface_ && surface->pixels == lastSurfacePixels_ && scaler_.Width() == rect.w &&
                    scaler_.Height() == rect.h;
  lastSurface_ = nullptr;
  if (!havePicture_ || rect.w <= 0 || rect.h <= 0) {
    SDL_FillRect(surface, nullptr, 0);
    return SDL_UpdateWindowSurface(window_) == 0;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  auto* base = static_cast<uint8_t*>(surface->pixels);
  if (!kept) {
    const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
    for (int y = 0; y < surface->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * surface->pitch);
      if (y < rect.y || y >= rect.y + rect.h) {
        std::fill(row, row + surface->w, black);
      } else {
        std::fill(row, row + rect.x, black);
        std::fill(row + rect.x + rect.w, row + surface->w, black);
      }
    }
  }
  uint32_t colours[256];
  DacToArgb(dac_.data(), colours);
  scaler_.Resize(rect.w, rect.h);
  const auto spans = scaler_.Scale(
      pixels_.data(), colours, base + static_cast<size_t>(rect.y) * surface->pitch + rect.x * 4, surface->pitch, kept);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  pictureDirty_ = false;
  lastSurface_ = surface;
  lastSurfacePixels_ = surface->pixels;
  if (whole || !kept || spans.size() > 32) return SDL_UpdateWindowSurface(window_) == 0;
  if (spans.empty()) return true;
  SDL_Rect rects[32];
  for (size_t i = 0; i < spans.size(); ++i) {
    rects[i] = SDL_Rect{rect.x, rect.y + spans[i].first, rect.w, spans[i].second - spans[i].first};
  }
  return SDL_UpdateWindowSurfaceRects(window_, rects, static_cast<int>(spans.size())) == 0;
}

// The same sharp scaling in two passes of the GPU: nearest-neighbour by whole
// numbers to the first size at or above the picture's size on screen, then
// one linear step down to it. That step shrinks by less than one pixel in
// each pixel, so only the screen pixels that straddle two picture pixels mix.
void WindowPicture::DrawOnGpu(const SDL_Rect& rect) {
  if (!picture_) return;
  if (pictureDirty_) {
    Upload();
    pictureDirty_ = false;
  }
  const int sx = std::max(1, (rect.w + 319) / 320);
  const int sy = std::max(1, (rect.h + 199) / 200);
  if (sx * 320 != scaledW_ || sy * 200 != scaledH_) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sx * 320, sy * 200);
    if (scaled_) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    scaledW_ = sx * 320;
    scaledH_ = sy * 200;
  }
  if (scaled_ && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, scaled_, nullptr, &rect);
  } else {
    SDL_RenderCopy(renderer_, picture_, nullptr, &rect);
  }
}

}  // namespace frame
