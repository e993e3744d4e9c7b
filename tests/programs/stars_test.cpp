// The two starfields: path tables, palette, the on-screen invariant, spawning
// and the frame's key and path handling.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "programs/stars/star_circle.h"
#include "programs/stars/star_wander.h"
#include "tests/support/test_machine.h"

namespace {

using stars::Star;

template <typename State>
void ExpectAllOnScreen(const State& s, int count) {
  for (int i = 1; i <= count; ++i) {
    const Star& star = s.stars[i];
    ASSERT_TRUE(stars::StarOnScreen(star)) << "star " << i;
    ASSERT_GE(star.z, 1);
    ASSERT_LE(star.z, 63);
  }
}

bool BeyondPictureUntouched(const testing_support::TestMachine& t) {
  return std::all_of(t.Memory() + 64000, t.Memory() + 65536, [](uint8_t b) { return b == 0; });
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
  EXPECT_EQ(s.pathX[1], 159);
  EXPECT_EQ(s.pathY[500], 99) << "flat until Space";
  stars::wander::BuildPath(s);
  const int k[] = {1, 50, 100, 200, 300, 450, 499};
  const int x[] = {159, 182, 197, 182, 136, 136, 159};
  const int y[] = {123, 119, 106, 79, 79, 119, 123};
  for (size_t i = 0; i < std::size(k); ++i) {
    EXPECT_EQ(s.pathX[k[i]], x[i]) << k[i];
    EXPECT_EQ(s.pathY[k[i]], y[i]) << k[i];
  }
  EXPECT_EQ(*std::min_element(s.pathX.begin() + 1, s.pathX.end()), 119);
  EXPECT_EQ(*std::max_element(s.pathX.begin() + 1, s.pathX.end()), 199);
  EXPECT_EQ(*std::min_element(s.pathY.begin() + 1, s.pathY.end()), 74);
  EXPECT_EQ(*std::max_element(s.pathY.begin() + 1, s.pathY.end()), 124);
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
    for (int i = 1; i <= 20; ++i) s.stars[i].z = 1;  // these reach depth 0 and respawn
    stars::wander::MoveStars(s);
    ExpectAllOnScreen(s, stars::wander::StarCount);
    for (int i = 1; i <= 20; ++i) {
      const Star& star = s.stars[i];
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
  Star& star = s.stars[7];
  star.x = -50;
  star.y = 0;
  star.z = 1;
  stars::wander::ProjectStar(star);
  EXPECT_EQ(star.redX - star.blueX, 100);
}

TEST_F(StarWander, KeysAreHandledOnePerFrameAndThePathAdvancesEveryFrame) {
  t.machine.PushKey(0, 0x48);  // an arrow: both codes consumed in one frame
  t.machine.PushKey(' ', 0x39);
  t.machine.PushKey(' ', 0x39);
  t.machine.PushKey(27, 0x01);
  stars::wander::EndFrame(s);
  EXPECT_EQ(s.pathX[100], 159) << "the arrow changed the path";
  EXPECT_EQ(t.machine.Keys().Count(), 3);
  stars::wander::EndFrame(s);
  const auto firstX = s.pathX;
  stars::wander::EndFrame(s);
  EXPECT_EQ(s.pathX, firstX) << "a second Space leaves the same path";
  EXPECT_FALSE(s.quitRequested);
  stars::wander::EndFrame(s);
  EXPECT_TRUE(s.quitRequested);
  EXPECT_EQ(s.pathIndexX, 5) << "advanced in the Escape frame too";
  s.pathIndexX = s.pathIndexY = 500;
  stars::wander::EndFrame(s);
  EXPECT_EQ(s.pathIndexX, 1);
  EXPECT_EQ(s.pathIndexY, 1);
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
    EXPECT_EQ(s.pathX[k[i]], x[i]) << k[i];
    EXPECT_EQ(s.pathY[k[i]], y[i]) << k[i];
  }
  EXPECT_EQ(*std::min_element(s.pathX.begin() + 1, s.pathX.end()), 79);
  EXPECT_EQ(*std::max_element(s.pathX.begin() + 1, s.pathX.end()), 239);
}

TEST_F(StarCircle, FramesProjectWithOnePathStepEachAndKeepStarsOnScreen) {
  ExpectAllOnScreen(s, stars::circle::StarCount);
  // A star at x = y = 0 sits on the centre of projection: step 1, then step 2.
  Star& probe = s.stars[1];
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

TEST_F(StarCircle, AnyKeyQuitsAndAnExtendedKeyOneFrameLater) {
  t.machine.PushKey(0, 0x3B);  // F1
  EXPECT_TRUE(stars::circle::EndFrame(s));
  EXPECT_FALSE(stars::circle::EndFrame(s));
  t.machine.PushKey('q', 0x10);
  EXPECT_FALSE(stars::circle::EndFrame(s));
}

}  // namespace
