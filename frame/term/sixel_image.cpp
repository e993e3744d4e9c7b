#include "frame/term/sixel_image.h"

#include <algorithm>
#include <cstdint>

namespace frame {
namespace {

constexpr size_t kTableSize = 4096;  // a power of two, far above kRegisters

uint32_t Hash(uint32_t colour) { return (colour * 2654435761u) >> 20; }

int Percent(uint32_t channel) { return static_cast<int>((channel * 100 + 127) / 255); }

// One sixel character repeated count times, shortest written.
void AppendRun(char sixel, int count, std::string& out) {
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

}  // namespace

int SixelImage::Register(uint32_t colour) {
  size_t at = Hash(colour) & (kTableSize - 1);
  while (table_[at] != 0) {
    if (table_[at] == colour + 1) return slots_[at];
    at = (at + 1) & (kTableSize - 1);
  }
  int chosen;
  if (colours_.size() < static_cast<size_t>(kRegisters)) {
    chosen = static_cast<int>(colours_.size());
    colours_.push_back(colour);
  } else {
    chosen = 0;
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < colours_.size(); ++i) {
      const int dr = static_cast<int>(colours_[i] >> 16) - static_cast<int>(colour >> 16);
      const int dg = static_cast<int>((colours_[i] >> 8) & 0xFF) - static_cast<int>((colour >> 8) & 0xFF);
      const int db = static_cast<int>(colours_[i] & 0xFF) - static_cast<int>(colour & 0xFF);
      const int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
      if (d < best) {
        best = d;
        chosen = static_cast<int>(i);
      }
    }
  }
  table_[at] = colour + 1;
  slots_[at] = static_cast<uint16_t>(chosen);
  return chosen;
}

void SixelImage::Show(const uint32_t* pixels, int width, int height, std::string& out) {
  if (width <= 0 || height <= 0) return;
  const size_t count = static_cast<size_t>(width) * height;
  colours_.clear();
  table_.assign(kTableSize, 0);
  slots_.assign(kTableSize, 0);
  registers_.resize(count);
  uint32_t last = ~0u;
  int lastRegister = 0;
  for (size_t i = 0; i < count; ++i) {
    // The colour is masked to 24 bits, so colour + 1 is never 0 in the table.
    const uint32_t colour = pixels[i] & 0xFFFFFF;
    if (colour != last) {
      last = colour;
      lastRegister = Register(colour);
    }
    registers_[i] = static_cast<uint16_t>(lastRegister);
  }

  // P2 = 1: the pixels not drawn keep what is there (none are left out);
  // raster attributes: square pixels, the picture's size.
  out += "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (size_t i = 0; i < colours_.size(); ++i) {
    const uint32_t c = colours_[i];
    out += '#' + std::to_string(i) + ";2;" + std::to_string(Percent(c >> 16)) + ";" +
           std::to_string(Percent((c >> 8) & 0xFF)) + ";" + std::to_string(Percent(c & 0xFF));
  }
  bits_.assign(static_cast<size_t>(kRegisters) * width, 0);
  inBand_.assign(kRegisters, 0);
  for (int top = 0; top < height; top += 6) {
    used_.clear();
    const int rows = std::min(6, height - top);
    for (int b = 0; b < rows; ++b) {
      const uint16_t* row = &registers_[static_cast<size_t>(top + b) * width];
      for (int x = 0; x < width; ++x) {
        const uint16_t r = row[x];
        if (!inBand_[r]) {
          inBand_[r] = 1;
          used_.push_back(r);
        }
        bits_[static_cast<size_t>(r) * width + x] |= static_cast<uint8_t>(1 << b);
      }
    }
    for (size_t u = 0; u < used_.size(); ++u) {
      const uint16_t r = used_[u];
      uint8_t* bits = &bits_[static_cast<size_t>(r) * width];
      int end = width;
      while (end > 0 && bits[end - 1] == 0) --end;  // an empty tail is left out
      out += '#' + std::to_string(r);
      for (int x = 0; x < end;) {
        int next = x + 1;
        while (next < end && bits[next] == bits[x]) ++next;
        AppendRun(static_cast<char>('?' + bits[x]), next - x, out);
        x = next;
      }
      if (u + 1 < used_.size()) out += '$';  // back to the band's start for the next colour
      std::fill(bits, bits + width, 0);
      inBand_[r] = 0;
    }
    if (top + 6 < height) out += '-';
  }
  out += "\x1b\\";
}

}  // namespace frame
