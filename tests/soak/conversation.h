#pragma once

// The soak's own account of the calculator's conversation, kept from the
// answers it typed and nothing else: which question is being asked, the
// defaults the questions offer, the figures the last report must show, and
// the lines written since the first question, laid out by the console rules
// (the fit check, the wrap after the last column) at the width the window
// has. The answer line being edited is the last line; what
// the keys typed into it since the last answer did is not followed, only how
// long it can have grown.
//
// From these lines the checks of what the user sees (sight_checks.h) know
// what the screen must read, and how many rows it takes at any width.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "answers.h"
#include "report_figures.h"

namespace morvel::soak {

// The longest answer line.
inline constexpr std::size_t kLongestLine = 255;

// A piece of a line as the calculator writes it: fit-checked (an item) or
// written as it is.
struct WrittenItem {
  std::string text;
  bool checked;
};

struct ShownLine {
  std::string text;  // what is known of it: all of it once it has ended
  // What it was written as: the fit check's breaks come from these at the
  // width the window has now, whatever width they were written at.
  std::vector<WrittenItem> items;
  // The answer line being edited: at most this many characters more than
  // `text`, which then ends with its "? ".
  std::size_t unknownLength = 0;
  // The most characters the line has held, counting what was typed into it
  // and erased again: the text area scrolled for them, and rows scrolled
  // away do not come back when the line shrinks.
  std::size_t longestLength = 0;
  bool open = false;
  // A finished answer line: the window's width at its Enter.
  int answeredWidth = 0;

  void Grow() { longestLength = std::max(longestLength, text.size() + unknownLength); }
  // The lengths of its pieces between the breaks the fit check makes at
  // `width`; the last holds the answer.
  std::vector<std::size_t> PiecesAt(int width) const;
};

// The rows a line takes as it is now, or the most it has taken.
enum class Extent { Now, Longest };

enum class Asked { BillYield, BondYield, FundsRate, Again };

class Conversation {
 public:
  // The first question, on a window `width` columns wide.
  explicit Conversation(int width);

  Asked asked() const { return asked_; }
  Question question() const { return asked_ == Asked::Again ? Question::Again : Question::Rate; }

  // Enter after the line was emptied and `answer` typed; whatever the
  // calculator writes next comes at `width`. `typedAhead` characters may
  // reach the next answer line.
  void Answered(const TypedAnswer& answer, int width, std::size_t typedAhead);
  // Keys whose effect is not followed went into the answer line.
  void LineEditedBlindly() { LineHoldsAtMost(kLongestLine); }
  // The line was emptied and then took at most `length` characters.
  void LineHoldsAtMost(std::size_t length) {
    lines_.back().unknownLength = length;
    lines_.back().Grow();
  }

  const std::vector<ShownLine>& lines() const { return lines_; }
  // The line that asks the question being answered (its first attempt, when
  // "Redo from start" has come since).
  std::size_t questionLine() const { return questionLine_; }
  // The model A line of the last report, and its two figures.
  std::optional<std::size_t> reportLine() const { return reportLine_; }
  const ReportFigures& report() const { return report_; }
  // Whether the report came with the last answer.
  bool reportJustWritten() const { return reportJustWritten_; }
  // The line of the last finished answer, and where its "? " stands.
  std::optional<std::size_t> answeredLine() const { return answeredLine_; }
  std::size_t answeredAt() const { return answeredAt_; }
  // What the last answer typed, for messages.
  const std::string& lastAnswer() const { return lastAnswer_; }

  // The question being answered as the screen shows it: "ENTER 3 MONTH
  // TREASURY BILL YIELD (%) [ 4.55 ] ? ".
  std::string QuestionText() const;

  // How many rows the lines from `line` on take at `width`, at most: from
  // the character `from` of that line on.
  int RowsFrom(std::size_t line, std::size_t from, int width, Extent extent) const;
  // Whether a finished answer line may be followed by a blank row at
  // `width`: one that ended at a row's end left the cursor on the next row,
  // and Enter went on from there.
  bool MayLeaveBlankRow(std::size_t line, int width) const;

 private:
  using Item = WrittenItem;
  std::vector<Item> QuestionItems() const;
  // Lines written: each a list of items, every one but the last ended by a
  // line end; the last is the new answer line.
  void Write(const std::vector<std::vector<Item>>& lines);

  Asked asked_ = Asked::BillYield;
  float billYield_ = 4.55f;
  float bondYield_ = 4.95f;
  float fundsRate_ = 5.0f;
  std::string billShown_ = "4.55";
  std::string bondShown_ = "4.95";
  std::string fundsShown_ = "5";
  std::vector<ShownLine> lines_;
  std::size_t questionLine_ = 0;
  std::optional<std::size_t> reportLine_;
  ReportFigures report_;
  bool reportJustWritten_ = false;
  std::optional<std::size_t> answeredLine_;
  std::size_t answeredAt_ = 0;
  std::string lastAnswer_;
};

}  // namespace morvel::soak
