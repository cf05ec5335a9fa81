/*
 * Finds a terminal's compiled terminfo entry on disk and decodes it, so that capabilities can be
 * asked for by name. PlacesOfThisProcess gathers the environment's say, SearchDirectories turns it
 * into an ordered list of directories, and ReadEntry tries the name in each until a file parses.
 * Parse checks the layout once and keeps byte positions into the file's contents; the lookups then
 * rely on those checks and read from the same bytes. A capability is looked for among the standard
 * names first, and among the entry's extended ones only when it is not standard.
 */
#include "console/screen/terminfo_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console/screen/terminfo_names.h"

namespace morvel::console::terminfo {
namespace {

// The magic numbers of the two formats: numbers in two bytes, or in four.
constexpr unsigned kLegacyMagic = 0432;
constexpr unsigned kWideMagic = 01036;
// No entry is larger; a larger file is not one.
constexpr std::size_t kMaxEntrySize = 32768;
// A name longer than this names no entry.
constexpr std::size_t kMaxNameSize = 512;
// Debian's ncurses looks here after what the environment names.
constexpr const char* kSystemDirectories[] = {"/etc/terminfo", "/lib/terminfo",
                                              "/usr/share/terminfo"};
// What an empty element of TERMINFO_DIRS stands for.
constexpr const char* kSystemDirectory = "/usr/share/terminfo";

// Stands for a missing number and also for a missing string position, so lookups of extended
// strings test for a value below 0.
constexpr int kAbsent = -1;

// Low byte first: 0x1A 0x01 gives 0x011A, which is 0432 octal. The casts keep a byte above 0x7F
// from being sign-extended over the other. The caller makes sure that at + 1 is inside the bytes.
unsigned Short(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// A number as the format stores it: an unsigned short, or a signed int in
// the wide format; -1 when absent or cancelled (-2 in the file).
int NumberValue(const std::string& bytes, std::size_t at, std::size_t width) {
  if (width == 2) {
    const unsigned value = Short(bytes, at);
    // Values from 0x8000 to 0xFFFD stay positive here: 0xFFFD is 65533, not a negative number.
    return value >= 0xFFFE ? kAbsent : static_cast<int>(value);
  }
  const unsigned value = Short(bytes, at) | (Short(bytes, at + 2) << 16);
  return value >= 0xFFFFFFFEu ? kAbsent : static_cast<int>(value);
}

// The string at `offset` of a table of `size` bytes at `table`, if it is
// one: an offset inside the table, and a NUL before the table's end.
std::optional<std::size_t> StringOffset(const std::string& bytes, unsigned offset,
                                        std::size_t table, std::size_t size) {
  if (offset == 0xFFFF || offset == 0xFFFE || offset >= size) return std::nullopt;
  // When no NUL follows at all, find gives npos, which is also past the table's end, so one
  // comparison covers both cases.
  if (bytes.find('\0', table + offset) >= table + size) return std::nullopt;
  return table + offset;
}

}  // namespace

std::optional<CompiledEntry> CompiledEntry::Parse(std::string bytes) {
  constexpr std::size_t kHeader = 12;
  // The six header numbers are read without further checks, so all 12 bytes must be there first.
  if (bytes.size() < kHeader || bytes.size() > kMaxEntrySize) return std::nullopt;
  const unsigned magic = Short(bytes, 0);
  if (magic != kLegacyMagic && magic != kWideMagic) return std::nullopt;
  CompiledEntry e;
  e.numberWidth_ = magic == kWideMagic ? 4 : 2;
  e.namesSize_ = Short(bytes, 2);
  e.flagCount_ = Short(bytes, 4);
  e.numberCount_ = Short(bytes, 6);
  e.stringCount_ = Short(bytes, 8);
  e.tableSize_ = Short(bytes, 10);
  // Counts of 0xFFFF and the like are no entry's.
  for (const std::size_t count :
       {e.namesSize_, e.flagCount_, e.numberCount_, e.stringCount_, e.tableSize_}) {
    if (count >= 0x8000) return std::nullopt;
  }
  std::size_t at = kHeader;
  // Names() reads up to the first NUL without a length, so one must lie inside the names section.
  if (e.namesSize_ == 0 || bytes.find('\0', at) >= at + e.namesSize_) return std::nullopt;
  at += e.namesSize_;
  e.flags_ = at;
  at += e.flagCount_;
  // With 21 bytes of names and no flags, the position is 12 + 21 = 33, and the numbers start at
  // 34.
  at += at % 2;  // the numbers start on an even byte
  e.numbers_ = at;
  at += e.numberCount_ * e.numberWidth_;
  e.strings_ = at;
  // String offsets take two bytes in both formats; only the numbers change width.
  at += e.stringCount_ * 2;
  e.table_ = at;
  at += e.tableSize_;
  // This one check covers every section above, as they follow each other. FlagAt, NumberAt and
  // StringAt then need to compare only the index with its count.
  if (at > bytes.size()) return std::nullopt;

  // The extended capabilities, when the entry has them: their values, then
  // the offsets of their strings and of their names in one table, whose
  // names follow the strings.
  at += at % 2;
  constexpr std::size_t kExtendedHeader = 10;
  // With fewer than 10 bytes left the entry counts as having no extended part and is still
  // accepted. Once the header is there, a bad count or a part running past the end rejects the
  // whole entry.
  if (at + kExtendedHeader <= bytes.size()) {
    const std::size_t flagCount = Short(bytes, at);
    const std::size_t numberCount = Short(bytes, at + 2);
    const std::size_t stringCount = Short(bytes, at + 4);
    const std::size_t tableSize = Short(bytes, at + 8);
    if (flagCount >= 0x8000 || numberCount >= 0x8000 || stringCount >= 0x8000 ||
        tableSize >= 0x8000) {
      return std::nullopt;
    }
    at += kExtendedHeader;
    const std::size_t flags = at;
    at += flagCount;
    at += at % 2;
    const std::size_t numbers = at;
    at += numberCount * e.numberWidth_;
    const std::size_t stringOffsets = at;
    at += stringCount * 2;
    const std::size_t nameOffsets = at;
    const std::size_t nameCount = flagCount + numberCount + stringCount;
    at += nameCount * 2;
    const std::size_t table = at;
    at += tableSize;
    if (at > bytes.size()) return std::nullopt;

    e.extendedFlags_.resize(flagCount);
    e.extendedNumbers_.resize(numberCount);
    e.extendedStrings_.resize(stringCount);
    // The names start where the strings that are there end.
    std::size_t namesBase = 0;
    for (std::size_t i = 0; i < stringCount; ++i) {
      const auto offset =
          StringOffset(bytes, Short(bytes, stringOffsets + 2 * i), table, tableSize);
      e.extendedStrings_[i].value = offset ? static_cast<int>(*offset) : kAbsent;
      // Each present string adds its length and its NUL: strings of 3 and 4 characters put the
      // names 4 + 5 = 9 bytes into the table.
      if (offset) namesBase += bytes.find('\0', *offset) - *offset + 1;
    }
    for (std::size_t i = 0; i < nameCount; ++i) {
      // Name offsets count from namesBase, not from the table's start. The size falls to 0 when
      // the strings' sum reaches the table size, since the unsigned subtraction would otherwise
      // wrap; no name is found then.
      const auto offset = StringOffset(bytes, Short(bytes, nameOffsets + 2 * i), table + namesBase,
                                       tableSize > namesBase ? tableSize - namesBase : 0);
      // Names come in the order flags, numbers, strings: with 2 flags and 1 number, name 2 belongs
      // to the number and name 3 to the first string.
      Extended& cap = i < flagCount ? e.extendedFlags_[i]
                      : i < flagCount + numberCount
                          ? e.extendedNumbers_[i - flagCount]
                          : e.extendedStrings_[i - flagCount - numberCount];
      if (offset) cap.name = static_cast<int>(*offset);
    }
    for (std::size_t i = 0; i < flagCount; ++i) {
      e.extendedFlags_[i].value = static_cast<signed char>(bytes[flags + i]);
    }
    for (std::size_t i = 0; i < numberCount; ++i) {
      e.extendedNumbers_[i].value =
          NumberValue(bytes, numbers + i * e.numberWidth_, e.numberWidth_);
    }
  }
  // Moved only now, since everything above reads from bytes. What was stored are positions, not
  // pointers, so they hold in bytes_ too.
  e.bytes_ = std::move(bytes);
  return e;
}

std::string_view CompiledEntry::Names() const { return std::string_view(bytes_.data() + 12); }

bool CompiledEntry::FlagAt(std::size_t index) const {
  // Read as signed, so that the bytes 0xFF and 0xFE count as not set instead of as large values.
  return index<flagCount_&& static_cast<signed char>(bytes_[flags_ + index])> 0;
}

int CompiledEntry::NumberAt(std::size_t index) const {
  if (index >= numberCount_) return kAbsent;
  return NumberValue(bytes_, numbers_ + index * numberWidth_, numberWidth_);
}

std::optional<std::string_view> CompiledEntry::StringAt(std::size_t index) const {
  if (index >= stringCount_) return std::nullopt;
  const auto offset = StringOffset(bytes_, Short(bytes_, strings_ + 2 * index), table_, tableSize_);
  if (!offset) return std::nullopt;
  // The view points into bytes_ and so must not outlive the entry. A string that is present but
  // empty gives an empty view, which differs from nullopt.
  return std::string_view(bytes_.data() + *offset);
}

const CompiledEntry::Extended* CompiledEntry::FindExtended(const std::vector<Extended>& in,
                                                           std::string_view name) const {
  for (const Extended& cap : in) {
    // A capability whose name was not found in the table can't match. The first match wins.
    if (cap.name >= 0 && std::string_view(bytes_.data() + cap.name) == name) return &cap;
  }
  return nullptr;
}

bool CompiledEntry::Flag(std::string_view capname) const {
  if (const auto standard = FindStandardCapability(capname)) {
    // A standard name of another kind gives false at once; the extended flags are not searched for
    // it.
    return standard->kind == Kind::Flag && FlagAt(standard->index);
  }
  const Extended* cap = FindExtended(extendedFlags_, capname);
  return cap != nullptr && cap->value > 0;
}

int CompiledEntry::Number(std::string_view capname) const {
  if (const auto standard = FindStandardCapability(capname)) {
    return standard->kind == Kind::Number ? NumberAt(standard->index) : kAbsent;
  }
  const Extended* cap = FindExtended(extendedNumbers_, capname);
  return cap != nullptr ? cap->value : kAbsent;
}

std::optional<std::string_view> CompiledEntry::String(std::string_view capname) const {
  if (const auto standard = FindStandardCapability(capname)) {
    if (standard->kind != Kind::String) return std::nullopt;
    return StringAt(standard->index);
  }
  const Extended* cap = FindExtended(extendedStrings_, capname);
  if (cap == nullptr || cap->value < 0) return std::nullopt;
  return std::string_view(bytes_.data() + cap->value);
}

SearchPlaces PlacesOfThisProcess() {
  SearchPlaces places;
  // In a set-uid or set-gid program these ids can differ, and the environment then comes from a
  // user with other rights than the process has. It is left unread in that case.
  places.environmentTrusted = getuid() == geteuid() && getgid() == getegid();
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
      // A directory named twice keeps its first, higher place in the order.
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
        // For the last element colon is npos, and substr cuts the oversized count to what is left.
        // "/a::/b" adds /a, /usr/share/terminfo and /b; the system directories after it then add
        // only /etc/terminfo and /lib/terminfo.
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
  // The name becomes the last part of a path: a slash or a dot name would lead to another
  // directory, and a NUL would cut the path short in open().
  return !name.empty() && name.size() <= kMaxNameSize && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

namespace {

// The whole file, if it can be read and is no larger than an entry can be.
std::optional<std::string> ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat about {};
  // Asked of the open descriptor, so the checks and the reads concern the same file even if the
  // path is replaced meanwhile. A directory can be opened for reading too and is turned away here.
  if (fstat(fd, &about) == 0 && S_ISREG(about.st_mode) &&
      static_cast<std::size_t>(about.st_size) <= kMaxEntrySize) {
    std::string read_so_far(static_cast<std::size_t>(about.st_size), '\0');
    std::size_t got = 0;
    while (got < read_so_far.size()) {
      const ssize_t n = read(fd, read_so_far.data() + got, read_so_far.size() - got);
      if (n < 0 && errno == EINTR) continue;
      // The file may end before the size fstat gave; the result is then cut to the bytes that were
      // read.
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
  static constexpr char kHex[] = "0123456789abcdef";
  // Unsigned, so that both hex digits below stay within 0 to 15 for a byte above 0x7F.
  const unsigned char first = static_cast<unsigned char>(name[0]);
  const std::string letter(1, static_cast<char>(first));
  const std::string hex = {kHex[first >> 4], kHex[first & 0xF]};
  for (const std::string& directory : directories) {
    // Both layouts of the database are tried in each directory: for "xterm" first x/xterm, then
    // 78/xterm.
    for (const std::string* leaf : {&letter, &hex}) {
      std::string path = directory;
      path += '/';
      path += *leaf;
      path += '/';
      path += name;
      if (auto bytes = ReadFile(path)) {
        // A file that does not parse does not end the search; the next place may hold a good
        // entry.
        if (auto entry = CompiledEntry::Parse(std::move(*bytes))) return entry;
      }
    }
  }
  return std::nullopt;
}

}  // namespace morvel::console::terminfo
