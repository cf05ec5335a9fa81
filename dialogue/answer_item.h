#pragma once

// The item rules of an answer line: leading spaces skipped, a quoted item or
// an unquoted one up to a comma, and nothing but spaces after it.

#include <optional>
#include <string>
#include <string_view>

namespace morvel::dialogue {

// The item of `line`: an empty string for the empty item, nothing when the
// line is rejected ("Redo from start").
std::optional<std::string> TakeItem(std::string_view line);

}  // namespace morvel::dialogue
