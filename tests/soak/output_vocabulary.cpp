/*
 * Scans terminal output from left to right and stops at the first thing outside a fixed list of
 * characters and escape sequences. FindForeignOutput splits the bytes into units and skips each
 * allowed one whole, leaving CSI sequences to KnownSequence and bytes from 0x80 up to
 * PrintableUtf8. The scan keeps no state between calls, so the output must be passed in pieces
 * that do not cut a unit. Escaped makes the offending bytes readable in the messages.
 */
#include "output_vocabulary.h"

#include <cstdint>
#include <cstdio>

namespace morvel::soak {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parameter text of a CSI: digits and ';' only.
bool PlainParameters(std::string_view p) {
  for (char c : p) {
    if (!IsDigit(c) && c != ';') return false;
  }
  return true;
}

// True for empty text as well, so CSI A without a number passes.
bool AllDigits(std::string_view p) {
  for (char c : p) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Counts separators plus one: "0;37;40" has three fields, and empty text counts as one.
int Fields(std::string_view p) {
  int fields = 1;
  for (char c : p) fields += c == ';' ? 1 : 0;
  return fields;
}

// Whether CSI `params` `intermediate` `final` is one the renderers send.
bool KnownSequence(std::string_view params, std::string_view intermediate, char final) {
  // A sequence with an intermediate byte is settled here, so none of the cases below has to look
  // for one.
  if (!intermediate.empty()) return intermediate == " " && final == 'q' && AllDigits(params);
  if (params.starts_with('?')) {
    const std::string_view n = params.substr(1);
    // The cursor shown or hidden, and xterm's blinking that cnorm turns off.
    if (final == 'h' || final == 'l') return n == "25" || n == "12" || n == "12;25";
    if (final == 'c') return !n.empty() && AllDigits(n);
    return false;
  }
  if (!PlainParameters(params)) return false;
  switch (final) {
    case 'm':
    case 'H':
    case 'r':
      // "0;1;5;7" has four fields and is refused for 'm'; 'H' and 'r' take at most two.
      return Fields(params) <= (final == 'm' ? 3 : 2);
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'G':
    case '@':
    case 'P':
      return AllDigits(params);
    case 'J':
      return params == "2" || params.empty();
    case 'h':
    case 'l':
      return params == "34";  // screen's very visible cursor
    case 'K':
      return params.empty();
    default:
      return false;
  }
}

// The length of the UTF-8 character at the start of `s` when it is a valid,
// printable one (no C1 control); 0 otherwise.
std::size_t PrintableUtf8(std::string_view s) {
  // Reads the first byte unchecked, so `s` must not be empty.
  const auto b0 = static_cast<std::uint8_t>(s[0]);
  std::size_t length = 0;
  char32_t c = 0;
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would pass 0x10FFFF, so no
  // branch takes them.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    c = b0 & 0x07;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // Refuses a character written longer than it needs: E0 80 AF decodes to 0x2F, below the 0x800
  // that three bytes require. The next line also drops surrogates, such as ED A0 80 for 0xD800.
  const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  // C2 9B is well formed but decodes to 0x9B, the one-character form of CSI.
  if (c >= 0x80 && c <= 0x9F) return 0;  // C1 controls
  return length;
}

}  // namespace

std::optional<ForeignOutput> FindForeignOutput(std::string_view output) {
  std::size_t i = 0;
  while (i < output.size()) {
    const auto b = static_cast<std::uint8_t>(output[i]);
    if (b >= 0x20 && b < 0x7F) {
      ++i;
      continue;
    }
    // SI (shift in) ends some terminals' plain attributes.
    if (b == '\r' || b == '\n' || b == '\b' || b == '\a' || b == 0x0F) {
      ++i;
      continue;
    }
    // The plain character set (part of xterm's plain attributes) and reverse
    // index (a cursor-up on screen's terminals).
    if (b == kEsc && (output.substr(i, 3) == "\x1b(B" || output.substr(i, 2) == "\x1bM")) {
      // The match above guarantees that output[i + 1] exists.
      i += output[i + 1] == '(' ? 3 : 2;
      continue;
    }
    // The two short sequences must be tried before this branch, which reports an ESC without '['
    // as foreign.
    if (b == kEsc) {
      if (i + 1 >= output.size() || output[i + 1] != '[') {
        return ForeignOutput{i, "ESC not followed by [: " + Escaped(output.substr(i, 8))};
      }
      std::size_t j = i + 2;
      const std::size_t paramsStart = j;
      while (j < output.size() && output[j] >= 0x30 && output[j] <= 0x3F) ++j;
      const std::size_t intermediateStart = j;
      while (j < output.size() && output[j] >= 0x20 && output[j] <= 0x2F) ++j;
      // After the parameter and intermediate bytes one final byte from 0x40 to 0x7E must follow. A
      // sequence cut off by the end of the output, such as ESC [ 12 ;, stops here.
      if (j >= output.size() || output[j] < 0x40 || output[j] > 0x7E) {
        return ForeignOutput{i, "unfinished or malformed CSI: " + Escaped(output.substr(i, 16))};
      }
      const std::string_view params = output.substr(paramsStart, intermediateStart - paramsStart);
      const std::string_view intermediate = output.substr(intermediateStart, j - intermediateStart);
      if (!KnownSequence(params, intermediate, output[j])) {
        return ForeignOutput{
            i, "a CSI the renderer never sends: " + Escaped(output.substr(i, j + 1 - i))};
      }
      i = j + 1;
      continue;
    }
    if (b >= 0x80) {
      if (const std::size_t length = PrintableUtf8(output.substr(i)); length > 0) {
        i += length;
        continue;
      }
      return ForeignOutput{i, "not a printable UTF-8 character: " + Escaped(output.substr(i, 4))};
    }
    // What is left are the control bytes not accepted above, and DEL.
    return ForeignOutput{i, "control byte " + Escaped(output.substr(i, 1))};
  }
  return std::nullopt;
}

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    // The backslash is escaped too, as \x5C, so a backslash in the result always starts an escape.
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += ch;
    } else {
      // Room for the backslash, the x, two digits and the closing null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

}  // namespace morvel::soak
