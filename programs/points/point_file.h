// The point file's record: a Point3D as three 16-bit little-endian words,
// x, y, z, with no header. Read by skull_view; written by the skull generator,
// the tests and the fuzzer's seeds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "programs/points/point3d.h"

namespace points {

inline constexpr int kPointRecordSize = 6;

inline Point3D DecodePointRecord(const uint8_t* record) {
  const auto word = [record](int at) { return static_cast<int16_t>(record[at] | record[at + 1] << 8); };
  return Point3D{word(0), word(2), word(4)};
}

inline std::vector<uint8_t> EncodePointRecords(std::span<const Point3D> points) {
  std::vector<uint8_t> bytes;
  bytes.reserve(points.size() * kPointRecordSize);
  for (const Point3D& p : points) {
    for (const int16_t v : {p.x, p.y, p.z}) {
      bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF));
      bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
  }
  return bytes;
}

}  // namespace points
