// The window's screenshot key: the picture as a paletted PNG in the current
// directory, never over a file that is there.
#pragma once

#include <cstdint>
#include <string>

namespace frame {

// Writes 64000 palette indexes and their 768 DAC bytes as TITLE_NNNN.png at
// the first number not taken; a failure is one line on standard error.
void SaveScreenshot(const std::string& title, const uint8_t* pixels, const uint8_t* dac);

}  // namespace frame
