// The kept copies: where they are, how old they are, and their replacement,
// which leaves either the old copy or the new one, whole, and nothing else.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "history/fetch/series_cache.h"
#include "history/input_error.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using testing::ScratchDirectory;

// Binary mode and a copy of the whole stream buffer bring back carriage returns and NUL bytes as
// they stand on disk. A file that cannot be opened reads as an empty string, not as an error.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A directory is iterated in no particular order, so the names are sorted before they are
// compared. Hidden names are listed too, so a temporary file left beside a copy would show.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CacheFolder, FollowsTheXdgRules) {
  EXPECT_EQ(CacheFolder("/var/cache/u", "/home/u"), "/var/cache/u/morvel-history");
  EXPECT_EQ(CacheFolder(nullptr, "/home/u"), "/home/u/.cache/morvel-history");
  EXPECT_EQ(CacheFolder("", "/home/u"), "/home/u/.cache/morvel-history");
  // XDG has a relative path ignored, so this one falls back to the home folder just as an unset or
  // empty variable does.
  EXPECT_EQ(CacheFolder("relative/cache", "/home/u"), "/home/u/.cache/morvel-history");
  EXPECT_EQ(CacheFolder(nullptr, nullptr), std::nullopt);
  EXPECT_EQ(CacheFolder("", ""), std::nullopt);
}

TEST(SeriesCache, MakesItsFolderForTheUserAloneAndKeepsTheBytes) {
  ScratchDirectory scratch;
  // The folder lies two levels down, so that the loop below can check the mode of the parent as
  // well as that of the folder itself.
  const SeriesCache cache(std::filesystem::path(scratch.Path("xdg")) / "morvel-history");
  EXPECT_EQ(cache.AgeOf("DTB3", WallClock::now()), std::nullopt);
  using namespace std::string_literals;
  // The s suffix keeps what follows the embedded NUL, where a plain literal would end at it. Mixed
  // line ends and a missing last newline show that Replace stores bytes and does not tidy text.
  const std::string bytes = "observation_date,DTB3\r\n2024-06-24,5.23\n\0tail"s;
  cache.Replace("DTB3", bytes);
  EXPECT_TRUE(Slurp(cache.PathOf("DTB3")) == bytes);
  EXPECT_EQ(cache.PathOf("DTB3").filename(), "DTB3.csv");
  for (const std::string& folder : {scratch.Path("xdg"), cache.Folder().string()}) {
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0) << folder;
    // The mask drops the file type bits and leaves the permissions: everything for the owner,
    // nothing for group or others.
    EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
  }
  const std::optional<seconds> age = cache.AgeOf("DTB3", WallClock::now());
  ASSERT_TRUE(age);
  EXPECT_TRUE(IsFresh(*age));

  cache.Replace("DTB3", "observation_date,DTB3\n2024-06-28,5.2\n");
  EXPECT_EQ(Slurp(cache.PathOf("DTB3")), "observation_date,DTB3\n2024-06-28,5.2\n");
  EXPECT_EQ(Names(cache.Folder()), std::vector<std::string>{"DTB3.csv"});
}

TEST(SeriesCache, TellsTheAgeOfACopyFromTheTimeItWasWritten) {
  ScratchDirectory scratch;
  const SeriesCache cache(scratch.Path("cache"));
  cache.Replace("DFF", "observation_date,DFF\n2024-06-24,5.33\n");
  const WallClock::time_point now = WallClock::now();
  // The first entry is the access time, left alone by UTIME_OMIT; the second sets the modification
  // time, which the age is counted from.
  const timespec written[2] = {{0, UTIME_OMIT}, {WallClock::to_time_t(now - hours(13)), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, cache.PathOf("DFF").c_str(), written, 0), 0);
  const std::optional<seconds> age = cache.AgeOf("DFF", now);
  ASSERT_TRUE(age);
  // to_time_t gives whole seconds, so the age can pass 13 hours by a fraction of one. Hence a
  // range and not an equality.
  EXPECT_GE(*age, hours(13));
  EXPECT_LT(*age, hours(13) + seconds(2));
  EXPECT_FALSE(IsFresh(*age));
}

TEST(SeriesCache, LeavesTheOldCopyAndNoTemporaryWhenItCannotReplaceIt) {
  ScratchDirectory scratch;
  // A folder where the copy would be: the rename fails, after the new bytes
  // were written beside it.
  const SeriesCache cache(scratch.Path("cache"));
  std::filesystem::create_directories(cache.PathOf("DTB3") / "in-the-way");
  EXPECT_THROW(cache.Replace("DTB3", "observation_date,DTB3\n2024-06-24,5.23\n"), InputError);
  EXPECT_EQ(Names(cache.Folder()), std::vector<std::string>{"DTB3.csv"});
  // The folder in the way has to survive with its content, so a Replace that cleared the path
  // first would fail here.
  EXPECT_TRUE(std::filesystem::is_directory(cache.PathOf("DTB3") / "in-the-way"));

  // A file where the folder would be.
  scratch.Write("plain", "");
  const SeriesCache blocked(std::filesystem::path(scratch.Path("plain")) / "morvel-history");
  try {
    blocked.Replace("DTB3", "x");
    // Reached only when Replace returns; without it, a call that throws nothing would let the test
    // pass.
    ADD_FAILURE() << "replaced a copy in a folder that cannot be";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              blocked.Folder().string() + ": cannot make the folder: Not a directory");
  }
}

TEST(CopyAge, IsFreshForTwelveHoursAndToldInItsLargestUnit) {
  struct Case {
    seconds age;
    bool fresh;
    const char* told;
  };
  // The rows stand on both sides of each limit. Units are rounded down, so 59 min 59 s is 59
  // minutes. Twelve hours exactly is no longer fresh, and days begin at 48 hours, so 47 hours is
  // still told in hours.
  const Case cases[] = {
      {seconds(0), true, "from less than a minute ago"},
      {seconds(59), true, "from less than a minute ago"},
      {minutes(1), true, "from 1 minute ago"},
      {minutes(59) + seconds(59), true, "from 59 minutes ago"},
      {hours(1), true, "from 1 hour ago"},
      {hours(12) - seconds(1), true, "from 11 hours ago"},
      {hours(12), false, "from 12 hours ago"},
      {hours(47), false, "from 47 hours ago"},
      {hours(48), false, "from 2 days ago"},
      {hours(24 * 400), false, "from 400 days ago"},
      // Written after now: the clock was set back, and the copy is asked anew.
      {seconds(-1), false, "of unknown age (written after now)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsFresh(c.age), c.fresh) << c.told;
    EXPECT_EQ(CopyAge(c.age), c.told);
  }
}

}  // namespace
}  // namespace morvel::history
