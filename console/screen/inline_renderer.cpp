#include "console/screen/inline_renderer.h"

#include <algorithm>
#include <utility>

#include "console/screen/answer_rows.h"
#include "console/screen/glyphs.h"

namespace morvel::console {
namespace {

// Below this many cells after the question, the window starts on a row of
// its own.
constexpr int kNarrowestWindow = 10;

}  // namespace

InlineRenderer::InlineRenderer(int columns, const TerminalCapabilities& caps)
    : columns_(std::max(columns, 1)),
      caps_(caps),
      moves_(caps),
      shapes_(caps),
      rowsLayout_(caps.autoMargins && caps.lateWrap && !caps.carriageReturn.empty() &&
                  !caps.scrollForward.empty() && !(caps.up.empty() && caps.upOne.empty()) &&
                  !(caps.right.empty() && caps.rightOne.empty())),
      carriageReturn_(caps.carriageReturn.empty() ? "\r" : caps.carriageReturn),
      newRow_(carriageReturn_ + (caps.scrollForward.empty() ? "\n" : caps.scrollForward)) {}

void InlineRenderer::Begin(std::string& out) {
  // The row is the line's from column 1 on: nothing else is left to show there.
  out += carriageReturn_;
  out += caps_.clearToEndOfLine;
  Start({}, out);
}

void InlineRenderer::BeginAfter(std::string_view before, std::string& out) {
  if (before.size() >= static_cast<std::size_t>(columns_)) {
    // The row is full: the line starts on the next.
    out += newRow_;
    before = {};
  }
  Start(before, out);
}

void InlineRenderer::Start(std::string_view before, std::string& out) {
  before_.assign(before);
  anchor_ = static_cast<int>(before_.size());
  if (!rowsLayout_ && anchor_ > 0 && columns_ - anchor_ - 1 < kNarrowestWindow) {
    out += newRow_;
    before_.clear();
    anchor_ = 0;
  }
  active_ = true;
  line_.clear();
  row_ = 0;
  column_ = anchor_;
  pending_ = false;
  first_ = 0;
  width_ = std::max(columns_ - anchor_ - 1, 1);
  shown_.assign(rowsLayout_ ? 0 : static_cast<std::size_t>(width_), ' ');
  windowKnown_ = true;
}

void InlineRenderer::Restart(int columns, bool resized, std::string& out) {
  // Back to where the line began, as the terminal drew it at the old width.
  if (resized && rowsLayout_ && row_ > 0) moves_.AppendRows(-row_, out);
  out += carriageReturn_;
  out += rowsLayout_ && !caps_.clearToEndOfScreen.empty() ? caps_.clearToEndOfScreen
                                                          : caps_.clearToEndOfLine;
  columns_ = std::max(columns, 1);
  std::string before = std::move(before_);
  if (before.size() + kNarrowestWindow >= static_cast<std::size_t>(columns_)) before.clear();
  AppendGlyphs(out, before);
  Start(before, out);
  // Without an erase the row may still show the old line after the question.
  windowKnown_ = !caps_.clearToEndOfLine.empty();
}

void InlineRenderer::Show(std::string_view line, std::size_t cursor, CursorShape shape,
                          std::string& out) {
  cursor = std::min(cursor, line.size());
  if (rowsLayout_) {
    ShowRows(line, cursor, out);
  } else {
    ShowWindow(line, cursor, out);
  }
  line_.assign(line);
  shapes_.Show(shape, out);
}

void InlineRenderer::End(std::string& out) {
  out += Leaving();
  active_ = false;
  line_.clear();
  row_ = 0;
  column_ = 0;
  pending_ = false;
  shown_.clear();
  shapes_.BackToOverwrite(out);
}

std::string InlineRenderer::Leaving() const {
  std::string out;
  if (rowsLayout_) {
    // Down by line feeds, which scroll at the terminal's bottom.
    out += carriageReturn_;
    out += Repeated(caps_.scrollForward,
                    RowAfterAnswer(row_, anchor_, shown_.size(), columns_) - row_);
    return out;
  }
  if (line_.size() > static_cast<std::size_t>(width_)) {
    // The window showed a part: the whole line over its row, which it
    // covers, the terminal wrapping it where it wraps.
    out += carriageReturn_;
    AppendGlyphs(out, before_);
    AppendGlyphs(out, line_);
  }
  out += newRow_;
  return out;
}

std::string InlineRenderer::RestoreSequence(bool withinRow) const {
  std::string out;
  if (active_) {
    out += Leaving();
  } else if (withinRow) {
    out += newRow_;
  }
  out += caps_.plain;
  shapes_.AppendNormal(out);
  return out;
}

// --- The rows layout --------------------------------------------------------

void InlineRenderer::Put(std::uint8_t ch, std::string& out) {
  if (pending_) {
    // The terminal wraps (and scrolls, at its bottom) by itself.
    ++row_;
    column_ = 0;
    pending_ = false;
  }
  out += GlyphBytes(ch);
  if (column_ == columns_ - 1) {
    pending_ = true;
  } else {
    ++column_;
  }
}

void InlineRenderer::MoveToOffset(std::size_t offset, std::string& out) {
  const int row = AnswerRowOf(anchor_, offset, columns_);
  const int column = AnswerColumnOf(anchor_, offset, columns_);
  if (!pending_ && row == row_ && column == column_) return;
  // Down by line feeds, which scroll at the terminal's bottom; on another
  // row only from its start, since some terminals' line feed also returns
  // the carriage.
  std::string vertical;
  if (row > row_) vertical = Repeated(caps_.scrollForward, row - row_);
  if (row < row_) moves_.AppendRows(row - row_, vertical);
  ShortestMove best;
  moves_.FromPlace(vertical, row == row_, column_, pending_, column, carriageReturn_, nullptr,
                   best);
  out += best.bytes();
  row_ = row;
  column_ = column;
  pending_ = false;
}

void InlineRenderer::ShowRows(std::string_view line, std::size_t cursor, std::string& out) {
  std::size_t same = 0;
  while (same < line.size() && same < shown_.size() && line[same] == shown_[same]) ++same;
  const std::size_t end = std::max(line.size(), shown_.size());
  if (same < end) {
    MoveToOffset(same, out);
    for (std::size_t i = same; i < end; ++i) {
      Put(i < line.size() ? static_cast<std::uint8_t>(line[i]) : std::uint8_t{' '}, out);
    }
  }
  shown_.assign(line);
  MoveToOffset(cursor, out);
}

// --- The window layout ------------------------------------------------------

std::uint8_t InlineRenderer::WindowCell(int column) const {
  return static_cast<std::uint8_t>(column < anchor_
                                       ? before_[static_cast<std::size_t>(column)]
                                       : shown_[static_cast<std::size_t>(column - anchor_)]);
}

void InlineRenderer::PutWindowCell(int column, std::uint8_t ch, std::string& out) {
  out += GlyphBytes(ch);
  shown_[static_cast<std::size_t>(column - anchor_)] = static_cast<char>(ch);
  column_ = column + 1;
}

class InlineRenderer::WindowRow final : public CellRewriter {
 public:
  explicit WindowRow(const InlineRenderer& renderer) : renderer_(renderer) {}

  bool Rewrite(int from, int to, std::string& out) const override {
    for (int c = from; c < to; ++c) out += GlyphBytes(renderer_.WindowCell(c));
    return true;
  }

 private:
  const InlineRenderer& renderer_;
};

void InlineRenderer::MoveToColumn(int column, std::string& out) {
  if (column == column_) return;
  // Writing again what the row shows moves right; a carriage return and the
  // row's start written again moves left where nothing else can.
  const WindowRow cells(*this);
  ShortestMove best;
  moves_.FromPlace({}, true, column_, false, column, carriageReturn_, &cells, best);
  out += best.bytes();
  column_ = column;
}

void InlineRenderer::ShowWindow(std::string_view line, std::size_t cursor, std::string& out) {
  const auto width = static_cast<std::size_t>(width_);
  // The window follows the cursor, by half its width at a time.
  if (cursor < first_ || cursor > first_ + width)
    first_ = cursor > width / 2 ? cursor - width / 2 : 0;
  if (line.size() <= width && cursor <= width) first_ = 0;

  std::string want(width, ' ');
  for (std::size_t i = 0; i < width && first_ + i < line.size(); ++i) want[i] = line[first_ + i];
  std::size_t from = 0;
  while (windowKnown_ && from < width && want[from] == shown_[from]) ++from;
  if (from < width) {
    std::size_t to = width - 1;
    while (windowKnown_ && want[to] == shown_[to]) --to;
    MoveToColumn(anchor_ + static_cast<int>(from), out);
    for (std::size_t i = from; i <= to; ++i) {
      PutWindowCell(anchor_ + static_cast<int>(i), static_cast<std::uint8_t>(want[i]), out);
    }
    windowKnown_ = true;
  }
  MoveToColumn(anchor_ + static_cast<int>(cursor - first_), out);
}

}  // namespace morvel::console
