#include "history/fetch/series_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "history/input_error.h"

namespace morvel::history {
namespace {

using std::chrono::seconds;

[[noreturn]] void FailWith(const std::filesystem::path& path, const std::string& what, int error) {
  throw InputError(path.string(), 0, what + ": " + std::strerror(error));
}

// The folder and those above it that are missing, made for this user alone
// (a cache folder holds nothing for others to read).
void MakeFolder(const std::filesystem::path& folder) {
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return;
  if (errno != ENOENT || !folder.has_parent_path() || folder.parent_path() == folder) {
    FailWith(folder, "cannot make the folder", errno);
  }
  MakeFolder(folder.parent_path());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    FailWith(folder, "cannot make the folder", errno);
  }
}

void WriteWhole(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      FailWith(path, "cannot write the copy", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string Counted(long long count, const char* unit) {
  return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

}  // namespace

std::optional<std::filesystem::path> CacheFolder(const char* xdgCacheHome, const char* home) {
  if (xdgCacheHome != nullptr && xdgCacheHome[0] == '/') {
    return std::filesystem::path(xdgCacheHome) / "morvel-history";
  }
  if (home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".cache" / "morvel-history";
  }
  return std::nullopt;
}

std::filesystem::path SeriesCache::PathOf(std::string_view series) const {
  return folder_ / (std::string(series) + ".csv");
}

std::optional<seconds> SeriesCache::AgeOf(std::string_view series,
                                          WallClock::time_point now) const {
  struct stat status {};
  if (stat(PathOf(series).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const WallClock::time_point written = WallClock::from_time_t(status.st_mtim.tv_sec) +
                                        std::chrono::duration_cast<WallClock::duration>(
                                            std::chrono::nanoseconds(status.st_mtim.tv_nsec));
  return std::chrono::floor<seconds>(now - written);
}

void SeriesCache::Replace(std::string_view series, std::string_view bytes) const {
  MakeFolder(folder_);
  const std::filesystem::path path = PathOf(series);
  // Hidden, and never taken for a copy: only "ID.csv" is one.
  std::string temporary = (folder_ / ("." + std::string(series) + ".csv.XXXXXX")).string();
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) FailWith(path, "cannot write the copy", errno);
  try {
    WriteWhole(fd, bytes, path);
    if (fsync(fd) != 0) FailWith(path, "cannot write the copy", errno);
  } catch (...) {
    close(fd);
    unlink(temporary.c_str());
    throw;
  }
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    FailWith(path, "cannot write the copy", error);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    FailWith(path, "cannot replace the copy", error);
  }
}

bool IsFresh(seconds age) { return age >= seconds(0) && age < kFreshFor; }

std::string CopyAge(seconds age) {
  using std::chrono::days;
  using std::chrono::hours;
  using std::chrono::minutes;
  if (age < seconds(0)) return "of unknown age (written after now)";
  if (age < minutes(1)) return "from less than a minute ago";
  if (age < hours(1))
    return "from " + Counted(std::chrono::floor<minutes>(age).count(), "minute") + " ago";
  if (age < days(2))
    return "from " + Counted(std::chrono::floor<hours>(age).count(), "hour") + " ago";
  return "from " + Counted(std::chrono::floor<days>(age).count(), "day") + " ago";
}

}  // namespace morvel::history
