// The answer-line editor as a state machine: key sequences in, line, cursor,
// mode and bells out.

#include "dialogue/answer_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvel::dialogue {
namespace {

using console::ExtendedKey;
using console::kAlt;
using console::kCtrl;
using console::Key;
using console::kShift;
using enum EditorMode;

// Keeps the low five bits, as a terminal does for Ctrl: 'A' is 0x41 and gives 1, 'U' gives 21, and
// ']', 0x5D, gives 29.
constexpr Key Ctrl(char c) { return Key::Char(static_cast<std::uint8_t>(c & 0x1F)); }
constexpr Key Ext(ExtendedKey k, std::uint8_t mods = 0) { return Key::Ext(k, mods); }

// Enter, Backspace and Tab without a modifier are plain characters. With Shift, Ctrl or Alt the
// tests build them as extended keys, so the editor has to know both forms.
const Key kEnter = Key::Char(13);
const Key kLineFeed = Key::Char(10);
const Key kBackspace = Key::Char(8);
const Key kTab = Key::Char(9);
const Key kEsc = Key::Char(27);
const Key kHome = Ext(ExtendedKey::Home);
const Key kEnd = Ext(ExtendedKey::End);
const Key kLeft = Ext(ExtendedKey::Left);
const Key kRight = Ext(ExtendedKey::Right);
const Key kIns = Ext(ExtendedKey::Insert);
const Key kDel = Ext(ExtendedKey::Delete);
const Key kCtrlLeft = Ext(ExtendedKey::Left, kCtrl);
const Key kCtrlRight = Ext(ExtendedKey::Right, kCtrl);
const Key kCtrlEnd = Ext(ExtendedKey::End, kCtrl);

// One step of a script: a batch of ordinary characters, or one key.
struct Step {
  // Tells which of the other two fields counts: text for a batch, key for a single key.
  bool batch;
  std::string text;
  Key key;
};
// A batch goes to the editor whole, in one call of Enter. A character given through Press goes to
// Apply instead, so the two ways in can be tested apart.
Step Type(std::string text) { return {true, std::move(text), {}}; }
Step Press(Key key) { return {false, {}, key}; }
std::vector<Step> Repeat(Key key, std::size_t n) { return std::vector<Step>(n, Press(key)); }

// An editor together with what a user would hear from it. Bells are counted only for steps run
// through Do; a test that calls the editor directly checks the outcome itself.
struct Session {
  AnswerEditor editor;
  int bells = 0;
  EditOutcome last = EditOutcome::Ignored;

  void Do(const Step& step) {
    last = step.batch ? editor.Enter(step.text) : editor.Apply(step.key);
    if (last == EditOutcome::Beep) ++bells;
  }
  void Do(const std::vector<Step>& steps) {
    for (const Step& s : steps) Do(s);
  }
};

// Joins lists of steps, so that a case can mix steps written out with those from Repeat and
// TypeFilled.
std::vector<Step> Concat(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A line of n characters typed in batches of at most 16, as the entry
// routine gathers them; the cursor ends behind it.
std::vector<Step> TypeFilled(std::size_t n, char c = 'x') {
  std::vector<Step> steps;
  // The last batch takes what is left: at 16 to a batch, 250 characters are 15 full batches and
  // one of 10. With n at 0 there are no steps.
  for (std::size_t done = 0; done < n; done += AnswerEditor::kMaxBatch) {
    steps.push_back(Type(std::string(std::min(AnswerEditor::kMaxBatch, n - done), c)));
  }
  return steps;
}

// A line at the length limit, for the cases that must leave a full line as it was.
const std::string k255(255, 'x');

// The expected state after all the steps; bells is the total over the whole script, so an unwanted
// bell in the setup fails the case as well.
struct EditCase {
  const char* name;
  std::vector<Step> steps;
  std::string line;
  std::size_t cursor;
  EditorMode mode;
  int bells;
};

// Runs each case on a new line and checks where it leaves the editor.
void ExpectEach(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session for each case, so that neither text nor mode carries over from the one before.
    Session run;
    run.Do(c.steps);
    EXPECT_EQ(run.editor.line(), c.line);
    EXPECT_EQ(run.editor.cursor(), c.cursor);
    EXPECT_EQ(run.editor.mode(), c.mode);
    EXPECT_EQ(run.bells, c.bells);
  }
}

// In overwrite mode a batch replaces what lies under it and appends the rest: with the cursor at 2
// in "abcd", "XYZ" replaces c and d and adds Z, which gives "abXYZ" and cursor 5. Insert mode
// pushes the tail right instead. Tab enters spaces up to the next multiple of 8, so 5 of them from
// column 3, and follows the mode like typed text.
TEST(AnswerEditor, KeySequences) {
  // The word moves stop at the first character of a word, and a point separates words as a blank
  // does. In "4.55 rates" words start at 0, 2 and 5. From the end at 10, Ctrl+Left therefore goes
  // to 5, 2 and 0 and then stays; from 0, Ctrl+Right goes to 2, 5 and 10 and then stays.
  const std::vector<EditCase> cases = {
      {"overwrite replaces", {Type("abc"), Press(kHome), Type("x")}, "xbc", 1, Overwrite, 0},
      {"insert pushes right",
       {Type("abc"), Press(kHome), Press(kIns), Type("x")},
       "xabc",
       1,
       Insert,
       0},
      {"Left ends insert mode",
       {Type("abc"), Press(kIns), Press(kLeft), Type("x")},
       "abx",
       3,
       Overwrite,
       0},
      {"overwrite batch runs past the end",
       {Type("abcd"), Press(kLeft), Press(kLeft), Type("XYZ")},
       "abXYZ",
       5,
       Overwrite,
       0},
      {"insert batch in the middle",
       {Type("ad"), Press(kLeft), Press(kIns), Type("bc")},
       "abcd",
       3,
       Insert,
       0},
      {"Ctrl+A is an ordinary character", {Type("a"), Press(Ctrl('A'))}, "a\x01", 2, Overwrite, 0},
      {"characters above 127 are ordinary",
       {Press(Key::Char(0xE9)), Press(Key::Char(0x7F))},
       "\xE9\x7F",
       2,
       Overwrite,
       0},

      {"Right moves inside the line",
       {Type("ab"), Press(kHome), Press(kRight)},
       "ab",
       1,
       Overwrite,
       0},
      {"Right at the end appends a space", {Type("ab"), Press(kRight)}, "ab ", 3, Overwrite, 0},
      {"Right on an empty line", {Press(kRight)}, " ", 1, Overwrite, 0},
      {"Left at the start stays", {Type("ab"), Press(kHome), Press(kLeft)}, "ab", 0, Overwrite, 0},
      {"End", {Type("abc"), Press(kHome), Press(kEnd)}, "abc", 3, Overwrite, 0},

      {"Tab at 0 enters 8 spaces", {Press(kTab)}, std::string(8, ' '), 8, Overwrite, 0},
      {"Tab at 3 enters 5",
       {Type("abc"), Press(kTab)},
       "abc" + std::string(5, ' '),
       8,
       Overwrite,
       0},
      {"Tab at 8 enters 8",
       {Type("abcdefgh"), Press(kTab)},
       "abcdefgh" + std::string(8, ' '),
       16,
       Overwrite,
       0},
      {"Tab overwrites in overwrite mode",
       {Type("abcdefghij"), Press(kHome), Press(kTab)},
       "        ij",
       8,
       Overwrite,
       0},
      {"Tab inserts in insert mode",
       {Type("ab"), Press(kHome), Press(kIns), Press(kTab)},
       "        ab",
       8,
       Insert,
       0},

      {"Backspace deletes left",
       {Type("abc"), Press(kLeft), Press(kBackspace)},
       "ac",
       1,
       Overwrite,
       0},
      {"Backspace at the start deletes under the cursor",
       {Type("abc"), Press(kHome), Press(kBackspace)},
       "bc",
       0,
       Overwrite,
       0},
      {"Backspace on an empty line does nothing", {Press(kBackspace)}, "", 0, Overwrite, 0},
      {"Del under the cursor", {Type("abc"), Press(kHome), Press(kDel)}, "bc", 0, Overwrite, 0},
      {"Del at the end does nothing", {Type("abc"), Press(kDel)}, "abc", 3, Overwrite, 0},
      {"Esc erases the line", {Type("abc"), Press(kLeft), Press(kEsc)}, "", 0, Overwrite, 0},
      {"Ctrl+U erases the line", {Type("abc"), Press(Ctrl('U'))}, "", 0, Overwrite, 0},
      {"Ctrl+E erases to the end",
       {Type("abcdef"), Press(kHome), Press(kRight), Press(kRight), Press(Ctrl('E'))},
       "ab",
       2,
       Overwrite,
       0},
      {"Ctrl+E at the end does nothing", {Type("ab"), Press(Ctrl('E'))}, "ab", 2, Overwrite, 0},

      // "4.55 rates": 4 . 5 5 _ r a t e s
      {"Ctrl+Left inside a word goes to its start",
       Concat({{Type("4.55 rates")}, Repeat(kLeft, 3), {Press(kCtrlLeft)}}), "4.55 rates", 5,
       Overwrite, 0},
      {"Ctrl+Left at a word's start goes to the previous word",
       Concat({{Type("4.55 rates")}, Repeat(kLeft, 5), {Press(kCtrlLeft)}}), "4.55 rates", 2,
       Overwrite, 0},
      {"Ctrl+Left twice from the end",
       {Type("4.55 rates"), Press(kCtrlLeft), Press(kCtrlLeft)},
       "4.55 rates",
       2,
       Overwrite,
       0},
      {"Ctrl+Left past a point to the line's start",
       Concat({{Type("4.55 rates")}, Repeat(kCtrlLeft, 4)}), "4.55 rates", 0, Overwrite, 0},
      {"Ctrl+Right from the 4 stops after the point",
       {Type("4.55 rates"), Press(kHome), Press(kCtrlRight)},
       "4.55 rates",
       2,
       Overwrite,
       0},
      {"Ctrl+Right to the next word, then the end",
       {Type("4.55 rates"), Press(kHome), Press(kCtrlRight), Press(kCtrlRight), Press(kCtrlRight),
        Press(kCtrlRight)},
       "4.55 rates",
       10,
       Overwrite,
       0},
      {"Ctrl+Right from inside separators",
       {Type("a -- b"), Press(kHome), Press(kRight), Press(kRight), Press(kCtrlRight)},
       "a -- b",
       5,
       Overwrite,
       0},
      // A signed char holds 128..255 as negative values: they must be
      // separators, not letters, and must not upset the classification.
      {"characters above 127 are not word characters",
       {Type("ab\xE9\xC4"
             "cd"),
        Press(kCtrlLeft), Press(kCtrlLeft)},
       "ab\xE9\xC4"
       "cd",
       0,
       Overwrite,
       0},
      {"Ctrl+Right over characters above 127",
       {Type("ab\xE9\xC4"
             "cd"),
        Press(kHome), Press(kCtrlRight)},
       "ab\xE9\xC4"
       "cd",
       4,
       Overwrite,
       0},

      {"Up, Down, PgUp, PgDn beep and change nothing",
       {Type("ab"), Press(kIns), Press(Ext(ExtendedKey::Up)), Press(Ext(ExtendedKey::Down)),
        Press(Ext(ExtendedKey::PageUp)), Press(Ext(ExtendedKey::PageDown))},
       "ab",
       2,
       Insert,
       4},
      {"Shift+Left is Left",
       {Type("ab"), Press(Ext(ExtendedKey::Left, kShift))},
       "ab",
       1,
       Overwrite,
       0},
      {"Ctrl+Shift+Left is Ctrl+Left",
       {Type("ab cd"), Press(Ext(ExtendedKey::Left, kShift | kCtrl))},
       "ab cd",
       3,
       Overwrite,
       0},
      {"Shift+Tab beeps",
       {Type("ab"), Press(Ext(ExtendedKey::Tab, kShift))},
       "ab",
       2,
       Overwrite,
       1},
  };
  ExpectEach(cases);
}

// The 255-character limit: every entry that would lengthen the line past it
// is refused whole with one bell; overwriting is not growth.
TEST(AnswerEditor, LengthLimit) {
  // What counts is the length the line would have afterwards. In overwrite mode with the cursor at
  // 252, three characters end at 255 and fit, while four would end at 256 and are refused. Tab
  // follows the same sum: from 250 it needs 6 spaces to reach 256 and is refused, from 247 it
  // needs one and fits, and from 240 inside a full line its 8 spaces only replace.
  const std::vector<EditCase> cases = {
      {"255th character accepted", Concat({TypeFilled(254), {Type("y")}}),
       k255.substr(0, 254) + "y", 255, Overwrite, 0},
      {"256th character beeps", Concat({TypeFilled(255), {Type("y")}}), k255, 255, Overwrite, 1},
      {"batch that would overflow is refused whole", Concat({TypeFilled(250), {Type("yyyyyy")}}),
       std::string(250, 'x'), 250, Overwrite, 1},
      {"batch that just fits", Concat({TypeFilled(250), {Type("yyyyy")}}),
       std::string(250, 'x') + "yyyyy", 255, Overwrite, 0},
      {"overwrite at the limit does not grow",
       Concat({TypeFilled(255), Repeat(kLeft, 3), {Type("abc")}}), std::string(252, 'x') + "abc",
       255, Overwrite, 0},
      {"overwrite batch counts only its growth",
       Concat({TypeFilled(255), Repeat(kLeft, 3), {Type("abcd")}}), k255, 252, Overwrite, 1},
      {"insert at the limit beeps and keeps insert mode",
       Concat({TypeFilled(255), {Press(kHome), Press(kIns), Type("a")}}), k255, 0, Insert, 1},
      {"Right at the end of a full line beeps",
       Concat({TypeFilled(255), {Press(kIns), Press(kRight)}}), k255, 255, Insert, 1},
      {"Right at the end of 254 characters appends", Concat({TypeFilled(254), {Press(kRight)}}),
       std::string(254, 'x') + " ", 255, Overwrite, 0},
      {"Tab that would overflow is refused whole", Concat({TypeFilled(250), {Press(kTab)}}),
       std::string(250, 'x'), 250, Overwrite, 1},
      {"Tab up to 248 fits", Concat({TypeFilled(247), {Press(kTab)}}), std::string(247, 'x') + " ",
       248, Overwrite, 0},
      {"Tab overwriting inside a full line",
       Concat({TypeFilled(255), Repeat(kLeft, 15), {Press(kTab)}}),
       std::string(240, 'x') + std::string(8, ' ') + std::string(7, 'x'), 248, Overwrite, 0},
      {"Tab overwriting the last 7 of a full line would grow it",
       Concat({TypeFilled(255), Repeat(kLeft, 7), {Press(kTab)}}), k255, 248, Overwrite, 1},
  };
  ExpectEach(cases);
}

TEST(AnswerEditor, BatchWithAControlCharacterIsRefused) {
  Session run;
  run.Do(Type("ab"));
  // The batch is refused whole: the "c" before the carriage return is not entered either. An empty
  // batch is no mistake, so it is ignored without a bell.
  EXPECT_EQ(run.editor.Enter("c\rd"), EditOutcome::Beep);
  EXPECT_EQ(run.editor.line(), "ab");
  EXPECT_EQ(run.editor.cursor(), 2u);
  EXPECT_EQ(run.editor.Enter(""), EditOutcome::Ignored);
}

// The mode and the outcome after each key, starting in insert mode with the
// cursor inside "ab cd" (at the space).
TEST(AnswerEditor, ModeAndOutcomeAfterEachKey) {
  // The outcome is what the caller acts on, and the mode is checked apart from it, since a key can
  // end insert mode without touching the line.
  struct Case {
    const char* name;
    Key key;
    EditorMode mode;
    EditOutcome outcome;
  };
  // Moving, erasing to the end or the whole line, Enter and Ctrl+C end insert mode; Del,
  // Backspace, Tab and ordinary characters keep it. Ctrl+J leaves the line alone but counts as
  // Edited, because the mode changes. Keys that are ignored, beep or toggle the label row leave
  // the mode as it is.
  const std::vector<Case> cases = {
      {"Enter", kEnter, Overwrite, EditOutcome::Submit},
      {"Ctrl+J", kLineFeed, Overwrite, EditOutcome::Edited},
      {"Ctrl+C", Ctrl('C'), Overwrite, EditOutcome::Break},
      {"Esc", kEsc, Overwrite, EditOutcome::Edited},
      {"Ctrl+U", Ctrl('U'), Overwrite, EditOutcome::Edited},
      {"Ctrl+E", Ctrl('E'), Overwrite, EditOutcome::Edited},
      {"Home", kHome, Overwrite, EditOutcome::Edited},
      {"End", kEnd, Overwrite, EditOutcome::Edited},
      {"Left", kLeft, Overwrite, EditOutcome::Edited},
      {"Right", kRight, Overwrite, EditOutcome::Edited},
      {"Ctrl+Left", kCtrlLeft, Overwrite, EditOutcome::Edited},
      {"Ctrl+Right", kCtrlRight, Overwrite, EditOutcome::Edited},
      {"Ins", kIns, Overwrite, EditOutcome::Edited},
      {"Del", kDel, Insert, EditOutcome::Edited},
      {"Tab", kTab, Insert, EditOutcome::Edited},
      {"Backspace", kBackspace, Insert, EditOutcome::Edited},
      {"ordinary character", Key::Char('q'), Insert, EditOutcome::Edited},
      {"Ctrl+T", Ctrl('T'), Insert, EditOutcome::ToggleLabelRow},
      {"F1", Ext(ExtendedKey::F1), Insert, EditOutcome::Ignored},
      {"F12", Ext(ExtendedKey::F12), Insert, EditOutcome::Ignored},
      {"Ctrl+Enter", Ext(ExtendedKey::Enter, kCtrl), Overwrite, EditOutcome::Edited},
      {"Up", Ext(ExtendedKey::Up), Insert, EditOutcome::Beep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session run;
    // Ins has to come last, as each Left would end insert mode again. Three steps left from 5 put
    // the cursor at 2, where there is text on both sides, so that the moves and deletions have
    // something to do.
    run.Do({Type("ab cd"), Press(kLeft), Press(kLeft), Press(kLeft), Press(kIns)});
    // If the setup did not reach insert mode, the modes expected below would prove nothing, so the
    // test stops here.
    ASSERT_EQ(run.editor.mode(), Insert);
    EXPECT_EQ(run.editor.Apply(c.key), c.outcome);
    EXPECT_EQ(run.editor.mode(), c.mode);
  }
}

TEST(AnswerEditor, KeysThatChangeNothingAreIgnored) {
  // The setup is run first and only the outcome of the last key is checked.
  struct Case {
    const char* name;
    std::vector<Step> setup;
    Key key;
  };
  // The editor is in overwrite mode in each of these. That matters for Ctrl+J, which is Edited
  // when it ends insert mode and Ignored when there is no insert mode to end.
  const std::vector<Case> cases = {
      {"Ctrl+J in overwrite mode", {Type("ab")}, kLineFeed},
      {"Left at the start", {Type("ab"), Press(kHome)}, kLeft},
      {"Del at the end", {Type("ab")}, kDel},
      {"Backspace on an empty line", {}, kBackspace},
      {"Home at the start", {}, kHome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session run;
    run.Do(c.setup);
    // Ignored differs from Beep: the key has a meaning but nothing to do here, so the user hears
    // nothing.
    EXPECT_EQ(run.editor.Apply(c.key), EditOutcome::Ignored);
  }
}

TEST(AnswerEditor, CtrlCLeavesTheCursorAtTheEnd) {
  Session run;
  // The cursor is put at the start, since at the end the move to 3 could not be seen.
  run.Do({Type("abc"), Press(kHome), Press(kIns)});
  EXPECT_EQ(run.editor.Apply(Ctrl('C')), EditOutcome::Break);
  EXPECT_EQ(run.editor.line(), "abc");
  EXPECT_EQ(run.editor.cursor(), 3u);
}

TEST(AnswerEditor, CtrlTChangesNothingInTheLine) {
  Session run;
  // Cursor and mode are both moved off their usual values first, so that a reset of either would
  // show.
  run.Do({Type("abc"), Press(kLeft), Press(kIns)});
  EXPECT_EQ(run.editor.Apply(Ctrl('T')), EditOutcome::ToggleLabelRow);
  EXPECT_EQ(run.editor.line(), "abc");
  EXPECT_EQ(run.editor.cursor(), 2u);
  EXPECT_EQ(run.editor.mode(), Insert);
}

// Both spellings of every row act alike, from several starting states.
TEST(AnswerEditor, BothSpellingsActAlike) {
  // Two keys that must have the same effect; each is applied to an editor of its own.
  struct Pair {
    const char* name;
    Key a;
    Key b;
  };
  // Ctrl+I, Ctrl+M and Ctrl+H have the codes 9, 13 and 8, so here they are the very same key as
  // Tab, Enter and Backspace. The other pairs are different keys that the editor itself must treat
  // alike, such as an extended key and a control character, or a key with and without Shift.
  const std::vector<Pair> pairs = {
      {"Esc / Ctrl+U", kEsc, Ctrl('U')},
      {"Ctrl+E / Ctrl+End", Ctrl('E'), kCtrlEnd},
      {"Home / Ctrl+K", kHome, Ctrl('K')},
      {"End / Ctrl+N", kEnd, Ctrl('N')},
      {"Left / Ctrl+]", kLeft, Ctrl(']')},
      {"Right / Ctrl+\\", kRight, Ctrl('\\')},
      {"Ctrl+Left / Ctrl+B", kCtrlLeft, Ctrl('B')},
      {"Ctrl+Right / Ctrl+F", kCtrlRight, Ctrl('F')},
      {"Ins / Ctrl+R", kIns, Ctrl('R')},
      {"Tab / Ctrl+I", kTab, Ctrl('I')},
      {"Enter / Ctrl+M", kEnter, Ctrl('M')},
      {"Backspace / Ctrl+H", kBackspace, Ctrl('H')},
      {"Backspace / Shift+Backspace", kBackspace, Ext(ExtendedKey::Backspace, kShift)},
      {"Enter / Shift+Enter", kEnter, Ext(ExtendedKey::Enter, kShift)},
      {"Del / Shift+Del", kDel, Ext(ExtendedKey::Delete, kShift)},
      {"Home / Shift+Home", kHome, Ext(ExtendedKey::Home, kShift)},
      {"Right / Shift+Right", kRight, Ext(ExtendedKey::Right, kShift)},
      {"Ins / Shift+Ins", kIns, Ext(ExtendedKey::Insert, kShift)},
  };
  // At an edge of the line many keys do nothing, so a pair could agree there by chance. The start
  // inside "rates", with the cursor at 7 and insert mode on, lets a difference in movement,
  // deletion or mode show.
  const std::vector<std::pair<const char*, std::vector<Step>>> starts = {
      {"empty", {}},
      {"inside a word, insert mode",
       Concat({{Type("4.55 rates")}, Repeat(kLeft, 3), {Press(kIns)}})},
      {"at the start", {Type("4.55 rates"), Press(kHome)}},
      {"at the end", {Type("4.55 rates")}},
  };
  for (const Pair& p : pairs) {
    for (const auto& [start, setup] : starts) {
      SCOPED_TRACE(std::string(p.name) + ", " + start);
      // Two editors are brought to the same state, because applying the first key would change
      // what the second one starts from.
      Session a, b;
      a.Do(setup);
      b.Do(setup);
      const EditOutcome oa = a.editor.Apply(p.a);
      const EditOutcome ob = b.editor.Apply(p.b);
      // Two keys without any meaning would also act alike, so agreement counts only if neither
      // beeps.
      EXPECT_NE(oa, EditOutcome::Beep);
      EXPECT_EQ(oa, ob);
      EXPECT_EQ(a.editor.line(), b.editor.line());
      EXPECT_EQ(a.editor.cursor(), b.editor.cursor());
      EXPECT_EQ(a.editor.mode(), b.editor.mode());
    }
  }
}

// Keys without a meaning beep and leave line, cursor and mode as they were.
TEST(AnswerEditor, KeysWithoutMeaningBeep) {
  // A modifier can take a key's meaning away: Home moves but Ctrl+Home beeps, F1 is ignored but
  // Shift+F1 beeps, and 21, which is Ctrl+U, erases nothing when it comes with Alt. The plain
  // codes 0, 7, 12, 30 and 31 are control characters that are neither commands nor text.
  const std::vector<std::pair<const char*, Key>> keys = {
      {"Up", Ext(ExtendedKey::Up)},
      {"Down", Ext(ExtendedKey::Down)},
      {"PgUp", Ext(ExtendedKey::PageUp)},
      {"PgDn", Ext(ExtendedKey::PageDown)},
      {"Shift+Up", Ext(ExtendedKey::Up, kShift)},
      {"Ctrl+Home", Ext(ExtendedKey::Home, kCtrl)},
      {"Ctrl+Del", Ext(ExtendedKey::Delete, kCtrl)},
      {"Alt+Left", Ext(ExtendedKey::Left, kAlt)},
      {"Ctrl+Alt+Right", Ext(ExtendedKey::Right, kCtrl | kAlt)},
      {"Shift+F1", Ext(ExtendedKey::F1, kShift)},
      {"Ctrl+F5", Ext(ExtendedKey::F5, kCtrl)},
      {"Shift+Tab", Ext(ExtendedKey::Tab, kShift)},
      {"Alt+Enter", Ext(ExtendedKey::Enter, kAlt)},
      {"Alt+Backspace", Ext(ExtendedKey::Backspace, kAlt)},
      {"Alt+x", Key::AltChar('x')},
      {"Alt+Ctrl+U", Key::AltChar(21)},
      {"Unknown", Ext(ExtendedKey::Unknown)},
      {"Ctrl+@", Key::Char(0)},
      {"Ctrl+G", Ctrl('G')},
      {"Ctrl+L", Ctrl('L')},
      {"Ctrl+^", Key::Char(30)},
      {"Ctrl+_", Key::Char(31)},
  };
  for (const auto& [name, key] : keys) {
    SCOPED_TRACE(name);
    Session run;
    // The cursor stands at 3, inside the line, and insert mode is on, so that a key which wrongly
    // moved, deleted or ended insert mode would be noticed.
    run.Do({Type("ab cd"), Press(kLeft), Press(kLeft), Press(kIns)});
    EXPECT_EQ(run.editor.Apply(key), EditOutcome::Beep);
    EXPECT_EQ(run.editor.line(), "ab cd");
    EXPECT_EQ(run.editor.cursor(), 3u);
    EXPECT_EQ(run.editor.mode(), Insert);
  }
}

TEST(AnswerEditor, OrdinaryCharacters) {
  // The control codes that are entered as text. Of the 32 codes below the blank, these 11 are
  // ordinary, 0, 7, 12, 30 and 31 beep, and the other 16 are editing commands. A control character
  // that gains a command must leave this list.
  const std::string ordinaryControls = {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26};
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    // From 32 upward all codes are ordinary, 127 and the upper half included. Only the lower ones
    // are looked up in the list.
    const bool expected =
        code >= 32 || ordinaryControls.find(static_cast<char>(code)) != std::string::npos;
    EXPECT_EQ(AnswerEditor::IsOrdinary(Key::Char(static_cast<std::uint8_t>(code))), expected);
  }
  // The code alone does not decide: 'a' is ordinary by itself but not with Alt, and an extended
  // key is no character at all.
  EXPECT_FALSE(AnswerEditor::IsOrdinary(Key::AltChar('a')));
  EXPECT_FALSE(AnswerEditor::IsOrdinary(Ext(ExtendedKey::Home)));
}

}  // namespace
}  // namespace morvel::dialogue
