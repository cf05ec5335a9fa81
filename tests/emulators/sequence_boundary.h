#pragma once

// Whether a byte stream, fed in pieces, stands between two whole pieces of
// terminal output: not inside an escape sequence, a control string or a
// UTF-8 character. A capture adds its own questions to the stream, and one
// sent in the middle of a sequence would be read as part of it.

#include <string_view>

namespace morvel::emulators {

class SequenceBoundary {
 public:
  void Feed(std::string_view bytes);
  bool AtBoundary() const { return state_ == State::Ground && utf8Left_ == 0; }

 private:
  enum class State { Ground, Escape, Csi, String, StringEscape };
  State state_ = State::Ground;
  int utf8Left_ = 0;
};

}  // namespace morvel::emulators
