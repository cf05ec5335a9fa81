#pragma once

// What the terminal can do, as its terminfo entry says: the sequences for
// each control the renderers use, and the few behaviours they must know
// (background colour erase, automatic margins). Taken once at start from the
// entry the program loaded, and handed to the renderers, which send nothing
// the entry does not give them.
//
// Every string is kept without its padding: delays were for terminals at a
// few hundred baud and are never sent. A control the entry lacks is empty.
// Parameterised controls are terminfo templates, expanded by Expand.

#include <string>

#include "terminfo/entry.h"
#include "terminfo/parameters.h"

namespace morvel::console {

struct TerminalCapabilities {
  // Flags.
  bool backgroundColourErase = false;  // bce: an erase paints the current background
  bool autoMargins = false;            // am: writing the last column wraps...
  bool lateWrap = false;               // xenl: ...only when the next character comes
  bool colours = false;                // colors >= 8 with setaf and setab, and no NO_COLOR

  // Cursor movement.
  std::string carriageReturn;   // cr
  std::string cursorAddress;    // cup (row, column), from 0
  std::string columnAddress;    // hpa (column)
  std::string up, upOne;        // cuu (n), cuu1
  std::string down, downOne;    // cud (n), cud1
  std::string right, rightOne;  // cuf (n), cuf1
  std::string left, leftOne;    // cub (n), cub1
  std::string scrollForward;    // ind: a line feed that scrolls at the bottom margin
  std::string scrollRegion;     // csr (top, bottom), from 0

  // Editing and erasing.
  std::string insertCharacters, insertCharacter;  // ich (n), ich1
  std::string deleteCharacters, deleteCharacter;  // dch (n), dch1
  std::string clearScreen;                        // clear: home and erase everything
  std::string clearToEndOfLine;                   // el
  std::string clearToEndOfScreen;                 // ed

  // Attributes.
  std::string plain;       // sgr0
  std::string foreground;  // setaf (colour)
  std::string background;  // setab (colour)
  std::string reverse;     // rev

  // The cursor.
  std::string hideCursor;     // civis
  std::string normalCursor;   // cnorm
  std::string visibleCursor;  // cvvis: the "very visible" cursor
  std::string cursorStyle;    // Ss (style): the DECSCUSR-like extension

  std::string bell;  // bel

  // Whether the whole screen can be drawn: without cursor addressing the
  // program writes line by line.
  bool Addressable() const { return !cursorAddress.empty(); }

  // What `entry` gives; an entry that is not known gives a terminal that can
  // do nothing but print (no controls at all). With NO_COLOR set and not
  // empty the colours are left out, as if the entry had none.
  static TerminalCapabilities From(const terminfo::Entry& entry);
};

// A parameterised control expanded with its arguments; empty when `control`
// is. Rows and columns are from 0, as terminfo counts them.
using terminfo::Expand;

}  // namespace morvel::console
