// Line mode (a terminal without cursor addressing: TERM=dumb, an editor's
// shell buffer) shows an answer longer than the rest of its row in a window
// that follows the cursor. Once Enter ends it, the transcript holds the whole
// answer as it was entered, not the window's last part: read by a teletype
// of the terminal's width, which wraps it, and by a buffer that never wraps,
// as an editor's is.

#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "support/teletype.h"

namespace morvel::e2e {
namespace {

// The rows of `transcript` on a teletype of `rows` x `columns`.
std::vector<std::string> Printed(const std::string& transcript, int rows, int columns) {
  testing::Teletype tty(rows, columns);
  tty.Feed(transcript);
  std::vector<std::string> printed;
  for (int r = 0; r < rows; ++r) printed.push_back(tty.Row(r));
  return printed;
}

struct LongAnswer {
  const char* name;
  std::string keys;
  std::string answer;  // as entered
};

void PrintTo(const LongAnswer& a, std::ostream* os) { *os << a.name; }

// 36 characters: "4.5" and 33 zeros, so the value is an ordinary 4.5.
const std::string kThirtySix = "4.5" + std::string(33, '0');

const LongAnswer kLongAnswers[] = {
    {"TypedToTheEnd", kThirtySix, kThirtySix},
    {"EnteredFromItsStart", kThirtySix + "<home>", kThirtySix},
    {"EditedInTheMiddle", "4.5" + std::string(60, '0') + "<home><right><right><del>",
     "4." + std::string(60, '0')},
};

class LineModeTranscript : public ::testing::TestWithParam<LongAnswer> {};

TEST_P(LineModeTranscript, HoldsTheWholeAnswerAfterEnter) {
  const LongAnswer& a = GetParam();
  auto session = StartMorvelUnder("dumb");
  PtySession& s = *session;
  const std::string bill = Question(kBillQuestion, "4.55");
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(s.Cursor().row) == Trimmed(bill); })) << s.Dump();
  ASSERT_TRUE(s.WaitQuiet(Millis(100)));
  s.Type(a.keys);
  s.Type("<enter>");
  const std::string bond = Question(kBondQuestion, "4.95");
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(s.Cursor().row) == Trimmed(bond); })) << s.Dump();
  ASSERT_TRUE(s.WaitQuiet(Millis(100)));
  const std::string transcript = s.Transcript();

  // An editor's buffer: one line for the question and its answer.
  const std::vector<std::string> buffer = Printed(transcript, 40, 1000);
  std::size_t line = 0;
  while (line < buffer.size() && !buffer[line].starts_with(kBillQuestion)) ++line;
  ASSERT_LT(line, buffer.size()) << transcript;
  EXPECT_EQ(buffer[line], bill + a.answer);
  EXPECT_EQ(buffer[line + 1], Trimmed(bond));

  // The terminal itself, 80 columns wide: the same text over two rows.
  const std::vector<std::string> rows = Printed(transcript, 25, 80);
  const std::string whole = bill + a.answer;
  EXPECT_EQ(rows[13], whole.substr(0, 80));
  EXPECT_EQ(rows[14], whole.substr(80));
  EXPECT_EQ(rows[15], Trimmed(bond));
}

INSTANTIATE_TEST_SUITE_P(E2e, LineModeTranscript, ::testing::ValuesIn(kLongAnswers),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace morvel::e2e
