#pragma once

// A terminal type's entry, as a program uses it: read from the database once
// at start (Entry::Load) and handed on, as a value, to whatever needs it (the
// terminal its size, the screen its controls). Nothing is kept anywhere else:
// two entries loaded are two values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminfo/compiled_entry.h"

namespace morvel::terminfo {

class Entry {
 public:
  // The entry for terminal type `name` along this process's search path
  // (database.h), or along `directories`. An empty name, one the database
  // does not know, and a type no screen can be drawn on (a printing
  // terminal, or a generic one such as "unknown") give an entry that is not
  // known and has no capability at all.
  static Entry Load(std::string_view name);
  static Entry Load(std::string_view name, const std::vector<std::string>& directories);

  // The type as it was asked for.
  const std::string& Name() const { return name_; }
  bool Known() const { return compiled_.has_value(); }

  // By capability name, standard or extended: false, -1 and nothing when the
  // entry has no such capability or has it cancelled. A string the entry has
  // may be empty.
  bool Flag(std::string_view capname) const;
  int Number(std::string_view capname) const;
  std::optional<std::string_view> String(std::string_view capname) const;

 private:
  std::string name_;
  std::optional<CompiledEntry> compiled_;
};

}  // namespace morvel::terminfo
