// The bare frame step of every program: its per-frame work as the program does
// it, the pacing (retrace waits, DelayMs) and the keyboard left out. Shared by
// the scene benchmarks and the recorder's comparison, so both time the same work.
// Each scene's SetUp runs on a bound machine after its program's unit
// initialisations (frame::InitUnits) and RandomizeFromClock, as the programs start; kKeys are the recorder's keys
// that put the program in the motion the step shows.
#pragma once

#include <unistd.h>

#include <cstdint>

#include "programs/cube/cube_keys.h"
#include "programs/cube/cube_spin.h"
#include "programs/points/point_wave.h"
#include "programs/points/skull_view.h"
#include "programs/points/surface_spin.h"
#include "programs/stars/star_circle.h"
#include "programs/stars/star_wander.h"

namespace bench_scenes {

// skull_view reads skull.dot from the current directory: the source's data/
// unless the benchmark is started where a skull.dot is.
inline void EnterDataDirectory() {
  if (::access("skull.dot", R_OK) != 0 && ::access(ANAGLYPH_DATA_DIR "/skull.dot", R_OK) == 0) {
    if (::chdir(ANAGLYPH_DATA_DIR) != 0) return;
  }
}

// The wandering, as after Space: 1000 stars erased, moved, renewed, drawn
// about an outline that moves on along its path.
struct StarWander {
  static constexpr const char* kName = "star_wander";
  static constexpr const char* kKeys = "1:Space";
  using State = stars::wander::State;
  static const frame::Program& Program() { return stars::kStarWander; }
  static void SetUp(State& s) {
    stars::wander::SetUp(s);
    stars::wander::BuildPath(s);
  }
  static void Step(State& s) {
    stars::wander::MoveStars(s);
    stars::AdvancePath(s);
  }
};

// 1300 stars about a centre that travels around its ellipse.
struct StarCircle {
  static constexpr const char* kName = "star_circle";
  static constexpr const char* kKeys = "";
  using State = stars::circle::State;
  static const frame::Program& Program() { return stars::kStarCircle; }
  static void SetUp(State& s) { stars::circle::SetUp(s); }
  static void Step(State& s) {
    stars::circle::MoveStars(s);
    stars::AdvancePath(s);
  }
};

// The cube turning one degree a frame about each axis (Right, Down, Page
// Down once each): angles, turn, erase both views, red stored, blue added.
struct CubeKeys {
  static constexpr const char* kName = "cube_keys";
  static constexpr const char* kKeys = "1:Right,2:Down,3:PageDown";
  using State = cube::keys::State;
  static const frame::Program& Program() { return cube::kCubeKeys; }
  static void SetUp(State& s) {
    cube::keys::SetUp(s);
    s.SpeedX = s.SpeedY = s.SpeedZ = 1;
  }
  static void Step(State& s) {
    cube::keys::AdvanceAngle(s.AngleZ, s.SpeedZ);
    cube::keys::AdvanceAngle(s.AngleY, s.SpeedY);
    cube::keys::AdvanceAngle(s.AngleX, s.SpeedX);
    cube::TurnCube(s);
    cube::EraseCube(s);
    cube::DrawCubeAdditive(s);
  }
};

// The cube turning by itself, edge by edge red then blue.
struct CubeSpin {
  static constexpr const char* kName = "cube_spin";
  static constexpr const char* kKeys = "";
  using State = cube::spin::State;
  static const frame::Program& Program() { return cube::kCubeSpin; }
  static void SetUp(State& s) { cube::spin::SetUp(s); }
  static void Step(State& s) {
    cube::spin::AdvanceAngle(s.AngleZ);
    cube::spin::AdvanceAngle(s.AngleY);
    cube::spin::AdvanceAngle(s.AngleX);
    cube::TurnCube(s);
    cube::EraseCube(s);
    cube::DrawCubeOverwrite(s);
  }
};

// 1000 points erased, advanced, re-entered, drawn; then the two phases.
struct PointWave {
  static constexpr const char* kName = "point_wave";
  static constexpr const char* kKeys = "";
  using State = points::wave::State;
  static const frame::Program& Program() { return points::kPointWave; }
  static void SetUp(State& s) { points::wave::SetUp(s); }
  static void Step(State& s) { points::wave::MoveWavePoints(s); }
};

// The 700 points of skull.dot, read by the program's own reading: erased,
// turned about three axes, projected, drawn; then the angles advance.
struct SkullView {
  static constexpr const char* kName = "skull_view";
  static constexpr const char* kKeys = "";
  using State = points::skull::State;
  static const frame::Program& Program() { return points::kSkullView; }
  static void SetUp(State& s) {
    EnterDataDirectory();
    points::skull::SetUp(s);
  }
  static void Step(State& s) {
    points::skull::DrawPoints(s);
    points::skull::AdvanceAngles(s);
  }
};

// 100 points turned, all erased, all drawn, both views.
struct SurfaceSpin {
  static constexpr const char* kName = "surface_spin";
  static constexpr const char* kKeys = "";
  using State = points::surface::State;
  static const frame::Program& Program() { return points::kSurfaceSpin; }
  static void SetUp(State& s) { points::surface::SetUp(s); }
  static void Step(State& s) {
    points::surface::TurnFrame(s);
    points::surface::ErasePoints(s.PreviousPoints);
    points::surface::DrawPoints(s.CurrentPoints);
  }
};

// Calls f.template operator()<Scene>() for every scene, in the README's order.
template <typename F>
void ForEachScene(F&& f) {
  f.template operator()<CubeKeys>();
  f.template operator()<CubeSpin>();
  f.template operator()<StarWander>();
  f.template operator()<StarCircle>();
  f.template operator()<PointWave>();
  f.template operator()<SkullView>();
  f.template operator()<SurfaceSpin>();
}

}  // namespace bench_scenes
