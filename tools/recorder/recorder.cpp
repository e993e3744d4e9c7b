#include "tools/recorder/recorder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "frame/png_writer.h"
#include "frame/vga.h"
#include "programs/registry.h"
#include "tools/gif/gif_writer.h"

namespace recorder {
namespace {

constexpr int kMaxScale = 8;

bool WriteAll(std::FILE* file, const uint8_t* data, size_t size) { return std::fwrite(data, 1, size, file) == size; }

}  // namespace

std::variant<Options, std::string> ParseArguments(const std::vector<std::string>& args) {
  Options options;
  if (args.empty()) return std::string("no program named");
  options.program = programs::FindProgram(args[0]);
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
