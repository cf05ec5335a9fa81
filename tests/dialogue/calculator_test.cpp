/*
 * Runs the whole calculator dialogue against scripted keys and checks what the user would see.
 * Each test builds a fixture and a console on the fixture's device, queues its answers, and only
 * then calls RunCalculator, which reads them as it asks. With a display, the expected rows are
 * compared with the emulator's screen; with redirected output, the device's raw bytes are compared
 * instead. A script that runs out surfaces as EndOfInput, which some tests use as proof that
 * another question was asked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/calculator.h"
#include "dialogue/dialogue_fixture.h"
#include "fault/fault.h"
#include "support/calculator_texts.h"

namespace morvel::dialogue {
namespace {

using testing::DialogueFixture;

using testing::kExpectedBanner;

// Answers each question in turn, each after the program has shown it.
void Answer(testing::FakeDevice& device, const std::vector<std::string>& answers) {
  // An empty answer becomes Enter alone, which accepts the default in brackets.
  for (const std::string& a : answers) device.Wait().Type(a + "\r");
}

TEST(RunCalculator, AWholePassWithTheStartValues) {
  DialogueFixture fixture;
  console::Console console(fixture.device);
  Answer(fixture.device, {"", "", "", "n"});
  RunCalculator(console);
  console.Finish();
  std::vector<std::string> expected = kExpectedBanner;
  for (const char* row : {"",
                          "ENTER 3 MONTH TREASURY BILL YIELD (%) [ 4.55 ] ?",
                          "ENTER 10 YEAR TREASURY BOND YIELD (%) [ 4.95 ] ?",
                          "ENTER FEDERAL FUND RATE (%) [ 5 ] ?",
                          "",
                          "PROBABILITY OF RECESSION 49.36 %, MODEL A",
                          "",
                          "PROBABILITY OF RECESSION 23.45 %, MODEL B, (BETTER THAN MODEL A)",
                          "",
                          "DO AGAIN (Y/N) [ Y ] ? n"}) {
    expected.push_back(row);
  }
  // RowsFrom drops trailing empty rows, so the expected list has to end with a row that has text.
  EXPECT_EQ(fixture.RowsFrom(" MORVEL"), expected);
}

// The rates are typed text and the reports are percentages padded to six characters. The padding
// supplies the gap after "RECESSION", so " 49.36" has one blank before it while "100.00" follows
// the word directly.
struct Pass {
  const char* bill;
  const char* bond;
  const char* funds;
  const char* reportA;
  const char* reportB;
};

TEST(RunCalculator, ReportsTheModelTableAndKeepsTypedRatesAsDefaults) {
  const Pass passes[] = {
      {"4.55", "4.95", "5", " 49.36", " 23.45"}, {"5", "4.5", "5.25", " 74.22", " 51.89"},
      {"1", "4", "1", "  2.62", "  0.00"},      {"3", "3", "3", " 61.03", " 13.14"},
      {"8", "2", "8", "100.00", "100.00"},
  };
  for (const Pass& pass : passes) {
    DialogueFixture fixture;
    console::Console console(fixture.device);
    // Two passes: the second keeps every typed rate as its default.
    Answer(fixture.device, {pass.bill, pass.bond, pass.funds, "y", "", "", "", "N"});
    RunCalculator(console);
    console.Finish();
    // The first match is the question that ended the first pass, so rows[0] is that row and the
    // second pass starts at rows[1].
    const std::vector<std::string> rows = fixture.RowsFrom("DO AGAIN");
    // Stops the test before rows[10], the highest index used below, could be read out of range.
    ASSERT_GE(rows.size(), 11u);
    EXPECT_EQ(rows[1], "");
    // The second pass answers with Enter alone, so nothing follows the question mark once Rows()
    // has stripped the trailing blank.
    EXPECT_EQ(rows[2], std::string("ENTER 3 MONTH TREASURY BILL YIELD (%) [ ") + pass.bill +
                           " ] ?");
    EXPECT_EQ(rows[3], std::string("ENTER 10 YEAR TREASURY BOND YIELD (%) [ ") + pass.bond +
                           " ] ?");
    EXPECT_EQ(rows[4], std::string("ENTER FEDERAL FUND RATE (%) [ ") + pass.funds + " ] ?");
    EXPECT_EQ(rows[6], std::string("PROBABILITY OF RECESSION") + pass.reportA + " %, MODEL A");
    EXPECT_EQ(rows[8], std::string("PROBABILITY OF RECESSION") + pass.reportB +
                           " %, MODEL B, (BETTER THAN MODEL A)");
    EXPECT_EQ(rows[10], "DO AGAIN (Y/N) [ Y ] ? N");
  }
}

TEST(RunCalculator, OnlyYInEitherCaseOrEnterGoesOn) {
  struct Case {
    const char* answer;
    bool goesOn;
  };
  // Blanks and quotes around the letter are dropped, so " y " goes on, but a longer word such as
  // "yes" ends the run.
  for (const Case& c : {Case{"y", true}, Case{"Y", true}, Case{"", true}, Case{"N", false},
                        Case{"yes", false}, Case{"YES", false}, Case{" y ", true},
                        Case{"\"y\"", true}, Case{"q", false}}) {
    DialogueFixture fixture;
    console::Console console(fixture.device);
    Answer(fixture.device, {"", "", "", c.answer});
    if (c.goesOn) {
      // The next pass begins: its first question finds the script ended.
      EXPECT_THROW(RunCalculator(console), console::EndOfInput) << c.answer;
    } else {
      // A normal return shows that no further question was asked, since the script holds nothing
      // more.
      EXPECT_NO_THROW(RunCalculator(console)) << c.answer;
    }
  }
}

TEST(RunCalculator, AHugeBondYieldOverflowsTheModelIndex) {
  DialogueFixture fixture;
  console::Console console(fixture.device);
  // There is no fourth answer because the fault must come before the again-question.
  Answer(fixture.device, {"", "20000", ""});
  try {
    RunCalculator(console);
    FAIL() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.message(), "Overflow");
  }
}

TEST(RunCalculator, RedirectedOutputGetsTheDialogueWithCrLfAndTheTypedLines) {
  DialogueFixture fixture;
  fixture.device.outputIsTerminal = false;
  console::Console console(fixture.device);
  Answer(fixture.device, {"1", "", "", "n"});
  RunCalculator(console);
  console.Finish();
  std::string expected;
  for (const std::string& line : kExpectedBanner) expected += line + "\r\n";
  expected +=
      "\r\n"
      "ENTER 3 MONTH TREASURY BILL YIELD (%) [ 4.55 ] ? 1\r\n"
      "ENTER 10 YEAR TREASURY BOND YIELD (%) [ 4.95 ] ? \r\n"
      "ENTER FEDERAL FUND RATE (%) [ 5 ] ? \r\n"
      "\r\n"
      "PROBABILITY OF RECESSION  0.41 %, MODEL A\r\n"
      "\r\n"
      "PROBABILITY OF RECESSION  0.03 %, MODEL B, (BETTER THAN MODEL A)\r\n"
      "\r\n"
      "DO AGAIN (Y/N) [ Y ] ? n\r\n";
  // Raw bytes keep the blank after "?" that the screen comparisons strip, so an Enter-only answer
  // reads "? " before the line end.
  EXPECT_EQ(fixture.device.output, expected);
  EXPECT_EQ(fixture.device.output.find('\x1b'), std::string::npos);
}

TEST(RunCalculator, RedirectedInputEndsRightAfterTheFirstQuestion) {
  DialogueFixture fixture;
  fixture.device.keyboardIsTerminal = false;
  fixture.device.outputIsTerminal = false;
  fixture.device.hasDisplay = false;
  console::Console console(fixture.device);
  // A full pass of answers is queued, yet the expected output stops before the bracketed default
  // and shows none of them.
  fixture.device.Type("5\r\r\rn\r").EndInput();
  EXPECT_THROW(RunCalculator(console), console::EndOfInput);
  std::string expected;
  for (const std::string& line : kExpectedBanner) expected += line + "\r\n";
  expected += "\r\nENTER 3 MONTH TREASURY BILL YIELD (%)";
  EXPECT_EQ(fixture.device.output, expected);
}

TEST(RunCalculator, FortyColumnsMoveItemsThatDoNotFitToTheNextRow) {
  DialogueFixture fixture({25, 40});
  console::Console console(fixture.device);
  Answer(fixture.device, {"", "", "", "n"});
  RunCalculator(console);
  console.Finish();
  // The bill question's text takes 37 of the 40 columns, so its bracketed default, eight
  // characters for "[ 4.55 ]", cannot fit beside it.
  std::vector<std::string> expected = testing::kFortyColumnPass;
  expected.push_back("DO AGAIN (Y/N) [ Y ] ? n");
  EXPECT_EQ(fixture.RowsFrom("ENTER 3"), expected);
}

}  // namespace
}  // namespace morvel::dialogue
