// The window's keyboard: an SDL scancode (the physical key, whatever the
// layout) and SDL's modifier state, turned into the shared key model.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "frame/host.h"
#include "frame/keymap.h"

namespace frame {

// The US-layout key behind a scancode; nothing for keys the PC keyboard model
// has no place for (modifiers alone, media keys...).
std::optional<Key> KeyOfScancode(SDL_Scancode code);

// SDL's modifier bits (KMOD_*) as the key model's modifiers.
Modifiers ModifiersOf(uint16_t mod);

// One keydown that is not the window's own, handed to the machine.
void PressSdlKey(SDL_Scancode code, uint16_t mod, InputSink& sink);

}  // namespace frame
