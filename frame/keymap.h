// The key model shared by every host with a real keyboard: a physical key of
// the US layout and the modifiers held, turned into what the PC BIOS keyboard
// service (16h, function 00h) returns for it.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/keyboard.h"

namespace frame {

// The keys in rows, as on the keyboard.
// clang-format off
enum class Key : uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
  Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Apostrophe, Grave,
  Comma, Period, Slash, Space, Enter, Backspace, Tab, Escape,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod, KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadEnter,
  Count
};
// clang-format on

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// What the BIOS stores for key pressed with modifiers; nothing for the
// combinations it ignores (Alt with a punctuation key, Ctrl with a digit...).
std::optional<BiosKey> TranslateKey(Key key, Modifiers modifiers);

}  // namespace frame
