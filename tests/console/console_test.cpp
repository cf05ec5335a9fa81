// The console facade over a scripted device: what reaches the display and
// the redirected output, the endings, breaks and the keyboard.

#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "console/keyboard/key_decoder.h"
#include "tests/console/vterm_view.h"
#include "tests/support/fake_device.h"
#include "tests/support/teletype.h"

namespace morvel::console {
namespace {

using morvel::testing::FakeDevice;
using morvel::testing::Teletype;
using morvel::testing::VtermView;

// Drives a Console over a scripted FakeDevice and judges it by the bytes the device records. A
// test sets size, terminal type and redirections before it builds the Console, scripts keys,
// waits, breaks and resizes, makes its calls and then reads the records. Display bytes are
// replayed through VtermView, or Teletype for plain terminals, so that rows and cursor places are
// compared, while redirected text is compared byte for byte. Drawing is held back until the
// console waits for a key, finishes or is destroyed, so a test must reach one of these before it
// looks at the display.
std::string Trimmed(std::string row) {
  // For a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole row is
  // erased.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The display's rows as an emulator draws them.
std::vector<std::string> Rows(const FakeDevice& d) {
  VtermView view(d.size.rows, d.size.columns);
  view.Feed(d.display);
  std::vector<std::string> rows;
  for (int r = 0; r < d.size.rows; ++r) rows.push_back(Trimmed(view.Row(r)));
  return rows;
}

// Both halves of the address begin with a zero digit, so the expected texts also pin the padding
// to four hex digits.
const Fault kOverflow(FaultKind::Overflow, CodePosition{0x0F3A, 0x02B6});

TEST(ConsoleFault, ReportGoesToTheRedirectedOutputPieceByPiece) {
  // The text up to "in " takes 35 columns and the rest 36. Together they are 71, which fits 80 but
  // not 40, so the narrow case breaks before "module".
  const struct {
    int columns;
    const char* expected;
  } cases[] = {
      {80, "Q\r\nOverflow in line No line number in module MORVEL14 at address 0F3A:02B6\r\n"},
      // Each piece is fit-checked on its own.
      {40, "Q\r\nOverflow in line No line number in \r\nmodule MORVEL14 at address 0F3A:02B6\r\n"},
  };
  for (const auto& c : cases) {
    FakeDevice d;
    d.outputIsTerminal = false;
    d.size.columns = c.columns;
    {
      // The inner block destroys the console before the checks, so whatever its destructor sends
      // is part of what they see.
      Console console(d);
      console.WriteItem("Q");
      console.ReportFault(kOverflow);
    }
    EXPECT_EQ(d.output, c.expected);
    EXPECT_TRUE(d.pauses.empty()) << "no waiting when the output is a file";
  }
}

TEST(ConsoleFault, OnTheTerminalWaitsForOneKeyAfterThePause) {
  FakeDevice d;
  // Wait() marks the end of what counts as typed ahead. The discard must stop there, so "k"
  // answers the prompt and the last entry stays queued.
  d.Type("typed ahead").Wait().Type("k").Type("left for later");
  {
    Console console(d);
    console.ClearScreen();
    console.WriteItem("X");
    console.ReportFault(Fault(FaultKind::TypeMismatch, CodePosition{0x0C81, 0x05A6}));
  }
  const std::vector<std::string> rows = Rows(d);
  EXPECT_EQ(rows[0], "X");
  // At 76 columns this report fits the 80-column row whole, so it takes one row and the prompt
  // lands on row 3 after a blank one.
  EXPECT_EQ(rows[1],
            "Type mismatch in line No line number in module MORVEL14 at address 0C81:05A6");
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], "Hit any key to return to system");
  ASSERT_EQ(d.pauses.size(), 1u);
  ASSERT_EQ(d.input.size(), 1u) << "the keys typed ahead and the one key are read";
  EXPECT_EQ(d.input.front().bytes, "left for later");
  // The restore bytes end the display output, and the cursor is left below.
  EXPECT_TRUE(d.display.ends_with(d.restore));
  VtermView view(25, 80);
  view.Feed(d.display);
  EXPECT_EQ(view.Cursor().row, 4);
  EXPECT_EQ(view.Cursor().col, 0);
}

TEST(ConsoleBreak, StarBreakStandsRightBehindTheTypedText) {
  FakeDevice d;
  d.keyboardIsTerminal = false;  // no "Hit any key"
  d.Type("more keys");
  {
    Console console(d);
    console.ClearScreen();
    console.WriteItem("DO AGAIN (Y/N) [ Y ] ");
    console.WriteUnchecked("? ");
    console.BeginAnswerLine();
    // The answer line is still open when the break is reported, so the row must not be ended
    // before "*Break*" is written.
    console.ShowAnswerLine("abc", 3, CursorShape::Insert);
    console.ReportBreak();
  }
  EXPECT_EQ(Rows(d)[0], "DO AGAIN (Y/N) [ Y ] ? abc*Break*");
  // The report drops the keys still queued, even though no prompt reads one.
  EXPECT_TRUE(d.input.empty());
  EXPECT_NE(d.restore.find("\x1b[0 q"), std::string::npos) << "the normal cursor comes back";
}

TEST(ConsoleBreak, EveryWriteStepActsOnAPendingBreak) {
  // Steps that read keys stand beside those that write, since a break must stop either kind.
  const std::function<void(Console&)> steps[] = {
      [](Console& c) { c.ClearScreen(); },
      [](Console& c) { c.WriteItem("a"); },
      [](Console& c) { c.WriteLine("a"); },
      [](Console& c) { c.WriteUnchecked("a"); },
      [](Console& c) { c.LineEnd(); },
      [](Console& c) { c.CheckBreak(); },
      [](Console& c) { c.DiscardPendingKeys(); },
      [](Console& c) { c.WaitKey(); },
      [](Console& c) { c.PollKey(); },
  };
  for (const auto& step : steps) {
    // Each step gets a device and console of its own, so a break already acted on cannot affect
    // the next step.
    FakeDevice d;
    // With a key ready, the reading steps could return normally, so only the break explains the
    // throw.
    d.Type("k");
    Console console(d);
    // Set after construction, so that the step under test is the first call to meet the break.
    d.breakPending = true;
    EXPECT_THROW(step(console), Break);
  }
}

TEST(ConsoleRedirected, ItemsAndTheFinishedLineGoToTheOutputWithCrLf) {
  FakeDevice d;
  d.outputIsTerminal = false;
  d.size = {25, 20};
  {
    Console console(d);
    console.ClearScreen();
    console.WriteLine(" BANNER");
    console.WriteItem("DO AGAIN (Y/N)");
    // "DO AGAIN (Y/N)" fills 14 columns and this item needs 7, making 21. The item moves whole to
    // a new line and keeps its leading space.
    console.WriteItem(" [ Y ] ");  // does not fit the 20 columns left
    console.WriteUnchecked("? ");
    console.BeginAnswerLine();
    console.ShowAnswerLine("yes", 3, CursorShape::Overwrite);
    // These edits reach only the display. The output gets the answer once, from EndAnswerLine, so
    // "yes" must not appear in it.
    console.ShowAnswerLine("yEs", 1, CursorShape::Overwrite);
    console.EndAnswerLine("yEs");
    console.Finish();
  }
  EXPECT_EQ(d.output, " BANNER\r\nDO AGAIN (Y/N)\r\n [ Y ] ? yEs\r\n");
  // The display shows only the line being edited, from column 1 of its row.
  const std::vector<std::string> rows = Rows(d);
  EXPECT_EQ(rows[0], "yEs");
  EXPECT_EQ(d.display.find("\x1b[2J"), std::string::npos) << "nothing is cleared";
  // 'H' is the final byte of the cursor address sequence. None of the texts here holds a capital
  // H, so a plain search is enough.
  EXPECT_EQ(d.display.find('H'), std::string::npos) << "no absolute cursor moves";
}

TEST(ConsoleRedirected, ALongLineIsEditedOverRowsWithRelativeMoves) {
  FakeDevice d;
  d.outputIsTerminal = false;
  d.size = {5, 10};
  VtermView view(5, 10);
  // Only the emulator gets this, not the console, which therefore cannot know the row and has to
  // return to column 1 and move relatively.
  view.Feed("\x1b[2J\x1b[3;4H");  // wherever the terminal's cursor happens to be
  Console console(d);
  console.BeginAnswerLine();
  // Twenty-five letters at ten columns take three rows of 10, 10 and 5.
  const std::string line = "abcdefghijklmnopqrstuvwxy";
  for (std::size_t n = 0; n <= line.size(); ++n)
    console.ShowAnswerLine(line.substr(0, n), n, CursorShape::Overwrite);
  // The line shrinks to 15 characters, so the third row has to be blanked. Cursor index 11 is one
  // row down at column 1.
  console.ShowAnswerLine("abcdefghijXlmno", 11, CursorShape::Overwrite);
  EXPECT_THROW(console.WaitKey(), EndOfInput);  // flushes; the script has run out
  view.Feed(d.TakeDisplay());
  // The line began on row 3 and ran past the bottom, scrolling the terminal.
  EXPECT_EQ(Trimmed(view.Row(2)), "abcdefghij");
  EXPECT_EQ(Trimmed(view.Row(3)), "Xlmno");
  EXPECT_EQ(Trimmed(view.Row(4)), "");
  EXPECT_EQ(view.Cursor().row, 3);
  EXPECT_EQ(view.Cursor().col, 1);
}

TEST(ConsoleRedirected, WithoutADisplayNothingIsDrawn) {
  FakeDevice d;
  d.outputIsTerminal = false;
  d.hasDisplay = false;
  {
    Console console(d);
    console.WriteItem("x");
    console.BeginAnswerLine();
    console.ShowAnswerLine("1", 1, CursorShape::Insert);
    console.Beep();
    console.EndAnswerLine("1");
  }
  EXPECT_TRUE(d.display.empty());
  // The missing display silences only the drawing; the item, the finished answer and its line
  // ending still reach the output.
  EXPECT_EQ(d.output, "x1\r\n");
}

// A terminal that cannot address the cursor gets the dialogue line by line
// and the answer line edited with what it has: no escape sequence at all.
TEST(ConsoleLines, ADumbTerminalGetsPlainLinesAndAnEditedAnswer) {
  for (const char* type : {"dumb", "", "no-such-terminal"}) {
    SCOPED_TRACE(std::string("TERM=") + type);
    FakeDevice d;
    d.terminalType = type;
    d.size = {8, 40};
    Console console(d);
    console.ClearScreen();
    console.WriteLine(" BANNER");
    console.LineEnd();
    console.WriteItem("ENTER RATE (%)");
    console.WriteItem(" [ 5 ] ");
    console.WriteUnchecked("? ");
    console.BeginAnswerLine();
    console.ShowAnswerLine("4.55", 4, CursorShape::Overwrite);
    console.ShowAnswerLine("4.55", 1, CursorShape::Overwrite);  // Left three times
    // The question ends at column 23, so cursor index 2 puts the cursor at column 25. The changed
    // comma must be drawn without disturbing the rest of the answer.
    console.ShowAnswerLine("4,55", 2, CursorShape::Insert);
    console.Beep();
    EXPECT_THROW(console.WaitKey(), EndOfInput);  // flushes; the script has run out
    Teletype tty(8, 40);
    tty.Feed(d.TakeDisplay());
    EXPECT_EQ(tty.Row(0), " BANNER");
    EXPECT_EQ(tty.Row(1), "");
    EXPECT_EQ(tty.Row(2), "ENTER RATE (%) [ 5 ] ? 4,55");
    EXPECT_EQ(tty.CursorRow(), 2);
    EXPECT_EQ(tty.CursorColumn(), 25);
    EXPECT_EQ(tty.bells, 1);

    // Ending the answer moves to a new row although the cursor stands inside the text, so the next
    // line neither overwrites nor joins it.
    console.EndAnswerLine("4,55");
    console.WriteLine("Redo from start");
    console.Finish();
    tty.Feed(d.TakeDisplay());
    EXPECT_EQ(tty.Row(3), "Redo from start");
    EXPECT_EQ(tty.controls, 0) << ::testing::PrintToString(d.display);
    EXPECT_TRUE(d.output.empty()) << "everything goes to the terminal, in order";
  }
}

// Where the answer line would run past its row, a terminal that cannot move
// up shows it in a window that follows the cursor, never writing the last
// column, so that its wrapping never comes into play.
TEST(ConsoleLines, ALongAnswerOnADumbTerminalStaysOnItsRow) {
  FakeDevice d;
  d.terminalType = "dumb";
  d.size = {6, 30};
  Console console(d);
  console.WriteItem("ENTER RATE (%) [ 5 ] ");
  console.WriteUnchecked("? ");
  console.BeginAnswerLine();
  // Its 36 characters are more than the 29 usable cells, so even a row of its own cannot show the
  // whole line.
  const std::string line = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t n = 0; n <= line.size(); ++n) {
    console.ShowAnswerLine(line.substr(0, n), n, CursorShape::Overwrite);
  }
  EXPECT_THROW(console.WaitKey(), EndOfInput);
  Teletype tty(6, 30);
  tty.Feed(d.TakeDisplay());
  // Seven cells after the question (columns 23 to 29, the last unused)
  // are too few: the line has a row of its own, 29 cells wide.
  EXPECT_EQ(tty.Row(0), "ENTER RATE (%) [ 5 ] ?");
  const std::string shown = tty.Row(1);
  EXPECT_LE(shown.size(), 29u);
  EXPECT_EQ(shown.substr(shown.size() - 5), "56789") << "the cursor's end is shown";
  EXPECT_EQ(tty.CursorRow(), 1);
  // With the cursor at the line's end, its column equals the number of characters shown before it.
  // The window must therefore begin exactly that many characters from the end.
  EXPECT_EQ(shown.find(line.substr(line.size() - tty.CursorColumn())), 0u);

  console.ShowAnswerLine(line, 0, CursorShape::Overwrite);  // Home
  EXPECT_THROW(console.WaitKey(), EndOfInput);
  tty.Feed(d.TakeDisplay());
  // Going Home slides the window back to the start: 26 letters and "012" make the 29 cells.
  EXPECT_EQ(tty.Row(1), line.substr(0, 29));
  EXPECT_EQ(tty.CursorRow(), 1);
  EXPECT_EQ(tty.CursorColumn(), 0);
  EXPECT_EQ(tty.Row(2), "") << "nothing ran on to the next row";
  EXPECT_EQ(tty.controls, 0);
}

TEST(ConsoleKeys, DiscardDropsWhatWasTypedAhead) {
  FakeDevice d;
  // The discard also has to drop the unfinished "\x1b[". If the decoder kept it, the "x" would
  // complete that sequence and not arrive as a plain character.
  d.Type("abc").Type("\x1b[").Wait().Type("x");
  Console console(d);
  console.DiscardPendingKeys();
  EXPECT_EQ(console.WaitKey(), Key::Char('x'));
}

TEST(ConsoleKeys, DiscardWithARedirectedKeyboardReadsToTheEnd) {
  FakeDevice d;
  d.keyboardIsTerminal = false;
  d.Type("4.5\r").Type("y\r").EndInput();
  Console console(d);
  // A file has no pause to mark the end of typing ahead, so the discard consumes both answers and
  // reports the end of input.
  EXPECT_THROW(console.DiscardPendingKeys(), EndOfInput);
  EXPECT_TRUE(d.input.empty());
  EXPECT_FALSE(d.readTimeouts.front().has_value()) << "a file is read, not polled";
}

TEST(ConsoleKeys, ABreakDuringTheDiscardTakesEffectAfterIt) {
  FakeDevice d;
  // The break falls between two keys that are both typed ahead. "b" must still be dropped before
  // Break is thrown, and only "next" lies beyond the pause.
  d.Type("a").PressBreak().Type("b").Wait().Type("next");
  Console console(d);
  EXPECT_THROW(console.DiscardPendingKeys(), Break);
  ASSERT_EQ(d.input.size(), 1u);
  EXPECT_EQ(d.input.front().bytes, "next");
}

TEST(ConsoleKeys, WaitKeyDrawsFirstThenWaits) {
  FakeDevice d;
  d.Type("z");
  Console console(d);
  console.ClearScreen();
  console.WriteItem("hi");
  EXPECT_TRUE(d.display.empty()) << "writes are gathered until the program waits";
  EXPECT_EQ(console.WaitKey(), Key::Char('z'));
  // The clear and the text go out together in a single write.
  EXPECT_EQ(d.displayWrites.size(), 1u);
  EXPECT_EQ(Rows(d)[0], "hi");
  EXPECT_FALSE(d.readTimeouts.back().has_value()) << "waits for as long as it takes";
  // The reset names all 25 rows of the screen, not just the text area.
  EXPECT_NE(d.restore.find("\x1b[1;25r"), std::string::npos) << "the scroll region is reset";
}

TEST(ConsoleKeys, ALoneEscIsAKeyAfterTheEscapeTimeout) {
  FakeDevice d;
  d.Type("\x1b").Wait();
  Console console(d);
  EXPECT_EQ(console.WaitKey(), Key::Char(kEscape));
  // One read brings the ESC and the second waits for the rest of a sequence. That second read
  // needs a time limit, or a lone ESC would never be delivered.
  ASSERT_EQ(d.readTimeouts.size(), 2u);
  ASSERT_TRUE(d.readTimeouts[1].has_value());
  EXPECT_LE(*d.readTimeouts[1], kDefaultEscapeWait);
}

// A terminal without cursor addressing sends a line feed for Return; on any
// other, Ctrl+J stays the key it is.
TEST(ConsoleKeys, ALineFeedIsEnterOnlyWhereTheCursorCannotBeAddressed) {
  // The terminal type alone decides: "dumb" and "vt100" give their own result with the output
  // redirected too.
  const struct {
    const char* type;
    bool outputRedirected;
    Key lineFeed;
  } cases[] = {
      {"dumb", false, Key::Char(kEnter)},
      {"", false, Key::Char(kEnter)},
      {"no-such-terminal", false, Key::Char(kEnter)},
      {"dumb", true, Key::Char(kEnter)},
      {"xterm-256color", false, Key::Char(kLineFeed)},
      {"vt100", true, Key::Char(kLineFeed)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.outputRedirected ? ", output redirected" : ""));
    FakeDevice d;
    d.terminalType = c.type;
    d.outputIsTerminal = !c.outputRedirected;
    // Both line feeds arrive in one batch, so WaitKey and PollKey are each checked on one. The
    // carriage return after them is Enter on every terminal.
    d.Type("4\n\n\r");
    Console console(d);
    EXPECT_EQ(console.WaitKey(), Key::Char('4'));
    EXPECT_EQ(console.WaitKey(), c.lineFeed);
    EXPECT_EQ(console.PollKey(), c.lineFeed);
    EXPECT_EQ(console.WaitKey(), Key::Char(kEnter));
  }
}

TEST(ConsoleKeys, BreakWhileWaitingAndPollingNeverWaits) {
  FakeDevice d;
  Console console(d);
  EXPECT_EQ(console.PollKey(), std::nullopt);
  ASSERT_EQ(d.readTimeouts.size(), 1u);
  // A zero timeout makes the read return at once, and with nothing typed the result is nullopt.
  EXPECT_EQ(d.readTimeouts[0], std::chrono::milliseconds(0));
  d.Type("q").PressBreak();
  // The key came before the break, so it is delivered first and the break waits for the next call.
  EXPECT_EQ(console.PollKey(), Key::Char('q'));
  EXPECT_THROW(console.WaitKey(), Break);
}

TEST(ConsoleBeep, TheBellGoesOutWithTheNextUpdate) {
  FakeDevice d;
  d.Type("a").Type("b");
  Console console(d);
  console.ClearScreen();
  console.Beep();
  console.WaitKey();
  EXPECT_EQ(d.display.back() == '\a' || d.display.find('\a') != std::string::npos, true);
  const std::size_t bells =
      static_cast<std::size_t>(std::count(d.display.begin(), d.display.end(), '\a'));
  // The second wait must not send the bell again, so the count taken after the first one has to
  // hold.
  console.WaitKey();
  EXPECT_EQ(std::count(d.display.begin(), d.display.end(), '\a'), static_cast<long>(bells));
  EXPECT_EQ(bells, 1u);
}

TEST(ConsoleLabelRow, ToggledRowShowsOnTheLastRow) {
  FakeDevice d;
  d.size = {6, 30};
  Console console(d);
  console.ClearScreen();
  console.ToggleLabelRow();
  d.Type("x");
  console.WaitKey();
  // The labels stand on row 5 of 6, the row below the text area.
  EXPECT_EQ(Rows(d)[5].substr(0, 4), "1  2");
  console.Finish();
  EXPECT_EQ(Rows(d)[5], "") << "the shell finds the row blank";
}

// What the display shows once `d.display` from `from` on is drawn on a
// terminal of `size`.
std::vector<std::string> RowsAfter(const FakeDevice& d, std::size_t from, ScreenSize size) {
  VtermView view(size.rows, size.columns);
  // The emulator starts blank, so `from` must be a place where drawing starts afresh, such as a
  // screen clear or a return to the line's first column.
  view.Feed(d.display.substr(from));
  std::vector<std::string> rows;
  for (int r = 0; r < size.rows; ++r) rows.push_back(Trimmed(view.Row(r)));
  return rows;
}

int Clears(const FakeDevice& d) {
  int clears = 0;
  // Counts writes that hold a clear, not the clears themselves: two in one write count once.
  for (const std::string& write : d.displayWrites)
    clears += write.find("\x1b[2J") != std::string::npos;
  return clears;
}

TEST(ConsoleResize, ABurstOfResizesIsOneRepaintAtTheLastSizeBeforeTheNextKey) {
  FakeDevice d;
  d.size = {10, 40};
  Console console(d);
  console.ClearScreen();
  console.WriteItem("ENTER RATE (%) [ 5 ] ");
  console.WriteUnchecked("? ");
  console.BeginAnswerLine();
  console.ShowAnswerLine("12345", 5, CursorShape::Insert);
  // The sizes vary in both directions and the last one, 8 by 20, differs from all of them, so a
  // repaint at a stale size would show.
  for (int i = 0; i < 30; ++i) d.Resize({10 + i % 3, 30 + i});
  d.Resize({8, 20}).Type("6");
  EXPECT_EQ(console.WaitKey(), Key::Char('6'));
  ASSERT_EQ(Clears(d), 2) << "the first screen, and one repaint";
  const std::size_t repaint = d.display.rfind("\x1b[2J");
  const std::vector<std::string> rows = RowsAfter(d, repaint, {8, 20});
  EXPECT_EQ(rows[0], "ENTER RATE (%) [ 5 ]") << "wrapped at the new width";
  // The first item has 21 characters, so its trailing space wraps to this row, ahead of "? " and
  // the answer.
  EXPECT_EQ(rows[1], " ? 12345") << "the rest of the question, and the line";
  EXPECT_NE(d.display.substr(repaint).find("\x1b[2 q"), std::string::npos) << "its shape too";
  // Scrolling covers 7 of the 8 rows and leaves the last one out, while the restore bytes checked
  // next cover all 8.
  EXPECT_NE(d.display.find("\x1b[1;7r"), std::string::npos) << "the new text area";
  EXPECT_NE(d.restore.find("\x1b[1;8r"), std::string::npos);
}

TEST(ConsoleResize, TheRepaintComesOnceTheSizeHasSettled) {
  FakeDevice d;
  d.size = {10, 40};
  Console console(d);
  console.ClearScreen();
  console.WriteItem("hello");
  // No key follows, so the repaint cannot depend on one arriving and must be out before EndOfInput
  // is thrown.
  d.Resize({6, 12});
  EXPECT_THROW(console.WaitKey(), EndOfInput);  // the script runs out after the resize
  EXPECT_EQ(Clears(d), 2);
  EXPECT_EQ(RowsAfter(d, d.display.rfind("\x1b[2J"), {6, 12})[0], "hello");
}

TEST(ConsoleResize, ContinuingAfterAStopTakesTheTerminalBackAndRepaints) {
  FakeDevice d;
  d.size = {10, 40};
  Console console(d);
  console.ClearScreen();
  console.WriteItem("before the stop");
  console.Finish();  // what was drawn before the stop
  // Only bytes after this offset are examined, so the text can be found again only if it was
  // repainted in full.
  const std::size_t before = d.display.size();
  d.Continue().Type("x");
  EXPECT_EQ(console.WaitKey(), Key::Char('x'));
  const std::string after = d.display.substr(before);
  // Another program may have changed the terminal during the stop, so its modes are sent again
  // along with the text.
  EXPECT_NE(after.find("\x1b[1;9r"), std::string::npos) << "the scroll region";
  EXPECT_NE(after.find("\x1b[4 q"), std::string::npos) << "the cursor shape";
  EXPECT_EQ(RowsAfter(d, before, {10, 40})[0], "before the stop");
}

TEST(ConsoleResize, WithTheOutputRedirectedOnlyTheAnswerLineIsLaidOutAgain) {
  FakeDevice d;
  d.outputIsTerminal = false;
  d.size = {5, 20};
  Console console(d);
  console.WriteItem("0123456789");
  console.BeginAnswerLine();
  const std::string line = "abcdefghijklmnopqrstuvwxy";
  console.ShowAnswerLine(line, line.size(), CursorShape::Overwrite);
  d.Resize({5, 10}).Type("z");
  EXPECT_EQ(console.WaitKey(), Key::Char('z'));
  // From the line's first row: the rows it needs at ten columns.
  const std::size_t relaid = d.display.rfind("\r");
  VtermView view(5, 10);
  view.Feed(d.display.substr(relaid));
  EXPECT_EQ(Trimmed(view.Row(0)), "abcdefghij");
  // The 25 characters took two rows at 20 columns and need three at 10, with the last five on the
  // third.
  EXPECT_EQ(Trimmed(view.Row(2)), "uvwxy");
  console.EndAnswerLine(line);
  console.WriteItem("0123456789");
  console.WriteItem("0123456789");  // the file's lines are as wide as before
  // The two items fill exactly 20 columns, the width at the start. Had the file followed the
  // resize to 10, a line break would stand between them.
  EXPECT_EQ(d.output, "0123456789" + line + "\r\n01234567890123456789");
}

}  // namespace
}  // namespace morvel::console
