/*
 * Turns a list of emulator kinds into one sentence on what this machine lacks to run them, and
 * decides whether that lack skips a test or fails it. MissingFrom asks MissingFor about each kind
 * and joins the pieces; an empty result means nothing was found missing. Nothing is cached, so
 * each call looks again.
 */
#include "availability.h"

#include <cstdlib>
#include <string_view>

#include "linux_console_machine.h"
#include "processes.h"

namespace morvel::emulators {
namespace {

// Program and package are passed apart because their names can differ: xwininfo comes in
// x11-utils.
void NeedProgram(std::vector<std::string>& missing, std::string_view program,
                 std::string_view package) {
  if (!FindProgram(program)) {
    missing.push_back(std::string(program) + " is not installed (Debian package " +
                      std::string(package) + ")");
  }
}

}  // namespace

std::vector<std::string> MissingFor(EmulatorKind kind) {
  std::vector<std::string> missing;
  switch (kind) {
    case EmulatorKind::Libvterm:
      break;
    case EmulatorKind::Tmux:
      NeedProgram(missing, "tmux", "tmux");
      break;
    case EmulatorKind::Screen:
      NeedProgram(missing, "screen", "screen");
      NeedProgram(missing, "tmux", "tmux");
      break;
    case EmulatorKind::Xterm:
      NeedProgram(missing, "xterm", "xterm");
      NeedProgram(missing, "Xvfb", "xvfb");
      NeedProgram(missing, "xdotool", "xdotool");
      NeedProgram(missing, "xwininfo", "x11-utils");
      break;
    case EmulatorKind::Vte:
      // Settled when the build was configured, so installing the library afterwards changes
      // nothing until it is configured again.
      if (std::string_view(MORVEL_VTE_HOST_PATH).empty()) {
        missing.push_back("VTE's host was not built: libvte-2.91-dev was not found when configuring");
      }
      NeedProgram(missing, "Xvfb", "xvfb");
      break;
    case EmulatorKind::Kitty:
      NeedProgram(missing, "kitty", "kitty");
      NeedProgram(missing, "Xvfb", "xvfb");
      break;
    case EmulatorKind::LinuxConsole:
      NeedProgram(missing, "qemu-system-x86_64", "qemu-system-x86");
      NeedProgram(missing, "busybox", "busybox-static");
      if (!LinuxConsoleKernel()) {
        missing.push_back("no kernel in /boot for the Linux console (Debian package linux-image-amd64)");
      }
      break;
  }
  return missing;
}

std::string MissingFrom(const std::vector<EmulatorKind>& kinds) {
  std::string text;
  for (EmulatorKind kind : kinds) {
    for (const std::string& piece : MissingFor(kind)) {
      const std::string line = std::string(EmulatorName(kind)) + " cannot run: " + piece;
      // A kind listed twice is reported once. The emulator's name is part of the compared text, so
      // a missing tmux still gives one piece for tmux and another for screen.
      if (text.find(line) == std::string::npos) text += (text.empty() ? "" : "; ") + line;
    }
  }
  if (!text.empty()) text += " (`make deps` installs what is missing)";
  return text;
}

bool MissingTerminalsSkip() {
  const char* policy = std::getenv("MORVEL_MISSING_TERMINALS");
  // Set but empty counts as unset. Any value other than exactly "skip", even "Skip", makes the
  // test fail.
  if (policy != nullptr && *policy != '\0') return std::string_view(policy) == "skip";
  return !MORVEL_MISSING_TERMINALS_FAIL;
}

}  // namespace morvel::emulators
