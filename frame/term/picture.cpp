#include "frame/term/picture.h"

#include <algorithm>

namespace frame {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// Output pixel i of n over an input of size: the input pixels it covers, at
// least the one under its centre when the picture is enlarged.
void Spans(int n, int size, std::vector<int>& first, std::vector<int>& last) {
  first.resize(n);
  last.resize(n);
  for (int i = 0; i < n; ++i) {
    const int a = static_cast<int>(static_cast<int64_t>(i) * size / n);
    const int b = static_cast<int>((static_cast<int64_t>(i + 1) * size + n - 1) / n);
    first[i] = std::min(a, size - 1);
    last[i] = std::max(first[i] + 1, std::min(b, size));
  }
}

uint32_t MaxChannels(uint32_t a, uint32_t b) {
  return std::max(a & 0xFF0000, b & 0xFF0000) | std::max(a & 0x00FF00, b & 0x00FF00) |
         std::max(a & 0x0000FF, b & 0x0000FF);
}

// Byte by byte over one picture row; restrict lets the compiler vectorise it.
void MaxBytes(uint8_t* __restrict to, const uint8_t* __restrict from) {
  for (int i = 0; i < kWidth * 4; ++i) to[i] = to[i] > from[i] ? to[i] : from[i];
}

}  // namespace

CellRect FitPicture(int columns, int rows, int cellWidth, int cellHeight) {
  if (cellWidth <= 0 || cellHeight <= 0) {
    cellWidth = 1;
    cellHeight = 2;
  }
  if (columns <= 0 || rows <= 0) return {};
  CellRect rect;
  // Width over height of the whole terminal, against 4 over 3.
  const int64_t wide = static_cast<int64_t>(columns) * cellWidth * 3;
  const int64_t tall = static_cast<int64_t>(rows) * cellHeight * 4;
  if (wide <= tall) {
    rect.columns = columns;
    rect.rows = static_cast<int>((wide * 2 + 4 * cellHeight) / (8 * cellHeight));  // rounded
    rect.rows = std::clamp(rect.rows, 1, rows);
  } else {
    rect.rows = rows;
    rect.columns = static_cast<int>((tall * 2 + 3 * cellWidth) / (6 * cellWidth));
    rect.columns = std::clamp(rect.columns, 1, columns);
  }
  rect.column = (columns - rect.columns) / 2;
  rect.row = (rows - rect.rows) / 2;
  return rect;
}

void MaxReducer::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  Spans(width, kWidth, columnFirst_, columnLast_);
  Spans(height, kHeight, rowFirst_, rowLast_);
}

void MaxReducer::Reduce(const uint32_t* rgb, uint32_t* out) const {
  // The rows of each band first, byte by byte (a channel's maximum is its
  // byte's, and a loop over bytes vectorises), then the columns of each span.
  alignas(32) uint8_t band[kWidth * 4];
  const auto* bytes = reinterpret_cast<const uint8_t*>(rgb);
  for (int y = 0; y < height_; ++y) {
    std::copy(bytes + rowFirst_[y] * kWidth * 4, bytes + (rowFirst_[y] + 1) * kWidth * 4, band);
    for (int sy = rowFirst_[y] + 1; sy < rowLast_[y]; ++sy) {
      const uint8_t* in = bytes + sy * kWidth * 4;
      MaxBytes(band, in);
    }
    const auto* pixels = reinterpret_cast<const uint32_t*>(band);
    uint32_t* line = out + static_cast<size_t>(y) * width_;
    for (int x = 0; x < width_; ++x) {
      uint32_t m = pixels[columnFirst_[x]];
      for (int sx = columnFirst_[x] + 1; sx < columnLast_[x]; ++sx) m = MaxChannels(m, pixels[sx]);
      line[x] = m;
    }
  }
}

}  // namespace frame
