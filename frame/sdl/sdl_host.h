// The desktop window, with SDL2: the picture through the DAC at the 4:3 shape
// of the VGA screen, keys as BIOS codes, waits that sleep.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "frame/host.h"
#include "frame/keymap.h"

namespace frame {

class SdlHost final : public Host {
 public:
  // title names the window and the screenshots.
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
  void CloseWindow();
  void HandleEvent(const SDL_Event& event, InputSink& sink);
  void HandleKey(const SDL_KeyboardEvent& key, InputSink& sink);
  void Redraw();
  void Screenshot();

  std::string title_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;  // 320 x 200, the framebuffer through the DAC
  SDL_Texture* scaled_ = nullptr;   // a whole-number nearest-neighbour upscale of it
  int scaledW_ = 0;
  int scaledH_ = 0;
  uint64_t start_ = 0;
  std::array<uint8_t, 64000> pixels_{};
  std::array<uint8_t, 768> dac_{};
  bool havePicture_ = false;
};

}  // namespace frame
