#include "dialogue/answer_line.h"

#include <chrono>
#include <optional>
#include <utility>

#include "dialogue/answer_editor.h"
#include "dialogue/answer_item.h"

namespace morvel::dialogue {
namespace {

using console::Console;
using console::CursorShape;
using console::Key;

// Keys that follow one another closer than this come from one paste (or
// from keys typed ahead), not from a person typing them one by one.
constexpr std::chrono::milliseconds kBurstGap{25};

void Show(Console& console, const AnswerEditor& editor) {
  console.ShowAnswerLine(
      editor.line(), editor.cursor(),
      editor.mode() == EditorMode::Insert ? CursorShape::Insert : CursorShape::Overwrite);
}

// After a batch was refused for the line's length: the ordinary characters
// that come in the same burst are refused with it, under the same beep, so
// that what a long paste leaves is the start of what was pasted. Returns the
// first other key, to be acted on next.
std::optional<Key> RefuseRestOfBurst(Console& console) {
  while (std::optional<Key> next = console.PollKey(kBurstGap)) {
    if (!AnswerEditor::IsOrdinary(*next)) return next;
  }
  return std::nullopt;
}

// Edits one line until Enter and returns it. Ordinary characters already
// waiting behind the first are entered with it as one batch; the key that
// ends a batch is acted on next.
std::string EditLine(Console& console) {
  AnswerEditor editor;
  console.BeginAnswerLine();
  Show(console, editor);
  std::optional<Key> held;
  for (;;) {
    const Key key = held ? *std::exchange(held, std::nullopt) : console.WaitKey();
    EditOutcome outcome;
    if (AnswerEditor::IsOrdinary(key)) {
      std::string batch(1, static_cast<char>(key.code));
      while (batch.size() < AnswerEditor::kMaxBatch) {
        std::optional<Key> next = console.PollKey();
        if (!next) break;
        if (!AnswerEditor::IsOrdinary(*next)) {
          held = next;
          break;
        }
        batch += static_cast<char>(next->code);
      }
      outcome = editor.Enter(batch);
      if (outcome == EditOutcome::Beep && !held) {
        console.Beep();  // once for the whole burst
        held = RefuseRestOfBurst(console);
        continue;
      }
    } else {
      outcome = editor.Apply(key);
    }
    switch (outcome) {
      case EditOutcome::Edited:
        Show(console, editor);
        break;
      case EditOutcome::Ignored:
        break;
      case EditOutcome::Beep:
        console.Beep();
        break;
      case EditOutcome::ToggleLabelRow:
        console.ToggleLabelRow();
        break;
      case EditOutcome::Submit:
        console.EndAnswerLine(editor.line());
        return editor.line();
      case EditOutcome::Break:
        Show(console, editor);  // the cursor stands behind the typed text
        throw console::Break{};
    }
  }
}

}  // namespace

std::string ReadItem(Console& console) {
  for (;;) {
    console.WriteUnchecked("? ");
    const std::string line = EditLine(console);
    if (std::optional<std::string> item = TakeItem(line)) return *item;
    // The row under the answer stays empty; keys typed meanwhile are kept
    // for the next attempt.
    console.LineEnd();
    console.WriteLine("Redo from start");
  }
}

}  // namespace morvel::dialogue
