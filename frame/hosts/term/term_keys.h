// Keys as a terminal sends them, decoded by libtermkey, into the shared key
// model and from there into the BIOS codes the programs read.
#pragma once

#include <termkey.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/host.h"
#include "frame/hosts/term/sequence_guard.h"
#include "frame/pc/keymap.h"

namespace frame {

// The key of the shared key model behind one key libtermkey decoded, or
// nothing for a key the PC's keyboard does not have. rxvtFunctionKeys: the
// function keys as rxvt numbers them (its F13 is Shift+F3).
std::optional<KeyPress> TermKeyPress(const TermKeyKey& key, bool rxvtFunctionKeys = false);

// libtermkey fed by hand: bytes in, keys out to a sink. A lone Escape is
// given once no more bytes have come for the library's wait time; a sequence
// begun is waited for a second, then dropped. The bytes pass a SequenceGuard
// first: a control sequence no key sends is dropped before the library sees it.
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
  // Once the wait has passed, a sequence still incomplete is dropped, or is
  // its key where it is an introducer alone (Escape, Alt+[).
  void Expire(uint64_t now, InputSink& sink);
  // When Expire should run next; nothing when no bytes are pending.
  std::optional<uint64_t> Deadline() const;

 private:
  // Hands the guard's pieces to the library, and the keys it makes of them to sink.
  void Decode(const std::vector<std::string>& pieces, InputSink& sink);
  // A fresh library instance, with nothing buffered.
  void Restart();

  std::string term_;
  bool rxvt_;  // rxvt's numbering of the function keys and its marks of Ctrl
  SequenceGuard guard_;
  TermKey* tk_ = nullptr;
  std::function<bool(const KeyPress&)> hostKey_;
  std::optional<uint64_t> partialSince_;
};

}  // namespace frame
