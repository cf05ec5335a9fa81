#include "console/screen/renderer.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "console/screen/glyphs.h"

namespace morvel::console {
namespace {

// A cell whose look the terminal does not guarantee: it equals no cell of
// the model, so it is always written before it is relied on. Only the
// renderer's record of the terminal holds it.
constexpr Cell kUnknown{0, static_cast<CellStyle>(0xFF)};

// An update of several rows longer than this hides the cursor meanwhile.
constexpr std::size_t kLongRedraw = 40;
// How far apart an insert or delete may shift a row's cells.
constexpr int kMaxShift = 64;
// The colours of the two styles: light grey on black, and black on light grey.
constexpr int kBlack = 0;
constexpr int kLightGrey = 7;

bool RowsEqual(const Cell* a, const Cell* b, int columns) { return std::equal(a, a + columns, b); }

}  // namespace

Renderer::Renderer(int rows, int columns, const TerminalCapabilities& caps, int windowRows)
    : caps_(caps),
      moves_(caps),
      shapes_(caps),
      erased_(caps.backgroundColourErase || !caps.colours ? Cell{} : kUnknown) {
  if (caps.colours) {
    textStyle_ = Expand(caps.foreground, kLightGrey) + Expand(caps.background, kBlack);
    labelStyle_ = Expand(caps.foreground, kBlack) + Expand(caps.background, kLightGrey);
  } else {
    textStyle_ = caps.plain;
    labelStyle_ = caps.plain + caps.reverse;
  }
  Reset(rows, columns, windowRows);
}

void Renderer::Reset(int rows, int columns, int windowRows) {
  rows_ = rows;
  columns_ = columns;
  windowRows_ = std::max(rows, windowRows);
  regionRows_ =
      rows - 1 >= 2 && !caps_.scrollRegion.empty() && !caps_.scrollForward.empty() ? rows - 1 : 0;
  shown_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), kUnknown);
  order_.resize(static_cast<std::size_t>(rows));
  std::iota(order_.begin(), order_.end(), 0);
  synced_.assign(static_cast<std::size_t>(rows), 0);
  scrolledIn_.assign(static_cast<std::size_t>(rows), false);
  started_ = positionKnown_ = styleKnown_ = false;
  pending_ = wrapNext_ = false;
  shapes_.Forget();
  clears_ = scrolls_ = 0;
  drawn_ = 0;
}

void Renderer::SetStyle(CellStyle style) {
  if (styleKnown_ && style == style_) return;
  out_ += style == CellStyle::Text ? textStyle_ : labelStyle_;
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
    // A terminal that wraps at once, rather than with the next character,
    // already stands on the next row (or has scrolled): only an absolute
    // move is sure to find the cursor.
    if (caps_.autoMargins && !caps_.lateWrap) positionKnown_ = false;
  } else {
    column_ = column + 1;
    pending_ = false;
  }
}

class Renderer::ShownRow final : public CellRewriter {
 public:
  ShownRow(const Renderer& renderer, int row) : renderer_(renderer), row_(row) {}

  bool Rewrite(int from, int to, std::string& out) const override {
    // Only in the current style, never into the last column, and only
    // while it is short.
    if (to >= renderer_.columns_) return false;
    const Cell* cells = renderer_.Shown(row_);
    for (int c = from; c < to; ++c) {
      if (!renderer_.styleKnown_ || cells[c].style != renderer_.style_) return false;
      out += GlyphBytes(cells[c].ch);
      if (out.size() > 12) return false;
    }
    return true;
  }

 private:
  const Renderer& renderer_;
  int row_;
};

bool Renderer::SameMargins(int a, int b) const {
  // Inside the scroll region, or both on the rows below it (the last row).
  if (regionRows_ == 0) return true;
  return (a < regionRows_) == (b < regionRows_);
}

std::string Renderer::Move(int row, int column) const {
  ShortestMove best;
  best.Weigh(controls().address(row, column));
  if (!positionKnown_) return best.bytes();

  // Relative moves stay on the same side of the scroll region's edge.
  std::string vertical;
  if (!SameMargins(row_, row) || !moves_.AppendRows(row - row_, vertical)) return best.bytes();
  // A carriage return first: also the only safe start from a pending wrap,
  // but for a screen one column wide, where it would not move the cursor
  // and some terminals then keep the wrap pending.
  const std::string_view carriageReturn =
      !pending_ || columns_ > 1 ? std::string_view(caps_.carriageReturn) : std::string_view();
  const ShownRow shown(*this, row);
  moves_.FromPlace(vertical, true, column_, pending_, column, carriageReturn, &shown, best);
  return best.bytes();
}

void Renderer::MoveTo(int row, int column, bool forWrite) {
  if (positionKnown_ && row == row_ && column == column_ && !pending_ && (!wrapNext_ || forWrite)) {
    return;
  }
  if (forWrite && positionKnown_ && pending_ && caps_.autoMargins && caps_.lateWrap &&
      row == row_ + 1 && column == 0 && SameMargins(row_, row) &&
      row < (regionRows_ > 0 ? regionRows_ : rows_)) {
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
  positionKnown_ = true;
}

std::string Renderer::ShiftSequence(int shift) const {
  const int k = std::abs(shift);
  const Expansions& counted = shift > 0 ? controls().insert : controls().remove;
  const std::string& one = shift > 0 ? caps_.insertCharacter : caps_.deleteCharacter;
  if (k == 1 && !one.empty()) return one;
  if (!counted.empty()) return counted(k);
  return k <= kMaxRepeatedSteps ? Repeated(one, k) : std::string();
}

int Renderer::ShiftSequenceSize(int shift) const {
  // As ShiftSequence, without building it.
  const int k = std::abs(shift);
  const Expansions& counted = shift > 0 ? controls().insert : controls().remove;
  const std::string& one = shift > 0 ? caps_.insertCharacter : caps_.deleteCharacter;
  if (k == 1 && !one.empty()) return static_cast<int>(one.size());
  if (!counted.empty()) return static_cast<int>(counted(k).size());
  return k <= kMaxRepeatedSteps ? k * static_cast<int>(one.size()) : 0;
}

Cell Renderer::Opened(int shift, int column) const {
  // A delete blanks the cells it opens at the row's end on every terminal;
  // an insert blanks those it opens at the cursor only while it is at most
  // half of what is left of the row (tmux and GNU screen blank fewer).
  if (shift < 0) return erased_;
  return 2 * shift <= columns_ - column ? erased_ : kUnknown;
}

int Renderer::ShiftedCost(const Cell* want, int row, int first, int shift, int tail) const {
  // The shifted row, cell by cell, as it would stand: the same left of
  // `first`, then the cells an insert opens and the row moved right, or the
  // row moved left and the cells a delete opens at its end.
  const Cell* have = Shown(row);
  const int k = std::abs(shift);
  const Cell opened = Opened(shift, first);
  const auto shifted = [&](int c) {
    if (shift > 0) return c < first + k ? opened : have[c - k];
    return c < columns_ - k ? have[c + k] : opened;
  };
  // From `tail` on both rows hold one cell alike, so that the shifted row
  // agrees with `want` past `end` and only what lies before it is looked at.
  const Cell alike = want[columns_ - 1];
  int end = columns_;
  if (shift > 0) {
    end = std::min(columns_, std::max(tail, first) + k);
  } else if (opened == alike) {
    end = std::max(tail, first);
  }
  int from = first;
  while (from < end && shifted(from) == want[from]) ++from;
  if (from == end) return 0;
  int last = end - 1;
  while (shifted(last) == want[last]) --last;
  return last - from + 1 + 1;
}

void Renderer::TryShift(const Cell* want, int row) {
  Cell* have = Shown(row);
  int first = 0;
  while (first < columns_ && want[first] == have[first]) ++first;
  if (first == columns_) return;
  int last = columns_ - 1;
  while (want[last] == have[last]) --last;
  // Only what the row shows can be shifted into place: over blanks (a row
  // being written for the first time) plain writes are as good.
  if (std::all_of(have + first, have + last + 1,
                  [this](const Cell& c) { return c == erased_ || c == kUnknown || c == Cell{}; })) {
    return;
  }
  // Where the row ends in cells that both hold alike (its trailing blanks).
  const Cell alike = want[columns_ - 1];
  int tail = columns_;
  while (tail > 0 && want[tail - 1] == alike && have[tail - 1] == alike) --tail;

  // Plain writes: the span of the differences, and a move to get there.
  int bestCost = last - first + 1 + 4;
  int bestShift = 0;  // > 0 inserts, < 0 deletes
  const int limit = std::min({last - first, kMaxShift, columns_ - 1});
  for (int k = 1; k <= limit; ++k) {
    for (const int shift : {k, -k}) {
      const int sequence = ShiftSequenceSize(shift);
      if (sequence == 0) continue;
      const int cost = sequence + ShiftedCost(want, row, first, shift, tail);
      if (cost < bestCost) {
        bestCost = cost;
        bestShift = shift;
      }
    }
  }
  if (bestShift == 0) return;

  MoveTo(row, first, false);
  SetStyle(CellStyle::Text);  // the cells opened or freed take the current background
  const int k = std::abs(bestShift);
  const Cell opened = Opened(bestShift, first);
  out_ += ShiftSequence(bestShift);
  if (bestShift > 0) {
    std::copy_backward(have + first, have + columns_ - k, have + columns_);
    std::fill(have + first, have + first + k, opened);
  } else {
    std::copy(have + first + k, have + columns_, have + first);
    std::fill(have + columns_ - k, have + columns_, opened);
  }
}

void Renderer::SyncRow(const Cell* want, std::uint64_t version, int row) {
  if (Synced(row, version)) return;
  synced_[static_cast<std::size_t>(row)] = version;
  if (scrolledIn_[static_cast<std::size_t>(row)]) EraseScrolledIn(want, row);
  if (RowsEqual(want, Shown(row), columns_)) return;
  // Not on the last row: outside the scroll region some terminals ignore
  // insert and delete.
  if (row < rows_ - 1) TryShift(want, row);
  const Cell* have = Shown(row);
  for (int c = 0; c < columns_; ++c) {
    if (want[c] == have[c]) continue;
    if (c == columns_ - 1 && ScrollsWhenWritten(row)) {
      WriteLastCellByInsert(want, row);
      continue;
    }
    MoveTo(row, c, true);
    WriteCell(row, c, want[c]);
  }
}

bool Renderer::ScrollsWhenWritten(int row) const {
  if (!caps_.autoMargins || caps_.lateWrap) return false;
  return row == rows_ - 1 || (regionRows_ > 0 && row == regionRows_ - 1);
}

void Renderer::WriteLastCellByInsert(const Cell* want, int row) {
  const int last = columns_ - 1;
  const std::string insert = ShiftSequence(1);
  if (last == 0 || insert.empty()) {
    // Nothing can put it there without a scroll: it stays as it is, and is
    // not tried again.
    Shown(row)[last] = want[last];
    return;
  }
  // The last cell's character one cell to the left, then an insert there
  // pushes it into the last column and opens the cell for its own.
  MoveTo(row, last - 1, true);
  WriteCell(row, last - 1, want[last]);
  MoveTo(row, last - 1, false);
  out_ += insert;
  Shown(row)[last] = want[last];
  Shown(row)[last - 1] = kUnknown;
  MoveTo(row, last - 1, true);
  WriteCell(row, last - 1, want[last - 1]);
}

void Renderer::Scroll(int count) {
  const int bottom = regionRows_ - 1;
  if (!positionKnown_ || row_ != bottom || wrapNext_ || pending_ || column_ != 0) {
    MoveTo(bottom, 0, false);
  }
  out_ += Repeated(caps_.scrollForward, count);
  std::rotate(order_.begin(), order_.begin() + count, order_.begin() + regionRows_);
  std::rotate(synced_.begin(), synced_.begin() + count, synced_.begin() + regionRows_);
  // Some terminals that erase in the current background fill a line that a
  // scroll brings in with their default one (kitty): such a line is erased
  // before its blanks are relied on.
  const bool eraseFirst = erased_ == Cell{} && caps_.colours && !caps_.clearToEndOfLine.empty();
  for (int r = regionRows_ - count; r < regionRows_; ++r) {
    std::fill(Shown(r), Shown(r) + columns_, eraseFirst ? kUnknown : erased_);
    synced_[static_cast<std::size_t>(r)] = 0;
  }
  std::copy(scrolledIn_.begin() + count, scrolledIn_.begin() + regionRows_, scrolledIn_.begin());
  std::fill(scrolledIn_.begin() + regionRows_ - count, scrolledIn_.begin() + regionRows_,
            eraseFirst);
}

void Renderer::EraseScrolledIn(const Cell* want, int row) {
  scrolledIn_[static_cast<std::size_t>(row)] = false;
  // Only worth it where the row is to show blanks; otherwise every cell is
  // written anyway.
  if (std::none_of(want, want + columns_, [](const Cell& c) { return c == Cell{}; })) return;
  MoveTo(row, 0, false);
  SetStyle(CellStyle::Text);
  out_ += caps_.clearToEndOfLine;
  std::fill(Shown(row), Shown(row) + columns_, erased_);
}

void Renderer::Start() {
  // Plain attributes, then the scroll region, which may move the cursor.
  out_ += caps_.plain;
  styleKnown_ = false;
  SetStyle(CellStyle::Text);
  // Over the text area, or the whole screen where it has none: a region set
  // at an earlier size may still stand, as some terminals keep it through a
  // resize (libvterm) and others do not.
  if (!caps_.scrollRegion.empty() && rows_ >= 2) {
    out_ += Expand(caps_.scrollRegion, 0, (regionRows_ > 0 ? regionRows_ : rows_) - 1);
  }
  started_ = true;
  positionKnown_ = false;
  pending_ = wrapNext_ = false;
}

std::string Renderer::Update(const Screen& screen, int bells) {
  out_.clear();
  labelRowShown_ = screen.labelRowShown();
  const int text = rows_ - 1;
  bool cleared = false;
  if (!started_) Start();
  if (screen.clears() != clears_) {
    clears_ = screen.clears();
    scrolls_ = screen.scrolls();
    cleared = true;
  }
  const bool scrolled = screen.scrolls() != scrolls_;
  const int scroll = regionRows_ == 0
                         ? 0
                         : static_cast<int>(std::min<std::uint64_t>(
                               screen.scrolls() - scrolls_, static_cast<std::uint64_t>(text)));
  scrolls_ = screen.scrolls();

  // The rows to look at: those the screen changed since the last update,
  // from the top. Every row after a clear, and after a scroll that no
  // region mirrors, where each row's text came from another row.
  changedRows_.clear();
  if (cleared || (scrolled && scroll == 0)) {
    for (int r = 0; r < rows_; ++r) changedRows_.push_back(r);
  } else {
    screen.ForEachRowChangedSince(drawn_, [this](int r) { changedRows_.push_back(r); });
    std::sort(changedRows_.begin(), changedRows_.end());
  }
  drawn_ = screen.version();

  // How many rows change, once the scroll is accounted for. The rows a
  // scroll brings in are among those changed: the screen blanked them.
  int changed = 0;
  if (!cleared) {
    for (const int r : changedRows_) {
      const Cell* want = screen.row(r);
      if (r < text - scroll || r >= text) {
        const int from = r < text ? r + scroll : r;
        if (!Synced(from, screen.rowVersion(r)) && !RowsEqual(want, Shown(from), columns_)) {
          ++changed;
        }
      } else if (!std::all_of(want, want + columns_,
                              [this](const Cell& c) { return c == erased_; })) {
        ++changed;
      }
    }
  }
  const std::size_t bodyStart = out_.size();

  if (cleared) {
    std::fill(scrolledIn_.begin(), scrolledIn_.end(), false);
    std::fill(synced_.begin(), synced_.end(), 0);
    SetStyle(CellStyle::Text);
    if (caps_.clearScreen.empty()) {
      std::fill(shown_.begin(), shown_.end(), kUnknown);
      positionKnown_ = false;
    } else {
      out_ += caps_.clearScreen;
      std::fill(shown_.begin(), shown_.end(), erased_);
      row_ = column_ = 0;
      positionKnown_ = true;
    }
    pending_ = wrapNext_ = false;
  } else if (scroll > 0) {
    // Rows that stay on screen are brought up to date where they are now,
    // then the region scrolls.
    for (const int r : changedRows_) {
      if (r < text - scroll) SyncRow(screen.row(r), screen.rowVersion(r), r + scroll);
    }
    SetStyle(CellStyle::Text);
    Scroll(scroll);
  }
  for (const int r : changedRows_) SyncRow(screen.row(r), screen.rowVersion(r), r);

  // The cursor, placed explicitly even where a pending wrap would leave it.
  rowAfterText_ = screen.RowAfterText();
  const int cursorRow = screen.cursorRow();
  const int cursorColumn = std::min(screen.cursorColumn(), columns_ - 1);
  MoveTo(cursorRow, cursorColumn, false);
  // The cursor is hidden while a redraw of several rows moves it about; a
  // small edit that touches two rows is over too soon for that to show.
  const bool hide = !caps_.hideCursor.empty() && !caps_.normalCursor.empty() &&
                    (cleared || (changed > 1 && out_.size() - bodyStart > kLongRedraw));
  if (hide) {
    out_.insert(bodyStart, caps_.hideCursor);
    out_ += caps_.normalCursor;
    // Showing it again may have given the terminal its normal shape back.
    shapes_.CursorShownAgain();
  }
  shapes_.Show(screen.cursorShape(), out_);
  for (int i = 0; i < bells; ++i) out_ += caps_.bell;
  return std::move(out_);
}

std::string Renderer::RestoreSequence() const {
  std::string out = caps_.plain;
  if (started_ && labelRowShown_) {
    // The label row is the program's: the shell finds that row blank, as it
    // finds the rest of the screen it did not write.
    out += controls().address(rows_ - 1, 0);
    if (!caps_.clearToEndOfLine.empty()) {
      out += caps_.clearToEndOfLine;
    } else {
      // Never the last cell: a terminal that wraps at once would scroll.
      out.append(static_cast<std::size_t>(std::max(columns_ - 1, 0)), ' ');
    }
  }
  if (started_) {
    // Over the whole window, also where it is taller than the screen.
    if (!caps_.scrollRegion.empty() && windowRows_ >= 2) {
      out += Expand(caps_.scrollRegion, 0, windowRows_ - 1);
    }
    if (rowAfterText_ < windowRows_) {
      // An absolute move, so that the bytes written twice (a stop, then a
      // signal before the screen is drawn again) still leave one row.
      out += controls().address(rowAfterText_, 0);
    } else {
      // Below the window's last row: the whole window scrolls up by one.
      out += controls().address(windowRows_ - 1, 0);
      out += caps_.carriageReturn.empty() ? std::string("\r") : caps_.carriageReturn;
      out += caps_.scrollForward.empty() ? std::string("\n") : caps_.scrollForward;
    }
  }
  shapes_.AppendNormal(out);
  return out;
}

}  // namespace morvel::console
