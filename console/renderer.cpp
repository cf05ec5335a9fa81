#include "console/renderer.h"

#include <algorithm>
#include <utility>

#include "console/glyphs.h"

namespace morvel::console {
namespace {

constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kTextStyle = "\x1b[0;37;40m";   // light grey on black
constexpr std::string_view kLabelStyle = "\x1b[0;30;47m";  // black on light grey
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// An update of several rows longer than this hides the cursor meanwhile.
constexpr std::size_t kLongRedraw = 40;
// How far apart an insert or delete may shift a row's cells.
constexpr int kMaxShift = 64;

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// CSI n X, with the count left out when it is 1.
void AppendCounted(std::string& out, int n, char final) {
  out += kCsi;
  if (n != 1) AppendNumber(out, n);
  out += final;
}

bool RowsEqual(const Cell* a, const Cell* b, int columns) { return std::equal(a, a + columns, b); }

// The cost of bringing `have` to `want` by plain writes: the span from the
// first to the last difference, and `move` for getting there.
int PlainCost(const Cell* want, const Cell* have, int columns, int move) {
  int first = 0;
  while (first < columns && want[first] == have[first]) ++first;
  if (first == columns) return 0;
  int last = columns - 1;
  while (want[last] == have[last]) --last;
  return last - first + 1 + move;
}

}  // namespace

namespace {

bool IsLinuxConsole(std::string_view terminalType) {
  return terminalType == "linux" || terminalType.starts_with("linux-");
}

}  // namespace

std::string_view CursorShapeSequence(std::string_view terminalType, CursorShape shape) {
  if (IsLinuxConsole(terminalType)) {
    // The console's normal cursor is already the low one.
    return shape == CursorShape::Insert ? "\x1b[?6c" : "\x1b[?0c";
  }
  // A low underline for overwrite, so that the insert block is the taller
  // one whatever the terminal's own default shape.
  return shape == CursorShape::Insert ? "\x1b[2 q" : "\x1b[4 q";
}

std::string_view DefaultCursorSequence(std::string_view terminalType) {
  return IsLinuxConsole(terminalType) ? "\x1b[?0c" : "\x1b[0 q";
}

Renderer::Renderer(int rows, int columns, std::string terminalType)
    : rows_(rows),
      columns_(columns),
      terminalType_(std::move(terminalType)),
      shown_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {}

void Renderer::SetStyle(CellStyle style) {
  if (styleKnown_ && style == style_) return;
  out_ += style == CellStyle::Text ? kTextStyle : kLabelStyle;
  style_ = style;
  styleKnown_ = true;
}

void Renderer::WriteCell(int row, int column, const Cell& cell) {
  SetStyle(cell.style);
  out_ += GlyphBytes(cell.ch);
  Shown(row)[column] = cell;
  wrapNext_ = false;
  row_ = row;
  if (column + 1 == columns_) {
    column_ = column;
    pending_ = true;
  } else {
    column_ = column + 1;
    pending_ = false;
  }
}

bool Renderer::WriteThrough(int row, int from, int to, std::string& out) const {
  // Writing the cells already shown moves the cursor right; only in the
  // current style, and never into the last column.
  if (to >= columns_) return false;
  const Cell* cells = Shown(row);
  for (int c = from; c < to; ++c) {
    if (!styleKnown_ || cells[c].style != style_) return false;
    out += GlyphBytes(cells[c].ch);
    if (out.size() > 12) return false;
  }
  return true;
}

std::string Renderer::Move(int row, int column) const {
  std::string best = std::string(kCsi);
  if (row != 0 || column != 0) {
    AppendNumber(best, row + 1);
    if (column != 0) {
      best += ';';
      AppendNumber(best, column + 1);
    }
  }
  best += 'H';
  if (!started_) return best;

  const int textBottom = rows_ - 2;
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  // The horizontal part from column `from` on the target row.
  auto horizontal = [&](std::string prefix, int from) {
    if (from == column) {
      consider(prefix);
      return;
    }
    if (column > from) {
      std::string cuf = prefix;
      AppendCounted(cuf, column - from, 'C');
      consider(cuf);
      std::string through = prefix;
      if (WriteThrough(row, from, column, through)) consider(through);
    } else {
      if (from - column <= 4)
        consider(prefix + std::string(static_cast<std::size_t>(from - column), '\b'));
      std::string cub = prefix;
      AppendCounted(cub, from - column, 'D');
      consider(cub);
    }
  };
  const int dr = row - row_;
  std::string vertical;
  if (dr > 0) AppendCounted(vertical, dr, 'B');
  if (dr < 0) AppendCounted(vertical, -dr, 'A');

  if (!pending_) horizontal(vertical, column_);
  // A carriage return first: also the only safe start from a pending wrap.
  horizontal("\r" + vertical, 0);
  if (dr > 0 && row <= textBottom && row_ < textBottom) {
    // Line feeds inside the scroll region move down without scrolling.
    horizontal("\r" + std::string(static_cast<std::size_t>(dr), '\n'), 0);
  }
  return best;
}

void Renderer::MoveTo(int row, int column, bool forWrite) {
  if (started_ && row == row_ && column == column_ && !pending_ && (!wrapNext_ || forWrite)) {
    return;
  }
  if (forWrite && pending_ && row == row_ + 1 && column == 0 && row <= rows_ - 2) {
    // The pending wrap takes the next character there by itself.
    row_ = row;
    column_ = 0;
    pending_ = false;
    wrapNext_ = true;
    return;
  }
  if (wrapNext_) {
    // The terminal still stands at the end of the row above.
    wrapNext_ = false;
    row_ -= 1;
    column_ = columns_ - 1;
    pending_ = true;
  }
  out_ += Move(row, column);
  row_ = row;
  column_ = column;
  pending_ = false;
}

void Renderer::TryShift(const Cell* want, int row) {
  Cell* have = Shown(row);
  int first = 0;
  while (first < columns_ && want[first] == have[first]) ++first;
  if (first == columns_) return;
  int last = columns_ - 1;
  while (want[last] == have[last]) --last;

  const int plain = PlainCost(want, have, columns_, 4);
  int bestCost = plain;
  int bestShift = 0;  // > 0 inserts, < 0 deletes
  std::vector<Cell> trial(static_cast<std::size_t>(columns_));
  const int limit = std::min({last - first, kMaxShift, columns_ - 1});
  for (int k = 1; k <= limit; ++k) {
    const int sequence = k == 1 ? 3 : 3 + static_cast<int>(std::to_string(k).size());
    // Insert k blanks at `first`.
    std::copy(have, have + first, trial.begin());
    std::fill(trial.begin() + first, trial.begin() + first + k, Cell{});
    std::copy(have + first, have + columns_ - k, trial.begin() + first + k);
    int cost = sequence + PlainCost(want, trial.data(), columns_, 1);
    if (cost < bestCost) {
      bestCost = cost;
      bestShift = k;
    }
    // Delete k cells at `first`.
    std::copy(have, have + first, trial.begin());
    std::copy(have + first + k, have + columns_, trial.begin() + first);
    std::fill(trial.end() - k, trial.end(), Cell{});
    cost = sequence + PlainCost(want, trial.data(), columns_, 1);
    if (cost < bestCost) {
      bestCost = cost;
      bestShift = -k;
    }
  }
  if (bestShift == 0) return;

  MoveTo(row, first, false);
  SetStyle(CellStyle::Text);  // the cells opened or freed take the current background
  const int k = std::abs(bestShift);
  if (bestShift > 0) {
    AppendCounted(out_, k, '@');
    std::copy_backward(have + first, have + columns_ - k, have + columns_);
    std::fill(have + first, have + first + k, Cell{});
  } else {
    AppendCounted(out_, k, 'P');
    std::copy(have + first + k, have + columns_, have + first);
    std::fill(have + columns_ - k, have + columns_, Cell{});
  }
}

void Renderer::SyncRow(const Cell* want, int row) {
  if (RowsEqual(want, Shown(row), columns_)) return;
  // Not on the last row: outside the scroll region some terminals ignore
  // insert and delete.
  if (row < rows_ - 1) TryShift(want, row);
  const Cell* have = Shown(row);
  for (int c = 0; c < columns_; ++c) {
    if (want[c] == have[c]) continue;
    MoveTo(row, c, true);
    WriteCell(row, c, want[c]);
  }
}

void Renderer::Scroll(int count) {
  const int bottom = rows_ - 2;
  if (row_ != bottom || wrapNext_) MoveTo(bottom, 0, false);
  if (pending_ || column_ != 0) {
    out_ += '\r';
    column_ = 0;
    pending_ = false;
  }
  out_.append(static_cast<std::size_t>(count), '\n');
  const int text = rows_ - 1;
  std::copy(shown_.begin() + count * columns_, shown_.begin() + text * columns_, shown_.begin());
  std::fill(shown_.begin() + (text - count) * columns_, shown_.begin() + text * columns_, Cell{});
}

std::string Renderer::Update(const Screen& screen, bool bell) {
  out_.clear();
  const int text = rows_ - 1;
  bool cleared = false;
  if (!started_) {
    // Plain attributes and the scroll region (which homes the cursor).
    out_ += kTextStyle;
    styleKnown_ = true;
    style_ = CellStyle::Text;
    out_ += kCsi;
    out_ += "1;";
    AppendNumber(out_, text);
    out_ += 'r';
    started_ = true;
    row_ = column_ = 0;
    pending_ = wrapNext_ = false;
  }
  if (screen.clears() != clears_) {
    clears_ = screen.clears();
    scrolls_ = screen.scrolls();
    cleared = true;
  }
  const int scroll = static_cast<int>(
      std::min<std::uint64_t>(screen.scrolls() - scrolls_, static_cast<std::uint64_t>(text)));
  scrolls_ = screen.scrolls();

  // How many rows change, once the scroll is accounted for.
  int changed = 0;
  if (!cleared) {
    for (int r = 0; r < rows_; ++r) {
      const Cell* want = screen.row(r);
      if (r < text - scroll || r >= text) {
        const int from = r < text ? r + scroll : r;
        if (!RowsEqual(want, Shown(from), columns_)) ++changed;
      } else if (!std::all_of(want, want + columns_, [](const Cell& c) { return c == Cell{}; })) {
        ++changed;
      }
    }
  }
  const std::size_t bodyStart = out_.size();

  if (cleared) {
    SetStyle(CellStyle::Text);
    out_ += "\x1b[H\x1b[2J";
    std::fill(shown_.begin(), shown_.end(), Cell{});
    row_ = column_ = 0;
    pending_ = wrapNext_ = false;
  } else if (scroll > 0) {
    // Rows that stay on screen are brought up to date where they are now,
    // then the region scrolls.
    for (int r = 0; r < text - scroll; ++r) SyncRow(screen.row(r), r + scroll);
    SetStyle(CellStyle::Text);
    Scroll(scroll);
  }
  for (int r = 0; r < rows_; ++r) SyncRow(screen.row(r), r);

  // The cursor, placed explicitly even where a pending wrap would leave it.
  const int cursorRow = screen.cursorRow();
  const int cursorColumn = std::min(screen.cursorColumn(), columns_ - 1);
  MoveTo(cursorRow, cursorColumn, false);
  if (screen.cursorShape() != shape_ || !shapeSent_) {
    shapeSent_ = true;
    shape_ = screen.cursorShape();
    out_ += CursorShapeSequence(terminalType_, shape_);
  }
  // The cursor is hidden while a redraw of several rows moves it about; a
  // small edit that touches two rows is over too soon for that to show.
  if (cleared || (changed > 1 && out_.size() - bodyStart > kLongRedraw)) {
    out_.insert(bodyStart, kHideCursor);
    out_ += kShowCursor;
  }
  if (bell) out_ += '\a';
  return std::move(out_);
}

std::string Renderer::RestoreSequence() const {
  std::string out = "\x1b[0m";
  if (started_) {
    out += "\x1b[r";
    out += kCsi;
    AppendNumber(out, row_ + 1);
    out += ';';
    AppendNumber(out, column_ + 1);
    out += 'H';
  }
  out += DefaultCursorSequence(terminalType_);
  out += kShowCursor;
  return out;
}

}  // namespace morvel::console
