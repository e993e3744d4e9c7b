#include "programs/stars/star_field.h"

namespace stars {

void BuildStarPalette(mode13::PaletteBuffer& palette) {
  mode13::ClearPaletteRange(palette, 0, 255);
  for (int k = 0; k <= 63; ++k) {
    palette[3 * k + 2] = static_cast<uint8_t>(k);
    // trunc(k x 0.8): the double 0.8 lies just above four fifths, so the
    // product never falls below a whole number and this is floor(4k / 5).
    palette[3 * (64 + k)] = static_cast<uint8_t>(4 * k / 5);
  }
}

}  // namespace stars
