#pragma once

// The answer line's editor state and its key dispatch: the line (at most 255
// characters), the cursor within it and the overwrite/insert mode. Pure: it
// touches no console; the entry routine shows what it holds and acts on what
// each key answers.
//
// Keys are bound to actions in one table (answer_editor.cpp); every key the
// table does not name is refused with a beep and changes nothing. Shift held
// with a cursor or editing key (arrows, Home, End, PgUp, PgDn, Ins, Del) or
// with Enter or Backspace counts as that key alone, as on the keyboards
// whose keys this line follows, where Shift did not change them: Shift+Left
// moves left and Ctrl+Shift+Left moves a word. Shift with Tab or a function
// key is a key of its own and beeps.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/keyboard/key.h"

namespace morvel::dialogue {

enum class EditorMode { Overwrite, Insert };

// What a key asks of the entry routine.
enum class EditOutcome {
  Edited,          // the line, cursor or mode changed: show it again
  Ignored,         // nothing changed (Ctrl+J in overwrite mode, F1 to F12,
                   // Left at the start, Del at the end, ...)
  Beep,            // refused: ring the bell, nothing else changed
  Submit,          // Enter: the line is finished (the mode is back to overwrite)
  Break,           // Ctrl+C: the cursor is at the end of the line; the program breaks
  ToggleLabelRow,  // Ctrl+T: nothing in the editor changed
};

class AnswerEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;
  // Ordinary characters already waiting are entered together, up to this many.
  static constexpr std::size_t kMaxBatch = 16;
  // Tab enters spaces up to the next multiple of this.
  static constexpr std::size_t kTabStop = 8;

  // Whether the key is an ordinary character, entered at the cursor: codes
  // 32 to 255 and Ctrl+A, D, O, P, Q, S, V, W, X, Y, Z.
  static bool IsOrdinary(const console::Key& key);
  // Whether the character belongs to a word for the word moves: A-Z, a-z, 0-9.
  static bool IsWordCharacter(char c);

  // Enters ordinary characters at the cursor as one entry, each replacing
  // the character under the cursor in overwrite mode or pushing the rest of
  // the line right in insert mode. Refused whole, with a beep, if the line
  // would grow past kMaxLength (characters that overwrite do not count) or
  // if any character is not ordinary. An empty entry is Ignored.
  EditOutcome Enter(std::string_view characters);
  // Acts on one key (an ordinary character is an entry of one).
  EditOutcome Apply(const console::Key& key);

  const std::string& line() const { return line_; }
  std::size_t cursor() const { return cursor_; }
  EditorMode mode() const { return mode_; }

 private:
  using Action = EditOutcome (AnswerEditor::*)();
  // One row of the key table.
  struct Binding {
    console::Key key;
    Action action;
  };
  static const Binding kBindings[];

  // Runs an action; an Edited that changed nothing is reported as Ignored.
  EditOutcome Run(Action action);

  // The actions of the key table, one per row.
  EditOutcome EndLine();
  EditOutcome FeedLine();
  EditOutcome NoEffect();
  EditOutcome BreakLine();
  EditOutcome DeleteBackward();
  EditOutcome DeleteUnderCursor();
  EditOutcome EraseLine();
  EditOutcome EraseToEnd();
  EditOutcome CursorToStart();
  EditOutcome CursorToEnd();
  EditOutcome CursorLeft();
  EditOutcome CursorRight();
  EditOutcome CursorLeftWord();
  EditOutcome CursorRightWord();
  EditOutcome SwitchMode();
  EditOutcome TabToStop();
  EditOutcome SwitchLabelRow();

  std::string line_;
  std::size_t cursor_ = 0;
  EditorMode mode_ = EditorMode::Overwrite;
};

}  // namespace morvel::dialogue
