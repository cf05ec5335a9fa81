/*
 * Keeps a model of the calculator's output as a growing list of lines, where only the last line is
 * open for editing. Each answer closes that line, moves the state on to the next question and
 * appends what the calculator prints in reply. Lines keep their items instead of finished rows, so
 * breaks and row counts are worked out afresh for whatever width the caller asks about.
 */
#include "conversation.h"

namespace morvel::soak {
namespace {

// A default as the free number form shows it: the sign place, the digits,
// one blank.
std::string FreeForm(const std::string& digits) {
  // "4.55" becomes " 4.55 ", while "-1.5" becomes "-1.5 " because the minus takes the sign place.
  return (digits.starts_with('-') ? digits : " " + digits) + " ";
}

// The rows a piece of `length` characters takes from the start of a row; an
// answer line being edited may hold the cursor one place past its end.
int PieceRows(std::size_t length, int width, bool cursorAfter) {
  const auto w = static_cast<std::size_t>(width);
  // At width 80, an open piece of 80 characters takes 2 rows, a finished one only 1.
  if (cursorAfter) return static_cast<int>(length / w) + 1;
  return length == 0 ? 1 : static_cast<int>((length + w - 1) / w);
}

}  // namespace

std::vector<std::size_t> ShownLine::PiecesAt(int width) const {
  std::vector<std::size_t> pieces{0};
  // Every line starts at the first column; `column` is width while a wrap
  // is pending.
  int column = 0;
  for (const WrittenItem& item : items) {
    const int length = static_cast<int>(item.text.size());
    // An item that does not fit moves whole to a new row, but at column 0 moving would gain
    // nothing, so an overlong item wraps in place. At width 40 the bill question's 37 characters
    // and " [" reach column 39, " 4.55 " breaks, and the pieces with "? " are 39 and 10.
    if (item.checked && length > 0 && length > width - column && column != 0) {
      pieces.push_back(0);
      column = 0;
    }
    pieces.back() += item.text.size();
    // Filling a row exactly gives `width`, not 0, so the next checked item still sees a row in use
    // and breaks.
    if (length > 0) column = ((column == width ? 0 : column) + length - 1) % width + 1;
  }
  return pieces;
}

Conversation::Conversation(int /*width*/) {
  Write({{}, QuestionItems()});
  questionLine_ = lines_.size() - 1;
}

std::vector<Conversation::Item> Conversation::QuestionItems() const {
  switch (asked_) {
    case Asked::BillYield:
      return {{"ENTER 3 MONTH TREASURY BILL YIELD (%)", true},
              {" [", true},
              {FreeForm(billShown_), true},
              {"] ", true}};
    case Asked::BondYield:
      return {{"ENTER 10 YEAR TREASURY BOND YIELD (%)", true},
              {" [", true},
              {FreeForm(bondShown_), true},
              {"] ", true}};
    case Asked::FundsRate:
      return {{"ENTER FEDERAL FUND RATE (%)", true},
              {" [", true},
              {FreeForm(fundsShown_), true},
              {"] ", true}};
    case Asked::Again:
      return {{"DO AGAIN (Y/N)", true}, {" [ ", true}, {"Y", true}, {" ] ", true}};
  }
  return {};
}

std::string Conversation::QuestionText() const {
  std::string text;
  for (const Item& item : QuestionItems()) text += item.text;
  // Must match the "? " that Write adds to the open line.
  return text + "? ";
}

// `lines` must not be empty, since its last entry becomes the open line.
void Conversation::Write(const std::vector<std::vector<Item>>& lines) {
  if (!lines_.empty()) lines_.back().open = false;
  for (const std::vector<Item>& items : lines) {
    ShownLine line;
    line.items = items;
    for (const Item& item : items) line.text += item.text;
    line.Grow();
    lines_.push_back(std::move(line));
  }
  lines_.back().text += "? ";
  lines_.back().items.push_back({"? ", false});
  lines_.back().open = true;
  lines_.back().Grow();
}

void Conversation::Answered(const TypedAnswer& answer, int width, std::size_t typedAhead) {
  ShownLine& finished = lines_.back();
  answeredLine_ = lines_.size() - 1;
  // The open line still ends with "? " here, so this is the index of the question mark.
  answeredAt_ = finished.text.size() - 2;
  finished.text += answer.text;
  finished.items.push_back({answer.text, false});
  // The text is now known in full; left in place, the old bound would be added on top of it in
  // Grow.
  finished.unknownLength = 0;
  finished.Grow();
  finished.answeredWidth = width;
  lastAnswer_ = answer.text;
  reportJustWritten_ = false;

  // Write may reallocate `lines_`, so `finished` must not be used from here on. A redo leaves
  // `asked_` and `questionLine_` alone.
  if (answer.redo) {
    // The row under the answer stays empty, then "Redo from start", then
    // the same question's next answer line.
    Write({{}, {{"Redo from start", true}}, {}});
  } else {
    auto take = [&](float& value, std::string& shown) {
      if (!answer.value) return;
      value = *answer.value;
      shown = answer.shownAs;
    };
    switch (asked_) {
      case Asked::BillYield:
        take(billYield_, billShown_);
        asked_ = Asked::BondYield;
        Write({QuestionItems()});
        break;
      case Asked::BondYield:
        take(bondYield_, bondShown_);
        asked_ = Asked::FundsRate;
        Write({QuestionItems()});
        break;
      case Asked::FundsRate: {
        take(fundsRate_, fundsShown_);
        report_ = ReportFor(billYield_, bondYield_, fundsRate_);
        asked_ = Asked::Again;
        const std::string fieldA = FigureToRead(report_.modelA);
        const std::string fieldB = FigureToRead(report_.modelB);
        // Taken before Write: with 4 lines so far, the empty one becomes index 4 and model A index
        // 5.
        reportLine_ = lines_.size() + 1;
        reportJustWritten_ = true;
        Write({{},
               {{"PROBABILITY OF RECESSION", true}, {fieldA, false}, {" %, MODEL A", true}},
               {},
               {{"PROBABILITY OF RECESSION", true},
                {fieldB, false},
                {" %, MODEL B, (BETTER THAN MODEL A)", true}},
               {},
               QuestionItems()});
        break;
      }
      case Asked::Again:
        asked_ = Asked::BillYield;
        Write({{}, QuestionItems()});
        break;
    }
    questionLine_ = lines_.size() - 1;
  }
  // Must follow Write, so that the bound lands on the new answer line.
  LineHoldsAtMost(typedAhead);
}

bool Conversation::MayLeaveBlankRow(std::size_t line, int width) const {
  const ShownLine& shown = lines_[line];
  if (shown.answeredWidth == 0) return false;
  // Both widths count, as the window may have been resized since Enter.
  const std::size_t then = shown.PiecesAt(shown.answeredWidth).back();
  const std::size_t now = shown.PiecesAt(width).back();
  return (then > 0 && then % static_cast<std::size_t>(shown.answeredWidth) == 0) ||
         (now > 0 && now % static_cast<std::size_t>(width) == 0);
}

int Conversation::RowsFrom(std::size_t line, std::size_t from, int width, Extent extent) const {
  int rows = 0;
  for (std::size_t i = line; i < lines_.size(); ++i) {
    const ShownLine& shown = lines_[i];
    const std::vector<std::size_t> pieces = shown.PiecesAt(width);
    std::size_t skip = i == line ? from : 0;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      const bool last = p + 1 == pieces.size();
      std::size_t length = pieces[p] + (last ? shown.unknownLength : 0);
      if (last && extent == Extent::Longest) {
        // Grow ran after every change to the text, so this unsigned subtraction cannot wrap.
        length = std::max(length, pieces[p] + (shown.longestLength - shown.text.size()));
      }
      // With pieces of 39 and 10, a `from` of 45 passes the first and leaves 6 to skip in the
      // second.
      if (skip >= pieces[p] && !last) {
        skip -= pieces[p];
        continue;
      }
      // The rows of this piece from the row that holds character `skip`.
      rows += PieceRows(length, width, shown.open && last) -
              static_cast<int>(skip / static_cast<std::size_t>(width));
      skip = 0;
    }
    if (MayLeaveBlankRow(i, width)) ++rows;
  }
  return rows;
}

}  // namespace morvel::soak
