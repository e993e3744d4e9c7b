// Keys as a terminal sends them, decoded by libtermkey, into the shared key
// model and from there into the BIOS codes the programs read.
#pragma once

#include <termkey.h>

#include <cstdint>
#include <optional>

#include "frame/host.h"
#include "frame/keymap.h"

namespace frame {

// What one decoded key is to the PC.
struct TermKeyAction {
  enum class Kind : uint8_t { None, Key, Break } kind = Kind::None;
  BiosKey bios;
};

TermKeyAction TranslateTermKey(const TermKeyKey& key);

// The key position of the US layout that types character, and whether it
// takes Shift; nothing for a character no key of that layout types.
std::optional<std::pair<Key, bool>> KeyForCharacter(char32_t character);

// libtermkey fed by hand: bytes in, keys out to a sink. A lone Escape is
// given once no more bytes have come for the library's wait time.
class TermKeyDecoder {
 public:
  // term: the terminal's name, for its terminfo keys.
  explicit TermKeyDecoder(const char* term);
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
  std::optional<uint64_t> partialSince_;
};

}  // namespace frame
