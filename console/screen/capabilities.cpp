#include "console/screen/capabilities.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "terminfo/database.h"
#include "terminfo/entry.h"

namespace morvel::console {
namespace {

std::string StringCapability(const char* capname) {
  return WithoutPadding(terminfo::String(capname));
}

bool Flag(const char* capname) { return terminfo::Flag(capname); }

// Where each capability goes. Names in place and members as offsets: a table
// the program need not relocate at start.
struct FlagCapability {
  char capname[5];
  bool TerminalCapabilities::*field;
};
constexpr FlagCapability kFlags[] = {
    {"bce", &TerminalCapabilities::backgroundColourErase},
    {"am", &TerminalCapabilities::autoMargins},
    {"xenl", &TerminalCapabilities::lateWrap},
};

struct StringCapabilityName {
  char capname[6];
  std::string TerminalCapabilities::*field;
};
constexpr StringCapabilityName kControls[] = {
    {"cr", &TerminalCapabilities::carriageReturn},
    {"cup", &TerminalCapabilities::cursorAddress},
    {"hpa", &TerminalCapabilities::columnAddress},
    {"cuu", &TerminalCapabilities::up},
    {"cuu1", &TerminalCapabilities::upOne},
    {"cud", &TerminalCapabilities::down},
    {"cud1", &TerminalCapabilities::downOne},
    {"cuf", &TerminalCapabilities::right},
    {"cuf1", &TerminalCapabilities::rightOne},
    {"cub", &TerminalCapabilities::left},
    {"cub1", &TerminalCapabilities::leftOne},
    {"ind", &TerminalCapabilities::scrollForward},
    {"csr", &TerminalCapabilities::scrollRegion},
    {"ich", &TerminalCapabilities::insertCharacters},
    {"ich1", &TerminalCapabilities::insertCharacter},
    {"dch", &TerminalCapabilities::deleteCharacters},
    {"dch1", &TerminalCapabilities::deleteCharacter},
    {"clear", &TerminalCapabilities::clearScreen},
    {"el", &TerminalCapabilities::clearToEndOfLine},
    {"ed", &TerminalCapabilities::clearToEndOfScreen},
    {"sgr0", &TerminalCapabilities::plain},
    {"setaf", &TerminalCapabilities::foreground},
    {"setab", &TerminalCapabilities::background},
    {"rev", &TerminalCapabilities::reverse},
    {"civis", &TerminalCapabilities::hideCursor},
    {"cnorm", &TerminalCapabilities::normalCursor},
    {"cvvis", &TerminalCapabilities::visibleCursor},
    {"Ss", &TerminalCapabilities::cursorStyle},
    {"bel", &TerminalCapabilities::bell},
};

// What is left when nothing is known of the terminal: a teletype that
// returns the carriage, feeds a line and rings its bell.
TerminalCapabilities Teletype(std::string_view name) {
  TerminalCapabilities caps;
  caps.name = std::string(name);
  caps.carriageReturn = "\r";
  caps.downOne = "\n";
  caps.scrollForward = "\n";
  caps.bell = "\a";
  return caps;
}

// A user who sets NO_COLOR (to anything but nothing) wants no program to
// choose colours: the terminal's own then, as where it has none.
bool ColoursRefused() {
  const char* refusal = std::getenv("NO_COLOR");
  return refusal != nullptr && *refusal != '\0';
}

// What decides the capabilities of a terminal type besides the database's
// files: where the entry is looked for, and whether colours are refused.
struct Asked {
  std::string name;
  std::vector<std::string> directories;
  bool coloursRefused = false;
  bool operator==(const Asked&) const = default;
};

TerminalCapabilities Read(const Asked& asked) {
  if (!terminfo::Open(asked.name)) return Teletype(asked.name);
  TerminalCapabilities caps;
  caps.name = asked.name;
  caps.known = true;
  caps.lines = std::max(terminfo::Number("lines"), 0);
  caps.columns = std::max(terminfo::Number("cols"), 0);
  for (const FlagCapability& flag : kFlags) caps.*flag.field = Flag(flag.capname);
  for (const StringCapabilityName& control : kControls) {
    caps.*control.field = StringCapability(control.capname);
  }
  caps.colours = terminfo::Number("colors") >= 8 && !caps.foreground.empty() &&
                 !caps.background.empty() && !asked.coloursRefused;
  terminfo::Close();
  return caps;
}

}  // namespace

std::string WithoutPadding(std::string_view text) {
  // Most controls have no padding at all.
  if (text.find("$<") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const std::size_t close = text.find('>', i + 2);
      if (close != std::string_view::npos &&
          text.substr(i + 2, close - i - 2).find_first_not_of("0123456789.*/") ==
              std::string_view::npos) {
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string Expand(const std::string& control, int first) {
  return terminfo::Expand(control, first);
}

std::string Expand(const std::string& control, int first, int second) {
  return terminfo::Expand(control, first, second);
}

TerminalCapabilities TerminalCapabilities::Load(std::string_view name) {
  if (name.empty()) return Teletype(name);
  // The start asks twice, the terminal for the entry's size and whether the
  // type is known, the console for its controls: the entry is read once for
  // both, and read again whenever what decides it is not the same.
  static std::optional<std::pair<Asked, TerminalCapabilities>> last;
  Asked asked{std::string(name), terminfo::SearchDirectories(terminfo::PlacesOfThisProcess()),
              ColoursRefused()};
  if (last && last->first == asked) return last->second;
  TerminalCapabilities caps = Read(asked);
  last.emplace(std::move(asked), caps);
  return caps;
}

}  // namespace morvel::console
