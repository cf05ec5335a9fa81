#include "dialogue/answer_editor.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace morvel::dialogue {
namespace {

using console::ExtendedKey;
using console::Key;

constexpr Key Ctrl(char c) { return Key::Char(static_cast<std::uint8_t>(c & 0x1F)); }
constexpr Key Ext(ExtendedKey k, std::uint8_t modifiers = 0) { return Key::Ext(k, modifiers); }
constexpr Key CtrlExt(ExtendedKey k) { return Key::Ext(k, console::kCtrl); }

constexpr Key kEnter = Key::Char(console::kEnter);
constexpr Key kLineFeed = Key::Char(console::kLineFeed);
constexpr Key kBackspace = Key::Char(console::kBackspace);
constexpr Key kTab = Key::Char(console::kTab);
constexpr Key kEsc = Key::Char(console::kEscape);
constexpr Key kCtrlC = Key::Char(console::kCtrlC);

// The keys whose meaning Shift does not change (see the header).
bool IgnoresShift(ExtendedKey k) {
  switch (k) {
    case ExtendedKey::Up:
    case ExtendedKey::Down:
    case ExtendedKey::Left:
    case ExtendedKey::Right:
    case ExtendedKey::Home:
    case ExtendedKey::End:
    case ExtendedKey::PageUp:
    case ExtendedKey::PageDown:
    case ExtendedKey::Insert:
    case ExtendedKey::Delete:
    case ExtendedKey::Enter:
    case ExtendedKey::Backspace:
      return true;
    default:
      return false;
  }
}

// The spelling the key table uses for a key: a character is its code alone;
// an extended key carries no character (except Alt+character) and loses a
// Shift that does not change it; a bare Enter or Backspace left over is the
// character of that key.
Key Canonical(const Key& key) {
  if (!key.extended) return Key::Char(key.code);
  if (key.ext == ExtendedKey::Alt) return Key{true, key.code, ExtendedKey::Alt, key.modifiers};
  std::uint8_t modifiers = key.modifiers;
  if (IgnoresShift(key.ext)) modifiers = static_cast<std::uint8_t>(modifiers & ~console::kShift);
  if (modifiers == 0 && key.ext == ExtendedKey::Enter) return kEnter;
  if (modifiers == 0 && key.ext == ExtendedKey::Backspace) return kBackspace;
  return Key::Ext(key.ext, modifiers);
}

}  // namespace

// The answer line's keys. Both spellings of a key, the control character and
// the extended key, run the same action. Keys not listed beep. Every cursor
// movement and every erasure but Del and Backspace ends insert mode.
const AnswerEditor::Binding AnswerEditor::kBindings[] = {
    // Enter (Ctrl+M): ends the line.
    {kEnter, &AnswerEditor::EndLine},
    // Ctrl+J, and Ctrl+Enter, which is the same key code on a PC keyboard:
    // nothing but a return to overwrite mode.
    {kLineFeed, &AnswerEditor::FeedLine},
    {CtrlExt(ExtendedKey::Enter), &AnswerEditor::FeedLine},
    // F1 to F12: nothing.
    {Ext(ExtendedKey::F1), &AnswerEditor::NoEffect},
    {Ext(ExtendedKey::F2), &AnswerEditor::NoEffect},
    {Ext(ExtendedKey::F3), &AnswerEditor::NoEffect},
    {Ext(ExtendedKey::F4), &AnswerEditor::NoEffect},
    {Ext(ExtendedKey::F5), &AnswerEditor::NoEffect},
    {Ext(ExtendedKey::F6), &AnswerEditor::NoEffect},
    {Ext(ExtendedKey::F7), &AnswerEditor::NoEffect},
    {Ext(ExtendedKey::F8), &AnswerEditor::NoEffect},
    {Ext(ExtendedKey::F9), &AnswerEditor::NoEffect},
    {Ext(ExtendedKey::F10), &AnswerEditor::NoEffect},
    {Ext(ExtendedKey::F11), &AnswerEditor::NoEffect},
    {Ext(ExtendedKey::F12), &AnswerEditor::NoEffect},
    // Ctrl+C: cursor to the end, then break.
    {kCtrlC, &AnswerEditor::BreakLine},
    // Backspace (Ctrl+H): deletes left of the cursor (under it at the start).
    {kBackspace, &AnswerEditor::DeleteBackward},
    // Del: deletes under the cursor.
    {Ext(ExtendedKey::Delete), &AnswerEditor::DeleteUnderCursor},
    // Esc, Ctrl+U: erases the line.
    {kEsc, &AnswerEditor::EraseLine},
    {Ctrl('U'), &AnswerEditor::EraseLine},
    // Ctrl+E, Ctrl+End: erases from the cursor to the end.
    {Ctrl('E'), &AnswerEditor::EraseToEnd},
    {CtrlExt(ExtendedKey::End), &AnswerEditor::EraseToEnd},
    // Home, Ctrl+K: cursor to the start.
    {Ext(ExtendedKey::Home), &AnswerEditor::CursorToStart},
    {Ctrl('K'), &AnswerEditor::CursorToStart},
    // End, Ctrl+N: cursor to the end.
    {Ext(ExtendedKey::End), &AnswerEditor::CursorToEnd},
    {Ctrl('N'), &AnswerEditor::CursorToEnd},
    // Left, Ctrl+]: one character left.
    {Ext(ExtendedKey::Left), &AnswerEditor::CursorLeft},
    {Ctrl(']'), &AnswerEditor::CursorLeft},
    // Right, Ctrl+\: one character right; at the end, enters a space.
    {Ext(ExtendedKey::Right), &AnswerEditor::CursorRight},
    {Ctrl('\\'), &AnswerEditor::CursorRight},
    // Ctrl+Left, Ctrl+B: to the start of this or the previous word.
    {CtrlExt(ExtendedKey::Left), &AnswerEditor::CursorLeftWord},
    {Ctrl('B'), &AnswerEditor::CursorLeftWord},
    // Ctrl+Right, Ctrl+F: to the start of the next word, or the end.
    {CtrlExt(ExtendedKey::Right), &AnswerEditor::CursorRightWord},
    {Ctrl('F'), &AnswerEditor::CursorRightWord},
    // Ins, Ctrl+R: switches between overwrite and insert.
    {Ext(ExtendedKey::Insert), &AnswerEditor::SwitchMode},
    {Ctrl('R'), &AnswerEditor::SwitchMode},
    // Tab (Ctrl+I): spaces up to the next tab stop.
    {kTab, &AnswerEditor::TabToStop},
    // Ctrl+T: shows or hides the function-key label row.
    {Ctrl('T'), &AnswerEditor::SwitchLabelRow},
};

bool AnswerEditor::IsOrdinary(const Key& key) {
  if (key.extended) return false;
  if (key.code >= 32) return true;
  switch (key.code) {
    case 'A' & 0x1F:
    case 'D' & 0x1F:
    case 'O' & 0x1F:
    case 'P' & 0x1F:
    case 'Q' & 0x1F:
    case 'S' & 0x1F:
    case 'V' & 0x1F:
    case 'W' & 0x1F:
    case 'X' & 0x1F:
    case 'Y' & 0x1F:
    case 'Z' & 0x1F:
      return true;
    default:
      return false;
  }
}

bool AnswerEditor::IsWordCharacter(char c) {
  // Not <cctype>: it depends on the locale and is undefined for the
  // characters 128 to 255 held in a signed char.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

EditOutcome AnswerEditor::Enter(std::string_view characters) {
  if (characters.empty()) return EditOutcome::Ignored;
  for (char c : characters) {
    if (!IsOrdinary(Key::Char(static_cast<std::uint8_t>(c)))) return EditOutcome::Beep;
  }
  const std::size_t replaced =
      mode_ == EditorMode::Overwrite ? std::min(characters.size(), line_.size() - cursor_) : 0;
  const std::size_t growth = characters.size() - replaced;
  if (line_.size() + growth > kMaxLength) return EditOutcome::Beep;
  line_.replace(cursor_, replaced, characters);
  cursor_ += characters.size();
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::Apply(const Key& key) {
  if (IsOrdinary(key)) {
    const char c = static_cast<char>(key.code);
    return Enter(std::string_view(&c, 1));
  }
  const Key spelling = Canonical(key);
  const auto row = std::find_if(std::begin(kBindings), std::end(kBindings),
                                [&](const Binding& b) { return b.key == spelling; });
  if (row == std::end(kBindings)) return EditOutcome::Beep;
  return Run(row->action);
}

EditOutcome AnswerEditor::Run(Action action) {
  const std::string line = line_;
  const std::size_t cursor = cursor_;
  const EditorMode mode = mode_;
  const EditOutcome outcome = (this->*action)();
  if (outcome == EditOutcome::Edited && line == line_ && cursor == cursor_ && mode == mode_) {
    return EditOutcome::Ignored;
  }
  return outcome;
}

EditOutcome AnswerEditor::EndLine() {
  mode_ = EditorMode::Overwrite;
  return EditOutcome::Submit;
}

EditOutcome AnswerEditor::FeedLine() {
  mode_ = EditorMode::Overwrite;
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::NoEffect() { return EditOutcome::Ignored; }

EditOutcome AnswerEditor::BreakLine() {
  cursor_ = line_.size();
  mode_ = EditorMode::Overwrite;
  return EditOutcome::Break;
}

EditOutcome AnswerEditor::DeleteBackward() {
  if (cursor_ > 0) {
    --cursor_;
    line_.erase(cursor_, 1);
  } else if (!line_.empty()) {
    line_.erase(0, 1);
  }
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::DeleteUnderCursor() {
  if (cursor_ < line_.size()) line_.erase(cursor_, 1);
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::EraseLine() {
  line_.clear();
  cursor_ = 0;
  mode_ = EditorMode::Overwrite;
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::EraseToEnd() {
  line_.erase(cursor_);
  mode_ = EditorMode::Overwrite;
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::CursorToStart() {
  cursor_ = 0;
  mode_ = EditorMode::Overwrite;
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::CursorToEnd() {
  cursor_ = line_.size();
  mode_ = EditorMode::Overwrite;
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::CursorLeft() {
  if (cursor_ > 0) --cursor_;
  mode_ = EditorMode::Overwrite;
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::CursorRight() {
  if (cursor_ < line_.size()) {
    ++cursor_;
  } else if (Enter(" ") == EditOutcome::Beep) {
    return EditOutcome::Beep;  // the line is full: nothing changes, not even the mode
  }
  mode_ = EditorMode::Overwrite;
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::CursorLeftWord() {
  while (cursor_ > 0 && !IsWordCharacter(line_[cursor_ - 1])) --cursor_;
  while (cursor_ > 0 && IsWordCharacter(line_[cursor_ - 1])) --cursor_;
  mode_ = EditorMode::Overwrite;
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::CursorRightWord() {
  while (cursor_ < line_.size() && IsWordCharacter(line_[cursor_])) ++cursor_;
  while (cursor_ < line_.size() && !IsWordCharacter(line_[cursor_])) ++cursor_;
  mode_ = EditorMode::Overwrite;
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::SwitchMode() {
  mode_ = mode_ == EditorMode::Overwrite ? EditorMode::Insert : EditorMode::Overwrite;
  return EditOutcome::Edited;
}

EditOutcome AnswerEditor::TabToStop() {
  return Enter(std::string(kTabStop - cursor_ % kTabStop, ' '));
}

EditOutcome AnswerEditor::SwitchLabelRow() { return EditOutcome::ToggleLabelRow; }

}  // namespace morvel::dialogue
