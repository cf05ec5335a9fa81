#include "console/screen/capabilities.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "terminfo/padding.h"

namespace morvel::console {
namespace {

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
TerminalCapabilities Teletype() {
  TerminalCapabilities caps;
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

}  // namespace

TerminalCapabilities TerminalCapabilities::From(const terminfo::Entry& entry) {
  if (!entry.Known()) return Teletype();
  TerminalCapabilities caps;
  for (const FlagCapability& flag : kFlags) caps.*flag.field = entry.Flag(flag.capname);
  for (const StringCapabilityName& control : kControls) {
    const std::optional<std::string_view> value = entry.String(control.capname);
    if (value) caps.*control.field = terminfo::WithoutPadding(*value);
  }
  caps.colours = entry.Number("colors") >= 8 && !caps.foreground.empty() &&
                 !caps.background.empty() && !ColoursRefused();
  return caps;
}

}  // namespace morvel::console
