#pragma once

// The copies of the series kept between runs: one file for each series, as
// served (the API's answer in the CSV download's form), named by its id, in
// $XDG_CACHE_HOME/morvel-history/ or ~/.cache/morvel-history/. A copy is
// replaced only by a whole answer that has been checked, written beside it
// under a temporary name and renamed into place, so that the copy is at every
// moment either the old one or the new one, whole.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvel::history {

using WallClock = std::chrono::system_clock;

// A copy younger than this is used without asking the source.
inline constexpr std::chrono::hours kFreshFor{12};

// The folder of the copies, from the values of XDG_CACHE_HOME and HOME
// (either may be null); nothing when neither gives one. A relative
// XDG_CACHE_HOME counts as unset, as the XDG base directory rules say.
std::optional<std::filesystem::path> CacheFolder(const char* xdgCacheHome, const char* home);

class SeriesCache {
 public:
  explicit SeriesCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path PathOf(std::string_view series) const;
  // How long ago the copy of `series` was written, when there is one.
  std::optional<std::chrono::seconds> AgeOf(std::string_view series,
                                            WallClock::time_point now) const;
  // Makes `bytes` the copy of `series`, creating the folder (for this user
  // alone) when it is missing; throws InputError naming the file and the
  // reason when it cannot, and leaves the old copy as it was.
  void Replace(std::string_view series, std::string_view bytes) const;

 private:
  std::filesystem::path folder_;
};

// Whether a copy of this age is used without asking: written less than 12
// hours ago, and not after now (a clock set back makes the age unknown).
bool IsFresh(std::chrono::seconds age);

// "from 3 days ago", "from 5 hours ago", "from less than a minute ago".
std::string CopyAge(std::chrono::seconds age);

}  // namespace morvel::history
