#include "frame/sdl/window_icon.h"

#include <cstdint>

namespace frame {

void SetWindowIcon(SDL_Window* window) {
  constexpr int kSize = 32;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  constexpr uint32_t kClear = 0x00000000, kFrame = 0xFFC0C0C0, kRed = 0xFFE02020, kBlue = 0xFF20C0E0;
  // Two lenses with a bridge between, the red one on the left eye.
  auto at = [icon](int x, int y) -> uint32_t& {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch)[x];
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      uint32_t colour = kClear;
      const bool band = y >= 9 && y <= 22;
      const bool leftLens = x >= 1 && x <= 14, rightLens = x >= 17 && x <= 30;
      if (band && (leftLens || rightLens)) {
        const bool rim = y == 9 || y == 22 || x == 1 || x == 14 || x == 17 || x == 30;
        colour = rim ? kFrame : leftLens ? kRed : kBlue;
      } else if (y >= 11 && y <= 12 && x >= 15 && x <= 16) {
        colour = kFrame;  // the bridge
      }
      at(x, y) = colour;
    }
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace frame
