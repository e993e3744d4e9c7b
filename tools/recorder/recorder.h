// The recorder: runs a program on the headless machine, on virtual time, with
// scripted keys and a given seed, and writes what it showed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "frame/lifecycle.h"

namespace recorder {

// A key for frame F: queued just before the program's F-th KeyAvailable call.
struct ScriptedKey {
  int frame = 0;
  bool isBreak = false;
  uint8_t character = 0;
  uint8_t scan = 0;
};

struct Options {
  const frame::Program* program = nullptr;
  int frames = 100;
  std::vector<ScriptedKey> keys;
  uint64_t seed = 1;
  std::string rawPath;
  std::string pngPath;
  std::string textPath;
  std::string gifPath;
  int from = 1;   // the first frame --raw and --gif write
  int scale = 0;  // --gif's size: 0 as stored, K for 320K x 240K
};

// Parses the key list "FRAME:KEY,..." or says what is wrong with it.
std::variant<std::vector<ScriptedKey>, std::string> ParseKeyList(const std::string& list);
// Parses the arguments after the command's name, or says what is wrong.
std::variant<Options, std::string> ParseArguments(const std::vector<std::string>& args);

// One frame as the program left it when it looked for a key.
struct Frame {
  std::vector<uint8_t> pixels;  // 64000 palette indexes
  std::vector<uint8_t> dac;     // 768 six-bit values
};

struct Recording {
  frame::RunResult result;
  bool ended = false;      // the program ended by itself (else the recorder stopped it)
  int frames = 0;          // frames recorded
  uint64_t virtualNs = 0;  // the virtual clock at the end
};

// Runs options.program; calls onFrame for every frame recorded, in order,
// with the virtual time at that frame. Writes no files.
template <typename OnFrame>
Recording Run(const Options& options, OnFrame onFrame);

// Runs the program and writes the files the options ask for; reports on err.
// Returns the recorder's exit status.
int Record(const Options& options, std::FILE* err);

}  // namespace recorder

#include "tools/recorder/recorder_run.h"
