// Drives the answer-line editor with keys and batches decoded from the input
// bytes and checks its invariants after every step.
//
// Input: a sequence of steps, each introduced by one byte `op`:
//   00xx nnnn  a batch of nnnn+1 characters from the following bytes; with
//              bit 4 clear each is forced into 32..127 (always ordinary),
//              with it set the bytes are taken raw (may be refused)
//   01cc cccc  a batch of (next byte) copies of the character 32 + cccccc
//   10-- ----  one character key, code in the next byte
//   11ee eeee  one extended key (eeeeee modulo the number of keys), the
//              modifiers in the low 3 bits of the next byte, the character
//              (for Alt) in the byte after

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/keyboard/key.h"
#include "dialogue/answer_editor.h"

namespace {

using morvel::console::ExtendedKey;
using morvel::console::Key;
using morvel::dialogue::AnswerEditor;
using morvel::dialogue::EditorMode;
using morvel::dialogue::EditOutcome;

constexpr int kExtendedKeys = static_cast<int>(ExtendedKey::Unknown) + 1;

void Require(bool ok) {
  if (!ok) std::abort();
}

struct Snapshot {
  std::string line;
  std::size_t cursor;
  EditorMode mode;
  explicit Snapshot(const AnswerEditor& e) : line(e.line()), cursor(e.cursor()), mode(e.mode()) {}
  bool operator==(const Snapshot&) const = default;
};

std::uint8_t WithoutShift(std::uint8_t mods) {
  return static_cast<std::uint8_t>(mods & ~morvel::console::kShift);
}

// The keys that move the cursor or erase (other than Del and Backspace):
// after any of them that is not refused, the editor is in overwrite mode.
bool MovesOrErases(const Key& key) {
  if (!key.extended) {
    switch (key.code) {
      case 27:  // Esc
      case 21:  // Ctrl+U
      case 5:   // Ctrl+E
      case 11:  // Ctrl+K
      case 14:  // Ctrl+N
      case 29:  // Ctrl+]
      case 28:  // Ctrl+backslash
      case 2:   // Ctrl+B
      case 6:   // Ctrl+F
        return true;
      default:
        return false;
    }
  }
  const std::uint8_t mods = WithoutShift(key.modifiers);
  switch (key.ext) {
    case ExtendedKey::Home:
      return mods == 0;
    case ExtendedKey::End:
    case ExtendedKey::Left:
    case ExtendedKey::Right:
      return mods == 0 || mods == morvel::console::kCtrl;
    default:
      return false;
  }
}

bool IsRight(const Key& key) {
  return (!key.extended && key.code == 28) ||
         (key.extended && key.ext == ExtendedKey::Right && WithoutShift(key.modifiers) == 0);
}

// Keys that keep the mode when they are acted on: Del, Tab, Backspace, Ctrl+T.
bool KeepsMode(const Key& key) {
  if (!key.extended) return key.code == 8 || key.code == 9 || key.code == 20;
  return key.ext == ExtendedKey::Delete && WithoutShift(key.modifiers) == 0;
}

void CheckCommon(const AnswerEditor& editor, const Snapshot& before, EditOutcome outcome) {
  const Snapshot after(editor);
  Require(editor.cursor() <= editor.line().size());
  Require(editor.line().size() <= AnswerEditor::kMaxLength);
  switch (outcome) {
    case EditOutcome::Beep:
    case EditOutcome::Ignored:
    case EditOutcome::ToggleLabelRow:
      Require(after == before);
      break;
    case EditOutcome::Edited:
      Require(!(after == before));
      break;
    case EditOutcome::Submit:
      Require(editor.mode() == EditorMode::Overwrite);
      Require(editor.line() == before.line);
      break;
    case EditOutcome::Break:
      Require(editor.mode() == EditorMode::Overwrite);
      Require(editor.line() == before.line);
      Require(editor.cursor() == editor.line().size());
      break;
  }
}

void EnterBatch(AnswerEditor& editor, const std::string& batch) {
  const Snapshot before(editor);
  const EditOutcome outcome = editor.Enter(batch);
  CheckCommon(editor, before, outcome);
  Require(outcome == EditOutcome::Edited || outcome == EditOutcome::Beep ||
          (batch.empty() && outcome == EditOutcome::Ignored));
  if (outcome == EditOutcome::Edited) {
    Require(editor.mode() == before.mode);
    Require(editor.cursor() == before.cursor + batch.size());
    Require(editor.line().compare(before.cursor, batch.size(), batch) == 0);
  }
  if (outcome == EditOutcome::Beep) {
    bool allOrdinary = true;
    for (char c : batch)
      allOrdinary &= AnswerEditor::IsOrdinary(Key::Char(static_cast<std::uint8_t>(c)));
    const std::size_t room =
        before.mode == EditorMode::Overwrite
            ? AnswerEditor::kMaxLength - before.line.size() + (before.line.size() - before.cursor)
            : AnswerEditor::kMaxLength - before.line.size();
    // Refused only for a character that is not ordinary or for lack of room.
    Require(!allOrdinary || batch.size() > room);
  }
}

void ApplyKey(AnswerEditor& editor, const Key& key) {
  const Snapshot before(editor);
  const EditOutcome outcome = editor.Apply(key);
  CheckCommon(editor, before, outcome);
  if (outcome == EditOutcome::Beep) {
    // A key with a meaning is refused only when it cannot enter its text.
    if (MovesOrErases(key)) {
      Require(IsRight(key) && before.cursor == before.line.size() &&
              before.line.size() == AnswerEditor::kMaxLength);
    }
    return;
  }
  if (MovesOrErases(key)) Require(editor.mode() == EditorMode::Overwrite);
  if (KeepsMode(key) || AnswerEditor::IsOrdinary(key)) Require(editor.mode() == before.mode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AnswerEditor editor;
  std::size_t i = 0;
  auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    const std::uint8_t op = next();
    switch (op >> 6) {
      case 0: {
        const std::size_t n = (op & 0x0F) + 1u;
        const bool raw = (op & 0x10) != 0;
        std::string batch;
        for (std::size_t k = 0; k < n && i < size; ++k) {
          const std::uint8_t b = next();
          batch += static_cast<char>(raw ? b : 32 + b % 96);
        }
        EnterBatch(editor, batch);
        break;
      }
      case 1:
        EnterBatch(editor, std::string(next(), static_cast<char>(32 + (op & 0x3F))));
        break;
      case 2:
        ApplyKey(editor, Key::Char(next()));
        break;
      default: {
        const auto ext = static_cast<ExtendedKey>((op & 0x3F) % kExtendedKeys);
        const auto mods = static_cast<std::uint8_t>(next() & 7);
        const std::uint8_t code = next();
        ApplyKey(editor, Key{true, code, ext, mods});
        break;
      }
    }
  }
  return 0;
}
