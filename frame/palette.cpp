#include "frame/palette.h"

namespace frame {

void DacToArgb(const uint8_t* dac, uint32_t* argb) {
  for (int i = 0; i < 256; ++i) {
    argb[i] = 0xFF000000u | static_cast<uint32_t>(Dac6To8(dac[3 * i])) << 16 |
              static_cast<uint32_t>(Dac6To8(dac[3 * i + 1])) << 8 | Dac6To8(dac[3 * i + 2]);
  }
}

}  // namespace frame
