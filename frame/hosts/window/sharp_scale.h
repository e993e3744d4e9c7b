// The "sharp" scaling of the picture (320 x 200, a pair of them side by side,
// 640 x 200, or two above each other, 320 x 400) to any size, done on the CPU:
// each screen pixel lying wholly inside one picture pixel takes its colour;
// one that straddles two takes a mix weighted by how much of it each covers.
// So pixels keep hard edges, a lone pixel never spreads into its neighbours,
// and rows and columns come out even in height and width, give or take that
// one mixed line between them. The rows view's picture instead keeps its
// rows' turns between the eyes on the screen's rows (EyeRowOf), never mixing
// two rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/hosts/shared/changed_pixels.h"

namespace frame {

// A rectangle of the scaled picture to send to the screen.
struct ScaledRect {
  int x, y, w, h;
};

// The stored row that screen row `row` of a picture `height` rows high shows,
// where the stored picture's sourceHeight rows take turns between the eyes
// (row 2y the left eye's row y, 2y + 1 the right eye's): the screen's rows
// take the same turns, each pair of them one eye row of each, the nearest.
// Where height is a whole multiple of sourceHeight every eye row gets as many
// screen rows as every other.
int EyeRowOf(int row, int height, int sourceHeight = 400);

class SharpScaler {
 public:
  // Prepares scaling a picture sourceWidth x sourceHeight to w x h (each at
  // least 1); with eyeRows, one whose rows take turns between the eyes.
  void Resize(int w, int h, int sourceWidth = 320, int sourceHeight = 200, bool eyeRows = false);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int SourceWidth() const { return sourceWidth_; }
  int SourceHeight() const { return sourceHeight_; }
  bool EyeRows() const { return eyeRows_; }

  // sourceWidth x sourceHeight indexes through 256 packed 0xAARRGGBB colours into
  // out, whose rows are pitch bytes apart. Given changed, out still holds
  // what the last call at this size wrote there, and changed says which
  // picture pixels differ from that call's: only their screen pixels are
  // written again, each once (all of them where the colours changed, and for
  // a picture of other than 200 rows).
  // Returns what to send to the screen: the changed screen pixels, in few
  // enough rectangles (runs of changed columns in bands of rows) that
  // sending them costs less than sending the lot.
  std::vector<ScaledRect> Scale(const uint8_t* pixels, const uint32_t* colours, void* out, int pitch,
                                const ChangedPixels* changed = nullptr);

 private:
  std::vector<ScaledRect> ScaleAll(const uint8_t* pixels, const uint32_t* colours, void* out, int pitch);
  std::vector<ScaledRect> ScaleChanged(const uint8_t* pixels, const uint32_t* colours, void* out, int pitch,
                                       const ChangedPixels& changed);
  // The rectangles around the changed columns (columns_, rowStart_).
  std::vector<ScaledRect> Rectangles() const;

  // One screen pixel along an axis: picture pixels a and b, and a's share 0..256.
  struct Tap {
    uint16_t a, b;
    uint16_t weight;
  };
  static std::vector<Tap> Taps(int source, int target);

  // Screen columns [x0, x1) of the picture columns [c0, c1) of narrow, one
  // row of colours of the picture's width, into out (a whole screen row).
  void Across(const uint32_t* narrow, int c0, int c1, uint32_t* out) const;
  // The screen columns that show picture columns [c0, c1).
  int FirstColumn(int c0) const { return firstX_[static_cast<size_t>(c0)]; }
  int EndColumn(int c1) const { return endX_[static_cast<size_t>(c1)]; }

  int width_ = 0;
  int height_ = 0;
  int sourceWidth_ = 320;
  int sourceHeight_ = 200;
  bool eyeRows_ = false;
  struct MixedColumn {
    uint16_t x;
    Tap tap;
  };
  std::vector<uint16_t> from_;      // the picture column each screen column takes
  std::vector<MixedColumn> mixed_;  // the screen columns that straddle two, left to right
  int wholeFactor_ = 0;             // screen pixels a picture pixel, where that is a whole number
  std::vector<int> firstX_;         // for each picture column c, the first screen column showing c or after
  std::vector<int> endX_;           // and the end of those showing columns before c
  std::vector<Tap> columns_;        // each screen column's
  std::vector<Tap> rows_;           // each screen row's
  std::vector<int> firstY_;         // for each picture row r, the first screen row showing r or after (200 rows)
  std::vector<int> endY_;           // and the end of those showing r or before

  // The changed columns of the picture, row by row: those of row r at
  // changed_[rowStart_[r]] up to changed_[rowStart_[r + 1]].
  std::vector<uint16_t> changed_;
  std::array<uint32_t, 201> rowStart_{};
  std::vector<uint32_t> narrow_;  // the picture rows in colour
  std::vector<uint32_t> wide_;    // each scaled across to width_, where a call changed it
  // The colours of the last call; none before a first.
  bool haveLast_ = false;
  std::array<uint32_t, 256> lastColours_{};
};

}  // namespace frame
