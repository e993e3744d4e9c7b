// skull_view on an arbitrary point file: any contents, any length.
//
// The first 4200 bytes are what the program reads; the bytes after them, which
// it never reads, are typed as keys, one per frame, so the spin toggles and
// Escape are exercised too. The run ends by itself (a runtime stop or Escape)
// or after its frames; only the exit codes 0 (Escape), 2, 100 and 200 may
// occur. The framebuffer window is 64 KB indexed by a 16-bit offset, and the
// sanitizers watch every other store.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "frame/headless.h"
#include "frame/lifecycle.h"
#include "frame/machine.h"
#include "programs/points/skull_view.h"

namespace {

struct Stop {};

constexpr size_t kFileBytes = points::skull::FileBytes;
constexpr int kFrames = 3;
constexpr size_t kMaxKeys = 32;  // up to frame 35: the turns reach depth -300 from frame 24 on

bool EnterScratchDirectory() {
  char pattern[] = "/tmp/skull_file_fuzz_XXXXXX";
  if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
  return true;
}

// How the runs ended, printed when the fuzzer exits: the paths it reached.
struct Tally {
  unsigned long escape = 0, missing = 0, shortFile = 0, division = 0, running = 0;
  ~Tally() {
    std::fprintf(stderr, "skull_file_fuzz: exit 0: %lu, 2: %lu, 100: %lu, 200: %lu; still running: %lu\n", escape,
                 missing, shortFile, division, running);
  }
};
Tally tally;

void WritePointFile(const uint8_t* data, size_t size) {
  const int fd = open(points::skull::PointFileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = EnterScratchDirectory();
  (void)ready;
  static std::FILE* const reports = std::fopen("/dev/null", "w");
  WritePointFile(data, size);

  const uint8_t* keys = size > kFileBytes ? data + kFileBytes : nullptr;
  const size_t keyCount = keys ? std::min(size - kFileBytes, kMaxKeys) : 0;
  const int frames = kFrames + static_cast<int>(keyCount);

  frame::HeadlessHost host;
  frame::Machine machine(host);
  machine.SetErrorStream(reports);
  int polls = 0;
  machine.SetKeyPollHook([&] {
    if (polls == frames) throw Stop{};
    if (static_cast<size_t>(polls) < keyCount) {
      // A byte with the top bit set stands for an extended key: code 0, then the rest.
      const uint8_t k = keys[polls];
      if (k & 0x80) {
        machine.PushKey(0, k & 0x7F);
      } else {
        machine.PushKey(k, 0);
      }
    }
    ++polls;
  });
  try {
    const frame::RunResult result = frame::RunProgram(points::kSkullView, machine);
    switch (result.exitCode) {
      case 0:
        if (!result.normalEnd) std::abort();
        ++tally.escape;
        break;
      case 2:
      case 100:
      case 200:
        if (result.normalEnd) std::abort();
        ++(result.exitCode == 2 ? tally.missing : result.exitCode == 100 ? tally.shortFile : tally.division);
        break;
      default:
        std::fprintf(stderr, "unexpected exit code %d\n", result.exitCode);
        std::abort();
    }
  } catch (const Stop&) {
    ++tally.running;
  }
  return 0;
}
