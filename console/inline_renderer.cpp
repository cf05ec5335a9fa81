/*
 * Draws an answer line that may wrap over several rows, appending the bytes to the caller's
 * string. The cursor is tracked in row_, column_ and pending_, counted from the line's first cell,
 * so Put and MoveTo must update them with every byte they add. Begin resets that state, Show
 * redraws from the first changed character, and End moves below the cursor and forgets the line.
 */
#include "console/inline_renderer.h"

#include <algorithm>
#include <utility>

#include "console/glyphs.h"
#include "console/renderer.h"

namespace morvel::console {
namespace {

// Callers pass n of at least 1; a count of 1 is left out because it is the default, so 3 with 'C'
// gives ESC [ 3 C and 1 gives ESC [ C.
void AppendCounted(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) out += std::to_string(n);
  out += final;
}

}  // namespace

// At least one column is kept, since MoveTo divides by columns_.
InlineRenderer::InlineRenderer(int columns, std::string terminalType)
    : columns_(std::max(columns, 1)), terminalType_(std::move(terminalType)) {}

void InlineRenderer::Begin(std::string& out) {
  // The row is the line's from column 1 on: nothing else is left to show there.
  out += "\r\x1b[K";
  shown_.clear();
  row_ = column_ = 0;
  pending_ = false;
}

void InlineRenderer::Put(std::uint8_t ch, std::string& out) {
  if (pending_) {
    // The terminal wraps (and scrolls, at its bottom) by itself.
    ++row_;
    column_ = 0;
    pending_ = false;
  }
  out += GlyphBytes(ch);
  // The cursor stays on the last column until another character comes: at 80 columns, the 80th
  // leaves column_ at 79 with pending_ set, and the 81st goes to row 1, column 0.
  if (column_ == columns_ - 1) {
    pending_ = true;
  } else {
    ++column_;
  }
}

void InlineRenderer::MoveTo(std::size_t offset, std::string& out) {
  // At 80 columns, offset 85 is row 1, column 5.
  const int row = static_cast<int>(offset / static_cast<std::size_t>(columns_));
  const int column = static_cast<int>(offset % static_cast<std::size_t>(columns_));
  if (!pending_ && row == row_ && column == column_) return;
  if (pending_ && row == row_ + 1 && column == 0) {
    out += "\r\n";
  } else if (!pending_ && row == row_) {
    if (column == column_ - 1) {
      out += '\b';
    } else if (column == 0) {
      out += '\r';
    } else if (column > column_) {
      AppendCounted(out, column - column_, 'C');
    } else {
      AppendCounted(out, column_ - column, 'D');
    }
  } else {
    // The carriage return makes the column known to be 0, so the moves after it need not depend on
    // column_ or a pending wrap.
    out += '\r';
    if (row > row_) out.append(static_cast<std::size_t>(row - row_), '\n');
    if (row < row_) AppendCounted(out, row_ - row, 'A');
    if (column > 0) AppendCounted(out, column, 'C');
  }
  row_ = row;
  column_ = column;
  pending_ = false;
}

void InlineRenderer::Show(std::string_view line, std::size_t cursor, CursorShape shape,
                          std::string& out) {
  cursor = std::min(cursor, line.size());
  std::size_t same = 0;
  while (same < line.size() && same < shown_.size() && line[same] == shown_[same]) ++same;
  // The longer length counts, so that blanks cover a removed tail: going from "abcd" to "abx"
  // writes "x" and one blank from offset 2.
  const std::size_t end = std::max(line.size(), shown_.size());
  if (same < end) {
    MoveTo(same, out);
    for (std::size_t i = same; i < end; ++i) {
      Put(i < line.size() ? static_cast<std::uint8_t>(line[i]) : std::uint8_t{' '}, out);
    }
  }
  shown_.assign(line);
  MoveTo(cursor, out);
  // The first Show sends the shape even if it equals the initial shape_, as nothing has set it on
  // the terminal yet.
  if (shape != shape_ || !shapeSent_) {
    shapeSent_ = true;
    shape_ = shape;
    out += CursorShapeSequence(terminalType_, shape);
  }
}

void InlineRenderer::End(std::string& out) {
  out += "\r\n";
  row_ = column_ = 0;
  pending_ = false;
  shown_.clear();
  if (shape_ != CursorShape::Overwrite) {
    shape_ = CursorShape::Overwrite;
    out += CursorShapeSequence(terminalType_, shape_);
  }
}

std::string InlineRenderer::RestoreSequence() const {
  std::string out = "\x1b[0m";
  out += DefaultCursorSequence(terminalType_);
  out += "\x1b[?25h";
  return out;
}

}  // namespace morvel::console
