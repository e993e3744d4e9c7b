#include "trig/trig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trig {

std::array<int8_t, 360> SinTab{};
std::array<int8_t, 360> CosTab{};

namespace {
// Double precision reaches exactly +-1 at the quarter turns, where the tables
// are meant to peak at 126: the limit puts those four entries right.
int8_t Scaled(double v) { return static_cast<int8_t>(std::clamp(std::trunc(v * 127.0), -126.0, 126.0)); }
}  // namespace

void BuildTrigTables() {
  for (int i = 0; i < 360; ++i) {
    const double radians = i * std::numbers::pi / 180.0;
    SinTab[i] = Scaled(std::sin(radians));
    CosTab[i] = Scaled(std::cos(radians));
  }
}

}  // namespace trig
