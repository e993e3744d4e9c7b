#include "frame/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame/palette.h"

namespace frame {

std::string WritePalettedPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac, bool exclusive,
                             bool* existed) {
  if (existed) *existed = false;
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    if (existed && exclusive && errno == EEXIST) *existed = true;
    return path + ": " + std::strerror(errno);
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(path.c_str());
    return path + ": " + std::strerror(errno);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(file);
    ::unlink(path.c_str());
    return path + ": could not write the PNG";
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].red = Dac6To8(dac[3 * i]);
    colours[i].green = Dac6To8(dac[3 * i + 1]);
    colours[i].blue = Dac6To8(dac[3 * i + 2]);
  }
  png_set_PLTE(png, info, colours, 256);
  // Six pixels per unit across, five down: each pixel 1.2 times as tall as wide.
  png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < 200; ++y) png_write_row(png, pixels + 320 * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    const std::string error = path + ": " + std::strerror(errno);
    ::unlink(path.c_str());
    return error;
  }
  return {};
}

}  // namespace frame
