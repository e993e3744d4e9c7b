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
  // Columns first, into one row of the output's width, then the rows of each band.
  std::vector<uint32_t> band(static_cast<size_t>(width_));
  for (int y = 0; y < height_; ++y) {
    std::fill(band.begin(), band.end(), 0u);
    for (int sy = rowFirst_[y]; sy < rowLast_[y]; ++sy) {
      const uint32_t* in = rgb + sy * kWidth;
      for (int x = 0; x < width_; ++x) {
        uint32_t m = band[x];
        for (int sx = columnFirst_[x]; sx < columnLast_[x]; ++sx) m = MaxChannels(m, in[sx]);
        band[x] = m;
      }
    }
    std::copy(band.begin(), band.end(), out + static_cast<size_t>(y) * width_);
  }
}

}  // namespace frame
