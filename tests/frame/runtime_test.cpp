// The runtime services: the key protocol, the stop and its report, record
// files, random numbers, case folding.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>

#include "frame/arith.h"
#include "frame/record_file.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::ExitCodeOf;

// "Runtime error NNN at SSSS:OOOO." and a line end, the location in upper-case hex.
bool IsReportLine(std::string_view line, std::string_view code) {
  const std::string prefix = "Runtime error " + std::string(code) + " at ";
  if (line.size() != prefix.size() + 11 || !line.starts_with(prefix) || !line.ends_with(".\n")) return false;
  const std::string_view where = line.substr(prefix.size(), 9);
  for (size_t i = 0; i < where.size(); ++i) {
    const char c = where[i];
    const bool ok = i == 4 ? c == ':' : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (!ok) return false;
  }
  return true;
}

std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find('\n') + 1); }
using testing_support::TestMachine;

TEST(Keys, AnExtendedKeyGivesZeroThenItsScanCode) {
  TestMachine t;
  EXPECT_FALSE(frame::KeyAvailable());
  t.machine.PushKey(0, 0x48);
  t.machine.PushKey('a', 0x1E);
  ASSERT_TRUE(frame::KeyAvailable());
  EXPECT_EQ(frame::ReadKeyCode(), 0);
  EXPECT_TRUE(frame::KeyAvailable()) << "the scan code must be seen waiting";
  EXPECT_EQ(frame::ReadKeyCode(), 0x48);
  EXPECT_EQ(frame::ReadKeyCode(), 'a');
  EXPECT_FALSE(frame::KeyAvailable());
}

TEST(Keys, TheBufferHoldsFifteenKeysInOrderAndDropsTheRest) {
  TestMachine t;
  for (int i = 0; i < 20; ++i) t.machine.PushKey(static_cast<uint8_t>('a' + i), 0);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(frame::ReadKeyCode(), 'a' + i);
  EXPECT_FALSE(frame::KeyAvailable());
}

TEST(Keys, ABreakIsSeenWaitingAndTheNextReadEndsWith255) {
  TestMachine t;
  t.machine.PushKey(0, 0x4D);
  EXPECT_EQ(frame::ReadKeyCode(), 0);
  t.machine.Break();
  EXPECT_TRUE(frame::KeyAvailable());
  EXPECT_EQ(ExitCodeOf([] { frame::ReadKeyCode(); }), 255);
  EXPECT_EQ(t.ErrorOutput(), "") << "a break writes no report";
}

TEST(Stop, ReportsTheErrorInTheRuntimeFormat) {
  TestMachine t;
  EXPECT_EQ(ExitCodeOf([] { frame::RunError(100); }), 100);
  EXPECT_TRUE(IsReportLine(t.ErrorOutput(), "100")) << t.ErrorOutput();
}

TEST(Stop, DivisionFaultsAreError200AndQuotientsTruncateTowardZero) {
  TestMachine t;
  EXPECT_EQ(frame::Div16(-7, 2), -3);
  EXPECT_EQ(frame::Div16(7, -2), -3);
  EXPECT_EQ(frame::Div16(-32768, 1), -32768);
  EXPECT_EQ(frame::Div16(32767, -1), -32767);
  EXPECT_EQ(ExitCodeOf([] { frame::Div16(5, 0); }), 200);
  EXPECT_EQ(ExitCodeOf([] { frame::Div16(-32768, -1); }), 200);
  EXPECT_TRUE(IsReportLine(FirstLine(t.ErrorOutput()), "200")) << t.ErrorOutput();
}

TEST(Arith, WrapsToSixteenBits) {
  EXPECT_EQ(frame::Wrap16(32768), -32768);
  EXPECT_EQ(frame::Wrap16(126 * 261), -32650);
  EXPECT_EQ(frame::Wrap16(-32769), 32767);
  EXPECT_EQ(frame::WrapU16(-1), 65535);
  EXPECT_EQ(frame::WrapU16(320 * 205), 64);
}

class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("anaglyph_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, size_t bytes) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << std::string(bytes, '\x01');
    return path.string();
  }
  std::filesystem::path dir;
  TestMachine t;
};

TEST_F(RecordFiles, ReadsWholeRecordsAndStopsOnEachFailure) {
  const std::string six = Write("six.dat", 12);
  uint8_t buffer[12];
  frame::OpenRecordFile(six.c_str(), 6);
  frame::ReadRecords(buffer, 2);
  frame::CloseRecordFile();
  EXPECT_EQ(buffer[11], 1);

  const std::string shortFile = Write("short.dat", 11);
  EXPECT_EQ(ExitCodeOf([&] {
              frame::OpenRecordFile(shortFile.c_str(), 6);
              frame::ReadRecords(buffer, 2);
            }),
            100);
  t.machine.File().Close();
  const std::string missing = (dir / "missing.dat").string();
  EXPECT_EQ(ExitCodeOf([&] { frame::OpenRecordFile(missing.c_str(), 6); }), 2);
  const std::string inMissingDir = (dir / "nowhere" / "x.dat").string();
  EXPECT_EQ(ExitCodeOf([&] { frame::OpenRecordFile(inMissingDir.c_str(), 6); }), 2);
  const std::string throughFile = six + "/x.dat";
  EXPECT_EQ(ExitCodeOf([&] { frame::OpenRecordFile(throughFile.c_str(), 6); }), 3);
  EXPECT_EQ(ExitCodeOf([&] { frame::OpenRecordFile(dir.c_str(), 6); }), 5) << "a directory is refused";
  EXPECT_EQ(ExitCodeOf([] { frame::CloseRecordFile(); }), 103) << "closing what is not open";
}

TEST(RecordFileErrors, SystemErrorsMapToDosNumbers) {
  struct Case {
    int error;
    uint8_t dos;
  };
  const Case cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4}, {EACCES, 5},
                        {EPERM, 5},  {EISDIR, 5},  {EBADF, 6},        {ENOMEM, 8}, {EIO, 30}};
  for (const Case& c : cases) EXPECT_EQ(frame::DosErrorFromErrno(c.error, true), c.dos) << c.error;
  EXPECT_NE(frame::DosErrorFromErrno(EOVERFLOW, false), 0);
}

TEST(Random, EveryValueIsPossibleAndTheSeedRepeatsTheSequence) {
  TestMachine t;
  t.machine.SetClockSeed(42);
  frame::RandomizeFromClock();
  for (const uint16_t n : {1, 2, 50, 63, 80, 200, 320}) {
    std::set<uint16_t> seen;
    for (int i = 0; i < 40 * n; ++i) {
      const uint16_t v = frame::RandomBelow(n);
      ASSERT_LT(v, n);
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), n) << "n = " << n;
  }
  frame::Random a;
  frame::Random b;
  a.Seed(7);
  b.Seed(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Below(1000), b.Below(1000));
}

TEST(Random, NoModuloBias) {
  // 65536 mod 40000 = 25536: a plain modulo would make 0..25535 twice as likely.
  frame::Random r;
  r.Seed(3);
  constexpr int kDraws = 400000;
  int low = 0;
  for (int i = 0; i < kDraws; ++i) low += r.Below(40000) < 25536;
  EXPECT_NEAR(static_cast<double>(low) / kDraws, 25536.0 / 40000, 0.005);
}

TEST(Text, ToUpperCaseFoldsOnlyTheLowerCaseLetters) {
  for (int c = 0; c < 256; ++c) {
    const auto expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
    EXPECT_EQ(frame::ToUpperCase(static_cast<uint8_t>(c)), expected) << c;
  }
}

}  // namespace
