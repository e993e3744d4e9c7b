// Reads the PNGs the tests check, with libpng: either as stored (the indexes
// and palette of an 8-bit paletted file) or expanded to RGB.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct PngImage {
  int width = 0, height = 0, colourType = -1, bitDepth = 0;
  bool paletted = false;         // 8-bit paletted
  std::vector<uint8_t> indexes;  // as stored, when read so and paletted
  std::vector<Rgb> palette;      // likewise
  std::vector<Rgb> rgb;          // otherwise, row after row
  bool havePhys = false;
  png_uint_32 physX = 0, physY = 0;
  int physUnit = -1;
  Rgb At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// False when the file cannot be opened or is not a PNG. With asStored, an
// 8-bit paletted file gives its indexes and palette; anything else gives RGB.
bool ReadPng(const std::string& path, bool asStored, PngImage& image);

}  // namespace testing_support
