#include "frame/machine.h"

#include <algorithm>

#include "frame/retrace.h"

namespace frame {

Machine::Machine(Host& host) : host_(host) {}

void Machine::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case port::kDacWriteIndex:
      vga_.WriteDacIndex(value);
      break;
    case port::kDacData:
      vga_.WriteDacData(value);
      break;
    default:
      break;  // nothing else is wired
  }
}

uint8_t Machine::In(uint16_t port) {
  if (port == port::kInputStatus1) return ReadInputStatus();
  return 0xFF;  // an open bus
}

// A loop polling the status port sees the bit toggle at the retrace's edges. A
// read that finds the same value as the read just before it is taken as such a
// loop: instead of spinning, it sleeps to the next edge and reports the value
// just after it, whatever the lateness of the wake-up.
uint8_t Machine::ReadInputStatus() {
  uint64_t t = host_.Now();
  bool inRetrace = retrace::InRetrace(t);
  const uint8_t value = inRetrace ? 0x09 : 0x00;  // bit 0 too: the display is blanked
  if (lastStatus_ && *lastStatus_ == value && t - lastStatusTime_ < retrace::kPeriodNs) {
    const uint64_t edge = retrace::NextEdge(t);
    WaitUntil(edge);
    t = edge;
    inRetrace = retrace::InRetrace(t);
  }
  lastStatus_ = inRetrace ? 0x09 : 0x00;
  lastStatusTime_ = t;
  return *lastStatus_;
}

void Machine::VideoService(Registers& regs) {
  const VideoMode before = vga_.Kind();
  if (vga_.VideoService(regs) && vga_.Kind() != before) host_.SetVideoMode(vga_.Kind());
}

bool Machine::KeyAvailable() {
  if (keyPollHook_) keyPollHook_();
  host_.PollInput(*this);
  return keys_.Available();
}

std::optional<uint8_t> Machine::ReadKeyCode() {
  // 55 ms is one tick of the PC's clock; the host wakes earlier for a key.
  constexpr uint64_t kTick = 54'925'000;
  while (!keys_.Available()) {
    WaitUntil(host_.Now() + kTick);
  }
  if (keys_.BreakPending()) return std::nullopt;
  return keys_.ReadCode();
}

void Machine::Present() {
  host_.Present(vga_.Memory(), vga_.Dac());
  vga_.TakeChanged();
}

// Whatever the program drew before it waits is complete, so a wait is the
// moment to show it: at once, or at the next retrace if one present has
// already gone out in this retrace frame.
void Machine::WaitUntil(uint64_t deadline) {
  if (vga_.Kind() == VideoMode::Graphics && vga_.Changed()) {
    const uint64_t now = host_.Now();
    uint64_t at = now;
    if (lastPresentFrame_ && retrace::FrameAt(now) <= *lastPresentFrame_) {
      at = retrace::FrameStart(*lastPresentFrame_ + 1);
    }
    if (at <= deadline) {
      if (at > now) host_.WaitUntil(at, *this);
      Present();
      lastPresentFrame_ = retrace::FrameAt(at);
    }
  }
  host_.WaitUntil(deadline, *this);
}

void Machine::DelayMs(uint16_t ms) { WaitUntil(host_.Now() + static_cast<uint64_t>(ms) * 1'000'000); }

}  // namespace frame
