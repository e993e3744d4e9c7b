#include "frame/sdl/sharp_scale.h"

#include <algorithm>
#include <cstring>

namespace frame {
namespace {

uint32_t Mix(uint32_t p, uint32_t q, uint32_t weight) {
  const uint32_t rest = 256 - weight;
  const uint32_t rb = (((p & 0x00FF00FF) * weight + (q & 0x00FF00FF) * rest + 0x00800080) >> 8) & 0x00FF00FF;
  const uint32_t g = (((p & 0x0000FF00) * weight + (q & 0x0000FF00) * rest + 0x00008000) >> 8) & 0x0000FF00;
  return 0xFF000000u | rb | g;
}

// Two rows mixed channel by channel, a's share weight of 256: the same sums
// as Mix, written byte-wise so that the compiler can do many bytes at once
// (no sum passes 16 bits, and opaque stays opaque).
void MixRows(uint32_t* __restrict target, const uint32_t* __restrict a, const uint32_t* __restrict b, int pixels,
             uint32_t weight) {
  auto* out = reinterpret_cast<uint8_t*>(target);
  const auto* p = reinterpret_cast<const uint8_t*>(a);
  const auto* q = reinterpret_cast<const uint8_t*>(b);
  const uint16_t w = static_cast<uint16_t>(weight), rest = static_cast<uint16_t>(256 - weight);
  for (int i = 0; i < pixels * 4; ++i) out[i] = static_cast<uint8_t>((p[i] * w + q[i] * rest + 128) >> 8);
}

}  // namespace

// Screen pixel i covers picture pixels [i * source / target, (i + 1) * source / target).
std::vector<SharpScaler::Tap> SharpScaler::Taps(int source, int target) {
  std::vector<Tap> taps(static_cast<size_t>(target));
  for (int i = 0; i < target; ++i) {
    const long long begin = static_cast<long long>(i) * source;  // in units of 1 / target picture pixels
    const long long end = begin + source;
    const int a = static_cast<int>(begin / target);
    const int last = static_cast<int>((end - 1) / target);
    Tap& tap = taps[static_cast<size_t>(i)];
    if (last == a) {
      tap = {static_cast<uint16_t>(a), static_cast<uint16_t>(a), 256};
    } else if (last == a + 1) {
      const long long share = (static_cast<long long>(a + 1) * target - begin) * 256 / source;
      tap = {static_cast<uint16_t>(a), static_cast<uint16_t>(a + 1), static_cast<uint16_t>(share)};
    } else {  // smaller than the picture: the pixel under the centre
      const int centre = static_cast<int>((2 * begin + source) / (2LL * target));
      tap = {static_cast<uint16_t>(centre), static_cast<uint16_t>(centre), 256};
    }
  }
  return taps;
}

void SharpScaler::Resize(int w, int h, int sourceWidth) {
  if (w == width_ && h == height_ && sourceWidth == sourceWidth_) return;
  width_ = w;
  height_ = h;
  sourceWidth_ = sourceWidth;
  lastPixels_.assign(static_cast<size_t>(sourceWidth) * 200, 0);
  // Runs of screen pixels that take one picture pixel whole (3 of them a
  // picture pixel at 960 across), and the mixed ones between.
  columns_.clear();
  for (const Tap& tap : Taps(sourceWidth, w)) {
    Run& last = columns_.empty() ? columns_.emplace_back(Run{tap, 0}) : columns_.back();
    const bool joins = last.count > 0 && tap.weight == 256 && last.tap.weight == 256 && tap.a == last.tap.a;
    if (joins) {
      ++last.count;
    } else if (last.count == 0) {
      last.count = 1;
    } else {
      columns_.push_back(Run{tap, 1});
    }
  }
  rows_ = Taps(200, h);
  wide_.assign(static_cast<size_t>(w) * 200, 0);
  haveLast_ = false;
}

std::vector<std::pair<int, int>> SharpScaler::Scale(const uint8_t* pixels, const uint32_t* colours, void* out,
                                                    int pitch, bool keep) {
  const bool all = !keep || !haveLast_ || std::memcmp(colours, lastColours_.data(), sizeof lastColours_) != 0;
  std::array<bool, 200> changed;
  for (int y = 0; y < 200; ++y) {
    const uint8_t* in = pixels + static_cast<size_t>(sourceWidth_) * y;
    changed[y] = all || std::memcmp(in, lastPixels_.data() + static_cast<size_t>(sourceWidth_) * y, sourceWidth_) != 0;
    if (!changed[y]) continue;
    uint32_t rgb[640];
    for (int x = 0; x < sourceWidth_; ++x) rgb[x] = colours[in[x]];
    uint32_t* row = wide_.data() + static_cast<size_t>(y) * width_;
    for (const Run& run : columns_) {
      const Tap& t = run.tap;
      if (t.weight == 256) {
        std::fill_n(row, run.count, rgb[t.a]);
      } else {
        *row = Mix(rgb[t.a], rgb[t.b], t.weight);
      }
      row += run.count;
    }
  }
  std::memcpy(lastPixels_.data(), pixels, lastPixels_.size());
  std::memcpy(lastColours_.data(), colours, sizeof lastColours_);
  haveLast_ = true;

  std::vector<std::pair<int, int>> spans;
  const size_t rowBytes = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y) {
    const Tap& t = rows_[static_cast<size_t>(y)];
    if (!changed[t.a] && !changed[t.b]) continue;
    if (!spans.empty() && spans.back().second == y) {
      spans.back().second = y + 1;
    } else {
      spans.emplace_back(y, y + 1);
    }
    auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch);
    const uint32_t* a = wide_.data() + static_cast<size_t>(t.a) * width_;
    if (t.weight == 256) {
      std::memcpy(target, a, rowBytes);
    } else {
      MixRows(target, a, wide_.data() + static_cast<size_t>(t.b) * width_, width_, t.weight);
    }
  }
  return spans;
}

}  // namespace frame
