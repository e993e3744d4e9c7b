#include "frame/term/term_keys.h"

#include <gtest/gtest.h>

#include <string>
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
      {"\x1b[15;5~", {Ext(0x62)}},
      {"\x1b[1;3P", {Ext(0x68)}},
      // Several keys in one read, as a fast typist or a paste gives them.
      {"ab\x1b[Cz", {Code('a', 0x1E), Code('b', 0x30), Ext(0x4D), Code('z', 0x2C)}},
      // Characters no US key types give nothing.
      {"\xc3\xa9", {}},
  };
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    for (const Case& c : cases) {
      TermKeyDecoder decoder(term);
      Recorder sink;
      decoder.Feed(c.bytes, std::string(c.bytes).size(), 0, sink);
      decoder.Expire(1000 * kMs, sink);
      EXPECT_EQ(Show(sink.keys), Show(c.expected))
          << term << ": bytes " << testing::PrintToString(std::string(c.bytes));
    }
  }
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

}  // namespace
}  // namespace frame
