// bare_sdl_loop: the least a program can do to show a 320 x 200 paletted
// picture in a window at a fixed rate with SDL2, the yardstick for the window
// backend's cost. Each frame changes a few hundred pixels, shows them scaled
// to the window in one step, then sleeps to the next frame's time. The step:
//   renderer  the indexes through the palette into a texture, one scaled copy
//             by the SDL renderer, present (what most SDL programs do)
//   surface   one scaled blit of the 8-bit picture into the window's own
//             pixels, no renderer (the cheapest SDL offers)
//
//   bare_sdl_loop INTERVAL_NS SECONDS [LOG [renderer|surface]]
// LOG gets the time of every present, nanoseconds from the start, one a line.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bare_sdl_loop INTERVAL_NS SECONDS [LOG]\n");
    return 2;
  }
  const auto interval = std::chrono::nanoseconds(std::strtoull(argv[1], nullptr, 10));
  const double seconds = std::atof(argv[2]);
  std::FILE* log = argc > 3 ? std::fopen(argv[3], "w") : nullptr;
  const bool surfaceMode = argc > 4 && std::string(argv[4]) == "surface";
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_sdl_loop: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare_sdl_loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, 0);
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8);
  uint32_t colours[256];
  SDL_Color palette[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = 0xFF000000u | static_cast<uint32_t>(i) << 16 | (255 - i);
    palette[i] = SDL_Color{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i), 255};
  }
  SDL_SetPaletteColors(picture->format->palette, palette, 0, 256);
  if (surfaceMode) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  } else {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  }
  auto* pixels = static_cast<uint8_t*>(picture->pixels);  // pitch 320
  uint32_t seed = 1;
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) return 0;
    }
    for (int i = 0; i < 500; ++i) {
      seed = seed * 1664525u + 1013904223u;
      pixels[(seed >> 8) % 64000] = static_cast<uint8_t>(seed >> 24);  // pitch 320 for width 320
    }
    if (surfaceMode) {
      SDL_Surface* screen = SDL_GetWindowSurface(window);
      SDL_BlitScaled(picture, nullptr, screen, nullptr);
      SDL_UpdateWindowSurface(window);
    } else {
      void* target = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture, nullptr, &target, &pitch) == 0) {
        for (int y = 0; y < 200; ++y) {
          auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + y * pitch);
          for (int x = 0; x < 320; ++x) row[x] = colours[pixels[y * picture->pitch + x]];
        }
        SDL_UnlockTexture(texture);
      }
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
    const auto now = std::chrono::steady_clock::now();
    if (log) std::fprintf(log, "%lld\n", static_cast<long long>((now - start).count()));
    if (now - start >= std::chrono::duration<double>(seconds)) break;
    next += interval;
    if (next < now) next = now;  // after a stall, on from now
    std::this_thread::sleep_until(next);
  }
  if (log) std::fclose(log);
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(picture);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
