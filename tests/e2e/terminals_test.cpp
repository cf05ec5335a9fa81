// The screens that real terminals draw differently when a program relies on
// what they do not share: moves onto and off the last row, inserts that open
// more than half the rest of a row, erasing without background colour erase,
// a text area of one row. Each case runs under every recording TERM and is
// replayed into the terminals meant for it. Then the first screen under each
// TERM a user has, as a terminal of that kind shows it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "needs_emulators.h"
#include "e2e_support.h"
#include "emulator_session.h"
#include "emulators_agree.h"
#include "support/teletype.h"

namespace morvel::e2e {
namespace {

std::string Letters(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// "xterm", "screen", "kitty", "linux".
std::string TermName(const std::string& term) {
  return term == "xterm-kitty" ? "kitty" : term.substr(0, term.find('-'));
}

bool IsLabelRow(const std::string& row) { return row.starts_with("1 ") && row.ends_with("10"); }

// One case: a size, the keys, and what the screen must show after them.
struct Case {
  const char* name;
  int rows;
  int columns;
  std::string pasted;  // written in one go first, as a paste
  std::string keys;    // then typed one at a time
  // Given the screen as it was at the first question, before the keys.
  std::function<void(PtySession&, const std::vector<std::string>&)> check;
};

// An erase that must leave the answer line empty: its row shows what it did
// before the typing (the question), every row below is empty, and the
// cursor is back where the line begins.
void Erased(PtySession& s, const std::vector<std::string>& before) {
  const CursorPos at = s.Cursor();
  const auto rowBefore = std::find_if(before.rbegin(), before.rend(),
                                      [](const std::string& row) { return !row.empty(); });
  ASSERT_NE(rowBefore, before.rend());
  EXPECT_EQ(s.Row(at.row), *rowBefore) << s.Dump();
  EXPECT_EQ(at.col, static_cast<int>(rowBefore->size()) + 1) << s.Dump();
  for (int r = at.row + 1; r < s.Rows(); ++r) EXPECT_EQ(s.Row(r), "") << "row " << r << s.Dump();
}

class SharedBehaviour : public ::testing::TestWithParam<std::tuple<int, std::string>> {};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // The label row shown from a row above the text area's bottom, and
      // typing after it: the row must land on the last row, not over the text.
      {"label row from a lower row", 25, 80, "",
       "<enter><enter><enter><enter><enter><enter><enter><enter>12<c-t>3",
       [](PtySession& s, const std::vector<std::string>&) {
         EXPECT_TRUE(IsLabelRow(s.Row(24))) << s.Dump();
         EXPECT_EQ(s.Row(23), Question(kBillQuestion, "4.55") + "123");
       }},
      {"label row at the first question, 40 x 10", 10, 40, "", "<c-t>3",
       [](PtySession& s, const std::vector<std::string>&) {
         EXPECT_TRUE(IsLabelRow(s.Row(9))) << s.Dump();
         EXPECT_EQ(s.Row(8), " 4.55 ] ? 3");
       }},
      {"label row at the first question, 20 x 25", 25, 20, "", "<c-t>3",
       [](PtySession& s, const std::vector<std::string>&) {
         EXPECT_TRUE(s.Row(24).starts_with("1 2 3")) << s.Dump();
         EXPECT_EQ(s.Cursor().col, 11) << s.Dump();
       }},
      // Hidden again after the text area scrolled under it.
      {"label row hidden after a scroll", 25, 80, "",
       "<c-t><enter><enter><enter><enter><enter><enter><enter><c-t>",
       [](PtySession& s, const std::vector<std::string>&) {
         EXPECT_EQ(s.Row(24), "") << s.Dump();
         EXPECT_EQ(s.Row(23), Trimmed(kAgainQuestion)) << s.Dump();
       }},
      // A line erased whose characters run to the last column: an insert
      // over more than half the rest of the row would leave some behind.
      {"31 characters to the last column, Esc", 25, 80, Letters(31), "<esc>", Erased},
      {"10 characters at 20 columns, Esc", 25, 20, Letters(10), "<esc>", Erased},
      {"30 characters at 40 columns, Esc", 25, 40, Letters(30), "<esc>", Erased},
      {"200 characters, Ctrl+U", 25, 80, Letters(200), "<c-u>", Erased},
      {"200 characters, Home, Ctrl+E", 25, 80, Letters(200), "<home><c-e>", Erased},
      {"200 characters, Esc", 25, 80, Letters(200), "<esc>", Erased},
      // Spaces inserted over more than half the rest of a row.
      {"insert mode, two tabs", 25, 80, Letters(60),
       "<home><right><right><right><right><right><right><right><right><right><right>"
       "<right><right><right><right><right><right><ins><tab><tab>",
       [](PtySession& s, const std::vector<std::string>&) {
         EXPECT_EQ(s.Row(13), Question(kBillQuestion, "4.55") + Letters(16));
         EXPECT_EQ(s.RawRow(13).substr(65), std::string(15, ' '));
         EXPECT_EQ(s.Row(14), " " + Letters(60).substr(16));
       }},
      {"insert mode, 16 spaces pasted", 25, 80, Letters(60),
       "<home><right><right><right><right><right><right><right><right><right><right>"
       "<ins>",
       [](PtySession& s, const std::vector<std::string>&) {
         s.Burst(std::string(16, ' '));
         ASSERT_TRUE(s.WaitForRowText(14, Letters(60).substr(15))) << s.Dump();
         EXPECT_EQ(s.Row(13), Question(kBillQuestion, "4.55") + Letters(10) + std::string(16, ' ') +
                                  Letters(60).substr(10, 5));
       }},
      // A text area of one row has no scroll region: the next question must
      // not be written over the label row.
      {"two rows, label row, Enter", 2, 40, "", "<c-t><enter>",
       [](PtySession& s, const std::vector<std::string>&) {
         EXPECT_TRUE(IsLabelRow(s.Row(1))) << s.Dump();
         EXPECT_EQ(s.Row(0), " 4.95 ] ?") << s.Dump();
       }},
  };
  return cases;
}

TEST_P(SharedBehaviour, EveryTerminalShowsTheSameRightScreen) {
  const auto& [index, term] = GetParam();
  const Case& c = Cases()[static_cast<std::size_t>(index)];
  SCOPED_TRACE(c.name);
  auto session = StartMorvelUnder(term, c.rows, c.columns);
  // The first answer line is ready: the cursor stands right after "? ".
  ASSERT_TRUE(session->WaitFor([&] {
    const CursorPos at = session->Cursor();
    return at.col >= 2 &&
           session->RawRow(at.row).substr(static_cast<std::size_t>(at.col) - 2, 2) == "? ";
  })) << session->Dump();
  ASSERT_TRUE(session->WaitQuiet(Millis(100)));
  const std::vector<std::string> before = session->Screen();
  if (!c.pasted.empty()) {
    session->Burst(c.pasted);
    ASSERT_TRUE(session->WaitQuiet(Millis(100)));
  }
  session->Type(c.keys);
  ASSERT_TRUE(session->WaitQuiet(Millis(150)));
  c.check(*session, before);
  EXPECT_EQ(session->Bells(), 0);
  ExpectEmulatorsAgree(*session);
}

INSTANTIATE_TEST_SUITE_P(E2e, SharedBehaviour,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(Cases().size())),
                                            ::testing::ValuesIn(AllRecordingTerms())),
                         [](const auto& test) {
                           std::string name =
                               Cases()[static_cast<std::size_t>(std::get<0>(test.param))].name;
                           name += "_" + TermName(std::get<1>(test.param));
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// The first screen under each TERM users have, replayed into a terminal of
// that kind: xterm, tmux, GNU screen, VTE, kitty and the Linux console
// themselves; libvterm, an emulator of the VT100 family, for vt100; a
// teletype for dumb. With colours the text is light grey on black; without,
// in the terminal's own colours; on a dumb terminal nothing but plain text,
// carriage returns and line feeds is sent.
struct FirstScreenOn {
  const char* term;
  std::optional<emulators::EmulatorKind> kind;  // none: a teletype
  bool colours;
};

class FirstScreenUnder : public ::testing::TestWithParam<FirstScreenOn> {};

TEST_P(FirstScreenUnder, IsTheBannerAndTheFirstQuestion) {
  const FirstScreenOn& on = GetParam();
  if (on.kind) MORVEL_NEEDS_EMULATORS(std::vector{*on.kind});
  auto session = StartMorvelUnder(on.term);
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  ASSERT_TRUE(session->WaitQuiet(Millis(100)));
  const std::string transcript = session->Transcript();

  std::vector<std::string> rows;
  CursorPos cursor;
  if (!on.kind) {
    EXPECT_EQ(transcript.find('\x1b'), std::string::npos) << "an escape sent to a dumb terminal";
    testing::Teletype tty(25, 80);
    tty.Feed(transcript);
    EXPECT_EQ(tty.controls, 0);
    for (int r = 0; r < 25; ++r) rows.push_back(tty.Row(r));
    cursor = {tty.CursorRow(), tty.CursorColumn()};
  } else {
    const emulators::Screenshot shot = emulators::Replay(*on.kind, 25, 80, transcript);
    for (int r = 0; r < 25; ++r) rows.push_back(Trimmed(shot.RowText(r)));
    cursor = {shot.cursorRow, shot.cursorColumn};
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) {
        const emulators::Look& look = shot.At(r, c);
        emulators::Screenshot meant(1, 1);
        meant.At(0, 0).fg = on.colours ? 7 : emulators::kDefaultColour;
        meant.At(0, 0).bg = on.colours ? 0 : emulators::kDefaultColour;
        const int fg = emulators::AsShownBy(*on.kind, meant).At(0, 0).fg;
        const int bg = emulators::AsShownBy(*on.kind, meant).At(0, 0).bg;
        ASSERT_TRUE(look.bg == bg && !look.reverse && (look.ch == U' ' || look.fg == fg))
            << "cell " << r << "," << c << ": " << emulators::DescribeLook(look);
      }
    }
    EXPECT_TRUE(shot.cursorVisible);
  }
  std::vector<std::string> banner(rows.begin(), rows.begin() + 12);
  EXPECT_TRUE(std::regex_match(banner[kAddressRow], kAddressLine)) << banner[kAddressRow];
  banner[kAddressRow].clear();
  EXPECT_EQ(banner, kBannerExceptAddress);
  EXPECT_EQ(rows[12], "");
  EXPECT_EQ(rows[13], Trimmed(Question(kBillQuestion, "4.55")));
  EXPECT_EQ(cursor, (CursorPos{13, 49}));
  for (int r = 14; r < 25; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], "") << "row " << r;
}

std::string FirstScreenName(const ::testing::TestParamInfo<FirstScreenOn>& test) {
  std::string name = test.param.term;
  if (test.param.kind) name += "_on_" + std::string(EmulatorName(*test.param.kind));
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// On the real terminals (the label terminals alone runs these)...
INSTANTIATE_TEST_SUITE_P(
    Terminals, FirstScreenUnder,
    ::testing::Values(FirstScreenOn{"xterm-256color", emulators::EmulatorKind::Xterm, true},
                      FirstScreenOn{"xterm-256color", emulators::EmulatorKind::Vte, true},
                      FirstScreenOn{"xterm-256color", emulators::EmulatorKind::Kitty, true},
                      FirstScreenOn{"xterm-kitty", emulators::EmulatorKind::Kitty, true},
                      FirstScreenOn{"tmux-256color", emulators::EmulatorKind::Tmux, true},
                      FirstScreenOn{"screen", emulators::EmulatorKind::Screen, true},
                      FirstScreenOn{"linux", emulators::EmulatorKind::LinuxConsole, true}),
    FirstScreenName);
// ...and on libvterm and a teletype.
INSTANTIATE_TEST_SUITE_P(E2e, FirstScreenUnder,
                         ::testing::Values(FirstScreenOn{"vt100", emulators::EmulatorKind::Libvterm,
                                                         false},
                                           FirstScreenOn{"dumb", std::nullopt, false}),
                         FirstScreenName);

}  // namespace
}  // namespace morvel::e2e
