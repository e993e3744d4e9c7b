// The picture as an 8-bit paletted PNG: exactly 320 x 200 indexes and the
// DAC; and a picture as a screen shows it, in 8-bit red, green and blue.
#pragma once

#include <cstdint>
#include <string>

namespace frame {

// Writes pixels (64000 indexes) and dac (768 six-bit bytes) to path, with a
// pHYs chunk for the 5:6 shape of a mode 13h pixel. With exclusive, an
// existing file is never overwritten, and *existed (when given) tells that this
// was why nothing was written. Returns an empty string or the error; a file
// this call created and could not finish is removed.
std::string WritePalettedPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac, bool exclusive = false,
                             bool* existed = nullptr);

// Writes width x height pixels of rgb (red, green, blue bytes, row after row)
// to path as an 8-bit truecolour PNG of square pixels, otherwise as
// WritePalettedPng does.
std::string WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb, bool exclusive = false,
                        bool* existed = nullptr);

}  // namespace frame
