/*
 * Caches expanded terminfo controls and picks the shorter way to move several steps. Counted
 * controls fill a vector indexed by their parameter, cursor addresses a map; AppendSteps weighs a
 * cached expansion against the one-step control repeated.
 */
#include "console/screen/controls.h"

namespace morvel::console {

const std::string& Expansions::operator()(int n) const {
  static const std::string kNone;
  if (control_.empty() || n < 0) return kNone;
  const auto at = static_cast<std::size_t>(n);
  if (at >= values_.size()) {
    // Growing may move the strings, so a reference returned earlier holds only until a call that
    // enlarges the vector.
    values_.resize(at + 1);
    known_.resize(at + 1, false);
  }
  if (!known_[at]) {
    values_[at] = Expand(control_, n);
    known_[at] = true;
  }
  return values_[at];
}

const std::string& AddressExpansions::operator()(int row, int column) const {
  static const std::string kNone;
  if (control_.empty()) return kNone;
  // Row in the upper half, column in the lower: (1, 2) gives 4294967298. The unsigned cast keeps a
  // negative column out of the row's bits.
  const long long key = (static_cast<long long>(row) << 32) | static_cast<unsigned>(column);
  auto found = values_.find(key);
  if (found == values_.end()) found = values_.emplace(key, Expand(control_, row, column)).first;
  return found->second;
}

TerminalControls::TerminalControls(const TerminalCapabilities& caps)
    : up(caps.up),
      down(caps.down),
      right(caps.right),
      left(caps.left),
      column(caps.columnAddress),
      insert(caps.insertCharacters),
      remove(caps.deleteCharacters),
      address(caps.cursorAddress) {}

std::string Repeated(const std::string& step, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += step;
  return out;
}

bool AppendSteps(const Expansions& counted, const std::string& one, int n, std::string& out) {
  const bool repeat = !one.empty() && n <= kMaxRepeatedSteps;
  if (!counted.empty()) {
    const std::string& count = counted(n);
    // On a tie the steps win: four one-byte backspaces are sent rather than a four-byte counted
    // move. At n = 5 `repeat` is false and the counted control goes out whatever its length.
    if (!repeat || count.size() < one.size() * static_cast<std::size_t>(n)) {
      out += count;
      return true;
    }
  }
  if (!repeat) return false;
  for (int i = 0; i < n; ++i) out += one;
  return true;
}

}  // namespace morvel::console
