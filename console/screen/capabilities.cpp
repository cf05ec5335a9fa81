/*
 * Turns one terminfo entry into a struct of flags, numbers and control strings for the renderers.
 * Load opens the entry, copies out each capability and closes it; an empty or unknown name gets a
 * fixed teletype set instead. Strings lose their padding on the way in, while parameterised ones
 * stay templates until an Expand function fills in the arguments.
 */
#include "console/screen/capabilities.h"

#include <algorithm>
#include <string>

#include "console/screen/terminfo_entry.h"

namespace morvel::console {
namespace {

std::string StringCapability(const char* capname) {
  return WithoutPadding(terminfo::String(capname));
}

bool Flag(const char* capname) { return terminfo::Flag(capname); }

// What is left when nothing is known of the terminal: a teletype that
// returns the carriage, feeds a line and rings its bell.
TerminalCapabilities Teletype(std::string_view name) {
  TerminalCapabilities caps;
  // `known` stays false and `cursorAddress` empty, so Addressable() is false; with no up control
  // and no margin flags, InlineRenderer takes its window layout.
  caps.name = std::string(name);
  caps.carriageReturn = "\r";
  caps.downOne = "\n";
  caps.scrollForward = "\n";
  caps.bell = "\a";
  return caps;
}

}  // namespace

std::string WithoutPadding(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a complete marker is cut: an unclosed "$<5", or one holding other characters such as
    // "$<x>", is copied as ordinary text.
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const std::size_t close = text.find('>', i + 2);
      if (close != std::string_view::npos &&
          text.substr(i + 2, close - i - 2).find_first_not_of("0123456789.*/") ==
              std::string_view::npos) {
        // Stops on the '>' so that the loop's ++i steps past it: in "a$<5>b", i goes from 1 to 4,
        // then to 5, and the result is "ab".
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
  const std::string type(name);
  if (!terminfo::Open(type)) return Teletype(name);

  TerminalCapabilities caps;
  caps.name = type;
  caps.known = true;
  // A negative answer, terminfo's way of saying a number is absent, becomes 0.
  caps.lines = std::max(terminfo::Number("lines"), 0);
  caps.columns = std::max(terminfo::Number("cols"), 0);
  caps.backgroundColourErase = Flag("bce");
  caps.autoMargins = Flag("am");
  caps.lateWrap = Flag("xenl");

  caps.carriageReturn = StringCapability("cr");
  caps.cursorAddress = StringCapability("cup");
  caps.columnAddress = StringCapability("hpa");
  caps.up = StringCapability("cuu");
  caps.upOne = StringCapability("cuu1");
  caps.down = StringCapability("cud");
  caps.downOne = StringCapability("cud1");
  caps.right = StringCapability("cuf");
  caps.rightOne = StringCapability("cuf1");
  caps.left = StringCapability("cub");
  caps.leftOne = StringCapability("cub1");
  caps.scrollForward = StringCapability("ind");
  caps.scrollRegion = StringCapability("csr");

  caps.insertCharacters = StringCapability("ich");
  caps.insertCharacter = StringCapability("ich1");
  caps.deleteCharacters = StringCapability("dch");
  caps.deleteCharacter = StringCapability("dch1");
  caps.clearScreen = StringCapability("clear");
  caps.clearToEndOfLine = StringCapability("el");
  caps.clearToEndOfScreen = StringCapability("ed");

  caps.plain = StringCapability("sgr0");
  caps.foreground = StringCapability("setaf");
  caps.background = StringCapability("setab");
  caps.reverse = StringCapability("rev");
  // All three must hold: an entry with 256 colours but no setab counts as having none.
  caps.colours =
      terminfo::Number("colors") >= 8 && !caps.foreground.empty() && !caps.background.empty();

  caps.hideCursor = StringCapability("civis");
  caps.normalCursor = StringCapability("cnorm");
  caps.visibleCursor = StringCapability("cvvis");
  caps.cursorStyle = StringCapability("Ss");

  caps.bell = StringCapability("bel");

  // `caps` owns its strings, so the entry can be closed before returning.
  terminfo::Close();
  return caps;
}

}  // namespace morvel::console
