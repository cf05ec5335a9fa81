#pragma once

// ncurses' own terminfo library (libtinfo), the reference that the program's
// reader and expansion are held to: it reads the same files for every other
// program on the system.

#include <curses.h>
#include <dirent.h>
#include <term.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "terminfo/parameters.h"

namespace morvel::terminfo::testing {

// Without ncurses-term the system has some forty entries, which prove little.
inline constexpr std::size_t kFewestSystemEntries = 1000;

// The library's answers for the entry it has open. Its lines and cols are
// the entry's own: the library is told not to put the size it finds for a
// screen in their place.
struct LibraryEntry {
  static bool Open(const std::string& name) {
    if (cur_term != nullptr) del_curterm(cur_term);
    cur_term = nullptr;
    use_env(FALSE);
    int status = 0;
    return setupterm(name.c_str(), -1, &status) == OK && status == 1;
  }
  static bool Flag(const char* capname) { return tigetflag(capname) > 0; }
  static int Number(const char* capname) { return tigetnum(capname); }
  // Nothing for a string the entry lacks or cancels; an empty one is a string.
  static std::optional<std::string> String(const char* capname) {
    const char* value = tigetstr(capname);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::nullopt;
    return std::string(value);
  }
};

// The terminal types of the system's database: every file name under
// <directory>/<letter>/.
inline std::vector<std::string> SystemEntryNames() {
  std::set<std::string> names;
  for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    DIR* top = opendir(directory);
    if (top == nullptr) continue;
    while (const dirent* letter = readdir(top)) {
      if (letter->d_name[0] == '.') continue;
      const std::string sub = std::string(directory) + "/" + letter->d_name;
      DIR* leaves = opendir(sub.c_str());
      if (leaves == nullptr) continue;
      while (const dirent* leaf = readdir(leaves)) {
        if (leaf->d_name[0] != '.') names.insert(leaf->d_name);
      }
      closedir(leaves);
    }
    closedir(top);
  }
  return {names.begin(), names.end()};
}

using Parameters = std::array<int, kParameterCount>;

// The library's expansion of `control`, its own static variables as they
// stand (those of the entry it has open, if any).
inline std::optional<std::string> LibraryExpansion(const std::string& control,
                                                   const Parameters& p) {
  // tiparm reads as many arguments as the control names, as ints; passed as
  // longs, a number reads the same whichever it takes.
  const char* expanded = tiparm(control.c_str(), long{p[0]}, long{p[1]}, long{p[2]}, long{p[3]},
                                long{p[4]}, long{p[5]}, long{p[6]}, long{p[7]}, long{p[8]});
  if (expanded == nullptr) return std::nullopt;
  return std::string(expanded);
}

// Sets the library's static variables, %PA to %PZ, to 0: it has no call of
// its own for that.
inline void ForgetLibraryStaticVariables() {
  std::string control;
  for (char name = 'A'; name <= 'Z'; ++name) control += std::string("%{0}%P") + name;
  LibraryExpansion(control, {});
}

}  // namespace morvel::terminfo::testing
