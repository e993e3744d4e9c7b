// The model point of the turning point clouds; also the record of the point file.
#pragma once

#include <cstdint>

namespace points {

struct Point3D {
  int16_t x;  // larger is further right on screen
  int16_t y;  // larger is further down
  int16_t z;  // depth; larger is further from the viewer
};
static_assert(sizeof(Point3D) == 6);

}  // namespace points
