#include "tests/support/test_machine.h"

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

}  // namespace testing_support
