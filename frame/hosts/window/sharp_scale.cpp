#include "frame/hosts/window/sharp_scale.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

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

// Each of n colours k times over: the whole-number widths (960 across is 3).
template <int K>
void Widen(const uint32_t* __restrict colours, uint32_t* __restrict out, int n) {
  for (int x = 0; x < n; ++x) {
    for (int j = 0; j < K; ++j) out[K * x + j] = colours[x];
  }
}

void WidenBy(int k, const uint32_t* colours, uint32_t* out, int n) {
  switch (k) {
    case 1:
      std::copy_n(colours, n, out);
      return;
    case 2:
      return Widen<2>(colours, out, n);
    case 3:
      return Widen<3>(colours, out, n);
    case 4:
      return Widen<4>(colours, out, n);
    case 5:
      return Widen<5>(colours, out, n);
    case 6:
      return Widen<6>(colours, out, n);
    default:
      for (int x = 0; x < n; ++x) std::fill_n(out + k * x, k, colours[x]);
  }
}

// The bounds of a and b, and how many pixels they hold that neither does.
std::pair<ScaledRect, long long> Bounds(const ScaledRect& a, const ScaledRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  const ScaledRect bounds{x0, y0, x1 - x0, y1 - y0};
  // The two may overlap by a row: counted twice, the extra is a little less.
  const long long extra = static_cast<long long>(bounds.w) * bounds.h - static_cast<long long>(a.w) * a.h -
                          static_cast<long long>(b.w) * b.h;
  return {bounds, extra};
}

}  // namespace

int EyeRowOf(int row, int height, int sourceHeight) {
  const int pairs = std::max(1, height / 2);
  const int eyeRows = sourceHeight / 2;
  const int pair = row / 2;
  const int eyeRow = std::min(eyeRows - 1, static_cast<int>((2LL * pair + 1) * eyeRows / (2LL * pairs)));
  return 2 * eyeRow + row % 2;
}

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

void SharpScaler::Resize(int w, int h, int sourceWidth, int sourceHeight, bool eyeRows) {
  if (w == width_ && h == height_ && sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_ &&
      eyeRows == eyeRows_)
    return;
  width_ = w;
  height_ = h;
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  eyeRows_ = eyeRows;
  // Where each screen pixel takes its colour from, and the few that mix two.
  wholeFactor_ = w % sourceWidth == 0 ? w / sourceWidth : 0;
  from_.clear();
  mixed_.clear();
  columns_ = Taps(sourceWidth, w);
  for (int x = 0; x < w; ++x) {
    const Tap& tap = columns_[static_cast<size_t>(x)];
    from_.push_back(tap.a);
    if (tap.weight != 256) mixed_.push_back(MixedColumn{static_cast<uint16_t>(x), tap});
  }
  // The taps only go rightwards: the screen columns showing picture columns
  // [c0, c1) run from the first whose right one is c0 or more to the first
  // whose left one is c1 or more.
  firstX_.assign(static_cast<size_t>(sourceWidth) + 1, w);
  endX_.assign(static_cast<size_t>(sourceWidth) + 1, w);
  for (int x = w - 1; x >= 0; --x) {
    const Tap& tap = columns_[static_cast<size_t>(x)];
    for (int c = 0; c <= tap.b; ++c) firstX_[static_cast<size_t>(c)] = std::min(firstX_[static_cast<size_t>(c)], x);
    for (int c = 0; c <= tap.a; ++c) endX_[static_cast<size_t>(c)] = std::min(endX_[static_cast<size_t>(c)], x);
  }
  if (eyeRows) {
    rows_.resize(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
      const auto row = static_cast<uint16_t>(EyeRowOf(y, h, sourceHeight));
      rows_[static_cast<size_t>(y)] = {row, row, 256};
    }
  } else {
    rows_ = Taps(sourceHeight, h);
  }
  firstY_.assign(201, h);  // drawing only what changed: 200 rows shown row by row
  endY_.assign(201, h);
  if (sourceHeight == 200 && !eyeRows) {
    for (int y = h - 1; y >= 0; --y) {
      const Tap& tap = rows_[static_cast<size_t>(y)];
      for (int r = 0; r <= tap.b; ++r) firstY_[static_cast<size_t>(r)] = y;
      for (int r = 0; r < tap.a; ++r) endY_[static_cast<size_t>(r)] = y;
    }
  }
  wide_.assign(static_cast<size_t>(w) * sourceHeight, 0);
  narrow_.assign(static_cast<size_t>(sourceWidth) * sourceHeight, 0);
  haveLast_ = false;
}

void SharpScaler::Across(const uint32_t* narrow, int c0, int c1, uint32_t* out) const {
  if (wholeFactor_ > 0) return WidenBy(wholeFactor_, narrow + c0, out + c0 * wholeFactor_, c1 - c0);
  const int x0 = FirstColumn(c0), x1 = EndColumn(c1);
  const uint16_t* from = from_.data();
  for (int x = x0; x < x1; ++x) out[x] = narrow[from[x]];
  auto m =
      std::lower_bound(mixed_.begin(), mixed_.end(), x0, [](const MixedColumn& column, int x) { return column.x < x; });
  for (; m != mixed_.end() && m->x < x1; ++m) out[m->x] = Mix(narrow[m->tap.a], narrow[m->tap.b], m->tap.weight);
}

std::vector<ScaledRect> SharpScaler::Scale(const uint8_t* pixels, const uint32_t* colours, void* out, int pitch,
                                           const ChangedPixels* changed) {
  // Changes are told of pictures of 200 rows shown row by row.
  const bool all = !changed || changed->All() || !haveLast_ || sourceHeight_ != 200 || eyeRows_ ||
                   std::memcmp(colours, lastColours_.data(), sizeof lastColours_) != 0;
  std::memcpy(lastColours_.data(), colours, sizeof lastColours_);
  haveLast_ = true;
  if (all) return ScaleAll(pixels, colours, out, pitch);
  return ScaleChanged(pixels, colours, out, pitch, *changed);
}

// Each picture row goes through the colours once and is widened once; a
// screen row inside one picture row copies that, one that straddles two
// mixes them at the picture's width first, then widens: a third of the work
// of mixing at 960 across.
std::vector<ScaledRect> SharpScaler::ScaleAll(const uint8_t* pixels, const uint32_t* colours, void* out, int pitch) {
  const size_t source = static_cast<size_t>(sourceWidth_);
  for (int y = 0; y < sourceHeight_; ++y) {
    const uint8_t* in = pixels + source * y;
    uint32_t* narrow = narrow_.data() + source * y;
    for (size_t c = 0; c < source; ++c) narrow[c] = colours[in[c]];
    Across(narrow, 0, sourceWidth_, wide_.data() + static_cast<size_t>(y) * width_);
  }
  for (int y = 0; y < height_; ++y) {
    const Tap& t = rows_[static_cast<size_t>(y)];
    auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch);
    if (t.weight == 256) {
      std::memcpy(target, wide_.data() + static_cast<size_t>(t.a) * width_, static_cast<size_t>(width_) * 4);
    } else {
      uint32_t mixed[640];
      MixRows(mixed, narrow_.data() + source * t.a, narrow_.data() + source * t.b, sourceWidth_, t.weight);
      Across(mixed, 0, sourceWidth_, target);
    }
  }
  return {ScaledRect{0, 0, width_, height_}};
}

namespace {

// The picture columns [first, end) on one screen row, each as K screen
// pixels (k where K is 0) of its colour at(c).
template <int K, typename At>
void DrawChanged(const uint16_t* first, const uint16_t* end, uint32_t* target, int k, const At& at) {
  for (const uint16_t* p = first; p != end; ++p) {
    const uint32_t colour = at(*p);
    if constexpr (K > 0) {
      for (int j = 0; j < K; ++j) target[K * *p + j] = colour;
    } else {
      std::fill_n(target + k * *p, k, colour);
    }
  }
}

}  // namespace

// Only the changed pixels, each through the colours once, then drawn on
// each screen row that shows its picture row: at a whole number of screen
// pixels across as that many copies, else only the screen columns that take
// from it. A screen row that straddles two picture rows mixes them, and one
// changed in both is drawn for each, the same both times. The picture's
// rows in colour are kept as they are, for a whole drawing (which makes them
// anew) and for the pixels that mix with their neighbours.
std::vector<ScaledRect> SharpScaler::ScaleChanged(const uint8_t* pixels, const uint32_t* colours, void* out, int pitch,
                                                  const ChangedPixels& changed) {
  const size_t source = static_cast<size_t>(sourceWidth_);
  const int across = changed.BlocksPerRow();
  changed_.clear();
  int row = 0;
  rowStart_[0] = 0;
  changed.ForEach([&](int block, uint8_t mask) {
    const int y = block / across, c0 = block % across * ChangedPixels::kBlock;
    for (; row < y; ++row) rowStart_[row + 1] = static_cast<uint32_t>(changed_.size());
    const uint8_t* in = pixels + source * y;
    uint32_t* narrow = narrow_.data() + source * y;
    for (uint32_t bits = mask; bits; bits &= bits - 1) {
      const int c = c0 + std::countr_zero(bits);
      changed_.push_back(static_cast<uint16_t>(c));
      narrow[c] = colours[in[c]];
    }
  });
  for (; row < 200; ++row) rowStart_[row + 1] = static_cast<uint32_t>(changed_.size());
  if (changed_.empty()) return {};

  for (int r = 0; r < 200; ++r) {
    const uint16_t* first = changed_.data() + rowStart_[r];
    const uint16_t* end = changed_.data() + rowStart_[r + 1];
    if (first == end) continue;
    for (int y = firstY_[static_cast<size_t>(r)]; y < endY_[static_cast<size_t>(r)]; ++y) {
      const Tap& t = rows_[static_cast<size_t>(y)];
      auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch);
      const uint32_t* a = narrow_.data() + source * t.a;
      const uint32_t* b = narrow_.data() + source * t.b;
      // The picture's colour at column c on this screen row, mixed down as the whole picture's is.
      const auto at = [&](int c) { return t.weight == 256 ? a[c] : Mix(a[c], b[c], t.weight); };
      switch (wholeFactor_) {
        case 0:
          for (const uint16_t* p = first; p != end; ++p) {
            for (int x = FirstColumn(*p), x1 = EndColumn(*p + 1); x < x1; ++x) {
              const Tap& column = columns_[static_cast<size_t>(x)];
              target[x] = column.weight == 256 ? at(column.a) : Mix(at(column.a), at(column.b), column.weight);
            }
          }
          break;
        case 2:
          DrawChanged<2>(first, end, target, 2, at);
          break;
        case 3:  // the default window
          DrawChanged<3>(first, end, target, 3, at);
          break;
        case 4:
          DrawChanged<4>(first, end, target, 4, at);
          break;
        default:
          DrawChanged<0>(first, end, target, wholeFactor_, at);
      }
    }
  }
  return Rectangles();
}

namespace {

// The first bit of bits at from or after, or end where none is before end.
int NextSet(const std::array<uint64_t, 10>& bits, int from, int end) {
  for (int w = from >> 6; w * 64 < end; ++w) {
    uint64_t word = bits[static_cast<size_t>(w)];
    if (w == from >> 6) word &= ~uint64_t{0} << (from & 63);
    if (word) return std::min(end, w * 64 + std::countr_zero(word));
  }
  return end;
}

}  // namespace

// Each rectangle sent costs about as much as ten thousand pixels' worth of
// copying (under Xvfb): the changed columns of 8 picture rows at a time make
// one band, two runs of them apart by less than that make one rectangle, and
// so do two rectangles whose bounds add less than that.
std::vector<ScaledRect> SharpScaler::Rectangles() const {
  constexpr int kBandRows = 8;
  constexpr int kGapPixels = 10000;
  constexpr size_t kMostRects = 256;
  std::vector<ScaledRect> rects;
  std::array<uint64_t, 10> columns;  // of the band, 640 at most
  std::vector<ScaledRect> band;
  for (int r = 0; r < 200; r += kBandRows) {
    const int y0 = firstY_[static_cast<size_t>(r)], y1 = firstY_[static_cast<size_t>(std::min(r + kBandRows, 200))];
    if (y0 >= y1) continue;
    // The picture rows the band's screen rows show.
    const int r0 = rows_[static_cast<size_t>(y0)].a, r1 = rows_[static_cast<size_t>(y1 - 1)].b;
    if (rowStart_[r0] == rowStart_[r1 + 1]) continue;
    columns.fill(0);
    for (uint32_t i = rowStart_[r0]; i < rowStart_[r1 + 1]; ++i)
      columns[changed_[i] >> 6] |= uint64_t{1} << (changed_[i] & 63);
    const int gap = std::max(1, kGapPixels / (y1 - y0) * sourceWidth_ / std::max(width_, 1));
    band.clear();
    // Runs of changed columns, each ending where the next is more than gap on.
    for (int c = NextSet(columns, 0, sourceWidth_); c < sourceWidth_;) {
      int last = c, next;
      while ((next = NextSet(columns, last + 1, sourceWidth_)) < sourceWidth_ && next - last <= gap) last = next;
      const int x0 = FirstColumn(c), x1 = EndColumn(last + 1);
      if (x1 > x0) band.push_back(ScaledRect{x0, y0, x1 - x0, y1 - y0});
      c = next;
    }
    for (const ScaledRect& rect : band) {
      if (!rects.empty() && Bounds(rects.back(), rect).second < kGapPixels) {
        rects.back() = Bounds(rects.back(), rect).first;
      } else {
        rects.push_back(rect);
      }
    }
  }
  if (rects.size() > 1) {
    // All in one where that adds less than the rectangles it saves cost.
    ScaledRect all = rects[0];
    long long area = 0;
    for (const ScaledRect& rect : rects) {
      all = Bounds(all, rect).first;
      area += static_cast<long long>(rect.w) * rect.h;
    }
    if (static_cast<long long>(all.w) * all.h - area < static_cast<long long>(rects.size() - 1) * kGapPixels) {
      return {all};
    }
  }
  if (rects.size() <= kMostRects) return rects;
  // Too many: a band's changes as one rectangle each.
  std::vector<ScaledRect> merged;
  for (const ScaledRect& rect : rects) {
    if (!merged.empty() && merged.back().y == rect.y) {
      ScaledRect& m = merged.back();
      const int end = std::max(m.x + m.w, rect.x + rect.w);
      m.x = std::min(m.x, rect.x);
      m.w = end - m.x;
    } else {
      merged.push_back(rect);
    }
  }
  return merged;
}

}  // namespace frame
