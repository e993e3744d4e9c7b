#include "frame/sdl/screenshot.h"

#include <cstdio>

#include "frame/png_writer.h"

namespace frame {

void SaveScreenshot(const std::string& title, const uint8_t* pixels, const uint8_t* dac) {
  for (int n = 0; n <= 9999; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%.40s_%04d.png", title.c_str(), n);
    bool exists = false;
    const std::string error = WritePalettedPng(name, pixels, dac, /*exclusive=*/true, &exists);
    if (!exists) {
      if (!error.empty()) std::fprintf(stderr, "%s: no screenshot: %s\n", title.c_str(), error.c_str());
      return;
    }
  }
  std::fprintf(stderr, "%s: no screenshot: %s_0000.png to _9999.png all exist\n", title.c_str(), title.c_str());
}

}  // namespace frame
