// The recorder's whole runs, one per program: how much faster than real time
// a program runs on virtual time, and what a frame costs with all that the
// recorder and the emulated PC add to the scene's own work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "frame/lifecycle.h"
#include "tools/gif/gif_writer.h"
#include "tools/recorder/recorder.h"

namespace {

constexpr int kFrames = 300;

// skull_view reads skull.dot from the current directory.
void EnterDataDirectory() {
  if (::access("skull.dot", R_OK) != 0 && ::access(ANAGLYPH_DATA_DIR "/skull.dot", R_OK) == 0) {
    if (::chdir(ANAGLYPH_DATA_DIR) != 0) return;
  }
}

// Runs the program for kFrames frames per iteration; withGif also writes each
// run as the gallery's GIF (scale 2) to /dev/null.
void RecordRuns(benchmark::State& state, const frame::Program& program, bool withGif) {
  EnterDataDirectory();
  recorder::Options options;
  options.program = &program;
  options.frames = kFrames;
  double virtualSeconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    recorder::Recording recording;
    if (withGif) {
      gif::Writer writer;
      if (const std::string error = writer.Open("/dev/null", 2); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
      recording = recorder::Run(
          options, [&](const uint8_t* pixels, const uint8_t* dac, uint64_t ns) { writer.AddFrame(pixels, dac, ns); });
      writer.Finish(recording.virtualNs);
    } else {
      recording = recorder::Run(options, [](const uint8_t*, const uint8_t*, uint64_t) {});
    }
    if (recording.ended) {
      state.SkipWithError(("ended after " + std::to_string(recording.frames) + " frames with exit code " +
                           std::to_string(recording.result.exitCode))
                              .c_str());
      return;
    }
    virtualSeconds += static_cast<double>(recording.virtualNs) * 1e-9;
    frames += recording.frames;
  }
  // Rates over the real time of the runs.
  state.counters["virtual_s_per_s"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
  state.counters["frame_time"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const bool kRegistered = [] {
  for (const bool withGif : {false, true}) {
    for (const frame::Program* program : frame::AllPrograms()) {
      const std::string name = (withGif ? "BM_RecordGif/" : "BM_Record/") + std::string(program->name);
      benchmark::RegisterBenchmark(
          name.c_str(), [program, withGif](benchmark::State& state) { RecordRuns(state, *program, withGif); })
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
