// Output files: nothing at the path changes until the whole file is written
// and committed; a failure or a discard leaves it as it was, with nothing
// beside it; streams are written straight in.
#include "frame/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using frame::OutputFile;

class OutputFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Put(const std::string& name, const std::string& content) const { std::ofstream(Path(name)) << content; }
  std::string Content(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return in ? all.str() : "(missing)";
  }
  // Every name in the folder, hidden ones too.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }

  const testing_support::TempDir temp_;
  const fs::path& dir_ = temp_.Path();
};

TEST_F(OutputFileTest, ThePathChangesOnlyAtCommit) {
  struct Case {
    const char* name;
    const char* path;  // what is opened
    bool existing;     // whether old.bin holds "old" first
    bool viaLink;      // path is a link to old.bin
  };
  const Case cases[] = {
      {"a new name", "new.bin", false, false},
      {"an existing file", "old.bin", true, false},
      {"a link to a file: the file is replaced, the link kept", "link.bin", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (c.existing) {
      Put("old.bin", "old");
      fs::permissions(Path("old.bin"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    if (c.viaLink) fs::create_symlink("old.bin", Path("link.bin"));
    const std::set<std::string> before = Names();
    const std::string shown = c.existing ? "old" : "(missing)";
    const std::string target = c.existing ? "old.bin" : c.path;

    OutputFile out;
    ASSERT_EQ(out.Open(Path(c.path)), "");
    EXPECT_FALSE(out.IsStream());
    std::string big(200'000, 'x');  // past the buffer, straight to the file
    EXPECT_TRUE(out.Write("new", 3));
    EXPECT_TRUE(out.Write(big.data(), big.size()));
    EXPECT_EQ(Content(target), shown) << "before the close";
    EXPECT_EQ(out.Close(), "");
    EXPECT_EQ(Content(target), shown) << "before the commit";
    EXPECT_EQ(out.Commit(), "");
    EXPECT_EQ(Content(target), "new" + big);
    std::set<std::string> after = before;
    after.insert(target);
    EXPECT_EQ(Names(), after) << "something was left beside it";
    if (c.viaLink) {
      EXPECT_TRUE(fs::is_symlink(Path("link.bin")));
    }
    if (c.existing) {
      EXPECT_EQ(fs::status(Path("old.bin")).permissions() & fs::perms::all, fs::perms(0640)) << "permissions lost";
    }
  }
}

TEST_F(OutputFileTest, AFailureOrADiscardLeavesThePathAsItWas) {
  Put("old.bin", "old");
  const std::string big(50'000, 'y');
  {
    // A write that fails part way, as on a full disk.
    OutputFile out;
    ASSERT_EQ(out.Open(Path("old.bin")), "");
    {
      testing_support::FileSizeLimit limit(10'000);
      for (int i = 0; i < 4 && out.Write(big.data(), big.size()); ++i) {
      }
    }
    EXPECT_FALSE(out.Write("z", 1)) << "a write after a failure succeeded";
    const std::string error = out.Commit();
    EXPECT_EQ(error, "cannot write " + Path("old.bin") + ": File too large");
    EXPECT_EQ(out.ErrorNumber(), EFBIG);
  }
  EXPECT_EQ(Content("old.bin"), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"old.bin"});
  {
    OutputFile out;
    ASSERT_EQ(out.Open(Path("old.bin")), "");
    ASSERT_EQ(out.Open(Path("new.bin")), "");  // opening again drops the first
    EXPECT_TRUE(out.Write(big.data(), big.size()));
    out.Discard();
  }
  {
    OutputFile out;
    ASSERT_EQ(out.Open(Path("new.bin")), "");
    EXPECT_TRUE(out.Write(big.data(), big.size()));
  }  // destroyed without a commit
  EXPECT_EQ(Content("old.bin"), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"old.bin"});
}

TEST_F(OutputFileTest, PathsThatCannotBeWrittenAreKnownAtOpen) {
  fs::create_directory(dir_ / "sub");
  fs::create_symlink("nowhere.bin", Path("dangling.bin"));
  Put("old.bin", "old");
  struct Case {
    std::string path;
    std::string reason;
    OutputFile::Mode mode = OutputFile::Mode::Replace;
  };
  const Case cases[] = {
      {Path("missing/x.bin"), "No such file or directory"},
      {Path("sub"), "Is a directory"},
      {Path("old.bin/x.bin"), "Not a directory"},
      {Path("dangling.bin"), "a symbolic link to nothing"},
      {Path("old.bin"), "File exists", OutputFile::Mode::Exclusive},
      {"/dev/fd/987", "Bad file descriptor"},
      {"", "No such file or directory"},
  };
  for (const Case& c : cases) {
    OutputFile out;
    EXPECT_EQ(out.Open(c.path, c.mode), "cannot write " + c.path + ": " + c.reason);
    EXPECT_FALSE(out.IsOpen()) << c.path;
  }
  EXPECT_EQ(Content("old.bin"), "old");
  EXPECT_EQ(Names(), (std::set<std::string>{"dangling.bin", "old.bin", "sub"}));
}

TEST_F(OutputFileTest, ExclusiveMakesTheFileAtOnceAndRemovesItUnlessCommitted) {
  {
    OutputFile out;
    ASSERT_EQ(out.Open(Path("shot.bin"), OutputFile::Mode::Exclusive), "");
    EXPECT_TRUE(fs::exists(Path("shot.bin")));
    EXPECT_TRUE(out.Write("abc", 3));
    EXPECT_EQ(out.Commit(), "");
  }
  EXPECT_EQ(Content("shot.bin"), "abc");
  {
    OutputFile out;
    ASSERT_EQ(out.Open(Path("other.bin"), OutputFile::Mode::Exclusive), "");
  }
  EXPECT_EQ(Names(), std::set<std::string>{"shot.bin"});
}

TEST_F(OutputFileTest, StreamsAreWrittenStraightIn) {
  // A pipe named by its descriptor: the bytes arrive as written, no rename.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  {
    OutputFile out;
    ASSERT_EQ(out.Open("/dev/fd/" + std::to_string(pipeEnds[1])), "");
    EXPECT_TRUE(out.IsStream());
    EXPECT_TRUE(out.Write("through", 7));
    EXPECT_EQ(out.Commit(), "");
  }
  ::close(pipeEnds[1]);
  char got[16] = {};
  EXPECT_EQ(::read(pipeEnds[0], got, sizeof got), 7);
  EXPECT_STREQ(got, "through");
  ::close(pipeEnds[0]);
  // A FIFO in the folder, with its reader already there.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    OutputFile out;
    ASSERT_EQ(out.Open(Path("fifo")), "");
    EXPECT_TRUE(out.IsStream());
    EXPECT_TRUE(out.Write("fifo", 4));
    EXPECT_EQ(out.Commit(), "");
  }
  EXPECT_EQ(::read(reader, got, sizeof got), 4);
  ::close(reader);
  EXPECT_EQ(fs::status(Path("fifo")).type(), fs::file_type::fifo);
  EXPECT_EQ(Names(), std::set<std::string>{"fifo"});
  // A device that takes nothing: the failure names it, and it stays a device.
  {
    OutputFile out;
    ASSERT_EQ(out.Open("/dev/full"), "");
    out.Write("x", 1);
    EXPECT_EQ(out.Commit(), "cannot write /dev/full: No space left on device");
  }
  EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character);
}

// What a signal handler calls: the unfinished files go, the finished stay.
TEST_F(OutputFileTest, RemoveUnfinishedOutputsTakesOnlyUnfinishedFiles) {
  Put("old.bin", "old");
  OutputFile done;
  ASSERT_EQ(done.Open(Path("done.bin")), "");
  EXPECT_TRUE(done.Write("done", 4));
  ASSERT_EQ(done.Commit(), "");
  OutputFile pending;
  ASSERT_EQ(pending.Open(Path("old.bin")), "");
  EXPECT_TRUE(pending.Write("new", 3));
  EXPECT_EQ(Names().size(), 3u);
  frame::RemoveUnfinishedOutputs();
  EXPECT_EQ(Names(), (std::set<std::string>{"done.bin", "old.bin"}));
  EXPECT_EQ(Content("old.bin"), "old");
  EXPECT_EQ(Content("done.bin"), "done");
}

}  // namespace
