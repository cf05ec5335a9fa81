#include "dialogue/answer_item.h"

namespace morvel::dialogue {

std::optional<std::string> TakeItem(std::string_view line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string();  // empty, or spaces only
  line.remove_prefix(start);

  if (line.front() == '"') {
    // Everything up to the closing quote, untrimmed; without one, the rest of
    // the line, trailing spaces included.
    line.remove_prefix(1);
    const std::size_t close = line.find('"');
    if (close == std::string_view::npos) return std::string(line);
    if (line.find_first_not_of(' ', close + 1) != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(0, close));
  }

  // A comma would begin a second item, and an answer holds only one.
  if (line.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(line.substr(0, line.find_last_not_of(' ') + 1));
}

}  // namespace morvel::dialogue
