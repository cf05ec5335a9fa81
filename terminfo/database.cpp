#include "terminfo/database.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace morvel::terminfo {
namespace {

// A name longer than this names no entry.
constexpr std::size_t kMaxNameSize = 512;
// Debian's ncurses looks here after what the environment names.
constexpr const char* kSystemDirectories[] = {"/etc/terminfo", "/lib/terminfo",
                                              "/usr/share/terminfo"};
// What an empty element of TERMINFO_DIRS stands for.
constexpr const char* kSystemDirectory = "/usr/share/terminfo";

}  // namespace

SearchPlaces PlacesOfThisProcess() {
  SearchPlaces places;
  // What the kernel tells every program at exec (set-user-ID, set-group-ID,
  // or capabilities gained): no system call to ask.
  places.environmentTrusted = getauxval(AT_SECURE) == 0;
  if (places.environmentTrusted) {
    places.terminfo = std::getenv("TERMINFO");
    places.home = std::getenv("HOME");
    places.terminfoDirs = std::getenv("TERMINFO_DIRS");
  }
  return places;
}

std::vector<std::string> SearchDirectories(const SearchPlaces& places) {
  std::vector<std::string> directories;
  const auto add = [&](std::string directory) {
    if (directory.empty()) return;
    for (const std::string& known : directories) {
      if (known == directory) return;
    }
    directories.push_back(std::move(directory));
  };
  if (places.environmentTrusted) {
    if (places.terminfo != nullptr) add(places.terminfo);
    if (places.home != nullptr && *places.home != '\0') {
      add(std::string(places.home) + "/.terminfo");
    }
    if (places.terminfoDirs != nullptr && *places.terminfoDirs != '\0') {
      const std::string_view list(places.terminfoDirs);
      std::size_t from = 0;
      for (;;) {
        const std::size_t colon = list.find(':', from);
        const std::string_view element = list.substr(from, colon - from);
        add(element.empty() ? std::string(kSystemDirectory) : std::string(element));
        if (colon == std::string_view::npos) break;
        from = colon + 1;
      }
    }
  }
  for (const char* directory : kSystemDirectories) add(directory);
  return directories;
}

bool UsableName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameSize && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

namespace {

// The whole file, if it is a regular file that can be read and is no larger
// than an entry can be. It is opened without waiting and checked before it
// is read: a FIFO would hold the open, or the read, until a writer came, a
// device may wait for its line, and a terminal would become ours.
std::optional<std::string> ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat about {};
  if (fstat(fd, &about) == 0 && S_ISREG(about.st_mode) &&
      static_cast<std::size_t>(about.st_size) <= kMaxEntrySize) {
    std::string read_so_far(static_cast<std::size_t>(about.st_size), '\0');
    std::size_t got = 0;
    while (got < read_so_far.size()) {
      const ssize_t n = read(fd, read_so_far.data() + got, read_so_far.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    read_so_far.resize(got);
    bytes = std::move(read_so_far);
  }
  close(fd);
  return bytes;
}

}  // namespace

std::optional<CompiledEntry> ReadEntry(std::string_view name,
                                       const std::vector<std::string>& directories) {
  if (!UsableName(name)) return std::nullopt;
  for (const std::string& directory : directories) {
    std::string path = directory;
    path += '/';
    path += name[0];
    path += '/';
    path += name;
    if (auto bytes = ReadFile(path)) {
      if (auto entry = CompiledEntry::Parse(std::move(*bytes))) return entry;
    }
  }
  return std::nullopt;
}

}  // namespace morvel::terminfo
