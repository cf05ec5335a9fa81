#pragma once

// A terminal emulator (libvterm) fed with the bytes the program sends, so that
// tests see the screen as a user would: cells, cursor, bells.

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <string_view>

#include "console/screen/glyphs.h"
#include "console/screen/screen.h"

namespace morvel::testing {

class VtermView {
 public:
  VtermView(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.bell = [](void* user) {
      ++static_cast<VtermView*>(user)->bells;
      return 1;
    };
    callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      auto* self = static_cast<VtermView*>(user);
      if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean != 0;
      if (prop == VTERM_PROP_CURSORBLINK) self->cursorBlink = value->boolean != 0;
      if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape = value->number;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    // Start from a screen that shows something, so that a missed clear shows.
    std::string junk;
    for (int i = 0; i < rows * columns; ++i) junk += static_cast<char>('a' + i % 26);
    Feed(junk + "\x1b[H");
  }
  ~VtermView() { vterm_free(vt_); }
  VtermView(const VtermView&) = delete;
  VtermView& operator=(const VtermView&) = delete;

  void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  // The window resized, as a user drags it: libvterm keeps the scroll
  // region it had where it still fits.
  void Resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
  }

  VTermScreenCell Cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  char32_t At(int row, int column) const {
    const char32_t c = Cell(row, column).chars[0];
    return c == 0 ? U' ' : c;
  }
  // The row as text, for messages: non-ASCII shown as '?'.
  std::string Row(int row) const {
    std::string text;
    for (int c = 0; c < columns_; ++c) {
      const char32_t ch = At(row, c);
      text += ch < 128 ? static_cast<char>(ch) : '?';
    }
    return text;
  }
  bool LightBackground(int row, int column) const {
    const VTermColor bg = Cell(row, column).bg;
    return VTERM_COLOR_IS_INDEXED(&bg) && bg.indexed.idx == 7;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

  int bells = 0;
  bool cursorVisible = true;
  bool cursorBlink = true;
  int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;

 private:
  int rows_;
  int columns_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
};

// Whether the emulator shows exactly what the model holds: every cell's glyph
// and colours (grey on black and black on grey; without `colours`, the
// terminal's own and the label row in reverse video), and the cursor (a
// pending wrap shows in the last column).
inline ::testing::AssertionResult ShowsModel(const VtermView& view, const console::Screen& screen,
                                             bool colours = true) {
  for (int r = 0; r < screen.rows(); ++r) {
    for (int c = 0; c < screen.columns(); ++c) {
      const console::Cell& want = screen.at(r, c);
      const char32_t expected = console::GlyphCodePoint(want.ch);
      if (view.At(r, c) != expected) {
        std::string model;
        for (int k = 0; k < screen.columns(); ++k) {
          const char32_t m = console::GlyphCodePoint(screen.at(r, k).ch);
          model += m < 128 ? static_cast<char>(m) : '?';
        }
        return ::testing::AssertionFailure() << "cell " << r << "," << c << " differs\nshows ["
                                             << view.Row(r) << "]\nmodel [" << model << "]";
      }
      const VTermScreenCell cell = view.Cell(r, c);
      const bool label = want.style == console::CellStyle::Label;
      const bool greyText = VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == 7;
      const bool blackBack = VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 0;
      const bool ownColours =
          VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
      const bool reverse = cell.attrs.reverse != 0;
      const bool right = colours ? (label ? view.LightBackground(r, c) : greyText && blackBack)
                                 : ownColours && reverse == label;
      if (!right) {
        return ::testing::AssertionFailure() << "cell " << r << "," << c << ": wrong colours";
      }
    }
  }
  const VTermPos pos = view.Cursor();
  const int column = std::min(screen.cursorColumn(), screen.columns() - 1);
  if (pos.row != screen.cursorRow() || pos.col != column) {
    return ::testing::AssertionFailure() << "cursor at " << pos.row << "," << pos.col << ", model "
                                         << screen.cursorRow() << "," << column;
  }
  if (!view.cursorVisible) return ::testing::AssertionFailure() << "cursor left hidden";
  return ::testing::AssertionSuccess();
}

}  // namespace morvel::testing
