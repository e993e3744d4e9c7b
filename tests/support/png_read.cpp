#include "tests/support/png_read.h"

#include <cstdio>

namespace testing_support {

bool ReadPng(const std::string& path, bool asStored, PngImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.colourType = png_get_color_type(png, info);
  image.bitDepth = png_get_bit_depth(png, info);
  image.havePhys = png_get_pHYs(png, info, &image.physX, &image.physY, &image.physUnit) != 0;
  image.paletted = image.colourType == PNG_COLOR_TYPE_PALETTE && image.bitDepth == 8;
  if (asStored && image.paletted) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    image.indexes.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
      png_read_row(png, image.indexes.data() + static_cast<size_t>(y) * image.width, nullptr);
  } else {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    for (int y = 0; y < image.height; ++y) {
      png_read_row(png, row.data(), nullptr);
      for (int x = 0; x < image.width; ++x) image.rgb.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

}  // namespace testing_support
