/*
 * Turns terminal output with SGR sequences into rows of looks. ReadAnnotatedRows walks the text
 * once, handing SGR parameters to an SgrPen and stamping the pen's current colours and reverse
 * flag on each decoded character. Bad input does not stop it: broken UTF-8 becomes U+FFFD, and an
 * unfinished escape sequence uses up the rest of the text.
 */
#include "annotated_text.h"

#include <charconv>
#include <string>

namespace morvel::emulators {
namespace {

// Empty, non-numeric or overflowing text gives 0, which is how an omitted SGR parameter comes to
// mean reset.
int Number(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Yields at least one part, so callers may use the first unchecked: "" gives one empty part, "1;"
// gives "1" and "". The parts are views into `text`.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// One UTF-8 character from the front of `text`, which it leaves after it;
// a byte that does not start a whole character is U+FFFD.
char32_t TakeCodePoint(std::string_view& text) {
  // The caller must make sure `text` is not empty.
  const auto lead = static_cast<unsigned char>(text[0]);
  const int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
  if (length == 0 || text.size() < static_cast<std::size_t>(length)) {
    text.remove_prefix(1);
    return U'\uFFFD';
  }
  // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
  // E2 82 AC the code goes 0x2, 0x82, 0x20AC.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    // Only the lead byte is dropped, so the byte that broke the sequence is decoded afresh: C3 41
    // gives U+FFFD, then "A".
    if ((next & 0xC0) != 0x80) {
      text.remove_prefix(1);
      return U'\uFFFD';
    }
    code = (code << 6) | (next & 0x3F);
  }
  text.remove_prefix(static_cast<std::size_t>(length));
  return code;
}

// An extended colour after 38 or 48: "5;n" or "2;r;g;b" as further
// parameters, or the same as sub-parameters of one ("38:5:n").
int ExtendedColour(const std::vector<std::string_view>& parts,
                   const std::vector<std::string_view>& params, std::size_t& i) {
  if (parts.size() > 1) {
    if (Number(parts[1]) == 5 && parts.size() > 2) return Number(parts[2]);
    return kDirectColour;
  }
  if (i + 1 >= params.size()) return kDefaultColour;
  const int form = Number(params[i + 1]);
  // `i` is left on the last parameter used, and the loop in Apply steps past it. In "38;5;208;7"
  // it moves from 0 to 2, so 7 is read next as reverse.
  if (form == 5 && i + 2 < params.size()) {
    i += 2;
    return Number(params[i]);
  }
  if (form == 2) {
    i = std::min(i + 4, params.size() - 1);
    return kDirectColour;
  }
  return kDefaultColour;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string decoded;
  while (!text.empty()) decoded += TakeCodePoint(text);
  return decoded;
}

// Parameters take effect from left to right, so "7;0" ends in a reset pen. An empty string acts as
// a single 0.
void SgrPen::Apply(std::string_view parameters) {
  const std::vector<std::string_view> params = Split(parameters, ';');
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::vector<std::string_view> parts = Split(params[i], ':');
    const int p = Number(parts[0]);
    if (p == 0) {
      *this = SgrPen{};
    } else if (p == 7) {
      reverse = true;
    } else if (p == 27) {
      reverse = false;
    } else if (p >= 30 && p <= 37) {
      fg = p - 30;
    } else if (p == 38) {
      fg = ExtendedColour(parts, params, i);
    } else if (p == 39) {
      fg = kDefaultColour;
    } else if (p >= 40 && p <= 47) {
      bg = p - 40;
    } else if (p == 48) {
      bg = ExtendedColour(parts, params, i);
    } else if (p == 49) {
      bg = kDefaultColour;
    } else if (p >= 90 && p <= 97) {
      // Bright colours follow the eight basic ones: 92 becomes 10.
      fg = p - 90 + 8;
    } else if (p >= 100 && p <= 107) {
      bg = p - 100 + 8;
    }
    // Bold, underline, blink and the rest are not compared.
  }
}

std::vector<std::vector<Look>> ReadAnnotatedRows(std::string_view text, SgrScope scope) {
  std::vector<std::vector<Look>> rows(1);
  SgrPen pen;
  while (!text.empty()) {
    const char c = text[0];
    if (c == '\f') break;
    if (c == '\n') {
      rows.emplace_back();
      text.remove_prefix(1);
    } else if (c == '\r') {
      text.remove_prefix(1);
    } else if (c == '\x1b') {
      text.remove_prefix(1);
      if (!text.empty() && text[0] == '[') {
        // CSI: parameters, then a final byte from '@' to '~'.
        std::size_t end = 1;
        while (end < text.size() && (text[end] < '@' || text[end] > '~')) ++end;
        // Only sequences ending in "m" reach the pen; other CSI sequences are passed over.
        if (end < text.size() && text[end] == 'm') pen.Apply(text.substr(1, end - 1));
        text.remove_prefix(std::min(end + 1, text.size()));
      } else {
        // ESC, intermediates, a final byte ("ESC # 5").
        std::size_t end = 0;
        while (end < text.size() && text[end] >= ' ' && text[end] <= '/') ++end;
        text.remove_prefix(std::min(end + 1, text.size()));
      }
    } else {
      const char32_t ch = TakeCodePoint(text);
      rows.back().push_back(Look{ch, pen.fg, pen.bg, pen.reverse});
      if (scope == SgrScope::NextCell) pen = SgrPen{};
    }
  }
  // The line feed after the last row does not start another.
  if (rows.back().empty()) rows.pop_back();
  // Empty rows in between are kept: "a\n\nb\n" gives three rows, while empty text gives none.
  return rows;
}

}  // namespace morvel::emulators
