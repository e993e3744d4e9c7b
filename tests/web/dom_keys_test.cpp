// The page's keyboard: KeyboardEvent.code values with modifiers must reach the
// program as the same BIOS codes the window gives for the same physical keys.
#include "frame/web/dom_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using frame::BiosKey;
using frame::Modifiers;

Modifiers With(bool shift, bool ctrl = false, bool alt = false, bool caps = false, bool num = false) {
  Modifiers m;
  m.shift = shift;
  m.ctrl = ctrl;
  m.alt = alt;
  m.capsLock = caps;
  m.numLock = num;
  return m;
}

struct Case {
  const char* code;
  Modifiers modifiers;
  uint8_t character;
  uint8_t scan;
};

TEST(DomKeys, CodesReachTheProgramAsBiosKeys) {
  const Case cases[] = {
      {"Escape", {}, 0x1B, 0x01},
      {"Space", {}, ' ', 0x39},
      {"Enter", {}, 0x0D, 0x1C},
      {"ArrowUp", {}, 0, 0x48},
      {"ArrowDown", {}, 0, 0x50},
      {"ArrowLeft", {}, 0, 0x4B},
      {"ArrowRight", {}, 0, 0x4D},
      {"PageUp", {}, 0, 0x49},
      {"PageDown", {}, 0, 0x51},
      {"End", {}, 0, 0x4F},
      {"KeyA", {}, 'a', 0x1E},
      {"KeyX", {}, 'x', 0x2D},
      {"KeyX", With(true), 'X', 0x2D},
      {"KeyZ", With(false, false, false, true), 'Z', 0x2C},
      {"KeyZ", With(false, true), 0x1A, 0x2C},
      {"Digit0", {}, '0', 0x0B},
      {"Digit1", With(true), '!', 0x02},
      {"F1", {}, 0, 0x3B},
      {"F10", {}, 0, 0x44},
      {"F12", {}, 0, 0x86},
      {"Quote", With(true), '"', 0x28},
      {"Numpad8", {}, 0, 0x48},  // Num Lock off: the cursor key on it
      {"Numpad8", With(false, false, false, false, true), '8', 0x48},
      {"NumpadEnter", {}, 0x0D, 0x1C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const frame::DomKeyResult result = frame::TranslateDomKey(c.code, c.modifiers);
    EXPECT_FALSE(result.isBreak);
    ASSERT_TRUE(result.bios.has_value());
    EXPECT_EQ(*result.bios, (BiosKey{c.character, c.scan}));
  }
}

TEST(DomKeys, KeysWithoutABiosCodeAreDropped) {
  for (const char* code : {"ShiftLeft", "ControlRight", "MetaLeft", "CapsLock", "AudioVolumeUp", "Key", "KeyAA", "Keya",
                           "F0", "F13", "F01", "Numpad", "Digit10", ""}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(frame::KeyFromDomCode(code).has_value());
    const frame::DomKeyResult result = frame::TranslateDomKey(code, {});
    EXPECT_FALSE(result.isBreak);
    EXPECT_FALSE(result.bios.has_value());
  }
  // Combinations the BIOS ignores store nothing, as in the window.
  EXPECT_FALSE(frame::TranslateDomKey("Comma", With(false, false, true)).bios.has_value());
}

TEST(DomKeys, CtrlBreakStopsInsteadOfTyping) {
  EXPECT_TRUE(frame::TranslateDomKey("Pause", With(false, true)).isBreak);
  EXPECT_TRUE(frame::TranslateDomKey("KeyC", With(false, true)).isBreak);
  EXPECT_TRUE(frame::TranslateDomKey("Cancel", {}).isBreak);
  EXPECT_FALSE(frame::TranslateDomKey("Pause", {}).isBreak);
  const frame::DomKeyResult c = frame::TranslateDomKey("KeyC", {});
  EXPECT_FALSE(c.isBreak);
  EXPECT_EQ(c.bios, (BiosKey{'c', 0x2E}));
}

}  // namespace
