// The page's keyboard: a KeyboardEvent.code (the physical key, whatever the
// layout) with its modifiers, turned into the key model every real keyboard
// shares, and the browser's Ctrl-Break.
#pragma once

#include <optional>
#include <string_view>

#include "frame/keyboard.h"
#include "frame/keymap.h"

namespace frame {

// The US-layout key behind a KeyboardEvent.code; nothing for keys the PC
// keyboard model has no place for (modifiers alone, media keys...).
std::optional<Key> KeyFromDomCode(std::string_view code);

struct DomKeyResult {
  bool isBreak = false;         // Ctrl+Pause, Ctrl+C or Cancel: stop the program
  std::optional<BiosKey> bios;  // else what the BIOS stores, if anything
};

// What one keydown does to the program.
DomKeyResult TranslateDomKey(std::string_view code, Modifiers modifiers);

}  // namespace frame
