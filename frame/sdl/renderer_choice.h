// Where the window scales its picture: on the CPU, straight into the window's
// own pixels, or in two passes of the renderer.
#pragma once

#include <SDL.h>

namespace frame {

// True for a renderer that rasterises on the CPU anyway (SDL's own, or OpenGL
// through a software driver). ANAGLYPH_SCALER=cpu or gpu in the environment
// decides over it.
bool ScaleOnCpu(SDL_Renderer* renderer);

}  // namespace frame
