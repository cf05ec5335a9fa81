#include "terminfo/entry.h"

#include <utility>

#include "terminfo/database.h"

namespace morvel::terminfo {

Entry Entry::Load(std::string_view name) {
  return Load(name, SearchDirectories(PlacesOfThisProcess()));
}

Entry Entry::Load(std::string_view name, const std::vector<std::string>& directories) {
  Entry entry;
  entry.name_ = std::string(name);
  entry.compiled_ = ReadEntry(name, directories);
  // A printing terminal is no screen to draw on, and a generic type ("unknown",
  // "network") says nothing of the one at hand: refused, as ncurses does.
  if (entry.compiled_ && (entry.compiled_->Flag("hc") || entry.compiled_->Flag("gn"))) {
    entry.compiled_.reset();
  }
  return entry;
}

bool Entry::Flag(std::string_view capname) const { return compiled_ && compiled_->Flag(capname); }

int Entry::Number(std::string_view capname) const {
  return compiled_ ? compiled_->Number(capname) : -1;
}

std::optional<std::string_view> Entry::String(std::string_view capname) const {
  if (!compiled_) return std::nullopt;
  return compiled_->String(capname);
}

}  // namespace morvel::terminfo
