#include "trig/trig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/arith.h"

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

void Rotate(int16_t& a, int16_t& b, int16_t ca, int16_t cb, uint16_t angle) {
  using frame::Div16;
  using frame::Wrap16;
  const int16_t s = SinTab[angle];
  const int16_t c = CosTab[angle];
  const int16_t da = Wrap16(a - ca);
  const int16_t db = Wrap16(b - cb);
  a = Wrap16(Div16(Wrap16(c * da), 127) - Div16(Wrap16(s * db), 127) + ca);
  b = Wrap16(Div16(Wrap16(s * da), 127) + Div16(Wrap16(c * db), 127) + cb);
}

}  // namespace trig
