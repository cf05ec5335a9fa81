#include "console/screen/screen.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "console/screen/answer_rows.h"

namespace morvel::console {
namespace {

ScreenSize Clamped(ScreenSize size) {
  return {std::clamp(size.rows, 1, Screen::kMaxRows),
          std::clamp(size.columns, 1, Screen::kMaxColumns)};
}

std::size_t CellCount(int rows, int columns) {
  return static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
}

}  // namespace

Screen::Screen(ScreenSize size)
    : rows_(Clamped(size).rows),
      columns_(Clamped(size).columns),
      storedRows_(std::max(rows_, 2)),
      cells_(CellCount(storedRows_, columns_)),
      order_(static_cast<std::size_t>(storedRows_)) {
  RenewRows();
}

void Screen::RenewRows() {
  const auto count = static_cast<std::size_t>(storedRows_);
  order_.resize(count);
  std::iota(order_.begin(), order_.end(), 0);
  positions_.resize(count);
  std::iota(positions_.begin(), positions_.end(), 0);
  versions_.resize(count);
  // Linked from the first kept row to the last, each then touched in turn.
  older_.resize(count);
  newer_.resize(count);
  for (int kept = 0; kept < storedRows_; ++kept) {
    older_[static_cast<std::size_t>(kept)] = kept - 1;
    newer_[static_cast<std::size_t>(kept)] = kept + 1 < storedRows_ ? kept + 1 : -1;
  }
  oldest_ = 0;
  newest_ = storedRows_ - 1;
  for (int r = 0; r < storedRows_; ++r) Touch(r);
}

void Screen::Touch(int r) {
  const int kept = static_cast<int>(Stored(r));
  const auto at = static_cast<std::size_t>(kept);
  versions_[at] = ++lastVersion_;
  if (kept == newest_) return;
  // Out of its place in the list, and in again at its end.
  const int older = older_[at];
  const int newer = newer_[at];
  if (older >= 0) {
    newer_[static_cast<std::size_t>(older)] = newer;
  } else {
    oldest_ = newer;
  }
  older_[static_cast<std::size_t>(newer)] = older;
  older_[at] = newest_;
  newer_[at] = -1;
  newer_[static_cast<std::size_t>(newest_)] = kept;
  newest_ = kept;
}

Screen::Extent Screen::ExtentOf(const Line& line) const {
  const auto width = static_cast<std::size_t>(columns_);
  Extent at;
  // Characters written from `at` on, with the deferred wrap.
  const auto advance = [&](std::size_t count) {
    if (count == 0) return;
    if (at.column == columns_) {
      ++at.rows;
      at.column = 0;
    }
    const std::size_t end = static_cast<std::size_t>(at.column) + count - 1;
    at.rows += static_cast<int>(end / width);
    at.column = static_cast<int>(end % width) + 1;
  };
  std::size_t written = 0;
  for (const Item& item : line.items) {
    advance(item.offset - written);
    written = item.offset;
    const bool fits = item.length == 0 || at.column == 0 ||
                      item.length <= static_cast<std::size_t>(columns_ - at.column);
    if (!fits) {
      ++at.rows;
      at.column = 0;
    }
  }
  advance(line.text.size() - written);
  return at;
}

int Screen::RowsOf(const Line& line) const {
  const Extent end = ExtentOf(line);
  return end.rows + 1 + (line.cursorBehindText && end.column == columns_ ? 1 : 0);
}

void Screen::Resize(ScreenSize size) {
  ++clears_;
  const ScreenSize clamped = Clamped(size);
  if (clamped.rows == rows_ && clamped.columns == columns_) return;

  rows_ = clamped.rows;
  columns_ = clamped.columns;
  storedRows_ = std::max(rows_, 2);
  cells_.assign(CellCount(storedRows_, columns_), Cell{});
  RenewRows();
  LayOut();
  if (labelRow_) DrawLabelRow();
}

void Screen::LayOut() {
  const std::uint64_t scrollsBefore = scrolls_;
  BlankRows(0, textRows());
  row_ = 0;
  column_ = 0;

  // The rows the line being written needs, with its answer and the cursor.
  const bool editing = answerActive_;
  const std::size_t width = static_cast<std::size_t>(columns_);
  int rows = 0;
  if (editing) {
    const std::size_t last =
        answerText_.empty() ? answerCursor_ : std::max(answerCursor_, answerText_.size() - 1);
    const Extent question = ExtentOf(current_);
    rows = question.rows +
           static_cast<int>((static_cast<std::size_t>(question.column) + last) / width) + 1;
  } else {
    rows = RowsOf(current_);
  }
  // The latest lines that fill the text area with it; older ones would only
  // scroll away again.
  std::size_t first = lines_.size();
  while (first > 0 && rows < textRows()) rows += RowsOf(lines_[--first]);

  for (std::size_t i = first; i < lines_.size(); ++i) {
    PutLine(lines_[i]);
    if (lines_[i].cursorBehindText && wrapPending()) NextRow();
    NextRow();
  }
  PutLine(current_);
  if (editing) {
    // From a new anchor behind the question, the line always fits as laid
    // out: there is nothing above it to come back.
    AnchorAnswerLine();
    PlaceAnswerLine();
  }
  // Laid out so, the text area has no room to spare below the line unless
  // everything since the clear fits: only a shorter line brings rows back.
  pushedRows_ = scrolls_ != scrollsBefore;
}

void Screen::Clear() {
  BlankRows(0, storedRows_);
  row_ = 0;
  column_ = 0;
  answerActive_ = false;
  shape_ = CursorShape::Overwrite;
  lines_.clear();
  current_ = Line{};
  ++clears_;
  if (labelRow_) DrawLabelRow();
}

bool Screen::Fits(std::size_t length) const {
  return length == 0 || column_ == 0 || length <= static_cast<std::size_t>(columns_ - column_);
}

void Screen::WriteItem(std::string_view text) {
  EndEditing();
  // The break is made here for this width, and again at each new width.
  if (!Fits(text.size())) NextRow();
  current_.items.push_back(Item{current_.text.size(), text.size()});
  current_.text += text;
  Put(text);
}

void Screen::Write(std::string_view text) {
  EndEditing();
  current_.text += text;
  Put(text);
}

void Screen::PutLine(const Line& line) {
  const std::string_view text = line.text;
  std::size_t written = 0;
  for (const Item& item : line.items) {
    Put(text.substr(written, item.offset - written));
    written = item.offset;
    if (!Fits(item.length)) NextRow();
  }
  Put(text.substr(written));
}

void Screen::Put(std::string_view text) {
  for (char c : text) {
    if (column_ == columns_) NextRow();
    SetCell(row_, column_, Cell{static_cast<std::uint8_t>(c), CellStyle::Text});
    ++column_;
  }
}

void Screen::LineEnd() {
  EndEditing();
  CloseLine(false);
  NextRow();
}

void Screen::CloseLine(bool cursorBehindText) {
  current_.cursorBehindText = cursorBehindText;
  lines_.push_back(std::move(current_));
  current_ = Line{};
  if (lines_.size() > kKeptLines) lines_.pop_front();
}

void Screen::EndEditing() {
  // Output after an answer line (the break report) follows its text, and
  // shows the normal cursor.
  if (answerActive_) current_.text += answerText_;
  answerActive_ = false;
  shape_ = CursorShape::Overwrite;
}

void Screen::NextRow() {
  if (row_ >= textRows() - 1) {
    ScrollText(1);
  } else {
    ++row_;
  }
  column_ = 0;
}

void Screen::BlankRow(int r) {
  Touch(r);
  std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(Index(r, 0)), columns_, Cell{});
}

void Screen::BlankRows(int from, int to) {
  for (int r = from; r < to; ++r) BlankRow(r);
}

void Screen::ScrollText(int count) {
  const int text = textRows();
  count = std::min(count, text);
  if (count <= 0) return;
  // The rows change places, not their cells; those that scrolled away come
  // back blank at the bottom.
  std::rotate(order_.begin(), order_.begin() + count, order_.begin() + text);
  for (int r = 0; r < text; ++r) positions_[Stored(r)] = r;
  BlankRows(text - count, text);
  scrolls_ += static_cast<std::uint64_t>(count);
}

void Screen::BeginAnswerLine() {
  answerActive_ = true;
  answerText_.clear();
  answerCursor_ = 0;
  AnchorAnswerLine();
}

void Screen::AnchorAnswerLine() {
  anchorRow_ = row_;
  anchorColumn_ = column_;
  shownLength_ = 0;
  pushedRows_ = false;
  const auto prefix = cells_.begin() + static_cast<std::ptrdiff_t>(Index(row_, 0));
  anchorPrefix_.assign(prefix, prefix + std::min(column_, columns_));
}

int Screen::LineRow(std::size_t offset) const {
  return anchorRow_ + AnswerRowOf(anchorColumn_, offset, columns_);
}

int Screen::LineColumn(std::size_t offset) const {
  return AnswerColumnOf(anchorColumn_, offset, columns_);
}

void Screen::ShowAnswerLine(std::string_view line, std::size_t cursor, CursorShape shape) {
  if (!answerActive_) BeginAnswerLine();
  answerText_.assign(line);
  answerCursor_ = std::min(cursor, line.size());
  shape_ = shape;
  if (PlaceAnswerLine()) return;
  // A taller version pushed rows off the top, the line's own start and
  // question among them, perhaps: with room again, they come back.
  const std::uint64_t scrolls = scrolls_;
  LayOut();
  scrolls_ = scrolls;  // the rows are written again, not scrolled
}

bool Screen::PlaceAnswerLine() {
  const std::string_view line = answerText_;
  const std::size_t cursor = answerCursor_;
  const int text = textRows();

  // The rows the line needs now, counted from its anchor row.
  const int cursorRows = LineRow(cursor) - anchorRow_;
  const int lastRows = line.empty() ? 0 : LineRow(line.size() - 1) - anchorRow_;
  const int needed = std::max(cursorRows, lastRows) + 1;

  const int oldAnchor = anchorRow_;
  if (needed <= text) {
    // The whole line fits: scroll just enough to show its last row, and
    // bring it back to the top if a taller version had pushed it above.
    const int bottom = anchorRow_ + needed - 1;
    if (bottom > text - 1) {
      ScrollText(bottom - (text - 1));
      anchorRow_ -= bottom - (text - 1);
      pushedRows_ = true;
    }
    if (anchorRow_ < 0 || (pushedRows_ && anchorRow_ + needed < text)) return false;
  } else {
    // Taller than the text area: the window follows the cursor.
    const int cursorRow = anchorRow_ + cursorRows;
    if (cursorRow > text - 1) {
      const int up = cursorRow - (text - 1);
      ScrollText(up);
      anchorRow_ -= up;
      pushedRows_ = true;
    } else if (cursorRow < 0) {
      anchorRow_ -= cursorRow;
    }
  }
  // Rows the line left by moving down show nothing of what was there.
  for (int r = std::max(oldAnchor, 0); r < std::min(anchorRow_, text); ++r) BlankRow(r);

  if (anchorRow_ >= 0 && anchorRow_ < text) {
    for (std::size_t c = 0; c < anchorPrefix_.size(); ++c) {
      SetCell(anchorRow_, static_cast<int>(c), anchorPrefix_[c]);
    }
  }
  const std::size_t span = std::max(line.size(), shownLength_);
  for (std::size_t i = 0; i < span; ++i) {
    const int r = LineRow(i);
    if (r < 0) continue;
    if (r >= text) break;
    SetCell(r, LineColumn(i),
            i < line.size() ? Cell{static_cast<std::uint8_t>(line[i]), CellStyle::Text} : Cell{});
  }
  shownLength_ = line.size();
  row_ = LineRow(cursor);
  column_ = LineColumn(cursor);
  return true;
}

int Screen::RowAfterText() const {
  int after = column_ == 0 ? row_ : row_ + 1;
  if (answerActive_ && !answerText_.empty()) {
    // Below the answer's last row too; but, unlike Enter, on the cursor's
    // own row when it stands at a row's start behind the answer.
    after = std::max(after, LineRow(answerText_.size() - 1) + 1);
  }
  return std::clamp(after, 0, rows_);
}

void Screen::EndAnswerLine() {
  if (!answerActive_) BeginAnswerLine();
  // Enter leaves the cursor at the start of the row RowAfterAnswer tells,
  // below the line's last row: that row is shown first, the cursor on the
  // last character, when it is below the cursor's.
  const int cursorRow = row_ - anchorRow_;
  if (RowAfterAnswer(cursorRow, anchorColumn_, answerText_.size(), columns_) > cursorRow + 1) {
    const std::string answer = answerText_;
    ShowAnswerLine(answer, answer.size() - 1, shape_);
  }
  const bool behindText = answerCursor_ == answerText_.size();
  current_.text += answerText_;
  answerActive_ = false;
  shape_ = CursorShape::Overwrite;
  CloseLine(behindText);
  NextRow();
}

void Screen::ToggleLabelRow() {
  labelRow_ = !labelRow_;
  if (labelRow_) {
    DrawLabelRow();
  } else {
    BlankRow(textRows());
  }
}

void Screen::DrawLabelRow() {
  const std::vector<Cell> label = LabelRowCells(columns_);
  Touch(textRows());
  std::copy(label.begin(), label.end(),
            cells_.begin() + static_cast<std::ptrdiff_t>(Index(textRows(), 0)));
}

std::vector<Cell> LabelRowCells(int columns) {
  std::vector<Cell> cells(static_cast<std::size_t>(std::max(columns, 0)));
  const int field = std::max(columns / 10, 1);
  int at = 0;
  for (int key = 1; key <= 10 && at < columns; ++key) {
    const std::string number = std::to_string(key);
    const int start = at;
    for (char digit : number) {
      if (at >= columns) break;
      cells[static_cast<std::size_t>(at++)] =
          Cell{static_cast<std::uint8_t>(digit), CellStyle::Text};
    }
    // The label field fills the rest of the slot but one blank.
    while (at < start + field - 1 && at < columns) {
      cells[static_cast<std::size_t>(at++)] = Cell{' ', CellStyle::Label};
    }
    at = std::max(at + 1, start + field);
  }
  return cells;
}

}  // namespace morvel::console
