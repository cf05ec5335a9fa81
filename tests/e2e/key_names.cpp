/*
 * Turns the tests' key notation into the bytes a terminal would send. SplitKeys scans left to
 * right, resolves bracketed names through BytesForName and passes other text through one character
 * at a time; KeyBytes joins the result.
 */
#include "key_names.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace morvel::e2e {
namespace {

// What xterm (TERM=xterm-256color, normal cursor-key mode) sends.
constexpr std::array<std::pair<std::string_view, std::string_view>, 39> kNamedKeys{{
    {"enter", "\r"},
    {"tab", "\t"},
    {"bs", "\x7f"},
    {"esc", "\x1b"},
    {"space", " "},
    {"lt", "<"},
    {"up", "\x1b[A"},
    {"down", "\x1b[B"},
    {"right", "\x1b[C"},
    {"left", "\x1b[D"},
    {"home", "\x1b[H"},
    {"end", "\x1b[F"},
    {"ins", "\x1b[2~"},
    {"del", "\x1b[3~"},
    {"pgup", "\x1b[5~"},
    {"pgdn", "\x1b[6~"},
    {"c-up", "\x1b[1;5A"},
    {"c-down", "\x1b[1;5B"},
    {"c-right", "\x1b[1;5C"},
    {"c-left", "\x1b[1;5D"},
    {"c-home", "\x1b[1;5H"},
    {"c-end", "\x1b[1;5F"},
    {"f1", "\x1bOP"},
    {"f2", "\x1bOQ"},
    {"f3", "\x1bOR"},
    {"f4", "\x1bOS"},
    {"f5", "\x1b[15~"},
    {"f6", "\x1b[17~"},
    {"f7", "\x1b[18~"},
    {"f8", "\x1b[19~"},
    {"f9", "\x1b[20~"},
    {"f10", "\x1b[21~"},
    {"f11", "\x1b[23~"},
    {"f12", "\x1b[24~"},
    {"c-]", "\x1d"},
    {"c-\\", "\x1c"},
    {"c-space", std::string_view("\0", 1)},
    {"c-bs", "\x08"},
    {"a-x", "\x1bx"},
}};

// Capitals are not name characters, so "<Enter>" is typed as literal text rather than rejected as
// an unknown name.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == ']' || c == '\\';
}

std::string BytesForName(std::string_view name) {
  for (const auto& [key, bytes] : kNamedKeys) {
    // The view carries its own length, so the NUL byte of "c-space" survives the copy.
    if (key == name) return std::string(bytes);
  }
  // Ctrl with a letter: the letter's code less 0x60.
  if (name.size() == 3 && name.substr(0, 2) == "c-" && name[2] >= 'a' && name[2] <= 'z') {
    // For "c-c" this is 'c' - 'a' + 1 = 3, and for "c-t" it is 20 (0x14). Ctrl with anything but a
    // letter needs a table entry.
    return std::string(1, static_cast<char>(name[2] - 'a' + 1));
  }
  throw std::invalid_argument("unknown key name <" + std::string(name) + ">");
}

}  // namespace

std::vector<std::string> SplitKeys(std::string_view keys) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < keys.size()) {
    if (keys[i] == '<') {
      std::size_t end = i + 1;
      while (end < keys.size() && IsNameChar(keys[end])) ++end;
      // The last condition keeps "<>" literal; without it the empty name would throw.
      if (end < keys.size() && keys[end] == '>' && end > i + 1) {
        out.push_back(BytesForName(keys.substr(i + 1, end - i - 1)));
        i = end + 1;
        continue;
      }
    }
    // A character written in UTF-8 is one key, however many bytes it takes.
    std::size_t end = i + 1;
    // Bytes from 0xC0 up lead a multi-byte character, and its continuation bytes (0x80-0xBF) are
    // gathered with it: "\xc3\xa9x" gives a two-byte key, then "x".
    if (static_cast<unsigned char>(keys[i]) >= 0xC0) {
      while (end < keys.size() && (static_cast<unsigned char>(keys[end]) & 0xC0) == 0x80) ++end;
    }
    out.emplace_back(keys.substr(i, end - i));
    i = end;
  }
  return out;
}

std::string KeyBytes(std::string_view keys) {
  std::string bytes;
  for (const std::string& key : SplitKeys(keys)) bytes += key;
  return bytes;
}

}  // namespace morvel::e2e
