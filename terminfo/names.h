#pragma once

// The standard terminfo capability names and where each stands in a compiled
// entry: its kind and its index among the entry's flags, numbers or strings.
// The order is the one every compiled entry has (term(5)); a name that is
// not here is one of an entry's own, extended capabilities.

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvel::terminfo {

enum class Kind : std::uint8_t { Flag, Number, String };

struct StandardCapability {
  Kind kind;
  std::uint16_t index;
};

std::optional<StandardCapability> FindStandardCapability(std::string_view capname);

// Every standard name in turn, for the tests: `count` of them, the i-th
// by StandardCapabilityName(i).
extern const std::size_t kStandardCapabilityCount;
std::string_view StandardCapabilityName(std::size_t i);

}  // namespace morvel::terminfo
