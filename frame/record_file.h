// Reading a file in fixed-size records, with failures reported as DOS error
// numbers, the numbers the runtime's error report carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace frame {

namespace dos_error {
inline constexpr uint8_t kFileNotFound = 2;
inline constexpr uint8_t kPathNotFound = 3;
inline constexpr uint8_t kTooManyOpenFiles = 4;
inline constexpr uint8_t kAccessDenied = 5;
inline constexpr uint8_t kInvalidHandle = 6;
inline constexpr uint8_t kNotEnoughMemory = 8;
inline constexpr uint8_t kDriveNotReady = 21;
inline constexpr uint8_t kReadFault = 30;
inline constexpr uint8_t kSharingViolation = 32;
// Not DOS's own: the runtime's numbers.
inline constexpr uint8_t kDiskRead = 100;  // fewer records than asked for
inline constexpr uint8_t kFileNotOpen = 103;
inline constexpr uint8_t kDivisionByZero = 200;
inline constexpr uint8_t kBreak = 255;
}  // namespace dos_error

// The DOS number for a system error (errno) met while opening or reading.
uint8_t DosErrorFromErrno(int error, bool reading);

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // Each returns 0 on success or the DOS error number.
  uint8_t Open(const std::string& name, uint16_t recordSize);
  uint8_t Read(void* buffer, uint16_t count);
  uint8_t Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  uint16_t recordSize_ = 0;
};

}  // namespace frame
