#pragma once

// The answer line's editor state and its key dispatch: the line (at most 255
// characters), the cursor within it and the overwrite/insert mode. Pure: it
// touches no console; the entry routine shows what it holds and acts on what
// each key answers.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/key.h"

namespace morvel::dialogue {

enum class EditorMode { Overwrite, Insert };

// What a key asks of the entry routine.
enum class EditOutcome {
  Edited,          // the line, cursor or mode may have changed: show it again
  Ignored,         // nothing happens (Ctrl+J, F1 to F12)
  Beep,            // refused: ring the bell, nothing else changed
  Submit,          // Enter: the line is finished
  Break,           // Ctrl+C: the cursor is at the end of the line; the program breaks
  ToggleLabelRow,  // Ctrl+T
};

class AnswerEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;
  // Ordinary characters already waiting are entered together, up to this many.
  static constexpr std::size_t kMaxBatch = 16;

  // Whether the key is an ordinary character, entered at the cursor.
  static bool IsOrdinary(const console::Key& key);

  // Enters ordinary characters at the cursor as one entry: refused whole,
  // with a beep, if the line would grow past kMaxLength.
  EditOutcome Enter(std::string_view characters);
  // Acts on one key (an ordinary character is an entry of one).
  EditOutcome Apply(const console::Key& key);

  const std::string& line() const { return line_; }
  std::size_t cursor() const { return cursor_; }
  EditorMode mode() const { return mode_; }

 private:
  std::string line_;
  std::size_t cursor_ = 0;
  EditorMode mode_ = EditorMode::Overwrite;
};

}  // namespace morvel::dialogue
