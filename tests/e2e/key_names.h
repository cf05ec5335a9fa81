#pragma once

// A small language for writing keystrokes in tests: plain text stands for
// itself, and a name in angle brackets stands for the bytes an xterm sends for
// that key ("<enter>", "<c-left>", "<f1>", "<c-t>"). "<lt>" is a literal "<".
// A "<" that does not open a well-formed name (letters, digits, "-", "]" or
// "\" closed by ">") is literal too, so "a < b" needs no escaping.

#include <string>
#include <string_view>
#include <vector>

namespace morvel::e2e {

// The keys of `keys`, one entry per keystroke, each as the bytes sent for it.
// Throws std::invalid_argument on a bracketed name that is not known, so that
// a typo in a test fails loudly instead of typing the name as text.
std::vector<std::string> SplitKeys(std::string_view keys);

// All the keys of `keys` as one string of bytes.
std::string KeyBytes(std::string_view keys);

}  // namespace morvel::e2e
