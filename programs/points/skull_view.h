// skull_view: a 700-point model read from "skull.dot", turning about three axes
// as a stereo point cloud; X, Y and Z toggle the turning, Escape quits.
#pragma once

#include <array>
#include <cstdint>

#include "frame/lifecycle.h"
#include "mode13/mode13.h"
#include "programs/points/point3d.h"
#include "programs/points/point_file.h"

namespace points::skull {

inline constexpr int PointCount = 700;
inline constexpr uint16_t RecordSize = PointRecordSize;
inline constexpr int FileBytes = PointCount * RecordSize;
inline constexpr const char* PointFileName = "skull.dot";
// The model is raised by this much in depth after reading.
inline constexpr int16_t DepthRaise = 150;
// The depth of the x and y turning axes, in raised coordinates.
inline constexpr int16_t TurnDepth = 88;

struct State {
  mode13::PaletteBuffer palette;
  std::array<Point3D, PointCount + 1> modelPoints;    // 1..PointCount
  std::array<Point3D, PointCount + 1> currentPoints;  // 1..PointCount
  std::array<uint16_t, PointCount + 1> blueOffset;    // where each point's pixels were stored last
  std::array<uint16_t, PointCount + 1> redOffset;
  int16_t angleX;  // (y, z) turn, whole degrees
  int16_t angleY;  // (x, z) turn
  int16_t angleZ;  // (x, y) turn
  bool spinX;
  bool spinY;
  bool spinZ;
  bool quitRequested;
};

void BuildPalette(mode13::PaletteBuffer& palette);
// Reads the 700 records of the point file ("skull.dot" in the current
// directory) into modelPoints; any failure is the runtime's stop.
void ReadPointFile(State& s, const char* name = PointFileName);
// After the reading: every z raised by DepthRaise, no pixel stored yet.
void RaiseModel(State& s);
// The three turns of one point, by the state's angles.
void TurnPoint(const State& s, Point3D& p);
struct Offsets {
  uint16_t blue;
  uint16_t red;
};
// Where a turned point's two pixels go; a divisor of 0 is the runtime's stop 200.
Offsets ProjectPoint(const Point3D& p);
// The colours of a turned point's blue and red pixel.
uint8_t BlueColour(const Point3D& p);
uint8_t RedColour(const Point3D& p);

// Start-up after the unit initialisations: mode, palette, the point file.
void SetUp(State& s);
// Point k's part of a frame: its old pixels erased, turned, projected, drawn.
void DrawPoint(State& s, int k);
// The points' part of one frame: DrawPoint for every point in order.
void DrawPoints(State& s);
// The angles of the axes that turn advance two degrees.
void AdvanceAngles(State& s);
// The rest of a frame: the angles advance, one key is handled, the delay.
void EndFrame(State& s);
void HandleKey(State& s, uint8_t code);
void Body();

}  // namespace points::skull

namespace points {
extern const frame::Program kSkullView;
}
