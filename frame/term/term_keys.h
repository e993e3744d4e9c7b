// Keys as a terminal sends them, decoded by libtermkey, into the shared key
// model and from there into the BIOS codes the programs read.
#pragma once

#include <termkey.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "frame/host.h"
#include "frame/keymap.h"

namespace frame {

// The key of the shared key model behind one key libtermkey decoded, or
// nothing for a key the PC's keyboard does not have.
std::optional<KeyPress> TermKeyPress(const TermKeyKey& key);

// libtermkey fed by hand: bytes in, keys out to a sink. A lone Escape is
// given once no more bytes have come for the library's wait time.
class TermKeyDecoder {
 public:
  // term: the terminal's name, for its terminfo keys. hostKey, when given,
  // sees every key first and keeps from the program those it returns true for.
  explicit TermKeyDecoder(const char* term, std::function<bool(const KeyPress&)> hostKey = {});
  ~TermKeyDecoder();
  TermKeyDecoder(const TermKeyDecoder&) = delete;
  TermKeyDecoder& operator=(const TermKeyDecoder&) = delete;

  // Hands every complete key in bytes (and in what came before) to sink.
  // now: the clock in nanoseconds, for the Escape wait.
  void Feed(const char* bytes, size_t size, uint64_t now, InputSink& sink);
  // A half-received sequence older than the wait is taken as the keys it holds.
  void Expire(uint64_t now, InputSink& sink);
  // When Expire should run next; nothing when no bytes are pending.
  std::optional<uint64_t> Deadline() const;

 private:
  void Drain(uint64_t now, InputSink& sink, bool force);

  TermKey* tk_ = nullptr;
  std::function<bool(const KeyPress&)> hostKey_;
  std::optional<uint64_t> partialSince_;
};

}  // namespace frame
