// The desktop window, with SDL2: the picture through the DAC at the 4:3 shape
// of the VGA screen, keys as BIOS codes, waits that sleep.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "frame/host.h"
#include "frame/keymap.h"
#include "frame/sdl/sharp_scale.h"

namespace frame {

// Where a picture of the 4:3 shape goes in a w x h area: as large as fits,
// centred, the rest left for black bars.
SDL_Rect PictureRect(int w, int h);

class SdlHost final : public Host {
 public:
  // title names the window and the screenshots. With ANAGLYPH_PRESENT_LOG set
  // in the environment, the time of every present (nanoseconds from the host's
  // start) is appended to that file, one a line. ANAGLYPH_SCALER=cpu or gpu
  // picks where the picture is scaled, over the choice made from the renderer.
  explicit SdlHost(std::string title);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Empty when a display is there, else the one line that says why not.
  static std::string CheckDisplay();

  void SetVideoMode(VideoMode mode) override;
  void Present(const uint8_t* pixels, const uint8_t* dac) override;
  uint64_t Now() override;
  void WaitUntil(uint64_t deadline, InputSink& sink) override;
  void PollInput(InputSink& sink) override;

 private:
  void OpenWindow();
  [[noreturn]] void Fail(const char* what);
  void CloseWindow();
  bool CreateTextures();
  void DestroyTextures();
  bool ScaleOnCpu();
  void Upload();
  bool DrawOnSurface(bool whole);
  void DrawOnGpu(const SDL_Rect& rect);
  void HandleEvent(const SDL_Event& event, InputSink& sink);
  void HandleKey(const SDL_KeyboardEvent& key, InputSink& sink);
  // Draws the window anew; with whole false, only what a present changed.
  void Redraw(bool whole = true);
  void Screenshot();
  void ToggleFullscreen();

  std::string title_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;  // 320 x 200, the framebuffer through the DAC
  SDL_Texture* scaled_ = nullptr;   // a whole-number nearest-neighbour upscale of it
  int scaledW_ = 0;
  int scaledH_ = 0;
  // Where the renderer would draw on the CPU anyway, the picture is scaled
  // there instead, straight into the window's own pixels: no renderer at all.
  bool cpuScaling_ = false;
  SharpScaler scaler_;
  bool pictureDirty_ = false;  // presented but not yet in the textures
  // The window surface the scaler last drew on, whose pixels it may keep.
  SDL_Surface* lastSurface_ = nullptr;
  void* lastSurfacePixels_ = nullptr;
  uint64_t start_ = 0;
  // The last picture presented: what a redraw and a screenshot show.
  std::array<uint8_t, 64000> pixels_{};
  std::array<uint8_t, 768> dac_{};
  bool havePicture_ = false;
  std::FILE* presentLog_ = nullptr;
};

}  // namespace frame
