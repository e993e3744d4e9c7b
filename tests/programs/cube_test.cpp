// The cube core both cube programs share: model, turn, projection, the two
// views, erasing and the two colour schemes' drawing order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "mode13/mode13.h"
#include "programs/cube/cube_core.h"
#include "programs/cube/cube_spin.h"
#include "tests/support/test_machine.h"
#include "trig/trig.h"

namespace {

using cube::Cube;
using cube::Edge3D;
using cube::Project;

class CubeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame::InitUnits(cube::kCubeSpin);  // the units both cube programs start
    cube::BuildCube(c);
    c.CurrentEdges = c.ModelEdges;
  }

  void TurnTo(int z, int y, int x) {
    c.AngleZ = static_cast<int16_t>(z);
    c.AngleY = static_cast<int16_t>(y);
    c.AngleX = static_cast<int16_t>(x);
    cube::TurnCube(c);
  }

  void Clear() { tm.FillVideo(0); }
  bool Blank() {
    return std::all_of(tm.Memory(), tm.Memory() + 65536, [](uint8_t b) { return b == 0; });
  }

  // The pixel offsets of one view of one edge, drawn alone.
  std::vector<int> LinePixels(const Edge3D& e) {
    Clear();
    cube::DrawEdge(e.x1, e.y1, e.z1, e.x2, e.y2, e.z2, 1);
    std::vector<int> offsets;
    for (int o = 0; o < 64000; ++o) {
      if (tm.Memory()[o] != 0) offsets.push_back(o);
    }
    return offsets;
  }

  testing_support::TestMachine tm;
  Cube c{};
};

TEST_F(CubeTest, ModelHasTwelveEdgesOfLength100OnTheCubesCorners) {
  const Edge3D edge7 = c.ModelEdges[7];
  EXPECT_EQ((std::array<int, 6>{edge7.x1, edge7.y1, edge7.z1, edge7.x2, edge7.y2, edge7.z2}),
            (std::array<int, 6>{-50, -50, 0, -50, 50, 0}));
  for (int i = 1; i <= cube::kEdgeCount; ++i) {
    const Edge3D& e = c.ModelEdges[i];
    for (const int v : {e.x1, e.y1, e.x2, e.y2}) EXPECT_TRUE(v == 50 || v == -50) << "edge " << i;
    for (const int v : {e.z1, e.z2}) EXPECT_TRUE(v == 0 || v == 100) << "edge " << i;
    EXPECT_EQ(std::abs(e.x2 - e.x1) + std::abs(e.y2 - e.y1) + std::abs(e.z2 - e.z1), 100) << "edge " << i;
    // 1..4 run in depth, 5..8 lie in the near face, 9..12 in the far one.
    if (i <= 4) {
      EXPECT_TRUE(e.z1 == 0 && e.z2 == 100) << "edge " << i;
    } else {
      EXPECT_TRUE(e.z1 == e.z2 && e.z1 == (i <= 8 ? 0 : 100)) << "edge " << i;
    }
  }
}

// The tables peak at 126, so even no turn shrinks the cube to 126/127.
TEST_F(CubeTest, TurnAtRestShrinksEveryCornerAndKeepsThePreviousEdges) {
  for (const int angle : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << "angles " << angle);
    const cube::EdgeList before = c.CurrentEdges;
    TurnTo(angle, angle, angle);
    for (int i = 1; i <= cube::kEdgeCount; ++i) {
      const Edge3D& m = c.ModelEdges[i];
      const Edge3D& t = c.CurrentEdges[i];
      const Edge3D& p = c.PreviousEdges[i];
      EXPECT_EQ((std::array<int, 6>{t.x1, t.y1, t.z1, t.x2, t.y2, t.z2}),
                (std::array<int, 6>{m.x1 / 50 * 48, m.y1 / 50 * 48, m.z1 == 0 ? 2 : 98, m.x2 / 50 * 48, m.y2 / 50 * 48,
                                    m.z2 == 0 ? 2 : 98}))
          << "edge " << i;
      EXPECT_EQ(
          (std::array<int, 6>{p.x1, p.y1, p.z1, p.x2, p.y2, p.z2}),
          (std::array<int, 6>{before[i].x1, before[i].y1, before[i].z1, before[i].x2, before[i].y2, before[i].z2}))
          << "edge " << i;
    }
  }
}

// The lowest corner any orientation reaches: the order Z, Y, X and the
// centres of the three turns all show in it.
TEST_F(CubeTest, TurnAndProjectionOfTheLowestCorner) {
  TurnTo(190, 320, 24);
  for (const int i : {1, 7, 8}) {
    const Edge3D& e = c.CurrentEdges[i];
    EXPECT_EQ((std::array<int, 3>{e.x1, e.y1, e.z1}), (std::array<int, 3>{0, 77, 14})) << "edge " << i;
  }
  c.SceneY = 30;
  const Edge3D red = cube::RedView(c, c.CurrentEdges[1]);
  const Edge3D blue = cube::BlueView(c, c.CurrentEdges[1]);
  EXPECT_EQ(Project(red.x1, red.y1, red.z1).column, 159);
  EXPECT_EQ(Project(red.x1, red.y1, red.z1).row, 199);
  EXPECT_EQ(Project(blue.x1, blue.y1, blue.z1).column, 141);
  EXPECT_EQ(Project(blue.x1, blue.y1, blue.z1).row, 199);
}

TEST_F(CubeTest, ProjectionCentreScaleAndStereoShift) {
  EXPECT_EQ(Project(0, 0, 0).column, 159);
  EXPECT_EQ(Project(0, 0, 0).row, 99);
  EXPECT_EQ(Project(-50, 50, 0).column, 109);  // scale 1 at z = 0
  EXPECT_EQ(Project(-50, 50, 0).row, 149);
  EXPECT_EQ(Project(-48, -48, 98).column, 127);  // truncated toward zero, not floored
  EXPECT_EQ(Project(-48, -48, 98).row, 67);
  // 20 world units apart: 20 pixels near, fewer further away.
  for (const auto& [z, shift] : {std::pair{0, 20}, std::pair{50, 16}, std::pair{100, 13}}) {
    EXPECT_EQ(Project(0, 0, z).column - Project(-20, 0, z).column, shift) << "z " << z;
  }
}

struct Extent {
  int columnMin, columnMax, rowMin, rowMax;
  bool operator==(const Extent&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Extent& e) {
  return os << "columns " << e.columnMin << ".." << e.columnMax << ", rows " << e.rowMin << ".." << e.rowMax;
}

TEST_F(CubeTest, FacesOnScreenAtRest) {
  enum Face { kNear, kFar };
  struct Case {
    std::string name;
    bool turned;
    int sceneY;
    bool blue;
    Face face;
    Extent extent;
  };
  const Case cases[] = {
      {"red near", true, 0, false, kNear, {112, 206, 52, 146}},
      {"red far", true, 0, false, kFar, {127, 191, 67, 131}},
      {"blue near", true, 0, true, kNear, {92, 186, 52, 146}},
      {"blue far", true, 0, true, kFar, {114, 177, 67, 131}},
      {"red near, lower", true, 30, false, kNear, {112, 206, 82, 176}},
      {"red far, lower", true, 30, false, kFar, {127, 191, 87, 151}},
      {"blue near, lower", true, 30, true, kNear, {92, 186, 82, 176}},
      {"blue far, lower", true, 30, true, kFar, {114, 177, 87, 151}},
      {"unturned model, red near, lower", false, 30, false, kNear, {109, 209, 79, 179}},
  };
  for (const Case& k : cases) {
    c.CurrentEdges = c.ModelEdges;
    if (k.turned) TurnTo(0, 0, 0);
    c.SceneY = static_cast<int16_t>(k.sceneY);
    Extent e{1000, -1000, 1000, -1000};
    for (int i = k.face == kNear ? 5 : 9; i <= (k.face == kNear ? 8 : 12); ++i) {
      const Edge3D v = k.blue ? cube::BlueView(c, c.CurrentEdges[i]) : cube::RedView(c, c.CurrentEdges[i]);
      for (const cube::ScreenPoint p : {Project(v.x1, v.y1, v.z1), Project(v.x2, v.y2, v.z2)}) {
        e = {std::min(e.columnMin, +p.column), std::max(e.columnMax, +p.column), std::min(e.rowMin, +p.row),
             std::max(e.rowMax, +p.row)};
      }
    }
    EXPECT_EQ(e, k.extent) << k.name;
  }
}

// Where the two views lie in the picture itself, red to the right of blue.
TEST_F(CubeTest, AdditivePictureAtRestPutsRedRightOfBlue) {
  c.SceneY = 30;
  TurnTo(0, 0, 0);
  cube::EraseCube(c);
  cube::DrawCubeAdditive(c);
  Extent red{1000, -1000, 1000, -1000}, blue = red;
  for (int o = 0; o < 64000; ++o) {
    const uint8_t v = tm.Memory()[o];
    for (Extent* e : {v % 2 == 1 ? &red : nullptr, v >= 2 ? &blue : nullptr}) {
      if (e)
        *e = {std::min(e->columnMin, o % 320), std::max(e->columnMax, o % 320), std::min(e->rowMin, o / 320),
              std::max(e->rowMax, o / 320)};
    }
  }
  EXPECT_EQ(red, (Extent{112, 206, 82, 176}));
  EXPECT_EQ(blue, (Extent{92, 186, 82, 176}));
}

// Each value is 1 for a red line through the pixel plus 2 per blue line.
TEST_F(CubeTest, AdditiveDrawingSumsTheBlueLinesOverTheRedView) {
  c.SceneY = 30;
  const std::array<std::array<int, 3>, 4> orientations = {{{0, 0, 0}, {30, 40, 50}, {190, 320, 24}, {359, 91, 180}}};
  for (const auto& [z, y, x] : orientations) {
    SCOPED_TRACE(::testing::Message() << "angles " << z << ", " << y << ", " << x);
    TurnTo(z, y, x);
    std::vector<int> expected(65536, 0);
    for (int i = 1; i <= cube::kEdgeCount; ++i) {
      for (const int o : LinePixels(cube::RedView(c, c.CurrentEdges[i]))) expected[o] = 1;
    }
    for (int i = 1; i <= cube::kEdgeCount; ++i) {
      for (const int o : LinePixels(cube::BlueView(c, c.CurrentEdges[i]))) expected[o] += 2;
    }
    Clear();
    cube::DrawCubeAdditive(c);
    for (int o = 0; o < 65536; ++o) ASSERT_EQ(tm.Memory()[o], expected[o]) << "offset " << o;
    // Three blue edges meet at every blue corner: 6, or 7 with the red view there too.
    for (int i = 1; i <= cube::kEdgeCount; ++i) {
      const Edge3D b = cube::BlueView(c, c.CurrentEdges[i]);
      const cube::ScreenPoint p = Project(b.x1, b.y1, b.z1);
      const uint8_t v = tm.Memory()[320 * p.row + p.column];
      EXPECT_TRUE(v == 6 || v == 7) << "corner of edge " << i << " holds " << int{v};
    }
  }
}

// The line drawn last decides: edge 1 red, edge 1 blue, edge 2 red, ...
TEST_F(CubeTest, OverwriteDrawingLetsTheLaterLineWin) {
  int redOverBlue = 0;
  for (int k = 0; k < 360; k += 3) {
    TurnTo(k, k, k);
    std::vector<int> expected(65536, 0);
    std::vector<int> red3;
    std::vector<int> blue2;
    std::vector<bool> laterBlue(65536, false);  // blue of edges 3..12, drawn after edge 3's red
    for (int i = 1; i <= cube::kEdgeCount; ++i) {
      const std::vector<int> red = LinePixels(cube::RedView(c, c.CurrentEdges[i]));
      const std::vector<int> blue = LinePixels(cube::BlueView(c, c.CurrentEdges[i]));
      for (const int o : red) expected[o] = 1;
      for (const int o : blue) expected[o] = 2;
      if (i == 3) red3 = red;
      if (i == 2) blue2 = blue;
      if (i >= 3) {
        for (const int o : blue) laterBlue[o] = true;
      }
    }
    Clear();
    cube::DrawCubeOverwrite(c);
    for (int o = 0; o < 65536; ++o) ASSERT_EQ(tm.Memory()[o], expected[o]) << "angle " << k << ", offset " << o;
    // Edge 3's red line crosses edge 2's blue line: red shows there.
    for (const int o : red3) {
      if (std::binary_search(blue2.begin(), blue2.end(), o) && !laterBlue[o]) {
        EXPECT_EQ(tm.Memory()[o], 1) << "angle " << k;
        ++redOverBlue;
      }
    }
  }
  EXPECT_GT(redOverBlue, 0) << "no orientation had edge 3 red over edge 2 blue";
}

// Frame after frame, with turns of every size, what the erase leaves is a
// blank window, whichever way the previous frame drew.
TEST_F(CubeTest, EraseLeavesTheWholeWindowBlank) {
  std::mt19937 rng(4);
  std::uniform_int_distribution<int> angle(0, 359), small(-3, 3);
  for (const bool additive : {false, true}) {
    SCOPED_TRACE(additive ? "additive" : "overwrite");
    Clear();
    c.CurrentEdges = c.ModelEdges;  // the first erase takes the unturned model, never drawn
    c.AngleZ = c.AngleY = c.AngleX = 0;
    c.SceneY = additive ? 30 : 0;
    for (int frame = 0; frame < 200; ++frame) {
      // Mostly small steps (lines nearly on top of each other), some jumps, some standing still.
      int16_t* angles[] = {&c.AngleZ, &c.AngleY, &c.AngleX};
      for (int16_t* a : angles) {
        const int next = frame % 10 == 9 ? angle(rng) : (*a + small(rng) + 360) % 360;
        *a = static_cast<int16_t>(next);
      }
      cube::TurnCube(c);
      cube::EraseCube(c);
      ASSERT_TRUE(Blank()) << "frame " << frame;
      if (additive) {
        cube::DrawCubeAdditive(c);
      } else {
        cube::DrawCubeOverwrite(c);
      }
      ASSERT_FALSE(Blank());
    }
  }
}

// Where the corners of the keys' cube can go, over all 360^3 orientations,
// exactly but without 46.6M turns of the cube. The Z and Y turns are applied
// level by level to the distinct points of the level before (they repeat a
// lot). The X turn then moves only (y, z), and a column grows with x at any
// depth, so for each distinct (y, z) only the least and the greatest x matter.
struct Reach {
  Extent screen{1000, -1000, 1000, -1000};
  int zMin = 1000, zMax = -1000;
  int worldMin = 1000, worldMax = -1000;  // x and y after the offsets and the shift
};

Reach ReachOfAllOrientations(const Cube& c) {
  struct Point {
    int16_t y, z, x;
    auto operator<=>(const Point&) const = default;
  };
  std::vector<Point> level;
  for (const int16_t x : {-50, 50}) {
    for (const int16_t y : {-50, 50}) {
      for (const int16_t z : {0, 100}) level.push_back({y, z, x});
    }
  }
  for (const bool yTurn : {false, true}) {
    std::vector<Point> next;
    for (const Point& p : level) {
      for (uint16_t a = 0; a < 360; ++a) {
        Point q = p;
        if (yTurn) {
          trig::Rotate(q.x, q.z, 0, 50, a);
        } else {
          trig::Rotate(q.x, q.y, 0, 0, a);
        }
        next.push_back(q);
      }
    }
    std::sort(next.begin(), next.end());  // by (y, z), then x
    next.erase(std::unique(next.begin(), next.end()), next.end());
    level = std::move(next);
  }
  Reach r;
  for (size_t first = 0; first < level.size();) {
    size_t last = first;
    while (last + 1 < level.size() && level[last + 1].y == level[first].y && level[last + 1].z == level[first].z) {
      ++last;
    }
    for (uint16_t a = 0; a < 360; ++a) {
      int16_t y = level[first].y, z = level[first].z;
      trig::Rotate(y, z, 0, 50, a);
      r.zMin = std::min(r.zMin, +z);
      r.zMax = std::max(r.zMax, +z);
      for (const int16_t x : {level[first].x, level[last].x}) {
        const Edge3D v{x, y, z, x, y, z};
        for (const Edge3D& view : {cube::RedView(c, v), cube::BlueView(c, v)}) {
          r.worldMin = std::min({r.worldMin, +view.x1, +view.y1});
          r.worldMax = std::max({r.worldMax, +view.x1, +view.y1});
          const cube::ScreenPoint s = Project(view.x1, view.y1, view.z1);
          r.screen = {std::min(r.screen.columnMin, +s.column), std::max(r.screen.columnMax, +s.column),
                      std::min(r.screen.rowMin, +s.row), std::max(r.screen.rowMax, +s.row)};
        }
      }
    }
    first = last + 1;
  }
  return r;
}

TEST_F(CubeTest, EveryOrientationKeepsTheKeysCubeOnScreen) {
  c.SceneY = 30;
  const Reach r = ReachOfAllOrientations(c);
  // Each limit is reached; the lowest row is the screen's last.
  EXPECT_EQ(r.screen, (Extent{68, 231, 54, 199}));
  // Depth never near the viewer's plane, no product x * 200 beyond 16 bits.
  EXPECT_GE(r.zMin, -35);
  EXPECT_LE(r.zMax, 135);
  EXPECT_GE(r.worldMin, -115);
  EXPECT_LE(r.worldMax, 115);

  // TurnCube itself stays inside those limits, on a strided sweep of orientations.
  for (int z = 0; z < 360; z += 7) {
    for (int y = 0; y < 360; y += 11) {
      for (int x = 0; x < 360; x += 13) {
        TurnTo(z, y, x);
        for (int i = 1; i <= cube::kEdgeCount; ++i) {
          for (const Edge3D& v : {cube::RedView(c, c.CurrentEdges[i]), cube::BlueView(c, c.CurrentEdges[i])}) {
            for (const cube::ScreenPoint s : {Project(v.x1, v.y1, v.z1), Project(v.x2, v.y2, v.z2)}) {
              ASSERT_TRUE(s.column >= 68 && s.column <= 231 && s.row >= 54 && s.row <= 199)
                  << "angles " << z << ", " << y << ", " << x << ": column " << s.column << ", row " << s.row;
            }
          }
        }
      }
    }
  }
}

TEST_F(CubeTest, EqualAnglesKeepTheSpinningCubeWellInside) {
  Extent e{1000, -1000, 1000, -1000};
  for (int k = 0; k < 360; ++k) {
    TurnTo(k, k, k);
    for (int i = 1; i <= cube::kEdgeCount; ++i) {
      for (const Edge3D& v : {cube::RedView(c, c.CurrentEdges[i]), cube::BlueView(c, c.CurrentEdges[i])}) {
        for (const cube::ScreenPoint s : {Project(v.x1, v.y1, v.z1), Project(v.x2, v.y2, v.z2)}) {
          e = {std::min(e.columnMin, +s.column), std::max(e.columnMax, +s.column), std::min(e.rowMin, +s.row),
               std::max(e.rowMax, +s.row)};
        }
      }
    }
  }
  EXPECT_EQ(e, (Extent{71, 230, 28, 170}));
}

TEST(CubePalette, SchemesGiveRedToOddValuesAndBlueFromTwoOn) {
  mode13::PaletteBuffer overwrite{}, additive{};
  cube::WriteOverwriteScheme(overwrite);
  cube::WriteAdditiveScheme(additive);
  const std::array<uint8_t, 9> first = {0, 0, 0, 30, 0, 0, 0, 0, 40};
  EXPECT_TRUE(std::equal(first.begin(), first.end(), overwrite.begin()));
  EXPECT_TRUE(std::all_of(overwrite.begin() + 9, overwrite.end(), [](uint8_t b) { return b == 0; }));
  const std::array<std::array<uint8_t, 3>, 8> entries = {
      {{0, 0, 0}, {30, 0, 0}, {0, 0, 40}, {30, 0, 40}, {0, 0, 40}, {30, 0, 40}, {0, 0, 40}, {30, 0, 40}}};
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ((std::array<uint8_t, 3>{additive[3 * n], additive[3 * n + 1], additive[3 * n + 2]}), entries[n])
        << "entry " << n;
  }
  EXPECT_TRUE(std::all_of(additive.begin() + 24, additive.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
