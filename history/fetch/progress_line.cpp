#include "history/fetch/progress_line.h"

namespace morvel::history {

ProgressLine::ProgressLine(int columns)
    : longest_(columns > 1 ? static_cast<std::size_t>(columns - 1) : 0) {}

std::string ProgressLine::Show(std::string_view series, std::size_t bytes) {
  std::string text = "fetching " + std::string(series) + ": " + std::to_string(bytes) + " bytes";
  if (text.size() > longest_) text.resize(longest_);
  if (text == shown_) return {};
  std::string out = "\r" + text;
  // Blanks over what the longer line before left.
  if (shown_.size() > text.size()) out.append(shown_.size() - text.size(), ' ');
  shown_ = std::move(text);
  return out;
}

std::string ProgressLine::Erase() {
  if (shown_.empty()) return {};
  std::string out = "\r" + std::string(shown_.size(), ' ') + "\r";
  shown_.clear();
  return out;
}

}  // namespace morvel::history
