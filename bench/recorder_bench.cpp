// The recorder's whole runs, one per program: how much faster than real time
// a program runs on virtual time, and what a frame costs with all that the
// recorder and the emulated PC add to the scene's own work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "frame/headless.h"
#include "frame/lifecycle.h"
#include "frame/machine.h"
#include "frame/runtime.h"
#include "mode13/mode13.h"
#include "programs/stars/star_circle.h"
#include "programs/stars/star_wander.h"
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

// Programs that draw nothing and only pace themselves, as cube_keys (the end of
// each retrace) and the others (DelayMs) do: what the recorder and the
// emulated PC cost a frame on their own.
void PaceByRetrace() {
  mode13::SetMode13();
  for (;;) {
    while (!(frame::PortIn(frame::port::kInputStatus1) & 0x08)) {
    }
    while (frame::PortIn(frame::port::kInputStatus1) & 0x08) {
    }
    frame::PokeVideo(0, 1);
    if (frame::KeyAvailable()) frame::ReadKeyCode();
  }
}
void PaceByDelay() {
  mode13::SetMode13();
  for (;;) {
    frame::PokeVideo(0, 1);
    frame::DelayMs(100);
    if (frame::KeyAvailable()) frame::ReadKeyCode();
  }
}
const frame::Program kPaceByRetrace{"pace_by_retrace", PaceByRetrace, false, "", ""};
const frame::Program kPaceByDelay{"pace_by_delay", PaceByDelay, false, "", ""};

// The recorder's frame against the bare frame step, timed in turn within each
// iteration so that both meet the same load on a shared machine: the ratio is
// what the recorder and the emulated PC add to a scene's own work.
template <typename Scene>
void RecorderAgainstStep(benchmark::State& state, const frame::Program& program) {
  using Clock = std::chrono::steady_clock;
  recorder::Options options;
  options.program = &program;
  options.frames = kFrames;
  double recorded = 0;
  double bare = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    recorder::Run(options, [](const uint8_t*, const uint8_t*, uint64_t) {});
    const auto t1 = Clock::now();
    frame::HeadlessHost host;
    frame::Machine machine(host);
    frame::MachineBinding binding(machine);
    machine.SetClockSeed(options.seed);
    mode13::Init();
    auto scene = std::make_unique<typename Scene::State>();
    frame::RandomizeFromClock();
    Scene::SetUp(*scene);
    const auto t2 = Clock::now();
    for (int i = 0; i < kFrames; ++i) Scene::Step(*scene);
    const auto t3 = Clock::now();
    recorded += std::chrono::duration<double>(t1 - t0).count();
    bare += std::chrono::duration<double>(t3 - t2).count();
  }
  const auto frames = static_cast<double>(state.iterations()) * kFrames;
  state.counters["recorder_frame"] = recorded / frames;
  state.counters["bare_frame"] = bare / frames;
  state.counters["ratio"] = recorded / bare;
}

// The frame steps as the programs make them, the pacing left out.
struct StarWander {
  using State = stars::wander::State;
  static void SetUp(State& s) { stars::wander::SetUp(s); }
  static void Step(State& s) {
    stars::wander::MoveStars(s);
    s.pathIndexX = s.pathIndexX >= stars::wander::PathLength ? 1 : static_cast<int16_t>(s.pathIndexX + 1);
    s.pathIndexY = s.pathIndexX;
  }
};
struct StarCircle {
  using State = stars::circle::State;
  static void SetUp(State& s) { stars::circle::SetUp(s); }
  static void Step(State& s) {
    stars::circle::MoveStars(s);
    s.pathIndexX = s.pathIndexX >= stars::circle::PathLength ? 1 : static_cast<int16_t>(s.pathIndexX + 1);
    s.pathIndexY = s.pathIndexX;
  }
};
const bool kAgainstRegistered = [] {
  benchmark::RegisterBenchmark("BM_RecorderAgainstStep/star_wander", RecorderAgainstStep<StarWander>,
                               std::cref(stars::kStarWander))
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RecorderAgainstStep/star_circle", RecorderAgainstStep<StarCircle>,
                               std::cref(stars::kStarCircle))
      ->Unit(benchmark::kMillisecond);
  return true;
}();

const bool kRegistered = [] {
  for (const frame::Program* program : {&kPaceByRetrace, &kPaceByDelay}) {
    benchmark::RegisterBenchmark(("BM_RecorderAlone/" + std::string(program->name)).c_str(),
                                 [program](benchmark::State& state) { RecordRuns(state, *program, false); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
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
