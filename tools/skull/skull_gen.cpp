// skull_gen FILE: writes the point file of skull_view (700 records, 4200 bytes).
// The committed data/skull.dot is this program's output: build/skull_gen data/skull.dot
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/skull/skull_model.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skull_gen FILE\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = skull_model::BuildFile();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::fprintf(stderr, "skull_gen: cannot write %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "skull_gen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
