// What a terminal sends on its own (control strings, mouse and focus
// events, replies and reports, C1 controls): dropped whole, so that none of
// it reaches an answer as characters or as a beep, and the keys around it are
// kept. Also where such a string ends when its terminator never comes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/console/key_decoder_test_support.h"

namespace morvel::console {
namespace {

using E = ExtendedKey;
using std::chrono::milliseconds;

constexpr Key kEsc = Key::Char(kEscape);

struct Report {
  const char* what;
  std::string bytes;
};

void PrintTo(const Report& r, std::ostream* os) { *os << r.what << ": " << Visible(r.bytes); }

class TerminalReports : public testing::TestWithParam<Report> {};

// Between two typed characters, in one read, it leaves exactly those two.
TEST_P(TerminalReports, GiveNoKeyBetweenTypedOnes) {
  KeyDecoder decoder;
  decoder.Feed("a" + GetParam().bytes + "b");
  // Complete: known at its last byte, nothing left to wait for.
  EXPECT_FALSE(decoder.HoldsPartial());
  EXPECT_EQ(TakeAll(decoder), (std::vector<Key>{Ch('a'), Ch('b')}));
}

// However the reads cut it.
TEST_P(TerminalReports, GiveNoKeyInAnyTwoReadsOrByteByByte) {
  const std::string bytes = "a" + GetParam().bytes + "b";
  const std::vector<Key> expected = {Ch('a'), Ch('b')};
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut));
    KeyDecoder decoder;
    decoder.Feed(bytes.substr(0, cut));
    decoder.Idle(kDefaultEscapeWait - milliseconds(1));
    decoder.Feed(bytes.substr(cut));
    EXPECT_EQ(TakeAll(decoder), expected);
  }
  KeyDecoder decoder;
  for (char c : bytes) decoder.Feed(std::string(1, c));
  EXPECT_EQ(TakeAll(decoder), expected);
}

INSTANTIATE_TEST_SUITE_P(
    ControlStrings, TerminalReports,
    testing::Values(Report{"OSC 11 reply, BEL", "\x1b]11;rgb:0000/0000/0000\x07"},
                    Report{"OSC 11 reply, ST", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\"},
                    Report{"OSC, C1 ST", "\x1b]10;rgb:0/0/0\xc2\x9c"},
                    Report{"C1 OSC",
                           "\xc2\x9d"
                           "0;title\x07"},
                    Report{"OSC with UTF-8 text", "\x1b]2;caf\xc3\xa9 \xe2\x82\xac\x07"},
                    Report{"DCS reply to DECRQSS", "\x1bP1$r0m\x1b\\"},
                    Report{"C1 DCS, C1 ST",
                           "\xc2\x90"
                           "1$r0m\xc2\x9c"},
                    Report{"DCS reply to XTGETTCAP", "\x1bP1+r544e=787465726d\x1b\\"},
                    Report{"DCS with control characters", "\x1bPa\rb\nc\x7f\x01\x1b\\"},
                    Report{"DCS with a C1 byte that is no ST",
                           "\x1bPa\xc2\x9b"
                           "A\x1b\\"},
                    Report{"APC", "\x1b_Gi=1;OK\x1b\\"}, Report{"C1 APC", "\xc2\x9fGi=1\x07"},
                    Report{"PM", "\x1b^private\x1b\\"}, Report{"C1 PM", "\xc2\x9eprivate\x07"},
                    Report{"SOS", "\x1bXsome text\x1b\\"}, Report{"C1 SOS", "\xc2\x98x\x07"},
                    Report{"empty OSC", "\x1b]\x07"}, Report{"empty DCS", "\x1bP\x1b\\"}));

INSTANTIATE_TEST_SUITE_P(MouseAndFocus, TerminalReports,
                         testing::Values(Report{"X10 mouse", "\x1b[M !!"},
                                         Report{"X10 mouse, far cell", "\x1b[M#\xff\xff"},
                                         Report{"X10 mouse, C1 CSI", "\xc2\x9bM !!"},
                                         Report{"SGR mouse press", "\x1b[<0;10;20M"},
                                         Report{"SGR mouse release", "\x1b[<0;10;20m"},
                                         Report{"SGR mouse wheel", "\x1b[<64;1;1M"},
                                         Report{"decimal mouse", "\x1b[32;10;20M"},
                                         Report{"focus in", "\x1b[I"},
                                         Report{"focus out", "\x1b[O"}));

INSTANTIATE_TEST_SUITE_P(
    Replies, TerminalReports,
    testing::Values(Report{"cursor position", "\x1b[12;40R"},
                    Report{"cursor position, row 1", "\x1b[1;80R"},
                    Report{"cursor position, home", "\x1b[1;1R"},
                    Report{"cursor position, row 1, column 17", "\x1b[1;17R"},
                    Report{"cursor position, row 2, column 5", "\x1b[2;5R"},
                    Report{"extended cursor position", "\x1b[?12;40;1R"},
                    Report{"C1 cursor position",
                           "\xc2\x9b"
                           "12;40R"},
                    Report{"primary device attributes", "\x1b[?62;1;6c"},
                    Report{"primary device attributes, C1 CSI", "\xc2\x9b?1;2c"},
                    Report{"secondary device attributes", "\x1b[>41;354;0c"},
                    Report{"mode report", "\x1b[?1;2$y"}, Report{"ANSI mode report", "\x1b[2;1$y"},
                    Report{"status report", "\x1b[0n"}, Report{"window size", "\x1b[8;25;80t"},
                    Report{"keyboard flags", "\x1b[?1u"}, Report{"paste start", "\x1b[200~"},
                    Report{"paste end", "\x1b[201~"}, Report{"an intermediate byte", "\x1b[2 q"},
                    Report{"a parameter after an intermediate", "\x1b[ 1q"}));

INSTANTIATE_TEST_SUITE_P(C1Controls, TerminalReports,
                         testing::Values(Report{"U+0080", "\xc2\x80"}, Report{"NEL", "\xc2\x85"},
                                         Report{"ST alone", "\xc2\x9c"},
                                         Report{"empty C1 APC", "\xc2\x9f\x07"}));

// A C1 CSI or SS3 in UTF-8 begins the same sequences as ESC [ and ESC O.
TEST(C1Introducers, AreTheTwoByteEscapes) {
  const struct {
    std::string bytes;
    Key key;
  } cases[] = {
      {"\xc2\x9b"
       "A",
       Key::Ext(E::Up)},
      {"\xc2\x9b"
       "1;5D",
       Key::Ext(E::Left, kCtrl)},
      {"\xc2\x9b"
       "3~",
       Key::Ext(E::Delete)},
      {"\xc2\x9b"
       "97;5u",
       Key::Char(1)},
      {"\xc2\x9b[A", Key::Ext(E::F1)},
      {"\xc2\x8f"
       "P",
       Key::Ext(E::F1)},
      {"\xc2\x9b"
       "25~",
       kUnknownKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Visible(c.bytes));
    EXPECT_EQ(DecodeAll(c.bytes), std::vector<Key>{c.key});
  }
}

// xterm's Ctrl+F3 is CSI 1;5 R, which is also a report of the cursor at row
// 1, column 5. The program never asks where the cursor is: CSI 1;m R with an
// xterm modifier number is F3, and every other row;col R a report.
TEST(CursorReportOrF3, ModifierNumbersAfterRowOneAreF3) {
  const struct {
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b[1;2R", {Key::Ext(E::F3, kShift)}},
      {"\x1b[1;5R", {Key::Ext(E::F3, kCtrl)}},
      {"\x1b[1;8R", {Key::Ext(E::F3, kCtrl | kAlt | kShift)}},
      {"\x1b[1;16R", {Key::Ext(E::F3, kCtrl | kAlt | kShift)}},  // Meta is no modifier here
      {"\x1b[R", {Key::Ext(E::F3)}},
      {"\x1b[5R", {Key::Ext(E::F3, kCtrl)}},
      {"\x1b[1;1R", {}},
      {"\x1b[1;17R", {}},
      {"\x1b[2;5R", {}},
      {"\x1b[25;80R", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Visible(c.bytes));
    EXPECT_EQ(DecodeAll(c.bytes), c.keys);
  }
}

// Where a string ends without its terminator, or a report is cut short.
struct Ending {
  const char* what;
  std::string bytes;
  std::vector<Key> keys;  // with the keyboard idle for the timeout at the end
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.what << ": " << Visible(e.bytes); }

class StringEnds : public testing::TestWithParam<Ending> {};

TEST_P(StringEnds, AndTheKeysAfterItAreKept) {
  EXPECT_EQ(DecodeAll(GetParam().bytes), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Breaks, StringEnds,
                         testing::Values(
                             // Ctrl+C is a break, and never part of a string.
                             Ending{"Ctrl+C", "\x1b]11;rgb\x03x", {Key::Char(kCtrlC), Ch('x')}},
                             Ending{"Ctrl+C in a DCS", "\x1bP1$r\x03", {Key::Char(kCtrlC)}},
                             // An ESC that is no ST begins what follows.
                             Ending{"ESC [", "\x1b]11;rgb\x1b[A", {Key::Ext(E::Up)}},
                             Ending{"ESC ESC", "\x1bPab\x1b\x1b[A", {Key::Ext(E::Up, kAlt)}},
                             Ending{"ESC then a new string", "\x1b]1;a\x1b]2;b\x07x", {Ch('x')}},
                             Ending{"CAN", "\x1bPabc\x18x", {Ch('x')}},
                             Ending{"SUB", "\x1b_abc\x1ax", {Ch('x')}},
                             // The one string per introducer: a BEL after it is typed again.
                             Ending{"BEL after the string", "\x1b]0;t\x07\x07", {Key::Char(7)}}));

INSTANTIATE_TEST_SUITE_P(
    AtTheTimeout, StringEnds,
    testing::Values(Ending{"unterminated OSC", "\x1b]11;rgb:00", {}},
                    Ending{"unterminated C1 DCS",
                           "\xc2\x90"
                           "1$r",
                           {}},
                    Ending{"an ESC held as ST's first byte", "\x1b]1;x\x1b", {}},
                    Ending{"a C2 held as C1 ST's first byte", "\x1bPx\xc2", {}},
                    Ending{"an X10 report cut short", "\x1b[M !", {}},
                    Ending{"an X10 report broken by Enter", "\x1b[M \r", {Ch('\r')}},
                    // The introducers alone are the Alt keys they always were; the C1
                    // forms alone are nothing.
                    Ending{"ESC ] alone", "\x1b]", {Key::AltChar(']')}},
                    Ending{"ESC P alone", "\x1bP", {Key::AltChar('P')}},
                    Ending{"ESC _ alone", "\x1b_", {Key::AltChar('_')}},
                    Ending{"ESC ^ alone", "\x1b^", {Key::AltChar('^')}},
                    Ending{"ESC X alone", "\x1bX", {Key::AltChar('X')}},
                    Ending{"ESC ] and ESC alone", "\x1b]\x1b", {}},
                    Ending{"ESC ESC ] alone", "\x1b\x1b]", {kEsc, Key::AltChar(']')}},
                    Ending{"C1 OSC alone", "\xc2\x9d", {}}, Ending{"C1 CSI alone", "\xc2\x9b", {}},
                    Ending{"C1 SS3 alone", "\xc2\x8f", {}},
                    Ending{"ESC then a C1 CSI",
                           "\x1b\xc2\x9b"
                           "A",
                           {kEsc, Key::Ext(E::Up)}}));

std::string Repeated(char c, std::size_t n) { return std::string(n, c); }

// A string is dropped to its terminator however long it runs (a clipboard
// reply, OSC 52, is kilobytes of base64); one without a terminator ends at
// CAN, SUB, Ctrl+C or when the keyboard goes idle, never at a length.
INSTANTIATE_TEST_SUITE_P(
    HoweverLong, StringEnds,
    testing::Values(
        Ending{"OSC 52 of 280 bytes", "\x1b]52;c;" + Repeated('Q', 280) + "\x07x", {Ch('x')}},
        Ending{
            "OSC of 5000 bytes with ST", "\x1b]52;c;" + Repeated('Q', 5000) + "\x1b\\x", {Ch('x')}},
        Ending{"C1 DCS of 100000 bytes",
               "\xc2\x90" + Repeated('1', 100000) + "\xc2\x9c\r",
               {Ch('\r')}},
        Ending{"unterminated, cancelled",
               "\x1b]52;c;" + Repeated('Q', 3000) + "\x18xy",
               {Ch('x'), Ch('y')}},
        Ending{"unterminated, broken off",
               "\x1bP" + Repeated('q', 3000) + "\x03",
               {Key::Char(kCtrlC)}},
        Ending{"unterminated, at the pause", "\x1b]52;c;" + Repeated('Q', 3000), {}}));

// Read in pieces as a link delivers it, a long string keeps nothing: not its
// bytes, nor a count of them.
TEST(LongString, HoldsNothingWhileItIsDropped) {
  KeyDecoder decoder;
  decoder.Feed("4\x1b]52;c;");
  for (int read = 0; read < 200; ++read) {
    decoder.Feed(Repeated('Q', 1000));
    ASSERT_EQ(decoder.HeldBytes(), 0u) << "after read " << read;
    decoder.Idle(kDefaultEscapeWait - milliseconds(1));
  }
  decoder.Feed("\x1b");
  EXPECT_EQ(decoder.HeldBytes(), 1u) << "the first byte of ST, until its second comes";
  decoder.Feed("\\2");
  EXPECT_EQ(TakeAll(decoder), (std::vector<Key>{Ch('4'), Ch('2')}));
  EXPECT_FALSE(decoder.HoldsPartial());
}

TEST(UnterminatedString, EndsWhenTheKeyboardGoesIdle) {
  KeyDecoder decoder;
  decoder.Feed("\x1b]11;rgb:0000/");
  EXPECT_TRUE(decoder.HoldsPartial()) << "the caller must time it";
  EXPECT_EQ(decoder.HeldBytes(), 0u) << "a string's bytes are dropped as they come";
  decoder.Idle(kDefaultEscapeWait - milliseconds(1));
  // Still inside the string: more of it comes within the timeout.
  decoder.Feed("0000/0000");
  EXPECT_EQ(decoder.Take(), std::nullopt);
  decoder.Idle(kDefaultEscapeWait);
  EXPECT_FALSE(decoder.HoldsPartial());
  EXPECT_EQ(decoder.Take(), std::nullopt);
  // Typed after the pause: keys again, a BEL included.
  decoder.Feed("5\x07");
  EXPECT_EQ(TakeAll(decoder), (std::vector<Key>{Ch('5'), Key::Char(7)}));
}

// Alt+Shift+P is ESC P, a DCS's introducer: followed within the timeout it is
// taken as one, as a terminal's reply comes.
TEST(IntroducerTypedAsAlt, IsAStringWhenBytesFollowAtOnce) {
  KeyDecoder decoder;
  decoder.Feed("\x1bP");
  decoder.Idle(kDefaultEscapeWait - milliseconds(1));
  decoder.Feed("1$r0m\x1b\\");
  EXPECT_FALSE(decoder.HoldsPartial());
  EXPECT_EQ(decoder.Take(), std::nullopt);
  decoder.Feed("\x1bP");
  decoder.Idle(kDefaultEscapeWait);
  EXPECT_EQ(TakeAll(decoder), std::vector<Key>{Key::AltChar('P')});
}

TEST(Clear, EndsAnOpenString) {
  KeyDecoder decoder;
  decoder.Feed("\x1b]11;rgb");
  decoder.Clear();
  EXPECT_FALSE(decoder.HoldsPartial());
  decoder.Feed("5\x07");
  EXPECT_EQ(TakeAll(decoder), (std::vector<Key>{Ch('5'), Key::Char(7)}));
}

}  // namespace
}  // namespace morvel::console
