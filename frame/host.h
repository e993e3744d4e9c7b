// The seam between the emulated PC and whatever really shows it: a window, a
// headless machine on virtual time, a web page. A host supplies five calls and
// knows nothing about the programs.
#pragma once

#include <cstdint>

namespace frame {

// What a host hands back to the machine while it pumps its events.
class InputSink {
 public:
  virtual ~InputSink() = default;
  // One keystroke as the PC BIOS keyboard service gives it.
  virtual void PushKey(uint8_t character, uint8_t scan) = 0;
  // Ctrl-Break, a closed window, SIGINT: the next key read ends the process.
  virtual void Break() = 0;
};

enum class VideoMode : uint8_t { Text, Graphics };

class Host {
 public:
  virtual ~Host() = default;
  // The display switched mode: a window opens on graphics and closes on text.
  virtual void SetVideoMode(VideoMode mode) = 0;
  // Shows 64000 palette indexes through 256 DAC entries of 6-bit red, green, blue.
  virtual void Present(const uint8_t* pixels, const uint8_t* dac) = 0;
  // Monotonic time in nanoseconds.
  virtual uint64_t Now() = 0;
  // Returns once Now() has reached deadline, pumping input into sink meanwhile.
  virtual void WaitUntil(uint64_t deadline, InputSink& sink) = 0;
  // Pumps pending input into sink without waiting.
  virtual void PollInput(InputSink& sink) = 0;
};

}  // namespace frame
