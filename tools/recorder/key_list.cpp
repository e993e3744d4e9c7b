#include "tools/recorder/key_list.h"

#include <algorithm>
#include <optional>

#include "frame/keymap.h"

namespace recorder {
namespace {

struct NamedKey {
  const char* name;
  uint8_t character;
  uint8_t scan;
};
constexpr NamedKey kNamedKeys[] = {
    {"Escape", 27, 0x01},  {"Space", 32, 0x39}, {"Enter", 13, 0x1C}, {"Tab", 9, 0x0F},    {"Backspace", 8, 0x0E},
    {"Up", 0, 0x48},       {"Down", 0, 0x50},   {"Left", 0, 0x4B},   {"Right", 0, 0x4D},  {"PageUp", 0, 0x49},
    {"PageDown", 0, 0x51}, {"Home", 0, 0x47},   {"End", 0, 0x4F},    {"Insert", 0, 0x52}, {"Delete", 0, 0x53},
    {"F1", 0, 0x3B},       {"F2", 0, 0x3C},     {"F3", 0, 0x3D},     {"F4", 0, 0x3E},     {"F5", 0, 0x3F},
    {"F6", 0, 0x40},       {"F7", 0, 0x41},     {"F8", 0, 0x42},     {"F9", 0, 0x43},     {"F10", 0, 0x44},
};

// A printable character as the US keyboard types it, with its scan code.
std::optional<frame::BiosKey> TypedCharacter(uint8_t c) {
  for (int k = 0; k < static_cast<int>(frame::Key::Count); ++k) {
    for (const bool shift : {false, true}) {
      frame::Modifiers m;
      m.shift = shift;
      const auto key = frame::TranslateKey(static_cast<frame::Key>(k), m);
      if (key && key->character == c) return key;
    }
  }
  return std::nullopt;
}

std::variant<ScriptedKey, std::string> ParseKey(std::string_view text) {
  ScriptedKey key;
  if (text == "CtrlBreak") {
    key.isBreak = true;
    return key;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (text == named.name) {
      key.character = named.character;
      key.scan = named.scan;
      return key;
    }
  }
  if (text.starts_with("code:")) {
    std::string_view codes = text.substr(5);
    const size_t colon = codes.find(':');
    unsigned a = 0;
    unsigned b = 0;
    if (!ParseNumber(codes.substr(0, colon), a) || a > 255 ||
        (colon != std::string_view::npos && (!ParseNumber(codes.substr(colon + 1), b) || b > 255))) {
      return "bad raw key \"" + std::string(text) + "\" (code:A or code:A:B, each 0..255)";
    }
    if (colon == std::string_view::npos && a == 0) {
      return "bad raw key \"" + std::string(text) + "\": a 0 is followed by a scan code, give it as code:0:B";
    }
    key.character = static_cast<uint8_t>(a);
    key.scan = static_cast<uint8_t>(b);
    return key;
  }
  if (text.size() == 1 && text[0] > 32 && text[0] < 127) {
    if (const auto typed = TypedCharacter(static_cast<uint8_t>(text[0]))) {
      key.character = typed->character;
      key.scan = typed->scan;
      return key;
    }
  }
  return "unknown key \"" + std::string(text) + "\"";
}

}  // namespace

std::variant<std::vector<ScriptedKey>, std::string> ParseKeyList(const std::string& list) {
  std::vector<ScriptedKey> keys;
  std::string_view rest(list);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    if (comma != std::string_view::npos && rest.empty()) return std::string("key list ends with a comma");
    const size_t colon = item.find(':');
    int frame = 0;
    if (colon == std::string_view::npos || !ParseNumber(item.substr(0, colon), frame) || frame < 1) {
      return "bad key item \"" + std::string(item) + "\" (FRAME:KEY, FRAME a number from 1)";
    }
    auto key = ParseKey(item.substr(colon + 1));
    if (auto* error = std::get_if<std::string>(&key)) return *error;
    std::get<ScriptedKey>(key).frame = frame;
    keys.push_back(std::get<ScriptedKey>(key));
  }
  if (list.empty()) return std::string("empty key list");
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
  return keys;
}

}  // namespace recorder
