#pragma once

// The line that shows a transfer's progress on standard error when it is a
// terminal: "fetching DTB3: 41032 bytes", written again in place after a
// carriage return as bytes come, and blanked when the transfer is done, so
// that whatever is written next starts on an empty line. It is made of
// printable ASCII, blanks and carriage returns alone, which every terminal
// takes alike, and kept shorter than the window so that it never wraps.

#include <cstddef>
#include <string>
#include <string_view>

namespace morvel::history {

class ProgressLine {
 public:
  // `columns`: the window's width (80 when it is not known).
  explicit ProgressLine(int columns);

  // The bytes that show `bytes` received of `series`; empty when the line
  // would not change.
  std::string Show(std::string_view series, std::size_t bytes);
  // The bytes that blank the line and leave the cursor at its start; empty
  // when nothing is shown.
  std::string Erase();

 private:
  std::size_t longest_;
  std::string shown_;
};

}  // namespace morvel::history
