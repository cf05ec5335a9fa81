#pragma once

// The terminfo database as ncurses compiles it: a directory tree with one
// file per terminal type, found along a search path. Read here directly: the
// one file the terminal's type names, nothing else.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminfo/compiled_entry.h"

namespace morvel::terminfo {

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
// system that tells case apart. A file there that is no regular file (a
// FIFO, a device, a directory) is passed over as a missing one, without
// waiting on it. Nothing when none is found or reads.
std::optional<CompiledEntry> ReadEntry(std::string_view name,
                                       const std::vector<std::string>& directories);

}  // namespace morvel::terminfo
