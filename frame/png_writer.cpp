#include "frame/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame/palette.h"

namespace frame {
namespace {

// The PNG itself into file; false when libpng gave up. Kept apart from the
// file handling, so nothing there lives across libpng's longjmp.
bool WritePng(std::FILE* file, const uint8_t* pixels, const uint8_t* dac) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const std::array<uint8_t, 768> rgb = DacToRgb(dac);
  png_color colours[256];
  static_assert(sizeof colours == rgb.size(), "png_color is three bytes: red, green, blue");
  std::memcpy(colours, rgb.data(), rgb.size());
  png_set_PLTE(png, info, colours, 256);
  // Six pixels per unit across, five down: each pixel 1.2 times as tall as wide.
  png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < 200; ++y) png_write_row(png, pixels + 320 * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string WritePalettedPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac, bool exclusive,
                             bool* existed) {
  if (existed) *existed = false;
  // Only a file this call made is removed after a failure, never one it replaced.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  const bool created = fd >= 0 || errno != EEXIST || exclusive;
  if (!created) fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    if (existed && exclusive && errno == EEXIST) *existed = true;
    return path + ": " + std::strerror(errno);
  }
  std::FILE* file = ::fdopen(fd, "wb");
  std::string error;
  if (!file) {
    error = path + ": " + std::strerror(errno);
    ::close(fd);
  } else {
    const bool written = WritePng(file, pixels, dac);
    const int closed = std::fclose(file);
    if (!written) {
      error = path + ": could not write the PNG";
    } else if (closed != 0) {
      error = path + ": " + std::strerror(errno);
    }
  }
  if (!error.empty() && created) ::unlink(path.c_str());
  return error;
}

}  // namespace frame
