#pragma once

// Reading text annotated with SGR sequences, as tmux's capture-pane -e and
// xterm's printer with printAttributes 2 write a screen, into looks.
//
// Rows end at a line feed (a carriage return is ignored) and the whole ends
// at a form feed. Other escape sequences (xterm starts each row with a
// line-width one) are skipped. A row holds only the cells that were written
// out: what is missing at its end is the writer's to say.
//
// tmux writes an SGR sequence where the attributes change, and they carry
// over from row to row. xterm writes one before every cell that has any
// attribute or colour, and none before a plain cell, not even a reset after a
// cell in reverse video: there a sequence holds for the one cell after it.

#include <string>
#include <string_view>
#include <vector>

#include "screenshot.h"

namespace morvel::emulators {

enum class SgrScope { UntilChanged, NextCell };
std::vector<std::vector<Look>> ReadAnnotatedRows(std::string_view text,
                                                 SgrScope scope = SgrScope::UntilChanged);

// The code points of UTF-8 text; a byte that starts no whole character is
// U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// The SGR attributes kept while reading, changed by one sequence's
// parameters ("0;37;40", "38:5:208", "").
struct SgrPen {
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool reverse = false;
  void Apply(std::string_view parameters);
};

}  // namespace morvel::emulators
