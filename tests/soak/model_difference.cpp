/*
 * Holds what a terminal shows against a model snapshot and puts both into forms a failed run can
 * report. Difference goes from size to cells, colours, cursor place, visibility and shape, and
 * returns a sentence about the first mismatch, or nullopt when there is none. DumpModel writes the
 * model as text, and ShotOf copies the terminal's cells and cursor into a Screenshot.
 */
#include "model_difference.h"

#include <sstream>
#include <vector>

#include "console/screen/glyphs.h"

namespace morvel::soak {
namespace {

std::string ModelRow(const ModelSnapshot& m, int row) {
  std::string text;
  for (int c = 0; c < m.columns; ++c) text += console::GlyphBytes(m.At(row, c));
  return text;
}

}  // namespace

std::string DumpModel(const ModelSnapshot& m) {
  std::ostringstream out;
  out << "model " << m.columns << "x" << m.rows << " (snapshot " << m.sequence << "):\n";
  for (int r = 0; r < m.rows; ++r) {
    std::string row = ModelRow(m, r);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased and the next line leaves it out.
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) out << (r < 10 ? " " : "") << r << "|" << row << "|\n";
  }
  out << "cursor row " << m.cursorRow << " col " << m.cursorColumn
      << (m.insertShape ? ", insert shape" : "") << (m.labelRow ? ", label row" : "") << "\n";
  return out.str();
}

std::optional<std::string> Difference(const e2e::PtySession& pty, const ModelSnapshot& m,
                                      bool shapes) {
  // This has to come first: the loops below index the terminal's cells with the model's width.
  if (m.rows != pty.Rows() || m.columns != pty.Columns()) {
    return "the model is " + std::to_string(m.columns) + "x" + std::to_string(m.rows) +
           ", the terminal " + std::to_string(pty.Columns()) + "x" + std::to_string(pty.Rows());
  }
  const std::vector<e2e::CellLook> cells = pty.Cells();
  for (int r = 0; r < m.rows; ++r) {
    for (int c = 0; c < m.columns; ++c) {
      // Cells lie row after row: at 80 columns, row 2 column 5 is index 165.
      const e2e::CellLook& have = cells[static_cast<std::size_t>(r * m.columns + c)];
      if (have.ch != console::GlyphCodePoint(m.At(r, c))) {
        return "cell " + std::to_string(r) + "," + std::to_string(c) + " differs\nshows [" +
               pty.RawRow(r) + "]\nmodel [" + ModelRow(m, r) + "]";
      }
      const bool label = m.LabelStyleAt(r, c);
      // A label cell is held to its background alone, a text cell to both colours, 7 on 0.
      const bool right =
          label ? have.background == 7 : have.foreground == 7 && have.background == 0;
      if (!right) {
        return "cell " + std::to_string(r) + "," + std::to_string(c) + " has colours " +
               std::to_string(have.foreground) + " on " + std::to_string(have.background) +
               (label ? " in the label row" : " in the text");
      }
    }
  }
  const e2e::CursorPos cursor = pty.Cursor();
  // With a wrap pending at 80 columns the model's column is 80 and the terminal must show 79; the
  // message quotes the model's own 80.
  if (cursor.row != m.cursorRow || cursor.col != m.ShownCursorColumn()) {
    return "cursor at " + std::to_string(cursor.row) + "," + std::to_string(cursor.col) +
           ", model " + std::to_string(m.cursorRow) + "," + std::to_string(m.cursorColumn);
  }
  if (!pty.CursorVisible()) return "cursor hidden";
  // With the control the overwrite cursor is a steady underline, the insert
  // cursor a steady block; without, the terminal's own blinking block stays.
  const e2e::CursorShape shape =
      !shapes || m.insertShape ? e2e::CursorShape::Block : e2e::CursorShape::Underline;
  // Blinking equal to `shapes` is the mismatch: with the control the cursor must be steady,
  // without it blinking.
  if (pty.Shape() != shape || pty.CursorBlinking() == shapes) {
    return std::string("cursor is a ") + (pty.CursorBlinking() ? "blinking " : "steady ") +
           std::string(e2e::ShapeName(pty.Shape())) + ", the model is in " +
           (m.insertShape ? "insert" : "overwrite") + " mode";
  }
  return std::nullopt;
}

emulators::Screenshot ShotOf(const e2e::PtySession& pty) {
  emulators::Screenshot shot(pty.Rows(), pty.Columns());
  const std::vector<e2e::CellLook> cells = pty.Cells();
  // Bounded by both sizes, so neither vector is read or written past its end.
  for (std::size_t i = 0; i < cells.size() && i < shot.cells.size(); ++i) {
    shot.cells[i] = {cells[i].ch, cells[i].foreground, cells[i].background, cells[i].reverse};
  }
  const e2e::CursorPos cursor = pty.Cursor();
  shot.cursorRow = cursor.row;
  shot.cursorColumn = cursor.col;
  shot.cursorVisible = pty.CursorVisible();
  return shot;
}

}  // namespace morvel::soak
