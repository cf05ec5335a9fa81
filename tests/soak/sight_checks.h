#pragma once

// What the user must be able to see on the screen, worked out from the keys
// the soak typed and the calculator's answers alone (conversation.h), never
// from the program's own picture of the screen: where that picture is wrong,
// the terminal agrees with it, and only a check like these can tell.
//
// Each check looks at one screen (any emulator's) and, where the screen
// fails it, says what the user sees instead. A check that needs more rows
// than the screen has text rows for does not apply.

#include <optional>
#include <string>
#include <string_view>

#include "conversation.h"
#include "screenshot.h"

namespace morvel::soak {

// What a check found on a screen: whether it applied there, and what the
// user sees that is wrong, if anything. True when something is.
struct Sight {
  bool applies = false;
  std::optional<std::string> wrong;

  explicit operator bool() const { return wrong.has_value(); }
  const std::string& operator*() const { return *wrong; }
};

// The rows of text: every row but the last, which is the label row's; none on
// a screen of one row, whose single row the checks here leave alone.
int TextRows(int rows);

// Right after an answer: its rows read "? " and exactly the text typed, and
// what the calculator wrote next begins on the row below them.
Sight FinishedAnswerReadsAsTyped(const emulators::Screenshot& shot,
                                 const Conversation& conversation);

// The question being answered can be read, from the start of a row, above
// its answer line; after "Redo from start" with the attempts since.
Sight QuestionInSight(const emulators::Screenshot& shot, const Conversation& conversation);

// The last report's lines can be read in full, wrapped over rows where the
// window is narrower than they are, with what came after them.
Sight ReportInSight(const emulators::Screenshot& shot, const Conversation& conversation);

// The report's two figures are what the models give for the rates taken.
Sight ReportFiguresFromModels(const emulators::Screenshot& shot, const Conversation& conversation);

// A paste longer than the line, into an emptied line: the line shows a piece
// from the paste's start, at most 255 characters and short of that by less
// than a batch, and the burst rang the bell once.
Sight PasteKeptAsPrefix(const emulators::Screenshot& shot, const Conversation& conversation,
                        std::string_view pasted, int bells);

// The program has let go of the terminal (stopped, or ended): nothing of the
// label row is left, neither its colours nor its text on the bottom row; with
// `fromCursor`, every cell from the cursor on is blank, for the shell.
Sight LabelRowGone(const emulators::Screenshot& shot, bool fromCursor);

}  // namespace morvel::soak
