#include "frame/hosts/term/term_keys.h"

#include <string>
#include <vector>

#include "frame/hosts/shared/host_keys.h"

namespace frame {
namespace {

constexpr uint64_t kMs = 1'000'000;
// How long the rest of a sequence begun is waited for: a terminal's answer
// split on its way (over a slow link, or past the wait for answers at start)
// must not end as keys.
constexpr uint64_t kSequenceWait = 1000 * kMs;

std::optional<Key> KeyForSym(TermKeySym sym) {
  switch (sym) {
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL:  // what the Backspace key sends on most terminals
      return Key::Backspace;
    case TERMKEY_SYM_TAB:
      return Key::Tab;
    case TERMKEY_SYM_ENTER:
      return Key::Enter;
    case TERMKEY_SYM_ESCAPE:
      return Key::Escape;
    case TERMKEY_SYM_SPACE:
      return Key::Space;
    case TERMKEY_SYM_UP:
      return Key::Up;
    case TERMKEY_SYM_DOWN:
      return Key::Down;
    case TERMKEY_SYM_LEFT:
      return Key::Left;
    case TERMKEY_SYM_RIGHT:
      return Key::Right;
    case TERMKEY_SYM_INSERT:
      return Key::Insert;
    case TERMKEY_SYM_DELETE:
      return Key::Delete;
    case TERMKEY_SYM_PAGEUP:
      return Key::PageUp;
    case TERMKEY_SYM_PAGEDOWN:
      return Key::PageDown;
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND:  // the same key on a VT220 layout
      return Key::Home;
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT:
      return Key::End;
    case TERMKEY_SYM_KPENTER:
      return Key::KeypadEnter;
    case TERMKEY_SYM_KPPLUS:
      return Key::KeypadPlus;
    case TERMKEY_SYM_KPMINUS:
      return Key::KeypadMinus;
    case TERMKEY_SYM_KPMULT:
      return Key::KeypadMultiply;
    case TERMKEY_SYM_KPDIV:
      return Key::KeypadDivide;
    case TERMKEY_SYM_KPPERIOD:
      return Key::KeypadPeriod;
    default:
      if (sym >= TERMKEY_SYM_KP0 && sym <= TERMKEY_SYM_KP9) {
        return static_cast<Key>(static_cast<int>(Key::Keypad0) + (sym - TERMKEY_SYM_KP0));
      }
      return std::nullopt;
  }
}

// rxvt marks Ctrl on its ESC [ n ~ keys by ending them in ^, Ctrl+Shift by
// @, which the library does not know: the same keys in xterm's form, with
// the modifier as a parameter (ESC [ 17 ^, Ctrl+F6, is ESC [ 17 ; 5 ~). An
// Escape before it (Alt) stays.
std::string RxvtModifiersAsXterm(const std::string& piece) {
  const size_t csi = piece.starts_with("\x1b\x1b[") ? 1 : 0;
  if (!piece.starts_with(csi ? "\x1b\x1b[" : "\x1b[") || piece.size() < csi + 4) return piece;
  const char last = piece.back();
  if (last != '^' && last != '@') return piece;
  for (size_t i = csi + 2; i + 1 < piece.size(); ++i) {
    if (piece[i] < '0' || piece[i] > '9') return piece;
  }
  return piece.substr(0, piece.size() - 1) + (last == '^' ? ";5~" : ";6~");
}

}  // namespace

std::optional<KeyPress> TermKeyPress(const TermKeyKey& key, bool rxvtFunctionKeys) {
  Modifiers m;
  m.shift = key.modifiers & TERMKEY_KEYMOD_SHIFT;
  m.alt = key.modifiers & TERMKEY_KEYMOD_ALT;
  m.ctrl = key.modifiers & TERMKEY_KEYMOD_CTRL;
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE: {
      char32_t c = static_cast<char32_t>(key.code.codepoint);
      // With Ctrl or Alt a terminal sends a letter's lower case; Shift is in
      // the modifiers where it can tell at all.
      if ((m.ctrl || m.alt) && c >= 'A' && c <= 'Z') {
        c = c - 'A' + 'a';
        m.shift = true;
      }
      if (c >= 0x80) return std::nullopt;  // no key of the US layout types it
      auto typed = KeyForCharacter(static_cast<uint8_t>(c));
      if (!typed) return std::nullopt;
      typed->modifiers.shift = typed->modifiers.shift || m.shift;
      typed->modifiers.ctrl = typed->modifiers.ctrl || m.ctrl;
      typed->modifiers.alt = m.alt;
      return typed;
    }
    case TERMKEY_TYPE_FUNCTION: {
      // rxvt's Shift+F1 and Shift+F2 send F11's and F12's codes, so its
      // F13-F20 are Shift+F3-F10.
      if (rxvtFunctionKeys && key.code.number >= 13 && key.code.number <= 20) {
        m.shift = true;
        return KeyPress{static_cast<Key>(static_cast<int>(Key::F1) + key.code.number - 11), m};
      }
      // Terminal descriptions number the shifted function keys on: F13-F24
      // are Shift+F1-F12, then Ctrl, Ctrl+Shift and Alt.
      const int number = key.code.number - 1;
      if (number < 0 || number >= 60) return std::nullopt;
      const int group = number / 12;
      m.shift = m.shift || group == 1 || group == 3;
      m.ctrl = m.ctrl || group == 2 || group == 3;
      m.alt = m.alt || group == 4;
      return KeyPress{static_cast<Key>(static_cast<int>(Key::F1) + number % 12), m};
    }
    case TERMKEY_TYPE_KEYSYM: {
      const auto position = key.code.sym == TERMKEY_SYM_CANCEL ? std::optional(Key::Cancel) : KeyForSym(key.code.sym);
      if (!position) return std::nullopt;
      // Escape typed twice in a hurry arrives as Alt+Escape.
      if (position == Key::Escape) m.alt = false;
      // Keypad keys reach a terminal program as such only in the keypad's
      // application mode, where they stand for its digits.
      m.numLock = true;
      return KeyPress{*position, m};
    }
    default:
      return std::nullopt;
  }
}

TermKeyDecoder::TermKeyDecoder(const char* term, std::function<bool(const KeyPress&)> hostKey)
    : term_(term && *term ? term : "xterm"), rxvt_(term_.rfind("rxvt", 0) == 0), hostKey_(std::move(hostKey)) {
  // Abstract: the library touches no terminal of its own; the host owns its
  // settings and reads its bytes. Started, it writes nothing (no descriptor).
  Restart();
}

TermKeyDecoder::~TermKeyDecoder() {
  if (tk_) termkey_destroy(tk_);
}

void TermKeyDecoder::Feed(const char* bytes, size_t size, uint64_t now, InputSink& sink) {
  std::vector<std::string> pieces;
  for (size_t i = 0; i < size; ++i) guard_.Take(static_cast<uint8_t>(bytes[i]), pieces);
  Decode(pieces, sink);
  if (!guard_.Holding()) {
    partialSince_.reset();
  } else if (!partialSince_) {
    partialSince_ = now;
  }
}

void TermKeyDecoder::Expire(uint64_t now, InputSink& sink) {
  const auto deadline = Deadline();
  if (!deadline || now < *deadline) return;
  std::vector<std::string> pieces;
  guard_.Expire(pieces);
  Decode(pieces, sink);
  partialSince_.reset();
}

std::optional<uint64_t> TermKeyDecoder::Deadline() const {
  if (!tk_ || !partialSince_) return std::nullopt;
  // A sequence begun waits for its rest; an introducer alone, which may be a
  // key itself (Escape), the library's wait.
  if (guard_.SequenceBegun()) return *partialSince_ + kSequenceWait;
  return *partialSince_ + static_cast<uint64_t>(termkey_get_waittime(tk_)) * kMs;
}

void TermKeyDecoder::Decode(const std::vector<std::string>& pieces, InputSink& sink) {
  for (const std::string& taken : pieces) {
    if (!tk_) return;
    const std::string piece = rxvt_ ? RxvtModifiersAsXterm(taken) : taken;
    // Each piece is whole and decoded alone: the library is left holding
    // nothing to join with the next one.
    termkey_push_bytes(tk_, piece.data(), piece.size());
    // Every key takes at least one byte: more keys than bytes would be the
    // library going round in circles.
    size_t keysLeft = piece.size();
    bool force = false;
    for (;;) {
      TermKeyKey key{};
      const TermKeyResult result = force ? termkey_getkey_force(tk_, &key) : termkey_getkey(tk_, &key);
      if (result == TERMKEY_RES_AGAIN && !force) {
        force = true;
        continue;
      }
      if (result != TERMKEY_RES_KEY) break;
      if (keysLeft-- == 0) {
        Restart();
        break;
      }
      const auto press = TermKeyPress(key, rxvt_);
      if (press && !(hostKey_ && hostKey_(*press))) PressKey(*press, sink);
    }
  }
}

void TermKeyDecoder::Restart() {
  if (tk_) termkey_destroy(tk_);
  tk_ = termkey_new_abstract(term_.c_str(), TERMKEY_FLAG_NOTERMIOS);
  if (!tk_) tk_ = termkey_new_abstract("xterm", TERMKEY_FLAG_NOTERMIOS);
}

}  // namespace frame
