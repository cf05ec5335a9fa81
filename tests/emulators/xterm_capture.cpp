#include "xterm_capture.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "annotated_text.h"
#include "emulator_error.h"

namespace morvel::emulators {
namespace {

// Palette entry i is 0xII5AC3; the default colours differ from all of them.
constexpr unsigned kPaletteLow = 0x5AC3;
constexpr unsigned kDefaultForeground = 0x00A53C;
constexpr unsigned kDefaultBackground = 0xFFA53C;

std::string Hex(unsigned rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb);
  return text;
}

// "80.39%" as a byte: the dump writes each channel as a percentage.
unsigned Channel(std::string_view percent) {
  double value = 0;
  std::from_chars(percent.data(), percent.data() + percent.size(), value);
  return static_cast<unsigned>(std::lround(value * 255.0 / 100.0));
}

// The colour of "rgb(a%, b%, c%)" after `property` in a style attribute.
unsigned RgbAfter(std::string_view style, std::string_view property) {
  const std::size_t at = style.find(property);
  if (at == std::string_view::npos) throw EmulatorError("xterm: no " + std::string(property));
  std::size_t p = style.find("rgb(", at);
  if (p == std::string_view::npos) throw EmulatorError("xterm: no rgb() in " + std::string(style));
  p += 4;
  unsigned rgb = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = style.find('%', p);
    rgb = (rgb << 8) | Channel(style.substr(p, end - p));
    p = style.find_first_not_of(", ", end + 1);
  }
  return rgb;
}

// Text between tags: UTF-8, with &lt; &gt; &amp; &quot; and numeric
// entities.
void ReadText(std::string_view text, int fg, int bg, std::vector<DumpCell>& row) {
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    for (char32_t ch : DecodeUtf8(text.substr(0, amp))) row.push_back(DumpCell{ch, fg, bg});
    if (amp == std::string_view::npos) return;
    text.remove_prefix(amp + 1);
    const std::size_t end = text.find(';');
    const std::string entity(text.substr(0, end));
    char32_t ch = U'\uFFFD';
    if (entity == "lt") ch = U'<';
    if (entity == "gt") ch = U'>';
    if (entity == "amp") ch = U'&';
    if (entity == "quot") ch = U'"';
    if (entity == "apos") ch = U'\'';
    if (entity.starts_with("#x")) {
      ch = static_cast<char32_t>(std::strtoul(entity.c_str() + 2, nullptr, 16));
    } else if (entity.starts_with("#")) {
      ch = static_cast<char32_t>(std::strtoul(entity.c_str() + 1, nullptr, 10));
    }
    row.push_back(DumpCell{ch, fg, bg});
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

}  // namespace

std::string XtermColourResources() {
  std::string lines = "XTerm*foreground: " + Hex(kDefaultForeground) + "\n" +
                      "XTerm*background: " + Hex(kDefaultBackground) + "\n";
  for (unsigned i = 0; i < 256; ++i) {
    lines += "XTerm*color" + std::to_string(i) + ": " + Hex(i << 16 | kPaletteLow) + "\n";
  }
  return lines;
}

int ColourOfXtermRgb(unsigned rgb, bool foreground) {
  if ((rgb & 0xFFFF) == kPaletteLow) return static_cast<int>(rgb >> 16);
  if (rgb == (foreground ? kDefaultForeground : kDefaultBackground)) return kDefaultColour;
  return kDirectColour;
}

std::vector<std::vector<DumpCell>> ReadHtmlDump(std::string_view html) {
  const std::size_t start = html.find("<pre>");
  const std::size_t end = html.find("</pre>");
  if (start == std::string_view::npos || end == std::string_view::npos) {
    throw EmulatorError("xterm: the HTML dump has no <pre>");
  }
  std::string_view body = html.substr(start + 5, end - start - 5);
  std::vector<std::vector<DumpCell>> rows(1);
  while (!body.empty()) {
    if (body[0] == '\n') {
      rows.emplace_back();
      body.remove_prefix(1);
      continue;
    }
    if (!body.starts_with("<span")) {
      throw EmulatorError("xterm: unexpected text in the HTML dump: " +
                          std::string(body.substr(0, 40)));
    }
    const std::size_t tagEnd = body.find('>');
    const std::size_t close = body.find("</span>", tagEnd);
    if (tagEnd == std::string_view::npos || close == std::string_view::npos) {
      throw EmulatorError("xterm: a <span> of the HTML dump does not end");
    }
    const std::string_view tag = body.substr(0, tagEnd);
    const int fg = ColourOfXtermRgb(RgbAfter(tag, "color:"), true);
    const int bg = ColourOfXtermRgb(RgbAfter(tag, "background:"), false);
    ReadText(body.substr(tagEnd + 1, close - tagEnd - 1), fg, bg, rows.back());
    body.remove_prefix(close + 7);
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

Screenshot MergeXtermCapture(std::string_view print, std::string_view html, int rows, int columns) {
  const std::vector<std::vector<Look>> printed = ReadAnnotatedRows(print);
  const std::vector<std::vector<DumpCell>> dumped = ReadHtmlDump(html);
  if (dumped.size() < static_cast<std::size_t>(rows)) {
    throw EmulatorError("xterm: the HTML dump has " + std::to_string(dumped.size()) +
                        " rows, not " + std::to_string(rows));
  }
  Screenshot shot(rows, columns);
  for (int r = 0; r < rows; ++r) {
    const auto row = static_cast<std::size_t>(r);
    const std::size_t written = row < printed.size() ? printed[row].size() : 0;
    for (int c = 0; c < columns; ++c) {
      const auto column = static_cast<std::size_t>(c);
      if (column < written) {
        shot.At(r, c) = printed[row][column];
      } else if (column < dumped[row].size()) {
        // Past the print's end every cell is an erased one, which the dump
        // shows as a no-break space.
        const DumpCell& cell = dumped[row][column];
        shot.At(r, c) = Look{U' ', cell.fg, cell.bg, false};
      }
    }
  }
  return shot;
}

}  // namespace morvel::emulators
