#pragma once

// The terminal's parameterised controls, each expanded once for each
// parameter it is used with: drawing weighs the same few moves again and
// again, and expanding a terminfo template costs far more than looking the
// result up.

#include <string>
#include <unordered_map>
#include <vector>

#include "console/screen/capabilities.h"

namespace morvel::console {

// One control of one parameter.
class Expansions {
 public:
  explicit Expansions(std::string control = {}) : control_(std::move(control)) {}
  bool empty() const { return control_.empty(); }
  // The control for `n`; empty when the terminal has none.
  const std::string& operator()(int n) const;

 private:
  std::string control_;
  mutable std::vector<std::string> values_;
  mutable std::vector<bool> known_;
};

// The cursor address, of a row and a column.
class AddressExpansions {
 public:
  explicit AddressExpansions(std::string control = {}) : control_(std::move(control)) {}
  bool empty() const { return control_.empty(); }
  const std::string& operator()(int row, int column) const;

 private:
  std::string control_;
  mutable std::unordered_map<long long, std::string> values_;
};

struct TerminalControls {
  explicit TerminalControls(const TerminalCapabilities& caps);

  Expansions up, down, right, left;  // by n rows or columns
  Expansions column;                 // to a column
  Expansions insert, remove;         // n characters
  AddressExpansions address;
};

// `step` written `times` times.
std::string Repeated(const std::string& step, int times);

// A move of `n` steps appended to `out`: the shorter of the counted control
// and the one-step control repeated (a few times at most), either of which
// may be missing; false, with nothing appended, when both are.
inline constexpr int kMaxRepeatedSteps = 4;
bool AppendSteps(const Expansions& counted, const std::string& one, int n, std::string& out);

}  // namespace morvel::console
