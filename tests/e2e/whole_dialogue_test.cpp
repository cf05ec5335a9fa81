// The whole dialogue, from the banner to the end, under the TERMs users have
// beyond xterm's family: the Linux console, a VT100, a dumb terminal (an
// editor's shell buffer, which sends a line feed for Return), TERM unset and
// TERM unknown. Three answers with edits in them, the report, the
// again-question, a second pass on the defaults, and the end. The screen
// expected is worked out here from the answers and the dialogue's texts:
// the lines written, in order, and how a terminal of that kind shows them
// (a text area of all rows but the last on the full screen, every row on a
// teletype). The report's figures come from the models' formulas. On the
// full screen, the real terminals of that TERM must show the same.

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "emulators_agree.h"
#include "support/recession_figures.h"
#include "support/teletype.h"

namespace morvel::e2e {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct TermCase {
  const char* name;
  std::optional<std::string> term;  // none: TERM unset
  bool fullScreen;
  std::string warning;  // the line on standard error first, if any
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

std::unique_ptr<PtySession> StartUnder(const TermCase& c) {
  SessionOptions options;
  options.rows = kRows;
  options.columns = kColumns;
  if (c.term) {
    options.environment = {{"TERM", *c.term}};
    return StartMorvel(std::move(options));
  }
  options.program = "/usr/bin/env";
  options.arguments = {"-u", "TERM", MorvelBinary()};
  options.keepTranscript = true;
  return std::make_unique<PtySession>(std::move(options));
}

// The two reports for the rates, by the models' formulas; the rates of this
// test lie clear of any rounding's doubt.
std::vector<std::string> ReportLines(double bill, double bond, double funds) {
  return {ReportA(testing::FieldsFor(testing::ModelAPercent(bill, bond)).nearest), "",
          ReportB(testing::FieldsFor(testing::ModelBPercent(bill, bond, funds)).nearest)};
}

// The address line stands for itself: its text is the program's.
constexpr char kAddress[] = "<address>";

std::vector<std::string> BannerLines() {
  std::vector<std::string> lines = kBannerExceptAddress;
  lines[kAddressRow] = kAddress;
  return lines;
}

// Waits until the cursor stands right after `prompt` on a row that shows
// just that: the question is asked and its answer line is open.
::testing::AssertionResult AwaitQuestion(PtySession& s, const std::string& prompt) {
  if (s.WaitFor([&] {
        const CursorPos at = s.Cursor();
        return at.col == static_cast<int>(prompt.size()) && s.Row(at.row) == Trimmed(prompt);
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no question \"" << prompt << "\" at the cursor\n"
                                       << s.Dump();
}

// The screen's rows, for the lines written so far with the cursor on the last
// of them: the latest lines that fit the rows that scroll, the rest blank.
std::vector<std::string> ExpectedRows(const std::vector<std::string>& lines, int scrollingRows) {
  const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(scrollingRows));
  std::vector<std::string> rows(lines.end() - static_cast<std::ptrdiff_t>(shown), lines.end());
  rows.resize(kRows);
  return rows;
}

void ExpectRows(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                const std::string& dump) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t r = 0; r < actual.size(); ++r) {
    if (expected[r] == kAddress) {
      EXPECT_TRUE(std::regex_match(actual[r], kAddressLine)) << "row " << r << ": " << actual[r];
    } else {
      EXPECT_EQ(actual[r], expected[r]) << "row " << r << "\n" << dump;
    }
  }
}

class WholeDialogue : public ::testing::TestWithParam<TermCase> {};

TEST_P(WholeDialogue, FromTheBannerToTheEnd) {
  const TermCase& c = GetParam();
  auto session = StartUnder(c);
  PtySession& s = *session;
  // Return as the terminal sends it; on the full screen Ctrl+J does nothing
  // and is typed in the middle of an answer to show it.
  const std::string enter = c.fullScreen ? "<enter>" : "<c-j>";
  const std::string stray = c.fullScreen ? "<c-j>" : "";

  std::vector<std::string> lines;
  if (!c.warning.empty()) lines.push_back(c.warning);
  const std::vector<std::string> banner = BannerLines();
  lines.insert(lines.end(), banner.begin(), banner.end());
  lines.push_back("");

  // The first pass: each answer edited before it is given.
  struct Answer {
    std::string question, keys, text;
  };
  const std::vector<Answer> first = {
      {Question(kBillQuestion, "4.55"), "7" + stray + "<bs>5", "5"},
      {Question(kBondQuestion, "4.95"), "4.x<bs>5", "4.5"},
      {Question(kFundsQuestion, "5"), "525<home><right><ins>.", "5.25"},
  };
  // The first screen: the warning (if any) above the banner, which is not
  // cleared away.
  ASSERT_TRUE(AwaitQuestion(s, first[0].question));
  std::vector<std::string> firstScreen = lines;
  firstScreen.push_back(Trimmed(first[0].question));
  ExpectRows(s.Screen(), ExpectedRows(firstScreen, kRows), s.Dump());
  for (const Answer& a : first) {
    ASSERT_TRUE(AwaitQuestion(s, a.question));
    s.Type(a.keys + enter);
    lines.push_back(a.question + a.text);
  }
  lines.push_back("");
  for (const std::string& line : ReportLines(5, 4.5, 5.25)) lines.push_back(line);
  lines.push_back("");
  ASSERT_TRUE(AwaitQuestion(s, kAgainQuestion));
  s.Type("y" + enter);
  lines.push_back(std::string(kAgainQuestion) + "y");

  // The second pass keeps the rates of the first, offered as its defaults.
  lines.push_back("");
  for (const std::string& question : {Question(kBillQuestion, "5"), Question(kBondQuestion, "4.5"),
                                      Question(kFundsQuestion, "5.25")}) {
    ASSERT_TRUE(AwaitQuestion(s, question));
    s.Type(enter);
    lines.push_back(Trimmed(question));
  }
  lines.push_back("");
  for (const std::string& line : ReportLines(5, 4.5, 5.25)) lines.push_back(line);
  lines.push_back("");
  ASSERT_TRUE(AwaitQuestion(s, kAgainQuestion));
  s.Type("n" + enter);
  lines.push_back(std::string(kAgainQuestion) + "n");
  lines.push_back("");  // where the cursor is left

  const auto status = s.WaitExit();
  ASSERT_TRUE(status) << s.Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  EXPECT_EQ(s.Bells(), 0);

  // The full screen keeps its last row for the label row; a teletype
  // scrolls every row.
  const int scrolling = c.fullScreen ? kRows - 1 : kRows;
  const std::vector<std::string> expected = ExpectedRows(lines, scrolling);
  const CursorPos cursor{std::min(static_cast<int>(lines.size()), scrolling) - 1, 0};
  if (c.fullScreen) {
    ExpectRows(s.Screen(), expected, s.Dump());
    EXPECT_EQ(s.Cursor(), cursor);
    // And so do the real terminals of that TERM: the Linux console itself
    // for linux.
    ExpectEmulatorsAgree(s);
  } else {
    const std::string transcript = s.Transcript();
    EXPECT_EQ(transcript.find('\x1b'), std::string::npos) << "an escape sent in line mode";
    testing::Teletype tty(kRows, kColumns);
    tty.Feed(transcript);
    EXPECT_EQ(tty.controls, 0);
    std::vector<std::string> rows;
    for (int r = 0; r < kRows; ++r) rows.push_back(tty.Row(r));
    ExpectRows(rows, expected, s.Dump());
    EXPECT_EQ((CursorPos{tty.CursorRow(), tty.CursorColumn()}), cursor);
  }
}

INSTANTIATE_TEST_SUITE_P(
    E2e, WholeDialogue,
    ::testing::Values(
        TermCase{"linux", "linux", true, ""}, TermCase{"vt100", "vt100", true, ""},
        TermCase{"dumb", "dumb", false, ""},
        TermCase{"unset", std::nullopt, false, "morvel: TERM is not set; using plain line mode"},
        TermCase{"unknown", "no-such-terminal", false,
                 "morvel: terminal type 'no-such-terminal' is unknown; using plain line mode"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace morvel::e2e
