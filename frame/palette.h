// The DAC's 6-bit intensities as 8-bit screen values, rounded: 63 is 255, 42 is 170.
#pragma once

#include <cstdint>

namespace frame {

constexpr uint8_t Dac6To8(uint8_t v) { return static_cast<uint8_t>(((v & 0x3F) * 255 + 31) / 63); }

// 256 DAC entries (768 six-bit bytes) to 256 packed 0xAARRGGBB values, alpha opaque.
void DacToArgb(const uint8_t* dac, uint32_t* argb);

}  // namespace frame
