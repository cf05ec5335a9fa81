// The renderer's bytes, fed to a terminal emulator, must show what the model
// holds after any sequence of edits, and ordinary edits must cost few bytes.

#include "console/screen/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/screen.h"
#include "tests/console/vterm_view.h"

namespace morvel::console {
namespace {

using morvel::testing::ShowsModel;
using morvel::testing::VtermView;

// An entry from the database, or one of the tests' own (fixture_terms.ti).
TerminalCapabilities LoadEntry(const std::string& type) {
  if (!type.starts_with("morvel-")) return TerminalCapabilities::From(terminfo::Entry::Load(type));
  return TerminalCapabilities::From(terminfo::Entry::Load(type, {MORVEL_FIXTURE_TERMINFO}));
}

struct Rig {
  explicit Rig(ScreenSize size, const std::string& type = "xterm-256color")
      : caps(LoadEntry(type)),
        screen(size),
        renderer(screen.rows(), screen.columns(), caps),
        view(screen.rows(), screen.columns()) {
    screen.Clear();
    Update();
  }
  std::size_t Update(int bells = 0) {
    last = renderer.Update(screen, bells);
    view.Feed(last);
    all += last;
    return last.size();
  }
  TerminalCapabilities caps;
  Screen screen;
  Renderer renderer;
  VtermView view;
  std::string last;
  std::string all;  // every update so far, for failure messages
};

using Step = std::function<void(Screen&)>;

struct Scenario {
  const char* name;
  ScreenSize size;
  std::vector<Step> steps;
};

Step Item(std::string text) {
  return [text](Screen& s) { s.WriteItem(text); };
}
Step Line(std::string text) {
  return [text](Screen& s) {
    s.WriteItem(text);
    s.LineEnd();
  };
}
Step Show(std::string line, std::size_t cursor, CursorShape shape = CursorShape::Overwrite) {
  return [line, cursor, shape](Screen& s) { s.ShowAnswerLine(line, cursor, shape); };
}
Step Begin(std::string prompt = "? ") {
  return [prompt](Screen& s) {
    s.Write(prompt);
    s.BeginAnswerLine();
  };
}
Step Enter() {
  return [](Screen& s) { s.EndAnswerLine(); };
}
Step Label() {
  return [](Screen& s) { s.ToggleLabelRow(); };
}

std::string Letters(std::size_t n, char from = 'a') {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>(from + i % 26);
  return text;
}

TEST(RendererScenarios, TerminalShowsTheModelAfterEveryStep) {
  const std::string wide = Letters(170);
  std::vector<Step> scroll;
  scroll.push_back(Label());
  for (int i = 0; i < 30; ++i) scroll.push_back(Line("line " + std::to_string(i)));
  std::vector<Step> typing = {Line("question"), Begin()};
  for (std::size_t n = 0; n <= wide.size(); ++n) typing.push_back(Show(wide.substr(0, n), n));
  const Scenario scenarios[] = {
      {"scrolling under a label row", {25, 80}, scroll},
      {"typing past several rows", {6, 40}, typing},
      {"inserts and deletes in a wrapped line",
       {6, 20},
       {Begin("Q? "), Show(wide.substr(0, 45), 45), Show("X" + wide.substr(0, 45), 1),
        Show("XY" + wide.substr(0, 45), 2, CursorShape::Insert), Show(wide.substr(0, 45), 0),
        Show(wide.substr(1, 44), 0), Show(wide.substr(1, 20), 20), Show("", 0), Enter(),
        Line("after")}},
      {"an item exactly as wide as the screen",
       {5, 10},
       {Line("0123456789"), Item("abcdefghij"), Item("k"), Line(""), Item("0123456789"), Begin(""),
        Show("x", 1), Enter()}},
      {"control and high bytes",
       {5, 12},
       {Line(std::string("\x01\x07\x08\x09\x0a\x0d\x1b", 7)),
        Line(std::string("\x7f\x80\x9b\xa0\xe9\xff", 6)), Begin(),
        Show(std::string("\x1b[2J\x9b", 5), 5)}},
      {"clearing a full screen",
       {4, 6},
       {Line("abcdef"), Line("ghijkl"), Label(), [](Screen& s) { s.Clear(); }, Item("m")}},
      {"a line taller than a tiny screen",
       {3, 4},
       {Begin(), Show(Letters(13), 13), Show(Letters(13), 0), Show(Letters(13), 7),
        Show(Letters(20), 20), Show("", 0), Enter()}},
      {"enter on the bottom row",
       {4, 8},
       {Line("a"), Line("b"), Begin(), Show("1234567", 7), Enter(), Begin(), Show("9", 1),
        Enter()}},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    Rig rig(scenario.size);
    int step = 0;
    for (const Step& apply : scenario.steps) {
      apply(rig.screen);
      rig.Update();
      ASSERT_TRUE(ShowsModel(rig.view, rig.screen)) << "after step " << step;
      ++step;
    }
  }
}

// Where a glyph written plainly would scroll a terminal that wraps at once
// (the last cell of the screen, and of the scroll region's bottom row): the
// bytes of `update`, fed one at a time, must never print there.
::testing::AssertionResult NothingPrintedWhereItScrolls(VtermView& view, const Rig& rig,
                                                        std::string_view update) {
  const int rows = rig.screen.rows();
  const int last = rig.screen.columns() - 1;
  const bool region = !rig.caps.scrollRegion.empty() && rows - 1 >= 2;
  enum class In { Text, Escape, Csi, String } in = In::Text;
  for (const char byte : update) {
    const auto b = static_cast<unsigned char>(byte);
    if (in == In::Text && b >= 0x20 && b != 0x7F && (b < 0x80 || b >= 0xC0)) {
      const VTermPos at = view.Cursor();
      if (at.col == last && (at.row == rows - 1 || (region && at.row == rows - 2))) {
        return ::testing::AssertionFailure()
               << "a glyph printed at " << at.row << "," << at.col << " would scroll";
      }
    }
    switch (in) {
      case In::Text:
        if (b == 0x1B) in = In::Escape;
        break;
      case In::Escape:
        in = b == '[' ? In::Csi : (b >= 0x20 && b <= 0x2F) ? In::String : In::Text;
        break;
      case In::Csi:
        if (b >= 0x40 && b <= 0x7E) in = In::Text;
        break;
      case In::String:  // the intermediates of an escape, up to its final byte
        if (b >= 0x30) in = In::Text;
        break;
    }
    view.Feed(std::string_view(&byte, 1));
  }
  return ::testing::AssertionSuccess();
}

// Random edits on many sizes, on terminals of every kind the renderer tells
// apart: all it can use (xterm-256color), no background colour erase
// (screen-256color), no colours and no insert or delete (vt100), no scroll
// region (morvel-no-region), and wrapping at once without a scroll region
// (ansi).
class RendererSweep : public ::testing::TestWithParam<const char*> {};

TEST_P(RendererSweep, RandomEditsOnManySizes) {
  const ScreenSize sizes[] = {{25, 80}, {6, 10}, {4, 7}, {3, 5}, {2, 1}, {2, 3}, {1, 10}};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const ScreenSize size = sizes[seed % std::size(sizes)];
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(size.rows) + "x" +
                 std::to_string(size.columns));
    Rig rig(size, GetParam());
    const bool wrapsAtOnce = rig.caps.autoMargins && !rig.caps.lateWrap;
    // Such a terminal cannot show the last cell of a screen one column wide:
    // nothing can write it without a scroll.
    if (wrapsAtOnce && size.columns == 1) continue;
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto text = [&](int length) {
      std::string t;
      for (int i = 0; i < length; ++i) {
        // Mostly letters, now and then any byte at all.
        t += pick(8) == 0 ? static_cast<char>(pick(256)) : static_cast<char>('a' + pick(26));
      }
      return t;
    };
    std::string line;
    std::size_t cursor = 0;
    bool editing = false;
    for (int op = 0; op < 250; ++op) {
      Screen& s = rig.screen;
      if (editing) {
        switch (pick(8)) {
          case 0:
            s.EndAnswerLine();
            editing = false;
            break;
          case 1:  // overwrite or append a batch
          case 2: {
            const std::string batch = text(1 + pick(pick(4) == 0 ? 16 : 2));
            if (line.size() + batch.size() <= 255) {
              line.replace(cursor, std::min(batch.size(), line.size() - cursor), batch);
              cursor += batch.size();
            }
            break;
          }
          case 3: {  // insert, as insert mode does with a batch
            const std::string batch = text(1 + pick(pick(3) == 0 ? 16 : 1));
            if (line.size() + batch.size() <= 255) {
              line.insert(cursor, batch);
              cursor += batch.size();
            }
            break;
          }
          case 4:  // delete under or left of the cursor
            if (!line.empty()) {
              if (cursor > 0 && pick(2) == 0) --cursor;
              if (cursor < line.size()) line.erase(cursor, 1);
            }
            break;
          case 5:
            cursor = static_cast<std::size_t>(pick(static_cast<int>(line.size()) + 1));
            break;
          case 6:
            line.erase(cursor);
            break;
          default:
            if (pick(6) == 0) line.clear(), cursor = 0;
            break;
        }
        if (editing) {
          s.ShowAnswerLine(line, cursor,
                           pick(3) == 0 ? CursorShape::Insert : CursorShape::Overwrite);
        }
      } else {
        switch (pick(10)) {
          case 0:
          case 1:
            s.WriteItem(text(pick(2 * size.columns + 2)));
            break;
          case 2:
            s.Write(text(pick(size.columns + 2)));
            break;
          case 3:
          case 4:
            s.LineEnd();
            break;
          case 5:
            if (pick(8) == 0) s.Clear();
            break;
          case 6:
            if (pick(3) == 0) s.ToggleLabelRow();
            break;
          default:
            s.Write("? ");
            s.BeginAnswerLine();
            line.clear();
            cursor = 0;
            editing = true;
            s.ShowAnswerLine(line, cursor, CursorShape::Overwrite);
            break;
        }
      }
      if (pick(3) == 0) continue;  // several edits in one update now and then
      if (wrapsAtOnce) {
        const std::string update = rig.renderer.Update(rig.screen, 0);
        rig.all += update;
        ASSERT_TRUE(NothingPrintedWhereItScrolls(rig.view, rig, update))
            << "after operation " << op << "\n"
            << ::testing::PrintToString(rig.all);
      } else {
        rig.Update(pick(10) == 0 ? 1 : 0);
      }
      ASSERT_TRUE(ShowsModel(rig.view, rig.screen, rig.caps.colours))
          << "after operation " << op << "\n"
          << ::testing::PrintToString(rig.all);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, RendererSweep,
                         ::testing::Values("xterm-256color", "screen-256color", "vt100",
                                           "morvel-no-region", "ansi"),
                         [](const auto& p) {
                           std::string name = p.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Where the answer line stands before an edit and what the edit does.
struct Edit {
  const char* name;
  int promptRow;
  std::string before;
  std::size_t cursorBefore;
  std::string after;
  std::size_t cursorAfter;
  std::size_t budget;
};

TEST(RendererCost, OrdinaryEditsCostFewBytes) {
  const std::string wrapped = "4.55 rates and other words " + Letters(120);
  const std::string row = Letters(78);  // "? " and 78 characters fill a row
  const Edit edits[] = {
      {"append", 3, "abc", 3, "abcd", 4, 1},
      {"append past the row's end", 3, row.substr(0, 77), 77, row, 78, 4},
      // The row the scroll brings in is erased, for terminals that fill it
      // with their default background.
      {"append past the row's end at the bottom", 23, row.substr(0, 77), 77, row, 78, 7},
      {"backspace at the end", 3, "abcd", 4, "abc", 3, 6},
      {"backspace back over the row's end", 3, row + "x", 79, row, 78, 16},
      {"backspace from the next row", 3, row, 78, row.substr(0, 77), 77, 16},
      {"insert in the middle", 3, "abcdef", 2, "abXcdef", 3, 6},
      {"backspace in the middle", 3, "abcdef", 3, "abdef", 2, 6},
      {"delete in the middle", 3, "abcdef", 2, "abdef", 2, 6},
      {"home on a wrapped line", 3, wrapped, wrapped.size(), wrapped, 0, 10},
      {"end on a wrapped line", 3, wrapped, 0, wrapped, wrapped.size(), 10},
      {"word right across a row", 3, wrapped, 70, wrapped, 100, 10},
      {"word left", 3, wrapped, 12, wrapped, 5, 10},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    Rig rig(ScreenSize{25, 80});
    for (int r = 0; r < e.promptRow; ++r) rig.screen.LineEnd();
    rig.screen.Write("? ");
    rig.screen.BeginAnswerLine();
    rig.screen.ShowAnswerLine(e.before, e.cursorBefore, CursorShape::Overwrite);
    rig.Update();
    rig.screen.ShowAnswerLine(e.after, e.cursorAfter, CursorShape::Overwrite);
    EXPECT_LE(rig.Update(), e.budget) << ::testing::PrintToString(rig.last);
    EXPECT_TRUE(ShowsModel(rig.view, rig.screen));
  }
}

TEST(RendererCost, APasteArrivesInFewWritesAndBytes) {
  Rig rig(ScreenSize{25, 80});
  rig.screen.Write("ENTER 3 MONTH TREASURY BILL YIELD (%) [ 4.55 ] ? ");
  rig.screen.BeginAnswerLine();
  rig.screen.ShowAnswerLine("", 0, CursorShape::Overwrite);
  rig.Update();
  const std::string paste = Letters(200);
  std::size_t bytes = 0;
  int writes = 0;
  for (std::size_t n = 16;; n += 16) {  // the editor enters up to 16 waiting characters at once
    n = std::min(n, paste.size());
    rig.screen.ShowAnswerLine(paste.substr(0, n), n, CursorShape::Overwrite);
    const std::size_t sent = rig.Update();
    bytes += sent;
    writes += sent > 0;
    if (n == paste.size()) break;
  }
  EXPECT_LE(bytes, 260u);
  EXPECT_LE(writes, 15);
  EXPECT_TRUE(ShowsModel(rig.view, rig.screen));
}

TEST(RendererCursor, ShapeSequencesComeFromTheTerminalsEntry) {
  const struct {
    const char* type;
    const char* insert;
    const char* overwrite;
    const char* restore;
  } cases[] = {
      // The entry's cursor-style control where it has one...
      {"xterm-256color", "\x1b[2 q", "\x1b[4 q", "\x1b[0 q"},
      {"tmux-256color", "\x1b[2 q", "\x1b[4 q", "\x1b[0 q"},
      // ...or its very visible cursor for insert mode.
      {"screen", "\x1b[34l", "\x1b[34h\x1b[?25h", "\x1b[34h\x1b[?25h"},
      {"linux", "\x1b[?25h\x1b[?8c", "\x1b[?25h\x1b[?0c", "\x1b[?25h\x1b[?0c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Rig rig(ScreenSize{5, 20}, c.type);
    EXPECT_NE(rig.last.find(c.overwrite), std::string::npos) << "set from the start";
    rig.screen.BeginAnswerLine();
    rig.screen.ShowAnswerLine("a", 1, CursorShape::Insert);
    rig.Update();
    EXPECT_NE(rig.last.find(c.insert), std::string::npos);
    rig.screen.EndAnswerLine();
    rig.Update();
    EXPECT_NE(rig.last.find(c.overwrite), std::string::npos);
    EXPECT_NE(rig.renderer.RestoreSequence().find(c.restore), std::string::npos);
  }
}

TEST(RendererCursor, InsertIsTheTallerShapeOnTheEmulator) {
  Rig rig(ScreenSize{5, 20});
  EXPECT_EQ(rig.view.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  rig.screen.BeginAnswerLine();
  rig.screen.ShowAnswerLine("ab", 1, CursorShape::Insert);
  rig.Update();
  EXPECT_EQ(rig.view.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
  rig.screen.ShowAnswerLine("ab", 0, CursorShape::Overwrite);
  rig.Update();
  EXPECT_EQ(rig.view.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
}

TEST(RendererBell, RingsAfterTheUpdateOncePerBeep) {
  Rig rig(ScreenSize{5, 20});
  rig.screen.Write("x");
  rig.Update(1);
  EXPECT_EQ(rig.view.bells, 1);
  EXPECT_EQ(rig.last.back(), '\a');
  rig.Update();
  EXPECT_EQ(rig.view.bells, 1);
  rig.Update(2);
  EXPECT_EQ(rig.view.bells, 3) << "every beep rings";
}

// Written by a signal's handler as well as at the end: whatever the shell
// writes next starts a row of its own, below what the program wrote.
TEST(RendererRestore, PutsTheTerminalBackWithTheCursorAtARowStart) {
  Rig rig(ScreenSize{6, 20});
  rig.screen.ToggleLabelRow();
  rig.screen.Write("abc");
  rig.screen.LineEnd();
  rig.screen.Write("*Break*");
  rig.Update();
  rig.view.Feed(rig.renderer.RestoreSequence());
  EXPECT_EQ(rig.view.Cursor().row, 2);
  EXPECT_EQ(rig.view.Cursor().col, 0);
  // Written twice (a stop, then a signal before the screen is drawn again),
  // it still leaves one row.
  rig.view.Feed(rig.renderer.RestoreSequence());
  EXPECT_EQ(rig.view.Cursor().row, 2);
  EXPECT_TRUE(rig.view.cursorVisible);
  EXPECT_EQ(rig.view.At(5, 0), U' ') << "the label row is taken off the screen";
  // With the scroll region gone, a line feed at the bottom moves the last row too.
  rig.view.Feed("\x1b[6;1Hz\n");
  EXPECT_EQ(rig.view.At(4, 0), U'z');
}

// Where the cursor stands at a row's start already, it stays there; where it
// stands within the window's last row, the whole window scrolls up by one.
TEST(RendererRestore, AtARowStartStaysAndOnTheLastRowScrolls) {
  Rig rig(ScreenSize{6, 20});
  rig.screen.Write("abc");
  rig.screen.LineEnd();
  rig.Update();
  rig.view.Feed(rig.renderer.RestoreSequence());
  EXPECT_EQ(rig.view.Cursor().row, 1);
  EXPECT_EQ(rig.view.Cursor().col, 0);

  Rig one(ScreenSize{1, 20});
  one.screen.Write("? 4.2");
  one.Update();
  one.view.Feed(one.renderer.RestoreSequence() + "x");
  EXPECT_EQ(one.view.Cursor().row, 0);
  EXPECT_EQ(one.view.At(0, 0), U'x') << "the row below the answer, scrolled into view";
}

// Past the screen's bound the program draws in the window's top rows; at the
// end the scroll region is the whole window again, not the screen's rows.
TEST(RendererRestore, GivesATallerWindowItsWholeScrollRegion) {
  const int windowRows = Screen::kMaxRows + 100;
  const TerminalCapabilities caps = LoadEntry("xterm-256color");
  Screen screen(ScreenSize{windowRows, 10});
  ASSERT_EQ(screen.rows(), Screen::kMaxRows);
  Renderer renderer(screen.rows(), screen.columns(), caps, windowRows);
  VtermView view(windowRows, 10);
  screen.Clear();
  screen.Write("abc");
  view.Feed(renderer.Update(screen, 0));
  view.Feed(renderer.RestoreSequence());
  view.Feed("\x1b[" + std::to_string(windowRows) + ";1Hz\n");
  EXPECT_EQ(view.At(windowRows - 2, 0), U'z') << "the window's last row scrolls up";
}

// A screen too short for a scroll region after one that had it: the region
// the terminal may still keep is taken away, or the text area's only row
// would scroll under the next line.
TEST(RendererResize, AShortScreenTakesAwayTheRegionOfTheSizeBefore) {
  Rig rig(ScreenSize{6, 10});
  rig.screen.Write("abc");
  rig.Update();
  for (const ScreenSize size : {ScreenSize{2, 10}, ScreenSize{1, 10}, ScreenSize{2, 10}}) {
    rig.screen.Resize(size);
    rig.renderer.Reset(size.rows, size.columns);
    rig.view.Resize(size.rows, size.columns);
    rig.Update();
    rig.screen.ToggleLabelRow();
    rig.screen.Write("0123456789x");
    rig.Update();
    ASSERT_TRUE(ShowsModel(rig.view, rig.screen)) << size.rows << " rows\n"
                                                  << ::testing::PrintToString(rig.all);
  }
  rig.view.Feed(rig.renderer.RestoreSequence() + "\x1b[2;1Hz\n");
  EXPECT_EQ(rig.view.At(0, 0), U'z') << "the shell's screen scrolls whole";
}

TEST(RendererRedraw, HidesTheCursorWhileManyRowsChange) {
  Rig rig(ScreenSize{6, 20});
  rig.screen.Write(Letters(50));
  rig.Update();
  EXPECT_NE(rig.last.find("\x1b[?25l"), std::string::npos);
  EXPECT_TRUE(rig.view.cursorVisible);
  rig.screen.Write("z");
  rig.Update();
  EXPECT_EQ(rig.last, "z");
}

}  // namespace
}  // namespace morvel::console

namespace morvel::console {
namespace {

// A terminal that wraps as soon as the last column is written (ansi's entry
// has automatic margins but no late wrap) stands on the next row already:
// the renderer must not believe its cursor is still in the last column.
TEST(RendererWrap, AfterTheLastColumnAnEarlyWrappingTerminalGetsAnAbsoluteMove) {
  Rig rig(ScreenSize{4, 10}, "ansi");
  rig.screen.Write("0123456789ab");
  rig.Update();
  EXPECT_NE(rig.last.find("0123456789\x1b[2;1Hab"), std::string::npos)
      << ::testing::PrintToString(rig.last);
  EXPECT_TRUE(ShowsModel(rig.view, rig.screen));
}

}  // namespace
}  // namespace morvel::console
