/*
 * Each check here compares a screenshot with what the Conversation says the screen should show and
 * returns a Sight: not applicable, seen, or wrong with a message that ends in a picture of the
 * screen. The checks that read the conversation first ask Fits whether the lines concerned have
 * enough rows, so a small window makes a check not applicable, not failed. Three of them then
 * build the expected text with LinesFrom and hand it to ReadsAtTheEnd. The report figures and the
 * paste are instead cut out of the joined rows, and the label row check looks at colours and
 * leftover characters alone. Nothing is kept between calls.
 */
#include "sight_checks.h"

#include "screen_reading.h"

namespace morvel::soak {
namespace {

// Batches of ordinary characters are entered whole or refused whole.
constexpr std::size_t kBatch = 16;

// The lines from character `from` of line `line` to the known part of the
// answer line.
TextToRead LinesFrom(const Conversation& conversation, std::size_t line, std::size_t from,
                     int width) {
  const auto& lines = conversation.lines();
  TextToRead text;
  // Only the first line is cut at `from`; the later ones are taken whole. `from` may equal the
  // line's length, which leaves an empty piece before the first line end, but substr throws beyond
  // that.
  text.Text(std::string_view(lines[line].text).substr(from));
  for (std::size_t i = line + 1; i < lines.size(); ++i) {
    text.LineEnd();
    // The question is about the line that has just ended, hence i - 1. The optional row goes
    // between that line's end and the next line's text, so the reading succeeds with or without
    // it.
    if (conversation.MayLeaveBlankRow(i - 1, width)) text.MaybeBlankRow();
    text.Text(lines[i].text);
  }
  return text;
}

// Whether the lines from there on fit in the screen's rows of text: as they
// are now, or as long as they have been, since the rows that scrolled away
// for a line that has shrunk since do not come back.
bool Fits(const emulators::Screenshot& shot, const Conversation& conversation, std::size_t line,
          std::size_t from, Extent extent) {
  const int rows = TextRows(shot.rows);
  // A window of one row has no rows of text, and is turned away before the lines are measured.
  return rows > 0 && conversation.RowsFrom(line, from, shot.columns, extent) <= rows;
}

// The text read last, followed by nothing but what the answer line can
// hold. Empty when that is what the screen shows.
std::optional<std::string> ReadsAtTheEnd(const emulators::Screenshot& shot,
                                         const Conversation& conversation, const TextToRead& text,
                                         bool fromRowStart) {
  const int rows = TextRows(shot.rows);
  // The unknown part of the answer line is not in the text to read, so its length is the number of
  // cells that may be in use after the reading.
  const std::size_t open = conversation.lines().back().unknownLength;
  const std::optional<ScreenPlace> end = LastReading(shot, rows, text, fromRowStart);
  if (!end)
    return "the screen does not read, " +
           std::string(fromRowStart ? "from the start of a row" : "anywhere") + ",\n" +
           text.Describe();
  // The count runs to the last cell that is not blank, gaps included. With the reading ending at
  // column 10 and 3 unknown characters, a last used cell in column 12 gives 3 and passes; one in
  // column 13 gives 4 and fails.
  const int after = CellsInUseAfter(shot, rows, *end);
  if (after > static_cast<int>(open)) {
    return "the screen reads\n" + text.Describe() + "only with " + std::to_string(after) +
           " cells in use after it (row " + std::to_string(end->row) + ", column " +
           std::to_string(end->column) + " on), where the answer line holds at most " +
           std::to_string(open) + " characters:\n";
  }
  return std::nullopt;
}

// For messages; it must get the same line, start and extent as the Fits call before it, or the
// message gives other numbers than those the check was decided on.
std::string Rows(const emulators::Screenshot& shot, const Conversation& conversation,
                 std::size_t line, std::size_t from, Extent extent) {
  return std::to_string(conversation.RowsFrom(line, from, shot.columns, extent)) + " of the " +
         std::to_string(TextRows(shot.rows)) + " rows of text";
}

Sight NotApplicable() { return {}; }
Sight Seen() { return {true, std::nullopt}; }
Sight Wrong(std::string what) { return {true, std::move(what)}; }

}  // namespace

// The bottom row belongs to the label row: 24 rows leave 23 for text, and a single row leaves
// none.
int TextRows(int rows) { return rows >= 2 ? rows - 1 : 0; }

Sight FinishedAnswerReadsAsTyped(const emulators::Screenshot& shot,
                                 const Conversation& conversation) {
  const std::optional<std::size_t> line = conversation.answeredLine();
  if (!line || !Fits(shot, conversation, *line, conversation.answeredAt(), Extent::Now)) {
    return NotApplicable();
  }
  const TextToRead text = LinesFrom(conversation, *line, conversation.answeredAt(), shot.columns);
  // The answer may start in the middle of a row, after its question, so the reading is not tied to
  // a row's start.
  if (auto wrong = ReadsAtTheEnd(shot, conversation, text, false)) {
    return Wrong(
        "after \"" + conversation.lastAnswer() +
        "\" and Enter the finished answer must read as typed, with what came next from the "
        "row below it (" +
        Rows(shot, conversation, *line, conversation.answeredAt(), Extent::Now) + "); " + *wrong +
        ScreenPicture(shot));
  }
  return Seen();
}

Sight QuestionInSight(const emulators::Screenshot& shot, const Conversation& conversation) {
  const std::size_t line = conversation.questionLine();
  // The longest extent is used, so a line that once pushed the question off the screen makes the
  // check not applicable even after it has shrunk.
  if (!Fits(shot, conversation, line, 0, Extent::Longest)) return NotApplicable();
  if (auto wrong =
          ReadsAtTheEnd(shot, conversation, LinesFrom(conversation, line, 0, shot.columns), true)) {
    return Wrong("the question being answered, \"" + conversation.QuestionText() +
                 "\", cannot be read above its answer line, though it has the rows (" +
                 Rows(shot, conversation, line, 0, Extent::Longest) + "): " + *wrong +
                 ScreenPicture(shot));
  }
  return Seen();
}

Sight ReportInSight(const emulators::Screenshot& shot, const Conversation& conversation) {
  const std::optional<std::size_t> report = conversation.reportLine();
  if (!report) return NotApplicable();
  // Model A's line with all after it, or model B's where only that fits.
  for (const std::size_t line : {*report, *report + 2}) {
    // The first start that fits decides the result: if model A's line fits but cannot be read,
    // model B's is not tried in its place.
    if (!Fits(shot, conversation, line, 0, Extent::Longest)) continue;
    if (auto wrong = ReadsAtTheEnd(shot, conversation,
                                   LinesFrom(conversation, line, 0, shot.columns), true)) {
      return Wrong(std::string("the last report's ") +
                   (line == *report ? "lines" : "model B line") +
                   " cannot be read in full, though they have the rows (" +
                   Rows(shot, conversation, line, 0, Extent::Longest) + "): " + *wrong +
                   ScreenPicture(shot));
    }
    return Seen();
  }
  return NotApplicable();
}

Sight ReportFiguresFromModels(const emulators::Screenshot& shot, const Conversation& conversation) {
  const std::optional<std::size_t> report = conversation.reportLine();
  if (!report || !Fits(shot, conversation, *report, 0, Extent::Longest)) return NotApplicable();
  // The text and the field are written one after the other, without the fit
  // check between them: they read on across a row end as they stand.
  constexpr std::string_view kLead = "PROBABILITY OF RECESSION";
  // One character per cell keeps the text and its field together over a row end. In 26 columns, a
  // lead of 24 characters from column 0 leaves two cells of the field on its row and four on the
  // next.
  const std::string joined = RowsJoined(shot, TextRows(shot.rows));
  // Searching from the end finds the last report: model B's lead first, then the one before it.
  // Without the test for b == 0, b - 1 would wrap round and the search would find the same lead
  // again.
  const std::size_t b = joined.rfind(kLead);
  const std::size_t a =
      b == std::string::npos || b == 0 ? std::string::npos : joined.rfind(kLead, b - 1);
  const testing::ReportFields& figureA = conversation.report().modelA;
  const testing::ReportFields& figureB = conversation.report().modelB;
  const auto want = [](const testing::ReportFields& fields) {
    return "\"" + fields.nearest + "\"" +
           (fields.other.empty() ? "" : " or \"" + fields.other + "\"");
  };
  if (a == std::string::npos) {
    return Wrong("the last report is not on the screen: no two \"" + std::string(kLead) +
                 "\" where the models give " + want(figureA) + " and " + want(figureB) + "\n" +
                 ScreenPicture(shot));
  }
  // The lead was found, so the start is within the string; near its end substr gives fewer than
  // six characters.
  const std::string shownA = joined.substr(a + kLead.size(), 6);
  const std::string shownB = joined.substr(b + kLead.size(), 6);
  if (!figureA.Shows(shownA) || !figureB.Shows(shownB)) {
    return Wrong("the report shows \"" + shownA + "\" for model A and \"" + shownB +
                 "\" for model B where the models give " + want(figureA) + " and " + want(figureB) +
                 " for the rates taken\n" + ScreenPicture(shot));
  }
  return Seen();
}

Sight PasteKeptAsPrefix(const emulators::Screenshot& shot, const Conversation& conversation,
                        std::string_view pasted, int bells) {
  const std::size_t line = conversation.lines().size() - 1;
  if (!Fits(shot, conversation, line, 0, Extent::Longest)) return NotApplicable();
  // The line starts after the last "? ": the digits hold none, and what the
  // line held before was erased.
  const int rows = TextRows(shot.rows);
  TextToRead lineStart;
  lineStart.Text("? ");
  const std::optional<ScreenPlace> start = LastReading(shot, rows, lineStart, false);
  if (!start)
    return Wrong("after a paste no answer line's \"? \" can be read\n" + ScreenPicture(shot));
  // If nothing follows the "? ", the reading can end at column 0 of the next row, even just past
  // the last row of text. The count is then 0 and substr at the string's end gives an empty
  // string, which fails below as too short.
  const int used = CellsInUseAfter(shot, rows, *start);
  std::string shown =
      RowsJoined(shot, rows)
          .substr(static_cast<std::size_t>(start->row * shot.columns + start->column),
                  static_cast<std::size_t>(used));
  const bool prefix = pasted.starts_with(shown);
  // With the 255 named in the message, 240 to 255 characters pass: 240 + 16 is over 255, while 239
  // + 16 is not, so another batch would still have fitted. A paste shorter than 240 characters can
  // therefore never pass.
  if (!prefix || shown.size() > kLongestLine || shown.size() + kBatch <= kLongestLine ||
      bells != 1) {
    return Wrong("after a paste of " + std::to_string(pasted.size()) +
                 " characters into an empty line " + "the line shows " +
                 std::to_string(shown.size()) + " characters" +
                 (prefix ? ", the paste's first ones," : " that are not the paste's first ones,") +
                 " and the bell rang " + std::to_string(bells) +
                 " times; the line must keep the paste's first characters, up to 255 and short of "
                 "them by less than a batch of 16, with one beep for the burst\n  shows: \"" +
                 shown + "\"\n  paste: \"" + std::string(pasted.substr(0, 300)) + "\"\n" +
                 ScreenPicture(shot));
  }
  return Seen();
}

// Unlike the other checks, this one covers the whole window, bottom row included, and always gives
// a verdict.
Sight LabelRowGone(const emulators::Screenshot& shot, bool fromCursor) {
  for (int r = 0; r < shot.rows; ++r) {
    for (int c = 0; c < shot.columns; ++c) {
      const emulators::Look& look = shot.At(r, c);
      if (look.bg == 7 || look.reverse) {
        return Wrong("the label row's colours are left on row " + std::to_string(r) + ", column " +
                     std::to_string(c) + "\n" + ScreenPicture(shot));
      }
    }
  }
  // A window of one row has no label row: its row is the answer line's.
  const std::string bottom =
      RowsJoined(shot, shot.rows).substr(static_cast<std::size_t>((shot.rows - 1) * shot.columns));
  // Characters beyond ASCII come out of RowsJoined as '?', so they count as left over too.
  if (shot.rows >= 2 && bottom.find_first_not_of(' ') != std::string::npos) {
    return Wrong("the bottom row, the label row's, still reads \"" + bottom + "\"\n" +
                 ScreenPicture(shot));
  }
  if (fromCursor) {
    // The cursor's own cell is included, since writing starts there.
    const int from = shot.cursorRow * shot.columns + shot.cursorColumn;
    const std::string rest = RowsJoined(shot, shot.rows).substr(static_cast<std::size_t>(from));
    if (const std::size_t left = rest.find_first_not_of(' '); left != std::string::npos) {
      // Back from an offset to a cell: in 80 columns with the cursor at row 3, column 0, from is
      // 240; a first leftover 85 cells on is at 325, which is row 4, column 5, and the message
      // quotes the 75 cells to that row's end.
      const int at = from + static_cast<int>(left);
      return Wrong("the shell writes from row " + std::to_string(shot.cursorRow) + ", column " +
                   std::to_string(shot.cursorColumn) + " on, where row " +
                   std::to_string(at / shot.columns) + " still shows \"" +
                   rest.substr(left, static_cast<std::size_t>(shot.columns - at % shot.columns)) +
                   "\" from the program\n" + ScreenPicture(shot));
    }
  }
  return Seen();
}

}  // namespace morvel::soak
