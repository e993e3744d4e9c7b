// The display unit: mode 13h, palettes sent in step with the retrace, screen
// clearing, pixel operations and line drawing, straight on the hardware.
#pragma once

#include <array>
#include <cstdint>

namespace mode13 {

// 256 entries of red, green, blue, each 0..63; entry n at bytes 3n .. 3n+2.
using PaletteBuffer = std::array<uint8_t, 768>;

// Entry n of buffer := (red, green, blue), each kept to its low 8 bits.
inline void SetPaletteEntry(PaletteBuffer& buffer, int entry, int red, int green, int blue) {
  buffer[3 * entry] = static_cast<uint8_t>(red);
  buffer[3 * entry + 1] = static_cast<uint8_t>(green);
  buffer[3 * entry + 2] = static_cast<uint8_t>(blue);
}

// Non-zero: LoadPalette waits for a retrace to begin before sending.
extern uint8_t WaitRetrace;

// The unit's initialisation: WaitRetrace := 1.
void Init();

void SetMode13();
void LoadPalette(const PaletteBuffer& buffer, uint8_t first, uint8_t last);
void ClearPaletteRange(PaletteBuffer& buffer, uint8_t first, uint8_t last);
void ClearScreen();

void PutPixel(int16_t x, int16_t y, uint8_t colour);
void XorPixel(int16_t x, int16_t y, uint8_t colour);
void AndPixel(int16_t x, int16_t y, uint8_t colour);
void OrPixel(int16_t x, int16_t y, uint8_t colour);
void AddPixel(int16_t x, int16_t y, uint8_t colour);

bool DetectVga();

// Straight lines between two on-screen endpoints, storing or adding colour.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void DrawLineAdd(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);

}  // namespace mode13
