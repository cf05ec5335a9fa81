#include "terminfo/entry.h"

#include <optional>

#include "terminfo/database.h"
#include "terminfo/parameters.h"

namespace morvel::terminfo {
namespace {

std::optional<CompiledEntry>& OpenEntry() {
  static std::optional<CompiledEntry> entry;
  return entry;
}

}  // namespace

bool Open(const std::string& name) {
  std::optional<CompiledEntry>& entry = OpenEntry();
  entry = ReadEntry(name, SearchDirectories(PlacesOfThisProcess()));
  // A printing terminal is no screen to draw on, and a generic type ("unknown",
  // "network") says nothing of the one at hand: refused, as ncurses does.
  if (entry && (entry->Flag("hc") || entry->Flag("gn"))) entry.reset();
  ForgetStaticVariables();
  return entry.has_value();
}

bool Flag(const char* capname) { return OpenEntry() && OpenEntry()->Flag(capname); }

int Number(const char* capname) { return OpenEntry() ? OpenEntry()->Number(capname) : -1; }

std::string String(const char* capname) {
  if (!OpenEntry()) return {};
  const std::optional<std::string_view> value = OpenEntry()->String(capname);
  return value ? std::string(*value) : std::string();
}

void Close() { OpenEntry().reset(); }

std::string Expand(const std::string& control, int first) {
  if (control.empty()) return {};
  return ExpandParameters(control, &first, 1);
}

std::string Expand(const std::string& control, int first, int second) {
  if (control.empty()) return {};
  const int parameters[] = {first, second};
  return ExpandParameters(control, parameters, 2);
}

}  // namespace morvel::terminfo
