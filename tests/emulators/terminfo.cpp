/*
 * Looks up background colour erase in terminfo and uses the answer, with the terminal's name, to
 * choose which emulators a recording is replayed into.
 */
#include "terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <mutex>

#include "emulator_error.h"

namespace morvel::emulators {

bool TerminfoHasBackColourErase(const std::string& term) {
  // setupterm works on one global terminal at a time.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // setupterm replaces cur_term, so the caller's terminal is kept here and put back once the new
  // one is deleted.
  TERMINAL* previous = cur_term;
  int error = 0;
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) != OK) {
    throw EmulatorError("no terminfo entry for TERM=" + term);
  }
  const int flag = tigetflag("bce");
  del_curterm(cur_term);
  set_curterm(previous);
  // tigetflag gives 0 for an absent flag and -1 for a name that is no boolean capability; both
  // mean no.
  return flag > 0;
}

std::vector<EmulatorKind> EmulatorsHonouring(const std::string& term) {
  const bool claimsBackColourErase = TerminfoHasBackColourErase(term);
  const auto replayed = [&](EmulatorKind kind) {
    switch (kind) {
      case EmulatorKind::Libvterm:
      case EmulatorKind::Tmux:
      case EmulatorKind::Xterm:
        return true;
      case EmulatorKind::Screen:
        return !claimsBackColourErase;
      case EmulatorKind::Vte:
        return term == "xterm-256color";
      case EmulatorKind::Kitty:
        return term == "xterm-kitty" || term == "xterm-256color";
      case EmulatorKind::LinuxConsole:
        return term == "linux";
    }
    return false;
  };
  std::vector<EmulatorKind> kinds;
  // The result keeps the order of kAllEmulators.
  for (EmulatorKind kind : kAllEmulators) {
    if (replayed(kind)) kinds.push_back(kind);
  }
  return kinds;
}

}  // namespace morvel::emulators
