// The skull model of skull_view's point file: 700 points built from a few
// anatomical parts, placed in a ball about the program's turning centre.
//
// Deterministic on any IEEE-754 machine: only +, -, *, / and sqrt on doubles
// (correctly rounded), our own sine and cosine instead of the C library's, a
// fixed integer sequence for the jitter, and std::lround for the final step.
// Nothing is random and nothing depends on the clock or the environment.
//
// Modelling space (millimetres of a real skull): X to the skull's left as seen
// from the front (screen right), U up, F forward (out of the face). The file's
// axes: x = X, y = -F, z = U, scaled and shifted so that the ball's centre lands
// on (0, 0, -62), the file depth that the program raises to its turning depth 88.
// So at the program's first frame, turned 89 degrees about x, the face looks at
// the viewer with the crown at the top.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "programs/points/point_file.h"

namespace skull_model {

inline constexpr int kPointCount = 700;
// The turning centre in file coordinates: depth 88 of the raised model, less the raise of 150.
inline constexpr int kCentreZ = 88 - 150;
// Every point lies within this distance of the centre (see skull_model_test.cpp
// for why it keeps every orientation on screen and inside 16 bits).
inline constexpr int kBallRadius = 76;
// The radius the model is scaled to before rounding (rounding adds at most sqrt(3)/2).
inline constexpr double kTargetRadius = 74.5;
// How far the turning centre sits above the enclosing ball's centre, in millimetres.
inline constexpr double kCentreRaise = 7;

struct Vec {
  double x, u, f;
};

namespace detail {

inline constexpr double kPi = 3.14159265358979323846;

// Sine and cosine by their series after reduction to -pi..pi: the same bits
// everywhere, unlike a C library's.
inline double Sin(double a) {
  const double turns = a / (2 * kPi);
  const double whole = turns >= 0 ? static_cast<double>(static_cast<long long>(turns + 0.5))
                                  : -static_cast<double>(static_cast<long long>(-turns + 0.5));
  const double r = a - whole * 2 * kPi;
  double term = r;
  double sum = r;
  for (int n = 1; n < 20; ++n) {
    term = -term * r * r / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}
inline double Cos(double a) { return Sin(a + kPi / 2); }
inline double Deg(double d) { return d * kPi / 180; }

// A fixed jitter in -1..1 from an integer sequence (a 32-bit xorshift), so that
// surfaces do not show the lattice they are sampled on.
class Jitter {
 public:
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_ % 20001) / 10000.0 - 1.0;
  }

 private:
  uint32_t state_ = 2463534242u;
};

struct Builder {
  std::vector<Vec> points;
  Jitter jitter;

  void Add(double x, double u, double f) { points.push_back(Vec{x, u, f}); }
  // A point and its mirror image across the midline.
  void AddPair(double x, double u, double f) {
    Add(x, u, f);
    Add(-x, u, f);
  }
};

// An orbit: a dense rim, an ellipse leaning back toward the temple, and a small
// ring far inside, so the socket reads as a dark hollow with a bright edge.
inline void Orbits(Builder& b) {
  const double cx = 32, cu = 3, halfWidth = 20, halfHeight = 19;
  const struct {
    double scale, depth;
    int count;
  } rings[] = {{1.0, 0, 36}, {0.4, 28, 7}};
  for (const auto& ring : rings) {
    for (int i = 0; i < ring.count; ++i) {
      const double a = Deg(360.0 * i / ring.count);
      const double x = cx + ring.scale * halfWidth * Cos(a);
      const double u = cu + ring.scale * halfHeight * Sin(a);
      // The lateral rim lies well behind the medial one.
      const double f = 82 - 0.5 * (x - 12) - ring.depth;
      b.AddPair(x, u, f);
    }
  }
}

// The brow: a ridge over both orbits, two rows, joined over the nose.
inline void Brow(Builder& b) {
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i <= 14; ++i) {
      const double x = 56.0 * i / 14;
      const double u = 21 + row * 5 + 0.0012 * x * x * (row == 0 ? 1 : 0.5) - (x > 40 ? (x - 40) * 0.5 : 0);
      const double f = 86 - 0.0085 * x * x - row * 2;
      if (i == 0) {
        b.Add(0, u, f);
      } else {
        b.AddPair(x, u, f);
      }
    }
  }
}

// The nasal opening: a pear, narrow at the top and widest low down, with the
// nasal bones running down to it from between the orbits.
inline void Nose(Builder& b) {
  const int count = 11;
  for (int i = 0; i <= count; ++i) {
    const double t = static_cast<double>(i) / count;  // 0 at the top, 1 at the bottom
    const double u = -12 - 30 * t;
    const double halfWidth = 3 + 9 * Sin(Deg(180 * (0.12 + 0.75 * t))) + 2 * t;
    const double f = 86 - 3 * t - 0.1 * halfWidth;
    b.AddPair(halfWidth, u, f);
  }
  // The floor of the opening with the nasal spine.
  for (int i = 0; i <= 3; ++i) b.AddPair(2.5 + 2.5 * i, -43 - 0.3 * i, 86 - i);
  // The nasal bones, from the root of the nose out to the opening's top.
  for (int i = 0; i < 5; ++i) b.AddPair(2.5 + 0.4 * i, 8 - 4.5 * i, 83 + 1.5 * i);
}

// The cheekbones: the body under the outer orbit and the arch back to the ear.
inline void Cheekbones(Builder& b) {
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < 3; ++i) {
      const double x = 50 + 4 * i;
      const double u = -20 - 6 * row + 3 * i;
      const double f = 66 - 6 * i - 2 * row;
      b.AddPair(x, u, f);
    }
  }
  for (int i = 0; i < 12; ++i) {
    const double t = i / 11.0;
    b.AddPair(61 + 3 * t, -17 - 3 * t, 48 - 40 * t);
    if (i % 2 == 0) b.AddPair(61 + 3 * t, -23 - 3 * t, 48 - 40 * t);
  }
}

// The upper jaw's face: between the nose, the cheeks and the teeth.
inline void Maxilla(Builder& b) {
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 4; ++i) {
      const double x = 20 + 7 * i + 4 * row + 0.5 * b.jitter.Next();
      const double u = -32 - 9 * row - 2 * i + 0.5 * b.jitter.Next();
      const double f = 82 - 0.014 * x * x - 2 * row;
      b.AddPair(x, u, f);
    }
  }
}

// The teeth along a dental arch; each tooth a small block of points.
inline double ArchF(double x, double front, double depth) { return front - depth * x * x / (30 * 30); }

inline void UpperTeeth(Builder& b) {
  for (int t = 0; t < 7; ++t) {
    const double x = 2.6 + 4.8 * t;
    const double f = ArchF(x, 87, 26);
    const double length = t < 3 ? 11 : 8;  // incisors and canines are the long ones
    for (int i = 0; i < 3; ++i) b.AddPair(x, -48 - i * length / 2, f);
  }
}

inline void LowerTeeth(Builder& b) {
  for (int t = 0; t < 6; ++t) {
    const double x = 2.5 + 4.8 * t;
    const double f = ArchF(x, 84, 26);
    b.AddPair(x, -63, f);
    b.AddPair(x, -70, f);
  }
}

// The lower jaw: the body from chin to angle as rows of points, and the ramus
// rising from the angle to the joint below the ear, with its front process.
inline void Mandible(Builder& b) {
  const int rows = 4, perRow = 10;
  for (int row = 0; row < rows; ++row) {
    const double r = static_cast<double>(row) / (rows - 1);  // 0 at the gum, 1 at the lower border
    for (int i = 0; i < perRow; ++i) {
      const double t = (i + 0.5 * (row % 2)) / perRow;  // 0 at the chin, 1 at the angle
      const double x = 4 + 44 * t;
      const double u = -75 - 30 * r + (24 * r + 4) * t * t;          // the lower border rises to the angle
      const double f = 83 - 70 * t * t + 2 * r * (1 - t) * (1 - t);  // the chin juts at its foot
      b.AddPair(x, u, f);
    }
  }
  // The chin's midline.
  for (int i = 0; i < 4; ++i) b.Add(0, -76 - 10 * i, 83 - 2 * i + (i == 3 ? 2 : 0));
  for (int i = 0; i < 9; ++i) {
    const double t = i / 8.0;
    b.AddPair(48 + 2 * t, -79 + 43 * t, 11 - 11 * t);  // back edge of the ramus to the joint
    b.AddPair(46 - 2 * t, -78 + 34 * t, 18 + 8 * t);   // front edge to the coronoid process
  }
}

// The ear openings behind the jaw's joints, with the mastoid process below each.
inline void Ears(Builder& b) {
  for (int i = 0; i < 8; ++i) {
    const double a = Deg(45.0 * i);
    b.AddPair(64, -24 + 5 * Sin(a), -8 + 5 * Cos(a));
  }
  for (int i = 0; i < 3; ++i) b.AddPair(58 - 2 * i, -34 - 6 * i, -16 + i);
}

// The cranium: an egg-shaped shell sampled evenly (a spiral over the sphere),
// leaving out the face below the brow and the base of the skull.
inline void Cranium(Builder& b, int count) {
  const Vec centre{0, 30, -12};
  const double rx = 70, ru = 72, rf = 94;
  const auto keep = [](double x, double u, double f) {
    if (u < -10 && f > -40) return false;                    // the base, the face and the jaw's place
    if (u < 18 && f > 20 && std::abs(x) < 60) return false;  // behind the face
    return u > -40;                                          // below the back of the head
  };
  const double golden = kPi * (3 - std::sqrt(5.0));
  for (int total = count;; ++total) {
    std::vector<Vec> kept;
    for (int i = 0; i < total; ++i) {
      const double cu = 1 - 2 * (i + 0.5) / total;  // the height on the unit sphere
      const double ring = std::sqrt(1 - cu * cu);
      const double a = golden * i;
      const double x = centre.x + rx * ring * Sin(a);
      const double u = centre.u + ru * cu;
      double f = centre.f + rf * ring * Cos(a);
      // The forehead is flatter than an ellipsoid's end.
      if (f > 40) f = 40 + (f - 40) * 0.85;
      if (keep(x, u, f)) kept.push_back(Vec{x, u, f});
    }
    if (static_cast<int>(kept.size()) >= count) {
      // Drop the surplus evenly along the spiral.
      for (size_t k = 0; k < static_cast<size_t>(count); ++k) b.points.push_back(kept[k * kept.size() / count]);
      return;
    }
  }
}

}  // namespace detail

// The model points in modelling space, part by part, the cranium last.
inline std::vector<Vec> BuildModel() {
  detail::Builder b;
  detail::Orbits(b);
  detail::Brow(b);
  detail::Nose(b);
  detail::Cheekbones(b);
  detail::Maxilla(b);
  detail::UpperTeeth(b);
  detail::LowerTeeth(b);
  detail::Mandible(b);
  detail::Ears(b);
  detail::Cranium(b, kPointCount - static_cast<int>(b.points.size()));
  return b.points;
}

// The centre of a small ball around all points (an iteration toward the
// smallest enclosing ball), in modelling space.
inline Vec EnclosingCentre(const std::vector<Vec>& points) {
  Vec c = points[0];
  for (int step = 1; step <= 2000; ++step) {
    size_t far = 0;
    double farDist = -1;
    for (size_t i = 0; i < points.size(); ++i) {
      const double dx = points[i].x - c.x, du = points[i].u - c.u, df = points[i].f - c.f;
      const double d = dx * dx + du * du + df * df;
      if (d > farDist) {
        farDist = d;
        far = i;
      }
    }
    c.x += (points[far].x - c.x) / (step + 1);
    c.u += (points[far].u - c.u) / (step + 1);
    c.f += (points[far].f - c.f) / (step + 1);
  }
  c.x = 0;  // the model is symmetric; keep its midline on the turning axis
  // The program's truncations toward zero merge the heights -1..1 about the
  // centre into one screen row, which shows as a line where the model is dense
  // at that height. Raised a little, that row crosses the orbits' steep sides
  // rather than their floors and the cheekbones.
  c.u += kCentreRaise;
  return c;
}

// The 700 file records: scaled to kTargetRadius about the enclosing centre,
// which goes to (0, 0, kCentreZ).
inline std::vector<points::Point3D> BuildRecords() {
  const std::vector<Vec> model = BuildModel();
  const Vec c = EnclosingCentre(model);
  double farthest = 0;
  for (const Vec& p : model) {
    const double dx = p.x - c.x, du = p.u - c.u, df = p.f - c.f;
    farthest = std::max(farthest, std::sqrt(dx * dx + du * du + df * df));
  }
  const double scale = kTargetRadius / farthest;
  std::vector<points::Point3D> records;
  for (const Vec& p : model) {
    records.push_back(points::Point3D{static_cast<int16_t>(std::lround((p.x - c.x) * scale)),
                                      static_cast<int16_t>(std::lround(-(p.f - c.f) * scale)),
                                      static_cast<int16_t>(std::lround((p.u - c.u) * scale) + kCentreZ)});
  }
  return records;
}

// The bytes of the point file: little-endian x, y, z per record, no header.
inline std::vector<uint8_t> BuildFile() { return points::EncodePointRecords(BuildRecords()); }

}  // namespace skull_model
