#include "frame/sdl/renderer_choice.h"

#include <cstdlib>
#include <string>

namespace frame {

// The GPU's two passes cost little on a graphics card, but a renderer that
// rasterises on the CPU (SDL's own, or OpenGL through llvmpipe, as under a
// virtual X server) costs more than scaling straight into the window's pixels.
bool ScaleOnCpu(SDL_Renderer* renderer) {
  if (const char* asked = std::getenv("ANAGLYPH_SCALER")) {
    if (std::string(asked) == "cpu") return true;
    if (std::string(asked) == "gpu") return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  const std::string name = info.name ? info.name : "";
  if (name == "software" || (info.flags & SDL_RENDERER_SOFTWARE)) return true;
  if (name.rfind("opengl", 0) == 0) {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    if (auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
      const unsigned char* text = getString(kGlRenderer);
      const std::string gl = text ? reinterpret_cast<const char*>(text) : "";
      for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (gl.find(soft) != std::string::npos) return true;
      }
    }
  }
  return false;
}

}  // namespace frame
