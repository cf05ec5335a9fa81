#pragma once

// The padding of a terminfo string ("$<5>", "$<2*/>"): delays for terminals
// at a few hundred baud, which no terminal of today needs.

#include <string>
#include <string_view>

namespace morvel::terminfo {

// `text` without its padding; anything else that starts with "$<" stays.
std::string WithoutPadding(std::string_view text);

}  // namespace morvel::terminfo
