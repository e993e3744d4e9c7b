// The two starfields: path tables, palette, the on-screen invariant, spawning,
// the frame's key and path handling, and what recorded runs show.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "programs/stars/star_circle.h"
#include "programs/stars/star_wander.h"
#include "tests/support/test_machine.h"
#include "tools/recorder/recorder.h"

namespace {

using stars::Star;

template <typename State>
void ExpectAllOnScreen(const State& s, int count) {
  for (int i = 1; i <= count; ++i) {
    const Star& star = s.Stars[i];
    ASSERT_TRUE(stars::StarOnScreen(star)) << "star " << i;
    ASSERT_GE(star.z, 1);
    ASSERT_LE(star.z, 63);
  }
}

bool BeyondPictureUntouched(const testing_support::TestMachine& t) {
  return std::all_of(t.Memory() + 64000, t.Memory() + 65536, [](uint8_t b) { return b == 0; });
}

// One frame of the stars on the program's own state: every star comes one step
// nearer or is renewed at the far depth, and shows its depth's blue and red on
// every pixel that no other star's old or new image shares.
template <typename State, typename MoveStars>
void ExpectEveryStarSteppedAndShown(State& s, int count, const testing_support::TestMachine& t, MoveStars moveStars) {
  const auto before = std::make_unique<State>(s);
  moveStars(s);
  std::vector<int> owner(65536, 0);  // the one star on a pixel; -1 for several
  const auto claim = [&owner](uint16_t offset, int i) {
    owner[offset] = owner[offset] == 0 || owner[offset] == i ? i : -1;
  };
  for (int i = 1; i <= count; ++i) {
    for (const Star* star : {&before->Stars[i], &s.Stars[i]}) {
      claim(stars::BlueOffset(*star), i);
      claim(stars::RedOffset(*star), i);
    }
  }
  int shown = 0;
  for (int i = 1; i <= count; ++i) {
    const Star& was = before->Stars[i];
    const Star& now = s.Stars[i];
    ASSERT_TRUE(now.z == was.z - 1 || now.z == 63) << "star " << i << " went from depth " << was.z << " to " << now.z;
    if (owner[stars::BlueOffset(now)] == i) {
      ASSERT_EQ(t.Memory()[stars::BlueOffset(now)], 63 - now.z) << "blue of star " << i << " at depth " << now.z;
      ++shown;
    }
    if (owner[stars::RedOffset(now)] == i) {
      ASSERT_EQ(t.Memory()[stars::RedOffset(now)], 127 - now.z) << "red of star " << i << " at depth " << now.z;
    }
  }
  EXPECT_GT(shown, count / 2) << "too few stars alone on their pixels to tell";
}

// Records frames of program with keys typed at the frames they name; onFrame(n,
// pixels) sees the picture of frame n as the program left it at its look at the
// keyboard.
template <typename OnFrame>
recorder::Recording Record(const frame::Program& program, int frames, const std::vector<recorder::ScriptedKey>& keys,
                           OnFrame onFrame) {
  recorder::Options options;
  options.program = &program;
  options.frames = frames;
  options.keys = keys;
  int n = 0;
  return recorder::Run(options, [&](const uint8_t* pixels, const uint8_t*, uint64_t) { onFrame(++n, pixels); });
}

std::vector<recorder::ScriptedKey> Keys(const std::string& list) {
  return std::get<std::vector<recorder::ScriptedKey>>(recorder::ParseKeyList(list));
}

class StarWander : public ::testing::Test {
 protected:
  void SetUp() override {
    frame::InitUnits(stars::kStarWander);
    t.machine.SetClockSeed(11);
    frame::RandomizeFromClock();
    stars::wander::SetUp(s);
  }
  testing_support::TestMachine t;
  std::unique_ptr<stars::wander::State> owned = std::make_unique<stars::wander::State>();
  stars::wander::State& s = *owned;
};

TEST_F(StarWander, PathTableMatchesItsSampleEntries) {
  EXPECT_EQ(s.PathX[1], 159);
  EXPECT_EQ(s.PathY[500], 99) << "flat until Space";
  stars::wander::BuildPath(s);
  const int k[] = {1, 50, 100, 200, 300, 450, 499};
  const int x[] = {159, 182, 197, 182, 136, 136, 159};
  const int y[] = {123, 119, 106, 79, 79, 119, 123};
  for (size_t i = 0; i < std::size(k); ++i) {
    EXPECT_EQ(s.PathX[k[i]], x[i]) << k[i];
    EXPECT_EQ(s.PathY[k[i]], y[i]) << k[i];
  }
  EXPECT_EQ(*std::min_element(s.PathX.begin() + 1, s.PathX.end()), 119);
  EXPECT_EQ(*std::max_element(s.PathX.begin() + 1, s.PathX.end()), 199);
  EXPECT_EQ(*std::min_element(s.PathY.begin() + 1, s.PathY.end()), 74);
  EXPECT_EQ(*std::max_element(s.PathY.begin() + 1, s.PathY.end()), 124);
}

TEST_F(StarWander, PaletteIsTwoRampsAndTheRestBlack) {
  for (int k = 0; k < 64; ++k) {
    EXPECT_EQ(t.Dac()[3 * k + 2], k);
    EXPECT_EQ(t.Dac()[3 * (64 + k)], 4 * k / 5);
  }
  EXPECT_EQ(t.Dac()[3 * 127], 50);
  EXPECT_EQ(t.Dac()[3 * 126], 49);
  EXPECT_TRUE(std::all_of(t.Dac() + 3 * 128, t.Dac() + 768, [](uint8_t v) { return v == 0; }));
}

TEST_F(StarWander, StarsStayOnScreenAndRespawnOnTheCentredOutline) {
  ExpectAllOnScreen(s, stars::wander::StarCount);
  for (int frame = 0; frame < 200; ++frame) {
    for (int i = 1; i <= 20; ++i) s.Stars[i].z = 1;  // these reach depth 0 and respawn
    stars::wander::MoveStars(s);
    ExpectAllOnScreen(s, stars::wander::StarCount);
    for (int i = 1; i <= 20; ++i) {
      const Star& star = s.Stars[i];
      ASSERT_EQ(star.z, 63);
      if (i % 2 == 0) {
        ASSERT_TRUE(star.blueX == 119 || star.blueX == 199) << star.blueX;
        ASSERT_GE(star.screenY, 74);
        ASSERT_LE(star.screenY, 123);
      } else {
        ASSERT_GE(star.blueX, 119);
        ASSERT_LE(star.blueX, 198);
        ASSERT_TRUE(star.screenY == 74 || star.screenY == 124) << star.screenY;
      }
      ASSERT_GE(star.redX - star.blueX, 1);
      ASSERT_LE(star.redX - star.blueX, 2);
    }
  }
  EXPECT_TRUE(BeyondPictureUntouched(t));
}

TEST_F(StarWander, TheNearestStarShowsItsImagesAHundredColumnsApart) {
  Star& star = s.Stars[7];
  star.x = -50;
  star.y = 0;
  star.z = 1;
  stars::wander::ProjectStar(star);
  EXPECT_EQ(star.redX - star.blueX, 100);
}

TEST_F(StarWander, EveryStarStepsAndShowsItsDepthsColoursEachFrame) {
  stars::wander::BuildPath(s);  // wandering, so that renewed stars start elsewhere
  for (int frame = 0; frame < 5; ++frame) {
    ExpectEveryStarSteppedAndShown(s, stars::wander::StarCount, t, stars::wander::MoveStars);
    stars::wander::EndFrame(s);
  }
}

TEST_F(StarWander, KeysAreHandledOnePerFrameAndThePathAdvancesEveryFrame) {
  t.machine.PushKey(0, 0x48);  // an arrow: both codes consumed in one frame
  t.machine.PushKey(' ', 0x39);
  t.machine.PushKey(' ', 0x39);
  t.machine.PushKey(27, 0x01);
  stars::wander::EndFrame(s);
  EXPECT_EQ(s.PathX[100], 159) << "the arrow changed the path";
  EXPECT_EQ(t.machine.Keys().Count(), 3);
  stars::wander::EndFrame(s);
  const auto firstX = s.PathX;
  stars::wander::EndFrame(s);
  EXPECT_EQ(s.PathX, firstX) << "a second Space leaves the same path";
  EXPECT_FALSE(s.QuitRequested);
  stars::wander::EndFrame(s);
  EXPECT_TRUE(s.QuitRequested);
  EXPECT_EQ(s.PathIndexX, 5) << "advanced in the Escape frame too";
  s.PathIndexX = s.PathIndexY = 500;
  stars::wander::EndFrame(s);
  EXPECT_EQ(s.PathIndexX, 1);
  EXPECT_EQ(s.PathIndexY, 1);
}

class StarCircle : public ::testing::Test {
 protected:
  void SetUp() override {
    frame::InitUnits(stars::kStarCircle);
    t.machine.SetClockSeed(5);
    frame::RandomizeFromClock();
    stars::circle::SetUp(s);
  }
  testing_support::TestMachine t;
  std::unique_ptr<stars::circle::State> owned = std::make_unique<stars::circle::State>();
  stars::circle::State& s = *owned;
};

TEST_F(StarCircle, PathTableMatchesItsSampleEntries) {
  const int k[] = {1, 2, 25, 75, 125, 175, 199};
  const int x[] = {161, 164, 215, 215, 103, 103, 157};
  const int y[] = {148, 148, 134, 64, 64, 134, 148};
  for (size_t i = 0; i < std::size(k); ++i) {
    EXPECT_EQ(s.PathX[k[i]], x[i]) << k[i];
    EXPECT_EQ(s.PathY[k[i]], y[i]) << k[i];
  }
  EXPECT_EQ(*std::min_element(s.PathX.begin() + 1, s.PathX.end()), 79);
  EXPECT_EQ(*std::max_element(s.PathX.begin() + 1, s.PathX.end()), 239);
}

TEST_F(StarCircle, FramesProjectWithOnePathStepEachAndKeepStarsOnScreen) {
  ExpectAllOnScreen(s, stars::circle::StarCount);
  // A star at x = y = 0 sits on the centre of projection: step 1, then step 2.
  Star& probe = s.Stars[1];
  probe.x = 0;
  probe.y = 0;
  probe.z = 30;
  stars::circle::MoveStars(s);
  EXPECT_EQ(probe.blueX, 161);
  EXPECT_EQ(probe.screenY, 148);
  EXPECT_TRUE(stars::circle::EndFrame(s));
  probe.x = 0;
  probe.y = 0;
  probe.z = 30;
  stars::circle::MoveStars(s);
  EXPECT_EQ(probe.blueX, 164);
  for (int frame = 0; frame < 300; ++frame) {
    stars::circle::MoveStars(s);
    ASSERT_TRUE(stars::circle::EndFrame(s));
    ExpectAllOnScreen(s, stars::circle::StarCount);
  }
  EXPECT_TRUE(BeyondPictureUntouched(t));
}

TEST_F(StarCircle, EveryStarStepsAndShowsItsDepthsColoursEachFrame) {
  for (int frame = 0; frame < 5; ++frame) {
    ExpectEveryStarSteppedAndShown(s, stars::circle::StarCount, t, stars::circle::MoveStars);
    ASSERT_TRUE(stars::circle::EndFrame(s));
  }
}

TEST_F(StarCircle, AnyKeyQuitsAndAnExtendedKeyOneFrameLater) {
  t.machine.PushKey(0, 0x3B);  // F1
  EXPECT_TRUE(stars::circle::EndFrame(s));
  EXPECT_FALSE(stars::circle::EndFrame(s));
  t.machine.PushKey('q', 0x10);
  EXPECT_FALSE(stars::circle::EndFrame(s));
}

// A star holds two pixels, its blue and its red image, so a frame holds at most
// twice as many pixels as there are stars. Stars share pixels now and then:
// star_wander's about one in seven, as they crowd on the outline at the back,
// star_circle's about one in seventeen; a field with fewer stars falls short.
TEST(StarfieldRecording, FramesHoldTwoPixelsPerStarLessTheOverlaps) {
  struct Case {
    const frame::Program* program;
    int stars;
    double leastShare;  // of twice the stars, on average over the run
  };
  for (const Case c : {Case{&stars::kStarWander, 1000, 0.82}, Case{&stars::kStarCircle, 1300, 0.9}}) {
    SCOPED_TRACE(std::string(c.program->name));
    constexpr int kFrames = 100;
    int most = 0;
    double total = 0;
    Record(*c.program, kFrames, {}, [&](int, const uint8_t* pixels) {
      const int held = static_cast<int>(std::count_if(pixels, pixels + 64000, [](uint8_t v) { return v != 0; }));
      most = std::max(most, held);
      total += held;
    });
    EXPECT_LE(most, 2 * c.stars);
    EXPECT_GE(total / kFrames, c.leastShare * 2 * c.stars);
  }
}

// star_circle spawns a star at x = (r - 159) x 63 and y = (s - 99) x 63 for
// r in 0..319 and s in 0..199 and projects it from the frame's centre: so every
// pixel of a frame, read by its colour as the blue or red image of a star of one
// depth, lies where such a star can be projected.
TEST(StarCircleRecording, EveryPixelLiesWhereAStarOfItsDepthCanBeProjected) {
  std::vector<std::set<int>> blueColumns(64), redColumns(64), rows(64);  // from the centre, by depth
  for (int z = 1; z <= 63; ++z) {
    for (int r = 0; r < 320; ++r) {
      blueColumns[z].insert((r - 159) * 63 / z);
      redColumns[z].insert(((r - 159) * 63 + 100) / z);
    }
    for (int row = 0; row < 200; ++row) rows[z].insert((row - 99) * 63 / z);
  }
  const auto path = std::make_unique<stars::circle::State>();
  stars::circle::BuildPath(*path);
  int misplaced = 0;
  std::string first;
  Record(stars::kStarCircle, 250, {}, [&](int n, const uint8_t* pixels) {
    const int step = (n - 1) % stars::circle::PathLength + 1;
    const int cx = path->PathX[step];
    const int cy = path->PathY[step];
    for (int offset = 0; offset < 64000; ++offset) {
      const int colour = pixels[offset];
      if (colour == 0) continue;
      const bool blue = colour <= 62;
      const int z = blue ? 63 - colour : 127 - colour;
      const int column = offset % 320 - cx;
      const int row = offset / 320 - cy;
      const bool placed = (blue || colour >= 64) && z >= 1 && z <= 63 && rows[z].contains(row) &&
                          (blue ? blueColumns[z] : redColumns[z]).contains(column);
      if (!placed && misplaced++ < 5) {
        first += " frame " + std::to_string(n) + " (" + std::to_string(offset % 320) + ", " +
                 std::to_string(offset / 320) + ") colour " + std::to_string(colour) + ";";
      }
    }
  });
  EXPECT_EQ(misplaced, 0) << first;
}

// Space read at the end of frame 1 sets the outline wandering: frame n spawns
// with path step n, and step 1 again at frame 501. A star renewed in a frame is
// drawn at the far depth, its red image in colour 64, which nothing else uses:
// at column sx - px + 159 (1 or 2 further right) and row sy - py + 99, with (sx,
// sy) on the outline's sides and (px, py) the path's entry (step 2: 159 +
// trunc(40 sin(4 pi / 500)) = 160, 99 + trunc(25 cos(4 pi / 500)) = 123).
TEST(StarWanderRecording, NewStarsStartOnTheOutlineWhereThePathHasMovedIt) {
  struct Step {
    int frame, px, py;
  };
  const Step steps[] = {{1, 159, 99},   {2, 160, 123},   {50, 182, 119},  {100, 197, 106}, {200, 182, 79},
                        {300, 136, 79}, {450, 136, 119}, {499, 159, 123}, {501, 159, 123}, {550, 182, 119}};
  const auto onOutline = [](int sx, int sy) {
    return ((sx == 119 || sx == 199) && sy >= 74 && sy <= 123) || (sx >= 119 && sx <= 198 && (sy == 74 || sy == 124));
  };
  std::vector<int> renewed(std::size(steps));
  Record(stars::kStarWander, 550, Keys("1:Space"), [&](int n, const uint8_t* pixels) {
    const Step* step = std::find_if(std::begin(steps), std::end(steps), [n](const Step& s) { return s.frame == n; });
    if (step == std::end(steps)) return;
    SCOPED_TRACE("frame " + std::to_string(n));
    for (int offset = 0; offset < 64000; ++offset) {
      if (pixels[offset] != 64) continue;
      ++renewed[step - steps];
      const int column = offset % 320;
      const int sy = offset / 320 - 99 + step->py;
      bool found = false;
      for (int sx = 119; sx <= 199 && !found; ++sx) {
        found = onOutline(sx, sy) && ((sx - step->px) * 63 + 100) / 63 + 159 == column;
      }
      EXPECT_TRUE(found) << "a new star's red image at (" << column << ", " << offset / 320 << ")";
    }
  });
  for (size_t k = 0; k < std::size(steps); ++k) EXPECT_GE(renewed[k], 5) << "frame " << steps[k].frame;
}

// Every code but Escape's, and every extended key (Escape's scan code among
// them), one a frame: star_wander runs on; Escape then ends it in its frame.
TEST(StarWanderRecording, OnlyEscapeEndsIt) {
  std::vector<recorder::ScriptedKey> keys;
  for (int code = 1; code <= 255; ++code) {
    if (code != 27) keys.push_back({static_cast<int>(keys.size()) + 1, false, static_cast<uint8_t>(code), 0});
  }
  for (int scan = 1; scan <= 255; ++scan) {
    keys.push_back({static_cast<int>(keys.size()) + 1, false, 0, static_cast<uint8_t>(scan)});
  }
  const int typed = static_cast<int>(keys.size());
  const auto ignore = [](int, const uint8_t*) {};
  const recorder::Recording running = Record(stars::kStarWander, typed + 3, keys, ignore);
  EXPECT_FALSE(running.ended) << "ended after frame " << running.frames;
  keys.push_back({typed + 1, false, 27, 0x01});
  const recorder::Recording quit = Record(stars::kStarWander, typed + 3, keys, ignore);
  EXPECT_TRUE(quit.ended);
  EXPECT_EQ(quit.frames, typed + 1);
  EXPECT_EQ(quit.result.exitCode, 0);
  EXPECT_TRUE(quit.result.normalEnd);
}

}  // namespace
