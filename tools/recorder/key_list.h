// The recorder's scripted keys: "FRAME:KEY,..." parsed into keystrokes, each
// typed just before the program's FRAME-th look at the keyboard. Shared by the
// recorder and the web page's deterministic mode.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace recorder {

// A key for frame F: queued just before the program's F-th KeyAvailable call.
struct ScriptedKey {
  int frame = 0;
  bool isBreak = false;
  uint8_t character = 0;
  uint8_t scan = 0;
};

// Parses the key list "FRAME:KEY,..." or says what is wrong with it.
std::variant<std::vector<ScriptedKey>, std::string> ParseKeyList(const std::string& list);

// A whole decimal number, nothing before or after it.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace recorder
