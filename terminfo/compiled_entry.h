#pragma once

// One file of the terminfo database: an entry compiled in the format term(5)
// describes, its names, its standard capabilities by index and its extended
// ones by name. Its bytes may be anyone's (a TERMINFO directory is the
// user's), so nothing in them is trusted.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvel::terminfo {

// No entry is larger; a larger file is not one.
inline constexpr std::size_t kMaxEntrySize = 32768;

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

}  // namespace morvel::terminfo
