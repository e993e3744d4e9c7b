// The sine and cosine tables and the integer rotation.
#include "trig/trig.h"

#include <gtest/gtest.h>

namespace {

class Trig : public ::testing::Test {
 protected:
  void SetUp() override { trig::BuildTrigTables(); }
};

TEST_F(Trig, TablesMatchTheirTellingRows) {
  const int i[] = {0, 1, 30, 45, 60, 89, 90, 91, 135, 180, 225, 270, 315, 359};
  const int sin[] = {0, 2, 63, 89, 109, 126, 126, 126, 89, 0, -89, -126, -89, -2};
  const int cos[] = {126, 126, 109, 89, 63, 2, 0, -2, -89, -126, -89, 0, 89, 126};
  for (size_t k = 0; k < std::size(i); ++k) {
    EXPECT_EQ(trig::SinTab[i[k]], sin[k]) << "sin " << i[k];
    EXPECT_EQ(trig::CosTab[i[k]], cos[k]) << "cos " << i[k];
  }
  for (int a = 0; a < 360; ++a) {
    EXPECT_LE(std::abs(trig::SinTab[a]), 126);
    EXPECT_EQ(trig::SinTab[a], -trig::SinTab[(360 - a) % 360]) << a;
    EXPECT_EQ(trig::CosTab[a], trig::SinTab[(a + 90) % 360]) << a;
  }
}

TEST_F(Trig, RotateMatchesItsFigures) {
  struct Case {
    int16_t a, b, ca, cb;
    uint16_t angle;
    int16_t wantA, wantB;
  };
  const Case cases[] = {
      {50, 0, 0, 0, 0, 49, 0},       {-50, 0, 0, 0, 0, -49, 0},  {50, 0, 0, 0, 90, 0, 49},
      {50, 50, 0, 0, 180, -49, -49}, {100, 0, 0, 0, 30, 85, 49}, {-50, 100, 0, 50, 90, -49, 1},
      {260, 0, 0, 0, 0, 257, 0},     {261, 0, 0, 0, 0, -257, 0},
  };
  for (const Case& c : cases) {
    int16_t a = c.a, b = c.b;
    trig::Rotate(a, b, c.ca, c.cb, c.angle);
    EXPECT_EQ(a, c.wantA) << "(" << c.a << ", " << c.b << ") by " << c.angle;
    EXPECT_EQ(b, c.wantB) << "(" << c.a << ", " << c.b << ") by " << c.angle;
  }
  for (uint16_t angle = 0; angle < 360; ++angle) {
    int16_t a = 17, b = -40;
    trig::Rotate(a, b, 17, -40, angle);
    ASSERT_EQ(a, 17);
    ASSERT_EQ(b, -40);
  }
}

}  // namespace
