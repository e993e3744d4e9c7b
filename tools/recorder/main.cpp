// anaglyph_record PROGRAM [--frames N] [--keys LIST] [--seed S] [--raw FILE] [--png FILE] [--text FILE]
//                 [--gif FILE] [--from N] [--scale K]
#include <cstdio>
#include <string>
#include <vector>

#include "tools/recorder/recorder.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = recorder::ParseArguments(args);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "anaglyph_record: %s\n", error->c_str());
    return 2;
  }
  return recorder::Record(std::get<recorder::Options>(parsed), stderr);
}
