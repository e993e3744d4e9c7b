#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

namespace testing_support {

TestMachine::TestMachine() : errors_(std::tmpfile()) { machine.SetErrorStream(errors_); }

TestMachine::~TestMachine() { std::fclose(errors_); }

void TestMachine::FillVideo(uint8_t value) {
  for (int offset = 0; offset < 65536; ++offset) frame::PokeVideo(static_cast<uint16_t>(offset), value);
}

std::string TestMachine::ErrorOutput() {
  std::fflush(errors_);
  std::string out;
  std::rewind(errors_);
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, errors_)) > 0) out.append(buffer, n);
  return out;
}

namespace {
struct FrameCapReached {};
}  // namespace

frame::RunResult TestMachine::RunFor(const frame::Program& program, int maxFrames,
                                     const std::function<void(int)>& onFrame) {
  int frames = 0;
  machine.SetKeyPollHook([&] {
    if (frames == maxFrames) throw FrameCapReached{};
    ++frames;
    if (onFrame) onFrame(frames);
  });
  frame::RunResult result;
  try {
    result = frame::RunProgram(program, machine);
  } catch (const FrameCapReached&) {
    ADD_FAILURE() << program.name << " was still running after " << maxFrames << " frames";
    result = frame::RunResult{-1, false};
  }
  machine.SetKeyPollHook(nullptr);
  return result;
}

}  // namespace testing_support
