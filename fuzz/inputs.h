// The fuzz targets' inputs, read by the targets and written by make_seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "programs/points/point3d.h"
#include "programs/points/point_file.h"

namespace fuzz_inputs {

// point_file_fuzz: one byte saying what stands in the point file's place,
// then the file's bytes (any byte but these four: a regular file).
enum class Place : uint8_t { Missing = 0, Directory = 1, Pipe = 2, Device = 3, File = 'F' };
inline Place PlaceOf(uint8_t byte) { return byte <= 3 ? static_cast<Place>(byte) : Place::File; }

// point_turn_fuzz: a model point as a point-file record, its three angles
// (little-endian words, taken modulo 360) and its two old pixel offsets; a
// short input is padded with zeros.
struct TurnInput {
  points::Point3D point;
  uint16_t angleX, angleY, angleZ;
  uint16_t oldBlue, oldRed;
};
inline constexpr size_t kTurnInputBytes = points::kPointRecordSize + 5 * 2;

inline TurnInput DecodeTurnInput(const uint8_t* data, size_t size) {
  uint8_t bytes[kTurnInputBytes] = {};
  for (size_t i = 0; i < size && i < kTurnInputBytes; ++i) bytes[i] = data[i];
  const auto word = [&bytes](int at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); };
  return TurnInput{points::DecodePointRecord(bytes),
                   static_cast<uint16_t>(word(6) % 360),
                   static_cast<uint16_t>(word(8) % 360),
                   static_cast<uint16_t>(word(10) % 360),
                   word(12),
                   word(14)};
}

inline std::vector<uint8_t> EncodeTurnInput(const TurnInput& in) {
  const points::Point3D record[] = {in.point};
  std::vector<uint8_t> bytes = points::EncodePointRecords(record);
  for (const uint16_t w : {in.angleX, in.angleY, in.angleZ, in.oldBlue, in.oldRed}) {
    bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

// term_keys_fuzz: one byte naming the terminal (low three bits) and the size
// of the reads the bytes come in (the rest, plus one), one byte of
// milliseconds between reads, then the bytes a terminal sends. The last
// terminal's name is empty, as with TERM unset.
inline constexpr const char* kKeyTerminals[8] = {"xterm-256color", "tmux-256color", "screen",      "linux",
                                                 "vt100",          "rxvt-unicode",  "xterm-kitty", ""};
struct KeysInput {
  const char* term;
  size_t readSize;
  uint64_t stepMs;
  std::string bytes;
};

inline KeysInput DecodeKeysInput(const uint8_t* data, size_t size) {
  const uint8_t config = size > 0 ? data[0] : 0;
  const uint8_t step = size > 1 ? data[1] : 0;
  return KeysInput{kKeyTerminals[config & 7], static_cast<size_t>(config >> 3) + 1, step,
                   size > 2 ? std::string(reinterpret_cast<const char*>(data) + 2, size - 2) : std::string()};
}

inline std::vector<uint8_t> EncodeKeysInput(int term, size_t readSize, uint8_t stepMs, const std::string& bytes) {
  std::vector<uint8_t> out = {static_cast<uint8_t>((term & 7) | ((readSize - 1) << 3)), stepMs};
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

}  // namespace fuzz_inputs
