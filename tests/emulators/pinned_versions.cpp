/*
 * Tells which version of an emulator is installed here, compares it with the version fixed for its
 * kind, and words the difference for a test's message. VersionChange ties the steps together: it
 * asks InstalledVersionOf, then lets IsPinnedVersion compare the dotted numbers. The installed
 * version comes from a build-time macro, from what the program prints, or from the kernel's file
 * name. Answers are kept for the life of the process in one map guarded by a mutex.
 */
#include "pinned_versions.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <vector>

#include "linux_console_machine.h"
#include "processes.h"

namespace morvel::emulators {
namespace {

constexpr Millis kVersionDeadline{20000};

// The first match of `pattern`'s group in what `argv` prints, on either stream.
std::optional<std::string> PrintedVersion(const std::vector<std::string>& argv,
                                          const std::string& pattern) {
  // A program that is not on PATH gives no version here, where RunProgram would throw. One that is
  // found but runs past the deadline still throws.
  if (!FindProgram(argv.front())) return std::nullopt;
  std::vector<std::string> command = argv;
  // posix_spawn does not search PATH, so the command needs the full path.
  command.front() = *FindProgram(argv.front());
  const ProgramResult result = RunProgram(command, EnvironmentWith({}), After(kVersionDeadline));
  std::smatch match;
  // The exit status is not looked at: a program that prints its version and then exits with an
  // error still counts.
  const std::string printed = result.out + "\n" + result.err;
  if (!std::regex_search(printed, match, std::regex(pattern))) return std::nullopt;
  return match[1].str();
}

std::optional<std::string> AskInstalledVersion(EmulatorKind kind) {
  switch (kind) {
    case EmulatorKind::Libvterm:
      return std::string(MORVEL_LIBVTERM_VERSION);
    case EmulatorKind::Tmux:
      // The group keeps a trailing letter ("3.3a") but must start with a digit, so "tmux next-3.4"
      // gives no version.
      return PrintedVersion({"tmux", "-V"}, R"(tmux ([0-9][^ \n]*))");
    case EmulatorKind::Screen:
      return PrintedVersion({"screen", "-v"}, R"(Screen version ([0-9.]+))");
    case EmulatorKind::Xterm:
      return PrintedVersion({"xterm", "-version"}, R"(XTerm\(([0-9]+)\))");
    case EmulatorKind::Vte: {
      const std::string built = MORVEL_VTE_VERSION;
      if (built.empty()) return std::nullopt;
      return built;
    }
    case EmulatorKind::Kitty:
      return PrintedVersion({"kitty", "--version"}, R"(kitty ([0-9.]+))");
    case EmulatorKind::LinuxConsole: {
      const std::optional<std::string> kernel = LinuxConsoleKernel();
      if (!kernel) return std::nullopt;
      // "vmlinuz-" is 8 characters long: "/boot/vmlinuz-6.1.0-61-amd64" gives "6.1.0-61-amd64".
      return kernel->substr(kernel->find("vmlinuz-") + 8);
    }
  }
  return std::nullopt;
}

// "4.09.00-61-amd64" → {"4", "9", "0"}: the dotted numbers before any suffix,
// leading zeros dropped.
std::vector<std::string> Components(const std::string& version) {
  std::vector<std::string> parts;
  std::istringstream in(version.substr(0, version.find('-')));
  for (std::string part; std::getline(in, part, '.');) {
    // A part made only of zeros has no first other digit and becomes "0", so "00" equals "0".
    // Letters stay, so "3a" differs from "3".
    const std::size_t digits = part.find_first_not_of('0');
    parts.push_back(digits == std::string::npos ? "0" : part.substr(digits));
  }
  return parts;
}

}  // namespace

std::string PinnedVersionOf(EmulatorKind kind) {
  switch (kind) {
    case EmulatorKind::Libvterm:
      return "0.1.4";
    case EmulatorKind::Tmux:
      return "3.3a";
    case EmulatorKind::Screen:
      return "4.9.0";
    case EmulatorKind::Xterm:
      return "379";
    case EmulatorKind::Vte:
      return "0.70";
    case EmulatorKind::Kitty:
      return "0.26";
    case EmulatorKind::LinuxConsole:
      return "6.1";
  }
  return "";
}

std::optional<std::string> InstalledVersionOf(EmulatorKind kind) {
  // Each asked once a process: kitty takes a while to say it.
  static std::mutex mutex;
  static std::map<EmulatorKind, std::optional<std::string>> asked;
  // Held while the emulator is asked, so a second thread waits for the answer instead of starting
  // the program again.
  std::lock_guard lock(mutex);
  const auto known = asked.find(kind);
  if (known != asked.end()) return known->second;
  // A missing version is stored too and not asked for again. If asking throws, nothing is stored
  // and the next call tries again.
  return asked[kind] = AskInstalledVersion(kind);
}

bool IsPinnedVersion(const std::string& pinned, const std::string& installed) {
  const std::vector<std::string> want = Components(pinned);
  const std::vector<std::string> have = Components(installed);
  // Must come before std::equal, which reads as many parts of `have` as `want` holds.
  if (have.size() < want.size()) return false;
  // Whole parts are compared, not characters: for "6.1" and "6.12.9", "1" differs from "12".
  return std::equal(want.begin(), want.end(), have.begin());
}

std::string VersionChange(EmulatorKind kind) {
  const std::string name(EmulatorName(kind));
  const std::string pinned = PinnedVersionOf(kind);
  const std::optional<std::string> installed = InstalledVersionOf(kind);
  // An unknown version is reported as well; only a match gives the empty string.
  if (!installed) {
    return "the version of " + name + " cannot be told; the facts were established on " + name +
           " " + pinned;
  }
  if (IsPinnedVersion(pinned, *installed)) return "";
  return name + " " + *installed + " is installed, the facts were established on " + name + " " +
         pinned + ": where a fact about " + name +
         " no longer holds, the new version changed it; check it, then the fact and the pin";
}

}  // namespace morvel::emulators
