#include "history/csv_fields.h"

namespace morvel::history {
namespace {

// A field shown in a message is cut here.
constexpr std::size_t kShownField = 40;

}  // namespace

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Shown(std::string_view field) {
  std::string out = "\"";
  for (std::size_t i = 0; i < field.size() && i < kShownField; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  if (field.size() > kShownField) out += "...";
  return out + "\"";
}

}  // namespace morvel::history
