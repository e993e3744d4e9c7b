#include "frame/hosts/term/term_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frame {
namespace {

constexpr uint64_t kMs = 1'000'000;

// What reaches the PC: keys in order, a break as the word FFFFh.
struct Recorder final : InputSink {
  std::vector<BiosKey> keys;
  void PushKey(uint8_t character, uint8_t scan) override { keys.push_back(BiosKey{character, scan}); }
  void Break() override { keys.push_back(BiosKey{0xFF, 0xFF}); }
};

constexpr BiosKey kBreak{0xFF, 0xFF};
BiosKey Code(uint8_t character, uint8_t scan) { return BiosKey{character, scan}; }
BiosKey Ext(uint8_t scan) { return BiosKey{0, scan}; }

std::string Show(const std::vector<BiosKey>& keys) {
  std::string out;
  for (const BiosKey& k : keys) out += "(" + std::to_string(k.character) + "," + std::to_string(k.scan) + ")";
  return out.empty() ? "nothing" : out;
}

struct Case {
  const char* bytes;
  std::vector<BiosKey> expected;
};

// The bytes terminals send for each key, decoded by the library and turned
// into the codes the BIOS gives for the same key in the window.
TEST(TermKeys, BytesBecomeTheBiosCodes) {
  const std::vector<Case> cases = {
      // Characters come back to their US key positions, Shift where it takes one.
      {"a", {Code('a', 0x1E)}},
      {"A", {Code('A', 0x1E)}},
      {"z", {Code('z', 0x2C)}},
      {"1", {Code('1', 0x02)}},
      {"!", {Code('!', 0x02)}},
      {"+", {Code('+', 0x0D)}},
      {"~", {Code('~', 0x29)}},
      {"/", {Code('/', 0x35)}},
      {" ", {Code(' ', 0x39)}},
      {"\r", {Code(0x0D, 0x1C)}},
      {"\t", {Code(0x09, 0x0F)}},
      {"\x7f", {Code(0x08, 0x0E)}},
      // Ctrl and Alt with letters; Ctrl+C is the break.
      {"\x01", {Code(0x01, 0x1E)}},
      {"\x1a", {Code(0x1A, 0x2C)}},
      {"\x03", {kBreak}},
      {"\x1bx", {Ext(0x2D)}},
      {"\x1bX", {Ext(0x2D)}},
      // Cursor keys in both forms terminals use, and with a modifier.
      {"\x1b[C", {Ext(0x4D)}},
      {"\x1bOC", {Ext(0x4D)}},
      {"\x1b[A", {Ext(0x48)}},
      {"\x1bOB", {Ext(0x50)}},
      {"\x1b[D", {Ext(0x4B)}},
      {"\x1b[1;5C", {Ext(0x74)}},
      {"\x1b[5~", {Ext(0x49)}},
      {"\x1b[6~", {Ext(0x51)}},
      {"\x1b[1~", {Ext(0x47)}},
      {"\x1b[H", {Ext(0x47)}},
      {"\x1b[4~", {Ext(0x4F)}},
      {"\x1b[F", {Ext(0x4F)}},
      {"\x1b[2~", {Ext(0x52)}},
      {"\x1b[3~", {Ext(0x53)}},
      // Function keys: F1-F4 as SS3, the rest as CSI numbers.
      {"\x1bOP", {Ext(0x3B)}},
      {"\x1bOS", {Ext(0x3E)}},
      {"\x1b[15~", {Ext(0x3F)}},
      {"\x1b[21~", {Ext(0x44)}},
      {"\x1b[1;2P", {Ext(0x54)}},
      {"\x1b[1;5R", {Ext(0x60)}},
      {"\x1b[15;5~", {Ext(0x62)}},
      {"\x1b[1;3P", {Ext(0x68)}},
      // Several keys in one read, as a fast typist or a paste gives them.
      {"ab\x1b[Cz", {Code('a', 0x1E), Code('b', 0x30), Ext(0x4D), Code('z', 0x2C)}},
      // Characters no US key types give nothing.
      {"\xc3\xa9", {}},
      // What no key sends is dropped whole, and the key after it counts: the
      // forms libtermkey crashes on or answers with a key it never filled in,
      {"\x1b[ Aa", {Code('a', 0x1E)}},
      {"\x1b[$Aa", {Code('a', 0x1E)}},
      {"\x1b[?$Sa", {Code('a', 0x1E)}},
      {"\x1b[?Aa", {Code('a', 0x1E)}},
      {"\x1b[ua\x1b[27;;;~a", {Code('a', 0x1E), Code('a', 0x1E)}},
      // a terminal's answers to queries (DA1, kitty graphics, a colour, DECRQSS),
      {"\x1b[?63;1;2;4ca", {Code('a', 0x1E)}},
      {"\x1b_Gi=31;OK\x1b\\a", {Code('a', 0x1E)}},
      {"\x1b]11;rgb:0000/0000/0000\x07"
       "a",
       {Code('a', 0x1E)}},
      {"\x1bP1$r0m\x1b\\a", {Code('a', 0x1E)}},
      // numbers too long for any key, a mouse report (whatever its three
      // bytes), a cursor-position report, which reads as F3 but for its
      // numbers,
      {"\x1b[1;123456789012Ca", {Code('a', 0x1E)}},
      {"\x1b[M !!a", {Code('a', 0x1E)}},
      {"\x1b[M\xe0\xff\x9b"
       "a",
       {Code('a', 0x1E)}},
      {"\x1b[12;40Ra\x1b[1;40Ra\x1b[12;5Ra", {Code('a', 0x1E), Code('a', 0x1E), Code('a', 0x1E)}},
      // and the eight-bit controls, which the library would take for keys
      // (0x9B is CSI, 0x8F SS3), with all they introduce; inside a character
      // the same bytes are only its own.
      {"\x9b"
       "Aa\x9b A\x9b"
       "1;5Ca",
       {Code('a', 0x1E), Code('a', 0x1E)}},
      {"\x8fPa", {Code('a', 0x1E)}},
      {"\x90q#0\x9c"
       "a\x9d"
       "0;t\x1b\\a",
       {Code('a', 0x1E), Code('a', 0x1E)}},
      {"\xc3\x9b"
       "A\xe2\x9c\x9c"
       "a",
       {Code('A', 0x1E), Code('a', 0x1E)}},
      // A control character cuts a sequence short and counts; a sequence
      // still cut short after the wait is dropped; an introducer alone is Alt
      // with its character.
      {"\x1b[1;\x03", {kBreak}},
      {"\x1b[1;", {}},
      {"\x1bO", {Ext(0x18)}},
      {"\x1bP", {Ext(0x19)}},
  };
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    for (const Case& c : cases) {
      const std::string bytes = c.bytes;
      // All in one read, and a byte a millisecond as over a slow link.
      for (const bool oneByOne : {false, true}) {
        TermKeyDecoder decoder(term);
        Recorder sink;
        uint64_t now = 0;
        for (size_t at = 0; at < bytes.size(); at += oneByOne ? 1 : bytes.size()) {
          decoder.Feed(bytes.data() + at, oneByOne ? 1 : bytes.size(), now, sink);
          now += kMs;
          decoder.Expire(now, sink);
        }
        decoder.Expire(now + 1000 * kMs, sink);
        EXPECT_EQ(Show(sink.keys), Show(c.expected))
            << term << (oneByOne ? ", one by one" : "") << ": bytes " << testing::PrintToString(bytes);
      }
    }
  }
}

// terminfo's strings: \E, ^X, \ooo and the escaped punctuation.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^' && i + 1 < text.size()) {
      out += static_cast<char>(text[++i] & 0x1F);
    } else if (c == '\\' && i + 1 < text.size()) {
      const char e = text[++i];
      if (e == 'E' || e == 'e') {
        out += '\x1b';
      } else if (e >= '0' && e <= '7') {
        int value = 0;
        for (int n = 0; n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n)
          value = value * 8 + (text[i++] - '0');
        --i;
        out += static_cast<char>(value);
      } else {
        out += e;
      }
    } else {
      out += c;
    }
  }
  return out;
}

// Each key a terminal's description lists, as the terminal sends it, comes
// through as that key: the guard in front of the library lets every one pass
// whole (the Linux console's F1 is ESC [ [ A, rxvt's Shift+Delete ESC [ 3 $).
TEST(TermKeys, EveryKeyInTheTerminalsDescriptionsComesThrough) {
  const std::map<std::string, std::pair<Key, Modifiers>> named = {
      {"kcuu1", {Key::Up, {}}},
      {"kcud1", {Key::Down, {}}},
      {"kcub1", {Key::Left, {}}},
      {"kcuf1", {Key::Right, {}}},
      {"khome", {Key::Home, {}}},
      {"kend", {Key::End, {}}},
      {"kich1", {Key::Insert, {}}},
      {"kdch1", {Key::Delete, {}}},
      {"kpp", {Key::PageUp, {}}},
      {"knp", {Key::PageDown, {}}},
      {"kDC", {Key::Delete, {.shift = true}}},
      {"kIC", {Key::Insert, {.shift = true}}},
      {"kHOM", {Key::Home, {.shift = true}}},
      {"kEND", {Key::End, {.shift = true}}},
      {"kLFT", {Key::Left, {.shift = true}}},
      {"kRIT", {Key::Right, {.shift = true}}},
  };
  for (const char* term : {"xterm-256color", "tmux-256color", "screen", "linux", "rxvt-unicode", "vt100"}) {
    std::FILE* pipe = ::popen((std::string("infocmp -1 -x ") + term + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int checked = 0;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string text = line;
      const size_t equals = text.find('=');
      if (text.size() < 3 || text[0] != '\t' || text[1] != 'k' || equals == std::string::npos) continue;
      const std::string name = text.substr(1, equals - 1);
      const std::string bytes = Unescape(text.substr(equals + 1, text.rfind(',') - equals - 1));
      std::optional<BiosKey> expected;
      if (const auto it = named.find(name); it != named.end()) {
        expected = TranslateKey(it->second.first, it->second.second);
      } else if (name.size() >= 3 && name.compare(0, 2, "kf") == 0 &&
                 std::isdigit(static_cast<unsigned char>(name[2]))) {
        // F13-F24 are Shift with F1-F12, F25-F36 Ctrl, F37-F48 both, F49-F60 Alt;
        // rxvt's F13-F20 are Shift with F3-F10 (its Shift+F1 and F2 send F11 and F12).
        const int number = std::stoi(name.substr(2)) - 1;
        if (number < 0 || number >= 60) continue;  // kf0 is F10 on some terminals, F0 on others
        const int group = number / 12;
        const Modifiers m{.shift = group == 1 || group == 3, .ctrl = group == 2 || group == 3, .alt = group == 4};
        const bool rxvt = std::string(term).rfind("rxvt", 0) == 0 && number >= 12 && number < 20;
        expected = rxvt ? TranslateKey(static_cast<Key>(static_cast<int>(Key::F1) + number - 10), {.shift = true})
                        : TranslateKey(static_cast<Key>(static_cast<int>(Key::F1) + number % 12), m);
      } else {
        continue;
      }
      TermKeyDecoder decoder(term);
      Recorder sink;
      decoder.Feed(bytes.data(), bytes.size(), 0, sink);
      decoder.Expire(1000 * kMs, sink);
      EXPECT_EQ(Show(sink.keys), Show(expected ? std::vector<BiosKey>{*expected} : std::vector<BiosKey>{}))
          << term << " " << name << ": bytes " << testing::PrintToString(bytes);
      ++checked;
    }
    ::pclose(pipe);
    EXPECT_GT(checked, 10) << "no key descriptions read for " << term << " (infocmp missing?)";
  }
}

// What rxvt-unicode sends (read off a real one, keys typed by xdotool): its
// shifted function keys numbered on from F11, and Ctrl marked by a final ^,
// Ctrl+Shift by @. Elsewhere the same bytes keep their xterm meaning.
TEST(TermKeys, RxvtsFunctionKeysAndModifierMarks) {
  const std::vector<std::pair<const char*, std::vector<BiosKey>>> cases = {
      {"\x1b[17~", {Ext(0x40)}},                   // F6
      {"\x1b[25~", {Ext(0x56)}},                   // Shift+F3
      {"\x1b[29~", {Ext(0x59)}},                   // Shift+F6
      {"\x1b[34~", {Ext(0x5D)}},                   // Shift+F10
      {"\x1b[17^", {Ext(0x63)}},                   // Ctrl+F6
      {"\x1b[29^", {Ext(0x63)}},                   // Ctrl+Shift+F6: as Ctrl+F6, as in the window
      {"\x1b\x1b[17~", {Ext(0x6D)}},               // Alt+F6
      {"\x1b\x1b[17^", {Ext(0x6D)}},               // Alt+Ctrl+F6, as xterm's ESC [ 17 ; 7 ~
      {"\x1b[6^", {Ext(0x76)}},                    // Ctrl+Page Down
      {"\x1b[5@a", {Ext(0x84), Code('a', 0x1E)}},  // Ctrl+Shift+Page Up, as Ctrl+Page Up
  };
  for (const auto& [bytes, expected] : cases) {
    TermKeyDecoder decoder("rxvt-unicode-256color");
    Recorder sink;
    decoder.Feed(bytes, std::strlen(bytes), 0, sink);
    decoder.Expire(1000 * kMs, sink);
    EXPECT_EQ(Show(sink.keys), Show(expected)) << "bytes " << testing::PrintToString(std::string(bytes));
  }
  // Shift+F6 is the host's key for the view before, in rxvt as anywhere.
  std::vector<KeyPress> hostKeys;
  TermKeyDecoder decoder("rxvt-unicode-256color", [&](const KeyPress& press) {
    hostKeys.push_back(press);
    return true;
  });
  Recorder sink;
  decoder.Feed("\x1b[29~", 5, 0, sink);
  ASSERT_EQ(hostKeys.size(), 1u);
  EXPECT_EQ(hostKeys[0].key, Key::F6);
  EXPECT_TRUE(hostKeys[0].modifiers.shift);
  // xterm's F16 is Shift+F4.
  TermKeyDecoder xterm("xterm-256color");
  Recorder xtermSink;
  xterm.Feed("\x1b[29~", 5, 0, xtermSink);
  EXPECT_EQ(Show(xtermSink.keys), Show({Ext(0x57)}));
}

// A lone Escape is the key only once the wait for the rest of a sequence has
// passed; the rest arriving in time makes it part of the sequence.
TEST(TermKeys, EscapeWaitsBrieflyForTheRestOfASequence) {
  {
    TermKeyDecoder decoder("xterm-256color");
    Recorder sink;
    decoder.Feed("\x1b", 1, 0, sink);
    ASSERT_TRUE(decoder.Deadline().has_value());
    EXPECT_GT(*decoder.Deadline(), 10 * kMs);
    EXPECT_LE(*decoder.Deadline(), 100 * kMs);
    decoder.Expire(5 * kMs, sink);
    EXPECT_EQ(Show(sink.keys), "nothing");
    decoder.Expire(*decoder.Deadline(), sink);
    EXPECT_EQ(Show(sink.keys), Show({Code(0x1B, 0x01)}));
    EXPECT_FALSE(decoder.Deadline().has_value());
  }
  {
    TermKeyDecoder decoder("xterm-256color");
    Recorder sink;
    decoder.Feed("\x1b", 1, 0, sink);
    decoder.Feed("[", 1, 5 * kMs, sink);
    decoder.Feed("C", 1, 10 * kMs, sink);
    decoder.Expire(1000 * kMs, sink);
    EXPECT_EQ(Show(sink.keys), Show({Ext(0x4D)}));
  }
  {
    // Escape pressed twice in a hurry still quits a program.
    TermKeyDecoder decoder("xterm-256color");
    Recorder sink;
    decoder.Feed("\x1b\x1b", 2, 0, sink);
    decoder.Expire(1000 * kMs, sink);
    EXPECT_EQ(Show(sink.keys), Show({Code(0x1B, 0x01)}));
  }
}

// A sequence begun waits longer for its rest than an Escape alone: a
// terminal's answer split on its way is dropped whole, and a key's sequence
// split so is still the key; past that wait, what comes counts on its own.
TEST(TermKeys, ASequenceBegunWaitsForItsRest) {
  struct Part {
    uint64_t ms;
    const char* bytes;
  };
  struct TimedCase {
    std::vector<Part> parts;
    std::vector<BiosKey> expected;
  };
  const std::vector<TimedCase> cases = {
      {{{0, "\x1b[?62;"}, {300, "4;22c"}}, {}},
      {{{0, "\x1b[12;4"}, {300, "0R"}}, {}},
      {{{0, "\x1b[M"}, {300, " !!"}}, {}},
      {{{0, "\x1b_Gi=31;"}, {300, "OK\x1b\\"}}, {}},
      {{{0, "\x1b[1;"}, {300, "5C"}}, {Ext(0x74)}},
      {{{0, "\x1b[1;"}, {1100, "a"}}, {Code('a', 0x1E)}},
      {{{0, "\x1b"}, {300, "a"}}, {Code(0x1B, 0x01), Code('a', 0x1E)}},
      // An eight-bit control's sequence comes whole, or is a pasted binary's.
      {{{0, "\x9b\x8f"}, {300, "a"}}, {Code('a', 0x1E)}},
  };
  for (const TimedCase& c : cases) {
    TermKeyDecoder decoder("xterm-256color");
    Recorder sink;
    std::string trace;
    for (const Part& part : c.parts) {
      const uint64_t now = part.ms * kMs;
      // As the host does: woken at each deadline before the bytes come.
      while (decoder.Deadline() && *decoder.Deadline() <= now) decoder.Expire(*decoder.Deadline(), sink);
      decoder.Feed(part.bytes, std::strlen(part.bytes), now, sink);
      decoder.Expire(now, sink);
      trace += testing::PrintToString(std::string(part.bytes)) + " at " + std::to_string(part.ms) + " ms; ";
    }
    decoder.Expire(10'000 * kMs, sink);
    EXPECT_EQ(Show(sink.keys), Show(c.expected)) << trace;
  }
}

}  // namespace
}  // namespace frame
