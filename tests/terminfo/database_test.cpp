// Where the program looks for a terminal's entry and what it makes of what
// it finds there: the search path, the names that can name an entry, the
// files that are no entry, and the entry's own numbers.

#include "terminfo/database.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "terminfo/entry.h"

namespace morvel::terminfo {
namespace {

TEST(TerminfoSearch, FollowsTheEnvironmentThenTheSystem) {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  const auto with = [&](std::vector<std::string> first) {
    first.insert(first.end(), system.begin(), system.end());
    return first;
  };
  const struct {
    const char* name;
    SearchPlaces places;
    std::vector<std::string> directories;
  } cases[] = {
      {"nothing set", {}, system},
      {"TERMINFO", {"/t", nullptr, nullptr, true}, with({"/t"})},
      {"HOME", {nullptr, "/home/u", nullptr, true}, with({"/home/u/.terminfo"})},
      {"an empty HOME", {nullptr, "", nullptr, true}, system},
      {"all three, in order",
       {"/t", "/h", "/a:/b", true},
       with({"/t", "/h/.terminfo", "/a", "/b"})},
      {"an empty element is the system's directory",
       {nullptr, nullptr, "/a::/b", true},
       {"/a", "/usr/share/terminfo", "/b", "/etc/terminfo", "/lib/terminfo"}},
      {"each directory once",
       {"/lib/terminfo", nullptr, "/lib/terminfo", true},
       {"/lib/terminfo", "/etc/terminfo", "/usr/share/terminfo"}},
      {"other rights than the user's", {"/t", "/h", "/a", false}, system},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchDirectories(c.places), c.directories) << c.name;
  }
}

TEST(TerminfoSearch, NoNameReachesOutsideTheDatabase) {
  for (const char* name : {"", ".", "..", "../../etc/passwd", "x/../../xterm", "a/b"}) {
    EXPECT_FALSE(UsableName(name)) << name;
  }
  EXPECT_FALSE(UsableName(std::string(600, 'x')));
  for (const char* name : {"xterm", "xterm-256color", "9term", "Eterm", "screen.xterm-256color"}) {
    EXPECT_TRUE(UsableName(name)) << name;
  }
}

// The numbers are the entry's own: LINES and COLUMNS, which the program
// weighs against them, do not change them.
TEST(TerminfoEntry, KnowsItsTypeAndItsOwnSize) {
  setenv("LINES", "50", 1);
  setenv("COLUMNS", "200", 1);
  const struct {
    const char* type;
    bool known;
    int lines, columns;
  } cases[] = {
      {"vt100", true, 24, 80},
      {"sun", true, 34, 80},
      {"screen-w", true, 24, 132},
      {"dumb", true, -1, 80},
      // A generic type says nothing of the terminal at hand, a printing one
      // has no screen: neither is taken, as ncurses takes neither.
      {"unknown", false, -1, -1},
      {"tty33", false, -1, -1},
      {"no-such-terminal", false, -1, -1},
      {"", false, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const Entry entry = Entry::Load(c.type);
    EXPECT_EQ(entry.Name(), c.type);
    EXPECT_EQ(entry.Known(), c.known);
    EXPECT_EQ(entry.Number("lines"), c.lines);
    EXPECT_EQ(entry.Number("cols"), c.columns);
  }
  unsetenv("LINES");
  unsetenv("COLUMNS");
}

// A directory of the search path whose file for the type is no regular file:
// passed over as if the file were missing, at once, for the next directory's
// entry. A FIFO would hold an open that waits for a writer for ever.
TEST(TerminfoSearch, PassesOverWhatIsNoRegularFile) {
  const std::filesystem::path top =
      std::filesystem::temp_directory_path() / ("morvel_terminfo_odd_" + std::to_string(getpid()));
  std::filesystem::create_directories(top / "x");
  ASSERT_EQ(mkfifo((top / "x" / "xterm-256color").c_str(), 0600), 0);
  std::filesystem::create_directories(top / "x" / "xterm");
  const std::vector<std::string> directories = {top.string(), "/lib/terminfo",
                                                "/usr/share/terminfo"};
  const std::filesystem::path fifo = top / "x" / "xterm-256color";
  for (const char* type : {"xterm-256color", "xterm"}) {
    SCOPED_TRACE(type);
    auto loading = std::async(std::launch::async, [&] { return Entry::Load(type, directories); });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // A writer lets the waiting open go, so that the test ends.
      close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
      ADD_FAILURE() << "the load waited on the FIFO";
    }
    const Entry entry = loading.get();
    EXPECT_TRUE(entry.Known()) << "the system's entry, after the odd file";
    EXPECT_EQ(entry.Number("cols"), 80);
  }
  EXPECT_FALSE(Entry::Load("xterm-256color", {top.string()}).Known());
  std::filesystem::remove_all(top);
}

}  // namespace
}  // namespace morvel::terminfo
