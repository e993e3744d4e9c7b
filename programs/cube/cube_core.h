// The stereo wireframe cube both cube programs share: twelve edges turned by
// three whole-degree angles about the cube's centre, projected in perspective
// and drawn twice, the blue view 20 world units left of the red one.
#pragma once

#include <array>
#include <cstdint>

#include "mode13/mode13.h"

namespace cube {

struct Edge3D {
  int16_t x1;  // first endpoint; larger x is further right on screen
  int16_t y1;  // larger y is further down
  int16_t z1;  // larger z is further from the viewer
  int16_t x2;  // second endpoint
  int16_t y2;
  int16_t z2;
};

inline constexpr int kEdgeCount = 12;
using EdgeList = std::array<Edge3D, kEdgeCount + 1>;  // 1..kEdgeCount; entry 0 unused

// Colour 0 erases; 1 is the red view, 2 the blue view.
inline constexpr uint8_t kErase = 0;
inline constexpr uint8_t kRed = 1;
inline constexpr uint8_t kBlue = 2;
// How far left of the red view the blue view lies, in world units.
inline constexpr int16_t kEyeShift = 20;

// The scene a cube program draws: the globals both cube programs share, the
// base of each one's zeroed state.
struct Cube {
  EdgeList ModelEdges;     // the cube at rest, filled once by BuildCube
  EdgeList CurrentEdges;   // turned to this frame's angles: drawn this frame
  EdgeList PreviousEdges;  // as the previous frame drew them: erased this frame
  int16_t AngleZ;          // turns the (x, y) plane; each angle 0..359
  int16_t AngleY;          // turns the (x, z) plane
  int16_t AngleX;          // turns the (y, z) plane
  int16_t SceneX;          // world offsets that place the cube on the screen
  int16_t SceneY;
};

void BuildCube(Cube& cube);
// PreviousEdges := CurrentEdges; CurrentEdges := ModelEdges turned to the angles.
void TurnCube(Cube& cube);

struct ScreenPoint {
  int16_t column;
  int16_t row;
};
// Perspective from a viewer at z = -200; the plane z = 0 shows at scale 1.
ScreenPoint Project(int16_t x, int16_t y, int16_t z);

// The two views of an edge, with the scene offsets applied.
Edge3D RedView(const Cube& cube, const Edge3D& edge);
Edge3D BlueView(const Cube& cube, const Edge3D& edge);

// Projects both endpoints and stores (DrawEdge) or adds (DrawEdgeAdd) colour along the line.
void DrawEdge(int16_t x1, int16_t y1, int16_t z1, int16_t x2, int16_t y2, int16_t z2, uint8_t colour);
void DrawEdgeAdd(int16_t x1, int16_t y1, int16_t z1, int16_t x2, int16_t y2, int16_t z2, uint8_t colour);

// Both views of PreviousEdges in colour 0.
void EraseCube(const Cube& cube);
// Edge by edge, red stored in 1 then blue stored in 2: the later line wins.
void DrawCubeOverwrite(const Cube& cube);
// All red views stored in 1, then all blue views added in 2: crossings mix.
void DrawCubeAdditive(const Cube& cube);

// Entries 1 and 2: red 30, blue 40.
void WriteOverwriteScheme(mode13::PaletteBuffer& palette);
// Entries 1..7: odd values red 30, values of 2 and more blue 40.
void WriteAdditiveScheme(mode13::PaletteBuffer& palette);

}  // namespace cube
