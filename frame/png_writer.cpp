#include "frame/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "frame/palette.h"

namespace frame {
namespace {

// Sets a picture's header and writes its rows.
using Encode = std::function<void(png_structp, png_infop)>;

// The PNG itself into file; false when libpng gave up. Kept apart from the
// file handling, so nothing there lives across libpng's longjmp (nor in an
// encoder, whose locals are plain arrays).
bool WritePng(std::FILE* file, const Encode& encode) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  encode(png, info);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string WriteFile(const std::string& path, bool exclusive, bool* existed, const Encode& encode) {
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
    const bool written = WritePng(file, encode);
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

}  // namespace

std::string WritePalettedPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac, bool exclusive,
                             bool* existed) {
  return WriteFile(path, exclusive, existed, [pixels, dac](png_structp png, png_infop info) {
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
  });
}

std::string WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb, bool exclusive,
                        bool* existed) {
  return WriteFile(path, exclusive, existed, [width, height, rgb](png_structp png, png_infop info) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
  });
}

}  // namespace frame
