#pragma once

// The terminfo database as ncurses compiles it: a directory tree with one
// file per terminal type, found along a search path, each file a compiled
// entry in the format term(5) describes. Read here directly, at each start:
// the one file the terminal's type names, nothing else.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::terminfo {

// One compiled entry: its names, its standard flags, numbers and strings by
// index, and its extended ones by name.
class CompiledEntry {
 public:
  // The entry in `bytes`; nothing when they are not one (a wrong magic
  // number, a section that runs past the end).
  static std::optional<CompiledEntry> Parse(std::string bytes);

  // "xterm-256color|xterm with 256 colors": the names, then the description.
  std::string_view Names() const;
  // By capability name, standard or extended; false, -1 and nothing when the
  // entry has no such capability or has it cancelled.
  bool Flag(std::string_view capname) const;
  int Number(std::string_view capname) const;
  std::optional<std::string_view> String(std::string_view capname) const;

 private:
  // Where a section of values starts in bytes_, and how many it holds.
  struct Section {
    std::size_t at = 0;
    std::size_t count = 0;
  };
  bool FlagAt(std::size_t index) const;
  int NumberAt(const Section& numbers, std::size_t index) const;
  std::optional<std::string_view> StringAt(const Section& offsets, std::size_t table,
                                           std::size_t tableSize, std::size_t index) const;
  // The index among its kind of the extended capability called `name`, whose
  // names come `first` among all the extended names and are `count` of them.
  std::optional<std::size_t> FindExtended(std::size_t first, std::size_t count,
                                          std::string_view name) const;

  std::string bytes_;
  std::size_t numberWidth_ = 2;
  Section flags_, numbers_, strings_;
  std::size_t table_ = 0, tableSize_ = 0;
  // The extended capabilities, looked up by name only when asked for: the
  // names follow their strings in one table.
  Section extendedFlags_, extendedNumbers_, extendedStrings_, extendedNames_;
  std::size_t extendedTable_ = 0, extendedTableSize_ = 0, extendedNamesBase_ = 0;
};

// What the search path is made of: the environment's say, and the system's.
struct SearchPlaces {
  const char* terminfo = nullptr;      // $TERMINFO
  const char* home = nullptr;          // $HOME, for ~/.terminfo
  const char* terminfoDirs = nullptr;  // $TERMINFO_DIRS, separated by colons
  // False for a program running with other rights than its user's (set-user
  // or set-group-ID, or capabilities gained at exec): the environment then
  // has no say.
  bool environmentTrusted = true;
};

// The places of the process: its environment and its rights.
SearchPlaces PlacesOfThisProcess();

// The directories to look in, in order, as ncurses looks: $TERMINFO,
// ~/.terminfo, each of $TERMINFO_DIRS (an empty one meaning the system's
// directory), then the system's own list.
std::vector<std::string> SearchDirectories(const SearchPlaces& places);

// Whether `name` can name an entry at all: not empty, no directory in it.
bool UsableName(std::string_view name);

// The first entry for `name` along `directories` that reads: in each, the
// file <first letter>/<name>, as ncurses lays a directory tree out on a file
// system that tells case apart. Nothing when none is found or reads.
std::optional<CompiledEntry> ReadEntry(std::string_view name,
                                       const std::vector<std::string>& directories);

}  // namespace morvel::terminfo
