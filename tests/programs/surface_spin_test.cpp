/*
 * Checks a rotating cloud of 100 points, each drawn as a red pixel and a blue one, from its tables
 * up to recorded runs. The early tests call single stages: building the model, filling the
 * palette, plotting, drawing and erasing. The frame test then runs setup followed by a full turn
 * of frames, and compares the whole video segment with a picture worked out separately from the
 * current points. The last tests drive the program through the recorder, to check how long its
 * motion takes to repeat and which key codes end it.
 */
#include "programs/points/surface_spin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"
#include "tools/recorder/recorder.h"

namespace points::surface {
namespace {

// Rows are v and columns u, and row v + 5 is row v negated. Rounding shows at v = 0, where y is 24
// at u = 5 but 25 at u = 10. In the rows other than 0 and 5 those two columns are equal, so a
// change in the arithmetic may break just these cells.
TEST(SurfaceSpin, BuildSurfaceMatchesTheTableIncludingTheTruncationBoundaries) {
  // Cell (v, u): x, y.
  const int table[10][10][2] = {
      {{0, 39}, {0, 48}, {0, 48}, {0, 39}, {0, 24}, {0, 10}, {0, 1}, {0, 1}, {0, 10}, {0, 25}},
      {{23, 32}, {28, 39}, {28, 39}, {23, 32}, {14, 20}, {6, 8}, {0, 0}, {0, 0}, {6, 8}, {14, 20}},
      {{37, 12}, {46, 15}, {46, 15}, {37, 12}, {23, 7}, {9, 3}, {1, 0}, {1, 0}, {9, 3}, {23, 7}},
      {{37, -12}, {46, -15}, {46, -15}, {37, -12}, {23, -7}, {9, -3}, {1, 0}, {1, 0}, {9, -3}, {23, -7}},
      {{23, -32}, {28, -39}, {28, -39}, {23, -32}, {14, -20}, {6, -8}, {0, 0}, {0, 0}, {6, -8}, {14, -20}},
      {{0, -39}, {0, -48}, {0, -48}, {0, -39}, {0, -24}, {0, -10}, {0, -1}, {0, -1}, {0, -10}, {0, -25}},
      {{-23, -32}, {-28, -39}, {-28, -39}, {-23, -32}, {-14, -20}, {-6, -8}, {0, 0}, {0, 0}, {-6, -8}, {-14, -20}},
      {{-37, -12}, {-46, -15}, {-46, -15}, {-37, -12}, {-23, -7}, {-9, -3}, {-1, 0}, {-1, 0}, {-9, -3}, {-23, -7}},
      {{-37, 12}, {-46, 15}, {-46, 15}, {-37, 12}, {-23, 7}, {-9, 3}, {-1, 0}, {-1, 0}, {-9, 3}, {-23, 7}},
      {{-23, 32}, {-28, 39}, {-28, 39}, {-23, 32}, {-14, 20}, {-6, 8}, {0, 0}, {0, 0}, {-6, 8}, {-14, 20}},
  };
  PointArray model{};
  BuildSurface(model);
  for (int v = 0; v <= 9; ++v) {
    for (int u = 1; u <= 10; ++u) {
      const Point3D& p = model[10 * v + u];
      EXPECT_EQ(p.x, table[v][u - 1][0]) << "v " << v << " u " << u;
      EXPECT_EQ(p.y, table[v][u - 1][1]) << "v " << v << " u " << u;
      EXPECT_EQ(p.z, 10 * u);
    }
  }
  // The two ends of the one-based numbering 10v + u: index 1 is cell (0, 1) and index 100 is cell
  // (9, 10).
  EXPECT_EQ(model[1].y, 39);
  EXPECT_EQ(model[100].x, -14);
  EXPECT_EQ(model[100].z, 100);
}

TEST(SurfaceSpin, PaletteRampsAndWhatIsSent) {
  mode13::PaletteBuffer palette;
  // 9 is a marker: an entry that still holds it afterwards was not written by BuildPalette.
  palette.fill(9);
  BuildPalette(palette);
  const int firstReds[10] = {44, 43, 42, 42, 41, 40, 39, 39, 38, 37};
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(palette[3 * i], firstReds[i - 1]) << i;
  const int lastReds[5] = {2, 2, 1, 0, 0};  // entries 60..64
  for (int i = 60; i <= 64; ++i) EXPECT_EQ(palette[3 * i], lastReds[i - 60]) << i;
  for (int i = 1; i <= 64; ++i) {
    // Integer division sets the steps of the ramp: entry 1 is 441 / 10 = 44, and entry 63 is 7 /
    // 10 = 0, already as dark as entry 64.
    EXPECT_EQ(palette[3 * i], 7 * (64 - i) / 10) << i;
    EXPECT_EQ(palette[3 * i + 1], 0);
    EXPECT_EQ(palette[3 * i + 2], 0);
    EXPECT_EQ(palette[3 * (64 + i)], 0);
    EXPECT_EQ(palette[3 * (64 + i) + 2], 64 - i) << 64 + i;
  }
  EXPECT_EQ(palette[0], 9) << "entry 0 is not computed";
  EXPECT_EQ(palette[3 * 129], 9) << "nor are 129..255";

  testing_support::TestMachine tm;
  frame::InitUnits(points::kSurfaceSpin);
  auto s = std::make_unique<State>();
  surface::SetUp(*s);
  const auto& defaults = frame::DefaultPalette();
  // The entries BuildPalette leaves alone must still show the default colours once SetUp has run.
  for (int b = 0; b < 3; ++b) EXPECT_EQ(tm.Dac()[b], defaults[b]);
  for (int b = 3 * 129; b < 768; ++b) EXPECT_EQ(tm.Dac()[b], defaults[b]) << b;
  EXPECT_EQ(tm.Dac()[3 * 1], 44);
  EXPECT_EQ(tm.Dac()[3 * 65 + 2], 63);
  EXPECT_EQ(tm.Dac()[3 * 128 + 2], 0);
}

TEST(SurfaceSpin, PlotPointProjectsAndStoresTheLowByte) {
  testing_support::TestMachine tm;
  // 39 * 200 / (10 + 200) = 37 puts the point on row 99 + 37 = 136, and x = 0 stays on column 159.
  PlotPoint(0, 39, 10, 0x1234);
  EXPECT_EQ(tm.Memory()[136 * 320 + 159], 0x34);
  PlotPoint(-20, 39, 10, 7);
  EXPECT_EQ(tm.Memory()[136 * 320 + 140], 7);  // -4000 div 210 = -19, toward zero
  // A negative z shrinks the divisor to 195, which moves the point outward: 10000 / 195 = 51, so
  // row 48 and column 210.
  PlotPoint(50, -50, -5, 9);
  EXPECT_EQ(tm.Memory()[(-10000 / 195 + 99) * 320 + 10000 / 195 + 159], 9);
}

TEST(SurfaceSpin, ColoursByDepth) {
  testing_support::TestMachine tm;
  struct Case {
    int16_t z;
    uint8_t red, blue;
  };
  // Red is z / 3 + 1 and blue z / 3 + 65, with the division truncating toward zero: -2 gives 0 and
  // so 1 and 65, while -3 gives -1 and so 0 and 64. At z = 104 the quotient 34 gives 35 and 99.
  for (const Case c :
       {Case{-2, 1, 65}, Case{2, 1, 65}, Case{-3, 0, 64}, Case{-5, 0, 64}, Case{104, 35, 99}, Case{50, 17, 81}}) {
    PointArray points{};
    // With all points in one place, every draw lands on the same two pixels.
    for (int k = 1; k <= kPointCount; ++k) points[k] = Point3D{0, 0, c.z};
    DrawPoints(points);
    const int d = c.z + 200;
    EXPECT_EQ(tm.Memory()[99 * 320 + 159], c.red) << c.z;
    EXPECT_EQ(tm.Memory()[99 * 320 + (-4000 / d) + 159], c.blue) << c.z;
    ErasePoints(points);
    EXPECT_EQ(tm.Memory()[99 * 320 + 159], 0);
    EXPECT_EQ(tm.Memory()[99 * 320 + (-4000 / d) + 159], 0);
  }
}

// The picture a frame should leave: the last store at each pixel wins, nothing else lit.
std::vector<uint8_t> ExpectedPicture(const PointArray& points) {
  // The full 64 KB segment is modelled, not just the 64000 visible bytes, so a stray store below
  // the picture shows up as a difference.
  std::vector<uint8_t> picture(65536, 0);
  const auto offset = [](int x, int y, int z) {
    return ((y * 200) / (z + 200) + 99) * 320 + (x * 200) / (z + 200) + 159;
  };
  // Order matters where pixels coincide: ascending k, and red before blue within a point. A red
  // value of 0, from z between -5 and -3, also blacks out what an earlier point left there.
  for (int k = 1; k <= kPointCount; ++k) {
    const Point3D& p = points[k];
    const int j = p.z / 3;
    picture[offset(p.x, p.y, p.z)] = static_cast<uint8_t>(j + 1);
    picture[offset(p.x - 20, p.y, p.z)] = static_cast<uint8_t>(j + 65);
  }
  return picture;
}

TEST(SurfaceSpin, EveryFrameShowsExactlyItsOwnPointsInsideTheBounds) {
  testing_support::TestMachine tm;
  frame::InitUnits(points::kSurfaceSpin);
  auto s = std::make_unique<State>();
  surface::SetUp(*s);
  for (int n = 1; n <= 360; ++n) {
    DrawFrame(*s);
    // The angles step before the check, so frame 1 leaves 1 and frame 360 wraps to 0.
    ASSERT_EQ(s->AngleX, n % 360);
    ASSERT_EQ(s->AngleY, n % 360);
    ASSERT_EQ(s->AngleZ, n % 360);
    for (int k = 1; k <= kPointCount; ++k) {
      const Point3D& p = s->CurrentPoints[k];
      ASSERT_TRUE(p.x >= -55 && p.x <= 55 && p.y >= -55 && p.y <= 55 && p.z >= -5 && p.z <= 104)
          << "frame " << n << " point " << k;
    }
    // An exact match also proves that the previous frame's points were erased.
    const std::vector<uint8_t> expected = ExpectedPicture(s->CurrentPoints);
    for (int i = 0; i < 65536; ++i) {
      ASSERT_EQ(tm.Memory()[i], expected[i]) << "frame " << n << " offset " << i;
      // These limits are tighter than the corners of the box above would project to: y = -55 at z
      // = -5 would reach row 99 - 56 = 43.
      if (expected[i]) {
        ASSERT_TRUE(i / 320 >= 54 && i / 320 <= 144 && i % 320 >= 97 && i % 320 <= 204) << "frame " << n << " " << i;
      }
    }
  }
}

TEST(SurfaceSpin, RecordedMotionRepeatsEvery360Frames) {
  const testing_support::TempDir dir;
  const std::string raw = dir.File("period.raw");
  auto parsed = recorder::ParseArguments({"surface_spin", "--frames", "361", "--raw", raw});
  ASSERT_TRUE(std::holds_alternative<recorder::Options>(parsed));
  ASSERT_EQ(recorder::Record(std::get<recorder::Options>(parsed), stderr), 0);
  std::ifstream in(raw, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One raw frame is the 320 x 200 picture followed by 256 palette entries of three bytes.
  constexpr size_t kFrame = 64000 + 768;
  ASSERT_EQ(bytes.size(), 361 * kFrame);
  const auto frame = [&bytes](int n) {
    return std::string(bytes.begin() + (n - 1) * kFrame, bytes.begin() + n * kFrame);
  };
  EXPECT_EQ(frame(361), frame(1));
  // No shorter period: for every shift p < 360 some frame differs from the one p later.
  // (Single pictures do come back: turns of about 180 degrees about all three
  // axes at once come close to no turn, and frames 179..181, 359 and 360 show
  // frame 1's picture again.)
  std::vector<size_t> hashes;
  for (int n = 1; n <= 361; ++n) hashes.push_back(std::hash<std::string>{}(frame(n)));
  for (int p = 1; p < 360; ++p) {
    bool differs = false;
    // Different hashes prove different frames, so a collision could only make the test fail, not
    // pass wrongly. At p = 359 two pairs are left: frames 1 and 360, whose pictures match, and
    // frames 2 and 361, which must tell them apart.
    for (int n = 0; n + p < 361 && !differs; ++n) differs = hashes[n] != hashes[n + p];
    EXPECT_TRUE(differs) << "the motion repeats after " << p << " frames";
  }
}

// Returns the frame in which the program ended, or -1 if it was still running after 20 frames.
int FramesUntilEnd(const std::string& keys) {
  recorder::Options options;
  options.program = &kSurfaceSpin;
  options.frames = 20;
  options.keys = std::get<std::vector<recorder::ScriptedKey>>(recorder::ParseKeyList(keys));
  const recorder::Recording rec = recorder::Run(options, [](const uint8_t*, const uint8_t*, uint64_t) {});
  EXPECT_TRUE(!rec.ended || (rec.result.exitCode == 0 && rec.result.normalEnd));
  return rec.ended ? rec.frames : -1;
}

TEST(SurfaceSpin, OnlyEscapeQuitsOneCodePerFrame) {
  EXPECT_EQ(FramesUntilEnd("3:Escape"), 3);
  EXPECT_EQ(FramesUntilEnd("3:a,3:Escape"), 4);   // 'a' is consumed in frame 3
  EXPECT_EQ(FramesUntilEnd("3:Up,3:Escape"), 5);  // 0, then the scan code, then Escape
  // The 0 is taken in frame 5 and the 27 in frame 6, where it counts as Escape although it is a
  // scan code.
  EXPECT_EQ(FramesUntilEnd("5:code:0:27"), 6);    // an extended key whose second code is 27
  EXPECT_EQ(FramesUntilEnd("2:a,3:Space,4:x"), -1);
}

}  // namespace
}  // namespace points::surface
