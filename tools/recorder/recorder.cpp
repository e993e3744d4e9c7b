#include "tools/recorder/recorder.h"

#include <algorithm>

#include "frame/output_file.h"
#include "frame/png_writer.h"
#include "frame/record_file.h"
#include "frame/vga.h"
#include "programs/registry.h"
#include "tools/gif/gif_writer.h"

namespace recorder {
namespace {

constexpr int kMaxScale = 8;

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
  if (options.from > options.frames) {
    return "--from " + std::to_string(options.from) + " is past the last frame (--frames " +
           std::to_string(options.frames) + ")";
  }
  return options;
}

namespace {

// The files asked for, each ready to be written before the run starts (so a
// long run never fails at its end for a path it cannot write) and put in
// place only once the run and every write have succeeded.
class Outputs {
 public:
  explicit Outputs(const Options& options) : options_(options) {}

  // Every path checked and made ready. Returns an empty string or the error.
  std::string Open() {
    std::string error;
    if (!options_.rawPath.empty()) error = raw_.Open(options_.rawPath);
    if (error.empty() && !options_.gifPath.empty()) error = gif_.Open(options_.gifPath, options_.scale);
    if (error.empty() && !options_.pngPath.empty()) error = png_.Open(options_.pngPath);
    if (error.empty() && !options_.textPath.empty()) error = text_.Open(options_.textPath);
    return error;
  }
  bool Any() const { return raw_.IsOpen() || png_.IsOpen() || text_.IsOpen() || !options_.gifPath.empty(); }

  // One recorded frame. Returns an empty string or the first write error.
  std::string AddFrame(const uint8_t* pixels, const uint8_t* dac, uint64_t ns) {
    if (png_.IsOpen()) {
      std::copy(pixels, pixels + frame::kPictureBytes, lastPixels_.begin());
      std::copy(dac, dac + frame::kDacBytes, lastDac_.begin());
    }
    if (++frameNumber_ < options_.from) return {};
    if (!options_.gifPath.empty()) {
      gif_.AddFrame(pixels, dac, ns);
      if (!gif_.Error().empty()) return gif_.Error();
    }
    if (raw_.IsOpen() && !(raw_.Write(pixels, frame::kPictureBytes) && raw_.Write(dac, frame::kDacBytes))) {
      return raw_.Error();
    }
    return {};
  }

  // After a run that succeeded: every file completed, then all put in place.
  // The text screen is written only after a normal end; a file not written
  // is left as it was. Returns an empty string or the first error.
  std::string Finish(const Recording& recording, const frame::TextScreen& text) {
    std::string error;
    auto check = [&error](const std::string& e) {
      if (error.empty()) error = e;
    };
    if (!options_.gifPath.empty()) check(gif_.Finish(recording.virtualNs));
    std::vector<frame::OutputFile*> complete;
    if (raw_.IsOpen()) {
      check(raw_.Close());
      complete.push_back(&raw_);
    }
    if (png_.IsOpen() && recording.frames > 0) {
      check(frame::WritePalettedPng(png_, lastPixels_.data(), lastDac_.data()));
      check(png_.Close());
      complete.push_back(&png_);
    }
    if (text_.IsOpen() && recording.ended && recording.result.normalEnd) {
      const auto bytes = text.Bytes();
      text_.Write(bytes.data(), bytes.size());
      check(text_.Close());
      complete.push_back(&text_);
    }
    if (!error.empty()) return error;  // the destructors discard every file
    if (!options_.gifPath.empty()) check(gif_.Commit());
    for (frame::OutputFile* file : complete) check(file->Commit());
    return error;
  }

 private:
  const Options& options_;
  frame::OutputFile raw_;
  frame::OutputFile png_;
  frame::OutputFile text_;
  gif::Writer gif_;
  std::vector<uint8_t> lastPixels_ = std::vector<uint8_t>(frame::kPictureBytes);
  std::vector<uint8_t> lastDac_ = std::vector<uint8_t>(frame::kDacBytes);
  int frameNumber_ = 0;
};

}  // namespace

int Record(const Options& options, std::FILE* err) {
  const std::string name(options.program->name);
  Outputs outputs(options);
  if (const std::string error = outputs.Open(); !error.empty()) {
    std::fprintf(err, "anaglyph_record: %s\n", error.c_str());
    return kOutputFailed;
  }
  std::string writeError;
  frame::TextScreen text;
  const Recording recording = Run(
      options,
      [&](const uint8_t* pixels, const uint8_t* dac, uint64_t ns) {
        writeError = outputs.AddFrame(pixels, dac, ns);
        if (!writeError.empty()) throw detail::StopRecording{};  // the run is lost: no use going on
      },
      &text);
  // A runtime error (not the break a key list can ask for) is a failed run.
  const bool runFailed =
      recording.ended && !recording.result.normalEnd && recording.result.exitCode != frame::dos_error::kBreak;
  if (writeError.empty() && !runFailed) writeError = outputs.Finish(recording, text);
  if (!writeError.empty()) {
    std::fprintf(err, "anaglyph_record: %s\n", writeError.c_str());
    return kOutputFailed;
  }
  if (recording.ended) {
    std::fprintf(err, "%s: ended with exit code %d after %d frames\n", name.c_str(), recording.result.exitCode,
                 recording.frames);
  } else {
    std::fprintf(err, "%s: stopped after %d frames\n", name.c_str(), recording.frames);
  }
  if (runFailed && outputs.Any()) std::fprintf(err, "anaglyph_record: the run failed, so no file was written\n");
  return recording.ended ? recording.result.exitCode : 0;
}

}  // namespace recorder
