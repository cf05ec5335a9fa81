/*
 * Exercises AskNumber and AskText, which show the current value as the default, read a line and
 * store the answer through the reference they are given. The caller writes the question text
 * first; the entry functions add the bracketed default and the question mark. A rejected line
 * leads to another attempt, while a fault, a break or the end of input leaves by exception with
 * the value unchanged. Wait in the script separates keys typed before the question from keys that
 * answer it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "dialogue/dialogue_fixture.h"
#include "dialogue/entry.h"
#include "fault/fault.h"

namespace morvel::dialogue {
namespace {

using testing::DialogueFixture;

// Set either stored or fault: the test picks its branch by fault and dereferences stored only when
// fault is empty.
struct NumberEntry {
  const char* typed;  // the keys, Enter included
  float start;
  std::optional<float> stored;            // nothing: the entry faults
  std::optional<FaultKind> fault = {};
};

// The leading :: is needed because morvel::testing, brought in by the fixture, hides GoogleTest's
// namespace here.
class AskNumberTest : public ::testing::TestWithParam<NumberEntry> {};

TEST_P(AskNumberTest, StoresKeepsOrFaults) {
  const NumberEntry& entry = GetParam();
  DialogueFixture fixture;
  console::Console console(fixture.device);
  fixture.device.Wait().Type(entry.typed);
  float value = entry.start;
  if (entry.fault) {
    try {
      AskNumber(console, value);
      FAIL() << "no fault for " << entry.typed;
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.kind(), *entry.fault);
    }
    EXPECT_EQ(value, entry.start) << "a faulting entry must leave the value alone";
  } else {
    AskNumber(console, value);
    // Comparing bits demands the exact float and, unlike ==, tells -0 from 0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(*entry.stored))
        << entry.typed << " stored " << value;
  }
}

// Trailing letters end a number quietly, so "12abc" gives 12, yet "4.5 %" is a type mismatch. The
// two overflow rows differ in kind: 1E39 fits a double but exceeds the float maximum of about
// 3.4E38, while 1E309 exceeds even a double.
INSTANTIATE_TEST_SUITE_P(
    Entries, AskNumberTest,
    ::testing::Values(NumberEntry{"\r", 4.55f, 4.55f},                 // Enter keeps the default
                      NumberEntry{"   \r", 4.55f, 4.55f},              // so do spaces
                      NumberEntry{"\"\"\r", 4.55f, 4.55f},             // and an empty quoted item
                      NumberEntry{"4,5\r\r", 4.55f, 4.55f},            // rejected, then Enter
                      NumberEntry{"4,5\r7\r", 4.55f, 7.0f},            // rejected, then 7
                      NumberEntry{"&H10\r", 4.55f, 16.0f},             //
                      NumberEntry{"1e2\r", 4.55f, 100.0f},             //
                      NumberEntry{"12abc\r", 4.55f, 12.0f},            //
                      NumberEntry{"abc\r", 4.55f, 0.0f},               // not the default
                      NumberEntry{"-1.5\r", 4.55f, -1.5f},             //
                      NumberEntry{"4.5 %\r", 4.55f, {}, FaultKind::TypeMismatch},
                      NumberEntry{"1E39\r", 4.55f, {}, FaultKind::Overflow},
                      NumberEntry{"1E309\r", 4.55f, {}, FaultKind::Overflow}));

TEST(AskNumber, ShowsTheDefaultInTheFreeFormThenTheAnswerLine) {
  struct Case {
    float value;
    const char* shown;
  };
  for (const Case& c : {Case{4.55f, "Q [ 4.55 ] ? "}, Case{-1.5f, "Q [-1.5 ] ? "},
                        Case{5.0f, "Q [ 5 ] ? "}, Case{12345678.0f, "Q [ 1.234568E+07 ] ? "}}) {
    DialogueFixture fixture;
    console::Console console(fixture.device);
    console.ClearScreen();
    console.WriteItem("Q");
    fixture.device.Wait().Type("\r");
    float value = c.value;
    AskNumber(console, value);
    console.Finish();
    // Rows strips trailing blanks, so the blank after the question mark has to go from the
    // expected text too.
    EXPECT_EQ(fixture.Rows()[0], std::string(c.shown).substr(0, std::string(c.shown).size() - 1));
  }
}

TEST(AskNumber, RedoFromStartLeavesAnEmptyRowAndAsksAgainWithoutTheDefault) {
  DialogueFixture fixture;
  console::Console console(fixture.device);
  console.ClearScreen();
  console.WriteItem("ENTER FEDERAL FUND RATE (%)");
  // The first line fails on its comma, the second on the text after the closing quote. Each costs
  // an empty row and the message, and the new prompt is a bare "? ".
  fixture.device.Wait().Type("1,2\r").Wait().Type("\"abc\" x\r").Wait().Type("3\r");
  float value = 5.0f;
  AskNumber(console, value);
  console.Finish();
  EXPECT_EQ(value, 3.0f);
  const std::vector<std::string> expected = {
      "ENTER FEDERAL FUND RATE (%) [ 5 ] ? 1,2", "", "Redo from start", "? \"abc\" x", "",
      "Redo from start", "? 3"};
  EXPECT_EQ(fixture.RowsFrom("ENTER"), expected);
}

TEST(AskNumber, KeysTypedAheadNeverAnswerTheQuestion) {
  DialogueFixture fixture;
  console::Console console(fixture.device);
  // Typed before the question is shown: thrown away by the discarding.
  fixture.device.Type("9\r");
  fixture.device.Wait().Type("2\r");
  float value = 5.0f;
  AskNumber(console, value);
  EXPECT_EQ(value, 2.0f);
}

// Discarding happens before the first attempt only. The 6 is already pending when "1,2" is
// rejected, and the retry must read it rather than drop it.
TEST(AskNumber, KeysTypedDuringARejectedAttemptReachTheNextOne) {
  DialogueFixture fixture;
  console::Console console(fixture.device);
  // One burst after the question: the rejected line and the next answer.
  fixture.device.Wait().Type("1,2\r6\r");
  float value = 5.0f;
  AskNumber(console, value);
  EXPECT_EQ(value, 6.0f);
}

TEST(AskText, TooLongALineBeepsAndKeepsItsFirst255Characters) {
  DialogueFixture fixture;
  console::Console console(fixture.device);
  fixture.device.Wait();
  // Keys 0 to 254 are "a" and fill the line; the 256th, "b", is refused with the single bell.
  // Enter must still work on the full line.
  for (int i = 0; i < 256; ++i) fixture.device.Type(i < 255 ? "a" : "b").Wait();
  fixture.device.Type("\r");
  std::string answer = "Y";
  AskText(console, answer);
  EXPECT_EQ(fixture.Bells(), 1);
  EXPECT_EQ(answer, std::string(255, 'a'));
}

TEST(AskText, KeepsLetterCaseAndTheDefaultOnAnEmptyLine) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  for (const Case& c : {Case{"y\r", "y"}, Case{"\r", "Y"}, Case{"  no way  \r", "no way"},
                        Case{"\"  a,b  \"\r", "  a,b  "}}) {
    DialogueFixture fixture;
    console::Console console(fixture.device);
    console.ClearScreen();
    console.WriteItem("DO AGAIN (Y/N)");
    fixture.device.Wait().Type(c.typed);
    std::string answer = "Y";
    AskText(console, answer);
    EXPECT_EQ(answer, c.stored);
    console.Finish();
    const std::string typed(c.typed, std::string(c.typed).size() - 1);
    std::string row = "DO AGAIN (Y/N) [ Y ] ? " + typed;
    // Needed when the typed line is empty or ends in spaces, since the emulated row comes back
    // without trailing blanks.
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(fixture.Rows()[0], row);
  }
}

// The discarding before the answer takes the 7 and runs into the end of input, so the default
// survives.
TEST(AskNumber, RedirectedKeyboardEndsTheProgramAtTheFirstDiscarding) {
  DialogueFixture fixture;
  fixture.device.keyboardIsTerminal = false;
  console::Console console(fixture.device);
  fixture.device.Type("7\r").EndInput();
  float value = 5.0f;
  EXPECT_THROW(AskNumber(console, value), console::EndOfInput);
  EXPECT_EQ(value, 5.0f);
}

// In both cases "12" has been typed but not entered, and it must not reach the value.
TEST(AskNumber, BreakWhileWaitingAndCtrlCInTheLineBothBreak) {
  for (const bool ctrlC : {false, true}) {
    DialogueFixture fixture;
    console::Console console(fixture.device);
    fixture.device.Wait().Type("12");
    if (ctrlC) {
      fixture.device.Type("\x02\x03");  // word left first: Ctrl+C still ends at the end
    } else {
      fixture.device.PressBreak();
    }
    float value = 5.0f;
    EXPECT_THROW(AskNumber(console, value), console::Break);
    EXPECT_EQ(value, 5.0f);
  }
}

}  // namespace
}  // namespace morvel::dialogue
