#include "console/screen/terminfo_entry.h"

#include <curses.h>
#include <term.h>

namespace morvel::console::terminfo {

bool Open(const std::string& name) {
  int status = 0;
  // Not the display's descriptor: only the entry is wanted, and the size
  // comes from the display itself. Nor LINES and COLUMNS: lines# and cols#
  // are to be the entry's own numbers.
  use_env(FALSE);
  return setupterm(name.c_str(), -1, &status) == OK && status == 1;
}

bool Flag(const char* capname) { return tigetflag(capname) > 0; }

int Number(const char* capname) { return tigetnum(capname); }

std::string String(const char* capname) {
  const char* value = tigetstr(capname);
  // (char*)-1 marks a name that is not a string capability; null one the
  // entry does not have.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

void Close() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

std::string Expand(const std::string& control, int first) {
  if (control.empty()) return {};
  const char* expanded = tiparm(control.c_str(), first);
  return expanded != nullptr ? std::string(expanded) : std::string();
}

std::string Expand(const std::string& control, int first, int second) {
  if (control.empty()) return {};
  const char* expanded = tiparm(control.c_str(), first, second);
  return expanded != nullptr ? std::string(expanded) : std::string();
}

}  // namespace morvel::console::terminfo
