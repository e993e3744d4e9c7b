#include "tools/recorder/recorder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "frame/keymap.h"
#include "frame/png_writer.h"
#include "frame/vga.h"
#include "tools/gif/gif_writer.h"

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

template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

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

constexpr int kMaxScale = 8;

bool WriteAll(std::FILE* file, const uint8_t* data, size_t size) { return std::fwrite(data, 1, size, file) == size; }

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

std::variant<Options, std::string> ParseArguments(const std::vector<std::string>& args) {
  Options options;
  if (args.empty()) return std::string("no program named");
  options.program = frame::FindProgram(args[0]);
  if (!options.program) return "unknown program \"" + args[0] + "\"";
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (i + 1 >= args.size()) return flag.starts_with("--") ? flag + " needs a value" : "unexpected \"" + flag + "\"";
    const std::string& value = args[++i];
    if (flag == "--frames") {
      if (!ParseNumber(std::string_view(value), options.frames) || options.frames < 1)
        return "--frames wants a positive number, not \"" + value + "\"";
    } else if (flag == "--keys") {
      auto keys = ParseKeyList(value);
      if (auto* error = std::get_if<std::string>(&keys)) return "--keys: " + *error;
      options.keys = std::get<std::vector<ScriptedKey>>(keys);
    } else if (flag == "--seed") {
      if (!ParseNumber(std::string_view(value), options.seed)) return "--seed wants a number, not \"" + value + "\"";
    } else if (flag == "--raw") {
      options.rawPath = value;
    } else if (flag == "--png") {
      options.pngPath = value;
    } else if (flag == "--text") {
      options.textPath = value;
    } else if (flag == "--gif") {
      options.gifPath = value;
    } else if (flag == "--from") {
      if (!ParseNumber(std::string_view(value), options.from) || options.from < 1)
        return "--from wants a positive number, not \"" + value + "\"";
    } else if (flag == "--scale") {
      if (!ParseNumber(std::string_view(value), options.scale) || options.scale < 1 || options.scale > kMaxScale)
        return "--scale wants a whole number from 1 to " + std::to_string(kMaxScale) + ", not \"" + value + "\"";
    } else {
      return "unknown option \"" + flag + "\"";
    }
  }
  if (options.scale != 0 && options.gifPath.empty()) return std::string("--scale sizes the --gif picture; give --gif");
  return options;
}

int Record(const Options& options, std::FILE* err) {
  const std::string name(options.program->name);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> raw(nullptr, std::fclose);
  if (!options.rawPath.empty()) {
    raw.reset(std::fopen(options.rawPath.c_str(), "wb"));
    if (!raw) {
      std::fprintf(err, "anaglyph_record: cannot write %s: %s\n", options.rawPath.c_str(), std::strerror(errno));
      return 1;
    }
  }
  gif::Writer gif;
  if (!options.gifPath.empty()) {
    if (const std::string error = gif.Open(options.gifPath, options.scale); !error.empty()) {
      std::fprintf(err, "anaglyph_record: %s\n", error.c_str());
      return 1;
    }
  }
  std::vector<uint8_t> lastPixels(frame::kPictureBytes);
  std::vector<uint8_t> lastDac(frame::kDacBytes);
  bool writeFailed = false;
  frame::TextScreen text;
  int frameNumber = 0;
  const Recording recording = Run(
      options,
      [&](const uint8_t* pixels, const uint8_t* dac, uint64_t ns) {
        if (!options.pngPath.empty()) {
          std::copy(pixels, pixels + frame::kPictureBytes, lastPixels.begin());
          std::copy(dac, dac + frame::kDacBytes, lastDac.begin());
        }
        if (++frameNumber < options.from) return;
        if (!options.gifPath.empty()) gif.AddFrame(pixels, dac, ns);
        if (raw) {
          writeFailed |= !WriteAll(raw.get(), pixels, frame::kPictureBytes);
          writeFailed |= !WriteAll(raw.get(), dac, frame::kDacBytes);
        }
      },
      &text);
  int status = recording.ended ? recording.result.exitCode : 0;
  if (!options.gifPath.empty()) {
    // The last frame lasts to the end of the run: to the look at the keyboard
    // that the recorder stopped at, or to the program's end.
    if (const std::string error = gif.Finish(recording.virtualNs); !error.empty()) {
      std::fprintf(err, "anaglyph_record: %s\n", error.c_str());
      status = status ? status : 1;
    }
  }
  if (raw && (std::fclose(raw.release()) != 0 || writeFailed)) {
    std::fprintf(err, "anaglyph_record: writing %s failed\n", options.rawPath.c_str());
    status = status ? status : 1;
  }
  if (!options.pngPath.empty() && recording.frames > 0) {
    if (const std::string error = frame::WritePalettedPng(options.pngPath, lastPixels.data(), lastDac.data());
        !error.empty()) {
      std::fprintf(err, "anaglyph_record: %s\n", error.c_str());
      status = status ? status : 1;
    }
  }
  if (!options.textPath.empty() && recording.ended && recording.result.normalEnd) {
    const auto bytes = text.Bytes();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(options.textPath.c_str(), "wb"), std::fclose);
    if (!file || !WriteAll(file.get(), bytes.data(), bytes.size())) {
      std::fprintf(err, "anaglyph_record: cannot write %s\n", options.textPath.c_str());
      status = status ? status : 1;
    }
  }
  if (recording.ended) {
    std::fprintf(err, "%s: ended with exit code %d after %d frames\n", name.c_str(), recording.result.exitCode,
                 recording.frames);
  } else {
    std::fprintf(err, "%s: stopped after %d frames\n", name.c_str(), recording.frames);
  }
  return status;
}

}  // namespace recorder
