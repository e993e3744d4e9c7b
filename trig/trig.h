// 8-bit sine and cosine tables in whole degrees and the integer planar
// rotation built on them.
#pragma once

#include <array>
#include <cstdint>

namespace trig {

// 127 x sin and cos of i degrees, truncated toward zero, peaks held at +-126.
extern std::array<int8_t, 360> SinTab;
extern std::array<int8_t, 360> CosTab;

// The unit's initialisation: fills both tables.
void BuildTrigTables();

// Turns (a, b) about (ca, cb) by angle degrees (0..359), from the a axis toward
// the b axis, in 16-bit arithmetic with each quotient truncated on its own.
void Rotate(int16_t& a, int16_t& b, int16_t ca, int16_t cb, uint16_t angle);

}  // namespace trig
