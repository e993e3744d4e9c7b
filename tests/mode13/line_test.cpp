#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mode13/mode13.h"
#include "tests/support/test_machine.h"

namespace {

using Pixel = std::pair<int, int>;  // column, row
using PixelSet = std::set<Pixel>;

class LineTest : public ::testing::Test {
 protected:
  testing_support::TestMachine tm;

  void Clear() { tm.FillVideo(0); }

  // Every non-zero byte of the picture; fails if anything beyond it was written.
  PixelSet Drawn() {
    PixelSet pixels;
    for (int o = 0; o < 65536; ++o) {
      if (tm.Memory()[o] == 0) continue;
      EXPECT_LT(o, 64000) << "write beyond the picture";
      pixels.insert({o % 320, o / 320});
    }
    return pixels;
  }
  PixelSet LineAlone(int x1, int y1, int x2, int y2) {
    Clear();
    mode13::DrawLine(x1, y1, x2, y2, 1);
    return Drawn();
  }
};

// Runs of pixels on one row or one column, inclusive.
PixelSet Runs(std::initializer_list<std::pair<Pixel, Pixel>> runs) {
  PixelSet pixels;
  for (const auto& [from, to] : runs) {
    for (int x = std::min(from.first, to.first); x <= std::max(from.first, to.first); ++x) {
      for (int y = std::min(from.second, to.second); y <= std::max(from.second, to.second); ++y) pixels.insert({x, y});
    }
  }
  return pixels;
}

struct LineCase {
  std::string name;
  int x1, y1, x2, y2;
  PixelSet pixels;
};

TEST_F(LineTest, PixelSetsOfTheFourCasesAndTheirBorders) {
  const std::vector<LineCase> cases = {
      {"right shallow", 0, 0, 10, 2, Runs({{{0, 0}, {0, 0}}, {{1, 1}, {5, 1}}, {{6, 2}, {10, 2}}})},
      {"left shallow", 10, 0, 0, 2, Runs({{{10, 0}, {10, 0}}, {{9, 1}, {5, 1}}, {{4, 2}, {0, 2}}})},
      {"right steep", 0, 0, 2, 10, Runs({{{0, 0}, {0, 2}}, {{1, 3}, {1, 7}}, {{2, 8}, {2, 10}}})},
      {"left steep", 2, 0, 0, 10, Runs({{{2, 0}, {2, 2}}, {{1, 3}, {1, 7}}, {{0, 8}, {0, 10}}})},
      // The error term starts at dy div 2 also when shallow: the first row
      // change comes right after the first pixel.
      {"shallow, one row down", 0, 0, 10, 1, Runs({{{0, 0}, {0, 0}}, {{1, 1}, {10, 1}}})},
      {"45 degrees right", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"45 degrees left", 3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {"vertical", 7, 0, 7, 5, Runs({{{7, 0}, {7, 5}}})},
      {"horizontal", 3, 4, 9, 4, Runs({{{3, 4}, {9, 4}}})},
      {"single point", 5, 5, 5, 5, {{5, 5}}},
      {"last picture byte", 319, 199, 319, 199, {{319, 199}}},
      {"bottom row, full width", 0, 199, 319, 199, Runs({{{0, 199}, {319, 199}}})},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(LineAlone(c.x1, c.y1, c.x2, c.y2), c.pixels) << c.name;
    EXPECT_EQ(LineAlone(c.x2, c.y2, c.x1, c.y1), c.pixels) << c.name << ", endpoints exchanged";
  }
}

// Over many lines anywhere on the screen: as many pixels as the longer
// extent plus one, each added to exactly once, both endpoints included, one
// pixel per step of the longer axis and less than a pixel off the true line
// (not half: a shallow line changes rows early); the same set from either
// endpoint; a storing 0 clears it all.
TEST_F(LineTest, RandomLinesAreThinConnectedAndOrderFree) {
  std::mt19937 rng(13);
  std::uniform_int_distribution<int> col(0, 319), row(0, 199), len(0, 12);
  for (int n = 0; n < 1500; ++n) {
    const int x1 = col(rng), y1 = row(rng);
    // Half the lines short, where the rounding of the first steps matters.
    const bool shortLine = n % 2 == 0;
    const int x2 = shortLine ? std::clamp(x1 + len(rng) - 6, 0, 319) : col(rng);
    const int y2 = shortLine ? std::clamp(y1 + len(rng) - 6, 0, 199) : row(rng);
    SCOPED_TRACE(::testing::Message() << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")");
    const int dx = x2 - x1, dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));

    Clear();
    frame::PokeVideo(static_cast<uint16_t>(320 * y1 + x1), 5);  // a pixel already lit: the sum takes it in
    mode13::DrawLineAdd(x1, y1, x2, y2, 2);
    const PixelSet pixels = Drawn();
    ASSERT_EQ(static_cast<int>(pixels.size()), steps + 1);
    for (const auto& [x, y] : pixels) {
      const int expected = (x == x1 && y == y1) ? 7 : 2;
      ASSERT_EQ(tm.Memory()[320 * y + x], expected) << "pixel (" << x << "," << y << ") not added once";
      // Distance from the true line along the shorter axis, times the longer extent.
      if (steps > 0) {
        const int off = std::abs(dx) >= std::abs(dy) ? std::abs((x - x1) * dy - (y - y1) * dx)
                                                     : std::abs((y - y1) * dx - (x - x1) * dy);
        ASSERT_LT(off, steps) << "pixel (" << x << "," << y << ") a pixel or more off the line";
      }
    }
    EXPECT_TRUE(pixels.count({x1, y1}) && pixels.count({x2, y2}));
    // One pixel per row of a steep line, per column of a shallow one.
    std::set<int> along;
    for (const auto& [x, y] : pixels) along.insert(std::abs(dy) > std::abs(dx) ? y : x);
    EXPECT_EQ(static_cast<int>(along.size()), steps + 1);

    EXPECT_EQ(LineAlone(x2, y2, x1, y1), pixels);
    mode13::DrawLine(x1, y1, x2, y2, 0);
    EXPECT_TRUE(Drawn().empty());
  }
}

TEST_F(LineTest, AddingLeavesTheSumAndStoringZeroClearsIt) {
  Clear();
  mode13::DrawLine(0, 0, 10, 2, 1);
  mode13::DrawLineAdd(0, 0, 10, 2, 2);
  for (const auto& [x, y] : Drawn()) EXPECT_EQ(tm.Memory()[320 * y + x], 3);
  // The sum wraps at 256: 200 onto 100 leaves 44.
  mode13::DrawLine(4, 4, 4, 4, 100);
  mode13::DrawLineAdd(4, 4, 4, 4, 200);
  EXPECT_EQ(tm.Memory()[320 * 4 + 4], 44);
  mode13::DrawLine(10, 2, 0, 0, 0);
  mode13::DrawLine(4, 4, 4, 4, 0);
  EXPECT_TRUE(Drawn().empty());
}

// No program passes endpoints off the screen; for them the walk still ends,
// writes at most max(dy, |dx|) + 1 bytes, and only inside the 64 KB window
// (offsets wrap at 16 bits), also where 16-bit differences would overflow.
TEST_F(LineTest, OffScreenEndpointsEndTheWalkInsideTheWindow) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {-32768, -32768, 32767, 32767}, {32767, -32768, -32768, 32767}, {0, -32768, 0, 32767},
      {-32768, 0, 32767, 0},          {0, -32768, 1, 32767},          {5, -32768, -7, 32767},
      {-1000, 5, 2000, 300},          {319, 199, 320, 200},           {-15157, -24497, 664, -17313},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    const long steps = std::max(std::labs(long{c.x2} - c.x1), std::labs(long{c.y2} - c.y1));
    for (const bool add : {false, true}) {
      Clear();
      if (add) {
        mode13::DrawLineAdd(c.x1, c.y1, c.x2, c.y2, 1);
      } else {
        mode13::DrawLine(c.x1, c.y1, c.x2, c.y2, 1);
      }
      const long written = std::count_if(tm.Memory(), tm.Memory() + 65536, [](uint8_t b) { return b != 0; });
      EXPECT_GE(written, 1);
      EXPECT_LE(written, steps + 1);
    }
  }
}

}  // namespace
