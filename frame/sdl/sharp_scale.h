// The "sharp" scaling of the picture (320 x 200, or a pair of them side by
// side, 640 x 200) to any size, done on the CPU:
// each screen pixel lying wholly inside one picture pixel takes its colour;
// one that straddles two takes a mix weighted by how much of it each covers.
// So pixels keep hard edges, a lone pixel never spreads into its neighbours,
// and rows and columns come out even in height and width, give or take that
// one mixed line between them.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace frame {

class SharpScaler {
 public:
  // Prepares scaling a picture sourceWidth x 200 to w x h (each at least 1).
  void Resize(int w, int h, int sourceWidth = 320);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int SourceWidth() const { return sourceWidth_; }

  // sourceWidth x 200 indexes through 256 packed 0xAARRGGBB colours into out, whose rows
  // are pitch bytes apart. With keep, out still holds what the last call at
  // this size wrote there, and only the screen rows of picture rows that
  // changed since are written again. Returns the rows written, as spans
  // [first, end).
  std::vector<std::pair<int, int>> Scale(const uint8_t* pixels, const uint32_t* colours, void* out, int pitch,
                                         bool keep = false);

 private:
  // One screen pixel along an axis: picture pixels a and b, and a's share 0..256.
  struct Tap {
    uint16_t a, b;
    uint16_t weight;
  };
  static std::vector<Tap> Taps(int source, int target);

  int width_ = 0;
  int height_ = 0;
  int sourceWidth_ = 320;
  struct Run {
    Tap tap;
    int count;  // screen pixels alike; more than 1 only for a whole picture pixel
  };
  std::vector<Run> columns_;
  std::vector<Tap> rows_;
  std::vector<uint32_t> wide_;  // the 200 picture rows, each scaled across to width_
  // What the last call scaled.
  bool haveLast_ = false;
  std::vector<uint8_t> lastPixels_;
  std::array<uint32_t, 256> lastColours_{};
};

}  // namespace frame
