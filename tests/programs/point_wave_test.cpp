#include "programs/points/point_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "tests/support/test_machine.h"
#include "tools/recorder/recorder.h"

namespace points::wave {
namespace {

class PointWaveTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildWaveTable(s->WaveTable); }
  std::unique_ptr<State> s = std::make_unique<State>();
};

TEST_F(PointWaveTest, WaveTablePeaksAt19AndFollowsItsQuarter) {
  const WaveTableArray& w = s->WaveTable;
  const int firstQuarter[26] = {0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13,
                                14, 15, 16, 16, 17, 18, 18, 19, 19, 19, 19, 19, 19};
  for (int i = 0; i <= 25; ++i) EXPECT_EQ(w[i], firstQuarter[i]) << "i = " << i;
  for (const int peak : {25, 125, 225}) EXPECT_EQ(w[peak], 19) << peak;
  for (const int trough : {75, 175, 275}) EXPECT_EQ(w[trough], -19) << trough;
  EXPECT_EQ(w[5], 6);
  EXPECT_EQ(w[50], 0);
  EXPECT_EQ(w[318], 18);
  for (int i = 0; i <= 50; ++i) {
    EXPECT_EQ(w[50 - i], w[i]) << i;
    EXPECT_EQ(w[50 + i], -w[i]) << i;
  }
  for (int i = 100; i < kWaveColumns; ++i) EXPECT_EQ(w[i], w[i - 100]) << i;
}

TEST_F(PointWaveTest, SpawnColumnsRunThroughAll319BeforeRepeating) {
  s->SpawnPhase = 64;
  std::vector<int> columns;
  std::set<int> seen;
  WavePoint p{};
  for (int n = 0; n < 319; ++n) {
    columns.push_back(s->SpawnColumn);
    seen.insert(s->SpawnColumn);
    SpawnWavePoint(*s, p);
  }
  EXPECT_EQ(s->SpawnColumn, 0);
  EXPECT_EQ(seen.size(), 319u);
  EXPECT_EQ(*seen.rbegin(), 318);
  const std::vector<int> start(columns.begin(), columns.begin() + 3);
  EXPECT_EQ(start, (std::vector<int>{0, 9, 18}));
  // 306, 315, then over the end to 5, 14.
  const auto at306 = std::find(columns.begin(), columns.end(), 306) - columns.begin();
  EXPECT_EQ(std::vector<int>(columns.begin() + at306, columns.begin() + at306 + 4),
            (std::vector<int>{306, 315, 5, 14}));
}

TEST_F(PointWaveTest, SpawnedPointLandsOnScreenAtTheFarDepth) {
  struct Case {
    int16_t column, x;
    uint16_t blueX, redX;
  };
  for (const Case c :
       {Case{0, -10017, 0, 2}, Case{157, -126, 157, 159}, Case{158, -63, 158, 159}, Case{318, 10017, 318, 319}}) {
    s->SpawnColumn = c.column;
    s->SpawnPhase = 10;
    WavePoint p{};
    SpawnWavePoint(*s, p);
    EXPECT_EQ(p.x, c.x) << c.column;
    EXPECT_EQ(p.z, 63);
    EXPECT_EQ(p.blueX, c.blueX) << c.column;
    EXPECT_EQ(p.redX, c.redX) << c.column;
  }
  // Every column, spawn phase and scale phase: rows 92..126, on screen.
  for (int16_t scale = 0; scale < 100; ++scale) {
    for (int16_t phase = 0; phase <= 98; phase += 2) {
      s->ScalePhase = scale;
      s->SpawnPhase = phase;
      for (int16_t column = 0; column <= 318; ++column) {
        s->SpawnColumn = column;
        WavePoint p{};
        SpawnWavePoint(*s, p);
        ASSERT_TRUE(WavePointOnScreen(p));
        ASSERT_GE(p.screenY, 92);
        ASSERT_LE(p.screenY, 126);
      }
    }
  }
}

// Worked out by hand: screenY = ((((y - 630) x WaveTable[s]) div 20) + 630) div z
// + 99, blueX = x div z + 159 and redX = (x + 100) div z + 159, every div
// truncating toward zero.
TEST_F(PointWaveTest, ProjectionMatchesValuesWorkedOutByHand) {
  struct Case {
    int16_t x, y, z, scalePhase;
    uint16_t blueX, screenY, redX;
    const char* working;
  };
  const Case cases[] = {
      {1000, 945, 10, 25, 259, 191, 269, "315 x 19 = 5985, div 20 = 299; 929 div 10 = 92"},
      {-350, 0, 13, 75, 133, 193, 140, "-630 x -19 = 11970, div 20 = 598; 1228 div 13 = 94; -350 div 13 = -26"},
      {-10017, 1764, 63, 75, 0, 92, 2, "1134 x -19 = -21546, div 20 = -1077; -447 div 63 = -7"},
      {-350, 252, 9, 5, 121, 156, 132, "-378 x 6 = -2268, div 20 = -113; 517 div 9 = 57; -250 div 9 = -27"},
      {0, 1449, 40, 12, 159, 128, 161, "819 x 13 = 10647, div 20 = 532; 1162 div 40 = 29"},
      {3000, 1764, 20, 0, 309, 130, 314, "scale 0 keeps the floor: 630 div 20 = 31"},
  };
  for (const Case& c : cases) {
    s->ScalePhase = c.scalePhase;
    WavePoint p{c.x, c.y, c.z, 0, 0, 0, 0, 0};
    ProjectWavePoint(*s, p);
    EXPECT_EQ(p.blueX, c.blueX) << c.working;
    EXPECT_EQ(p.screenY, c.screenY) << c.working;
    EXPECT_EQ(p.redX, c.redX) << c.working;
  }
}

TEST_F(PointWaveTest, OnScreenComparesUnsigned) {
  WavePoint p{0, 0, 5, 0, 0, 0, 0, 0};
  EXPECT_TRUE(WavePointOnScreen(p));
  p.z = 0;
  EXPECT_FALSE(WavePointOnScreen(p));
  p = WavePoint{0, 0, 5, 319, 199, 319, 0, 0};
  EXPECT_TRUE(WavePointOnScreen(p));
  for (const auto& [blueX, screenY, redX] :
       {std::tuple<uint16_t, uint16_t, uint16_t>{320, 0, 0}, {0, 200, 0}, {0, 0, 320}, {65535, 0, 0}, {0, 65535, 0}}) {
    p = WavePoint{0, 0, 5, blueX, screenY, redX, 0, 0};
    EXPECT_FALSE(WavePointOnScreen(p)) << blueX << " " << screenY << " " << redX;
  }
}

TEST_F(PointWaveTest, PointsReEnterInTheOrderTheyLeave) {
  PlaceInitial(*s);
  EXPECT_EQ(s->WavePoints[1].z, 2);
  EXPECT_EQ(s->WavePoints[63].z, 1);
  EXPECT_EQ(s->WavePoints[64].z, 2);
  EXPECT_EQ(s->WavePoints[1].redX, 209);
  s->SpawnPhase = 64;
  // Point 1 steps to depth 1, where the floor is far below the screen: it is the
  // first to re-enter, at column 0; point 2 (depth 2, also below) takes column 9.
  AdvanceWavePoint(*s, s->WavePoints[1]);
  EXPECT_EQ(s->WavePoints[1].x, -10017);
  EXPECT_EQ(s->WavePoints[1].z, 63);
  AdvanceWavePoint(*s, s->WavePoints[2]);
  EXPECT_EQ(s->WavePoints[2].x, -9450);
  // A point whose depth falls to 0 re-enters without a division by 0.
  EXPECT_EQ(s->WavePoints[63].z, 1);
  AdvanceWavePoint(*s, s->WavePoints[63]);
  EXPECT_EQ(s->WavePoints[63].z, 63);
  EXPECT_EQ(s->WavePoints[63].x, (18 - 159) * 63);
  EXPECT_EQ(s->WavePoints[63].blueOffset, s->WavePoints[63].screenY * 320 + s->WavePoints[63].blueX);
}

TEST_F(PointWaveTest, WarmUpEndsWithEveryPointReEnteredAndThePhasesSet) {
  PlaceInitial(*s);
  WarmUp(*s);
  EXPECT_EQ(s->ScalePhase, 63);
  EXPECT_EQ(s->SpawnPhase, 92);
  for (int i = 1; i <= kPointCount; ++i) {
    const WavePoint& p = s->WavePoints[i];
    // A re-entered point always has y >= 8 x 63; the start position has x = y = 0.
    EXPECT_FALSE(p.x == 0 && p.y == 0) << "point " << i << " never re-entered";
    EXPECT_TRUE(WavePointOnScreen(p)) << i;
    EXPECT_EQ(p.blueOffset, p.screenY * 320 + p.blueX) << i;
    EXPECT_EQ(p.redOffset, p.screenY * 320 + p.redX) << i;
  }
}

TEST_F(PointWaveTest, FrameErasesPointByPointAndRedWinsACoincidence) {
  testing_support::TestMachine tm;
  s->ScalePhase = 63;
  const auto place = [this](int i, int16_t x, int16_t y, int16_t z) {
    WavePoint& p = s->WavePoints[i];
    p = WavePoint{x, y, z, 0, 0, 0, 0, 0};
    ProjectWavePoint(*s, p);
    p.blueOffset = static_cast<uint16_t>(p.screenY * 320 + p.blueX);
    p.redOffset = static_cast<uint16_t>(p.screenY * 320 + p.redX);
  };
  for (int i = 4; i <= kPointCount; ++i) place(i, -5000, 630, 50);
  place(3, 0, 0, 1);  // falls to depth 0 and re-enters
  place(1, 0, 630, 10);
  // Point 2's old blue pixel is where point 1 will now draw its blue one.
  place(2, 0, 630, 9);
  const uint16_t sharedOffset = s->WavePoints[2].blueOffset;
  place(2, -60, 630, 62);  // at depth 61 both of its pixels land on one offset
  s->WavePoints[2].blueOffset = sharedOffset;
  MoveWavePoints(*s);
  const uint8_t* memory = tm.Memory();
  EXPECT_EQ(s->WavePoints[1].blueOffset, sharedOffset);
  EXPECT_EQ(memory[sharedOffset], 0) << "point 2 blanks its old pixel after point 1 drew there";
  EXPECT_EQ(memory[s->WavePoints[1].redOffset], 127 - 9);
  EXPECT_EQ(s->WavePoints[2].blueOffset, s->WavePoints[2].redOffset);
  EXPECT_EQ(memory[s->WavePoints[2].redOffset], 127 - 61);
  // A re-entered point is drawn black, in colours 0 and 64, in its first frame.
  EXPECT_EQ(s->WavePoints[3].z, 63);
  EXPECT_EQ(memory[s->WavePoints[3].blueOffset], 0);
  EXPECT_EQ(memory[s->WavePoints[3].redOffset], 64);
  EXPECT_EQ(s->ScalePhase, 64);
}

TEST_F(PointWaveTest, PhasesWrapAndAZeroScaleFlattensTheField) {
  testing_support::TestMachine tm;
  PlaceInitial(*s);
  WarmUp(*s);
  for (int n = 0; n < 37; ++n) MoveWavePoints(*s);
  EXPECT_EQ(s->ScalePhase, 0);   // 63 + 37, past 99
  EXPECT_EQ(s->SpawnPhase, 66);  // 92, 94, 96, 98, 0, ... 66
  // WaveTable[0] = 0: the next frame shows every point at floor height.
  MoveWavePoints(*s);
  std::set<int> heights;
  for (int i = 1; i <= kPointCount; ++i) {
    const WavePoint& p = s->WavePoints[i];
    EXPECT_EQ(p.screenY, 630 / p.z + 99) << i;
    heights.insert(p.y);
  }
  EXPECT_GT(heights.size(), 10u) << "the world heights still differ";
}

TEST_F(PointWaveTest, PaletteIsABlueAndARedRamp) {
  mode13::PaletteBuffer palette;
  palette.fill(9);
  BuildPalette(palette);
  for (int i = 0; i <= 63; ++i) {
    EXPECT_EQ(palette[3 * i], 0);
    EXPECT_EQ(palette[3 * i + 2], i);
    EXPECT_EQ(palette[3 * (64 + i)], i);
    EXPECT_EQ(palette[3 * (64 + i) + 2], 0);
  }
  for (int b = 3 * 128; b < 768; ++b) EXPECT_EQ(palette[b], 0);
}

// Frames until the program ended, with keys typed before the given look at the keyboard.
int FramesUntilEnd(const std::string& keys, frame::RunResult* result = nullptr) {
  recorder::Options options;
  options.program = &kPointWave;
  options.frames = 20;
  options.keys = std::get<std::vector<recorder::ScriptedKey>>(recorder::ParseKeyList(keys));
  const recorder::Recording rec = recorder::Run(options, [](const uint8_t*, const uint8_t*, uint64_t) {});
  if (result) *result = rec.result;
  return rec.ended ? rec.frames : -1;
}

TEST(PointWaveKeys, AnyKeyQuitsAnExtendedKeyOneFrameLater) {
  frame::RunResult result;
  EXPECT_EQ(FramesUntilEnd("3:a", &result), 3);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.normalEnd);
  EXPECT_EQ(FramesUntilEnd("2:Escape"), 2);
  EXPECT_EQ(FramesUntilEnd("3:Up"), 4);
  EXPECT_EQ(FramesUntilEnd("5:F1"), 6);
}

TEST(PointWaveKeys, FirstFrameShowsPointsSpreadOverTheFloor) {
  recorder::Options options;
  options.program = &kPointWave;
  options.frames = 1;
  std::vector<uint8_t> picture;
  recorder::Run(options,
                [&](const uint8_t* pixels, const uint8_t*, uint64_t) { picture.assign(pixels, pixels + 64000); });
  ASSERT_EQ(picture.size(), 64000u);
  int lit = 0;
  std::set<int> columns;
  for (int i = 0; i < 64000; ++i) {
    if (picture[i] == 0) continue;
    ++lit;
    columns.insert(i % 320);
  }
  EXPECT_GT(lit, 500);
  EXPECT_GT(columns.size(), 250u) << "the points are spread over the floor's width";
}

}  // namespace
}  // namespace points::wave
