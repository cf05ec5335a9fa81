#pragma once

// What the program may send to the terminal: printable UTF-8 (no C0 or C1
// control, no DEL, no malformed or overlong form), CR, LF, BS, BEL and SI, and
// the few escape sequences its renderers take from the terminals' entries:
//
//   CSI n m              attributes (at most three fields)
//   ESC ( B              the plain character set
//   CSI ? 25 h / l       cursor shown / hidden (also ? 12 and ? 12;25)
//   CSI ? n c            the Linux console's cursor shape
//   CSI n SP q           the cursor shape elsewhere
//   CSI 34 h / l         screen's very visible cursor
//   CSI n ; n H, CSI H   cursor position
//   CSI n A B C D, ESC M relative cursor moves
//   CSI n G              column position
//   CSI n @ / P          insert / delete characters
//   CSI 2 J, CSI J, CSI K erase the screen / the rest of the line
//   CSI n ; n r, CSI r   the scroll region
//
// Anything else is something the user typed (or a fault of the program)
// reaching the terminal, where it could act as a command.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace morvel::soak {

struct ForeignOutput {
  std::size_t offset = 0;  // of the first byte that is not allowed
  std::string what;        // what it is, for the failure message
};

// The first thing in `output` outside the vocabulary above, if any. An
// escape sequence or a character cut off at the end counts as foreign:
// the program never leaves one half written.
std::optional<ForeignOutput> FindForeignOutput(std::string_view output);

// `bytes` with every byte outside printable ASCII written as \xNN, for
// messages and replays.
std::string Escaped(std::string_view bytes);

}  // namespace morvel::soak
