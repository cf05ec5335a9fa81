// The decoder over a stream: inputs that make several keys, reads that split
// sequences, the lone Esc's timeout, broken sequences and forgetting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/console/key_decoder_test_support.h"

namespace morvel::console {
namespace {

using E = ExtendedKey;
using std::chrono::milliseconds;

// An Esc that turns out to stand alone is expected as a plain character key, not as an
// ExtendedKey.
constexpr Key kEsc = Key::Char(kEscape);

// One row is a whole input and the full list of keys it must give. The lists are compared as
// wholes, so a missing key, an extra one or a changed order fails the row.
struct Stream {
  std::string bytes;
  // In the order typed. Input that names no key still has its place here as kUnknownKey.
  std::vector<Key> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Stream. The bytes go through Visible because most rows hold control characters.
void PrintTo(const Stream& s, std::ostream* os) {
  *os << Visible(s.bytes) << "-> " << testing::PrintToString(s.keys);
}

// Holds no decoder: each row is decoded from a fresh start, so rows can be added or reordered
// freely.
class KeyStreams : public testing::TestWithParam<Stream> {};

TEST_P(KeyStreams, DecodeWithTimeoutAtEnd) {
  // The idle timeout at the end is what settles input that could still go on: a row of just ESC
  // gives its key only then. Rows whose last byte completes a key are not changed by it.
  EXPECT_EQ(DecodeAll(GetParam().bytes), GetParam().keys);
}

// Cursor keys in both modes are mixed with typed characters to show where one key stops and the
// next starts. In the last row five bytes make four keys: C3 A9 joins into 3 * 64 + 41 = 233,
// which is 0xE9, and 7F comes out as '\b'.
INSTANTIATE_TEST_SUITE_P(
    Typing, KeyStreams,
    testing::Values(Stream{"ab\x1b[Dc\r", {Ch('a'), Ch('b'), Key::Ext(E::Left), Ch('c'), Ch('\r')}},
                    Stream{"\x1bOA\x1b[B\x1b[1;5C",
                           {Key::Ext(E::Up), Key::Ext(E::Down), Key::Ext(E::Right, kCtrl)}},
                    Stream{"4.\xc3\xa9\x7f", {Ch('4'), Ch('.'), Key::Char(0xE9), Ch('\b')}}));

// An Esc on its own, or held back by what follows it, when the keyboard then
// goes quiet.
INSTANTIATE_TEST_SUITE_P(
    EscapeAtTimeout, KeyStreams,
    testing::Values(Stream{"\x1b", {kEsc}}, Stream{"\x1b\x1b", {kEsc, kEsc}},
                    Stream{"\x1b\x1b\x1b", {kEsc, kEsc, kEsc}},
                    Stream{"\x1b\x1bx", {kEsc, Key::AltChar('x')}},
                    Stream{"\x1b\x1b\x1b[A", {kEsc, Key::Ext(E::Up, kAlt)}},
                    Stream{"\x1b\x1b[", {kEsc, Key::AltChar('[')}},
                    Stream{"\x1b[", {Key::AltChar('[')}}, Stream{"\x1bO", {Key::AltChar('O')}},
                    Stream{"x\x1b", {Ch('x'), kEsc}},
                    // Ctrl+C is a break: an Esc just before it never absorbs it.
                    Stream{"\x1b\x03", {kEsc, Key::Char(kCtrlC)}}));

// Incomplete at the timeout: one Unknown, never its bytes as characters.
INSTANTIATE_TEST_SUITE_P(
    IncompleteAtTimeout, KeyStreams,
    testing::Values(Stream{"\x1b[1;", {kUnknownKey}}, Stream{"\x1b[1;5", {kUnknownKey}},
                    Stream{"\x1b[[", {kUnknownKey}}, Stream{"\x1bO1;", {kUnknownKey}},
                    Stream{"\x1b\x1b[1;", {kUnknownKey}}, Stream{"\xc3", {kUnknownKey}},
                    Stream{"\xe2\x82", {kUnknownKey}}, Stream{"\x1b\xc3", {kUnknownKey}},
                    Stream{"\xc3\xa9\xc3", {Key::Char(0xE9), kUnknownKey}}));

// A sequence broken by a byte outside its grammar: one Unknown for what came
// before, and the byte is decoded as what it is.
INSTANTIATE_TEST_SUITE_P(BrokenSequences, KeyStreams,
                         testing::Values(Stream{"\x1b[1;\x01", {kUnknownKey, Key::Char(1)}},
                                         Stream{"\x1b[1;5\x1b[A", {kUnknownKey, Key::Ext(E::Up)}},
                                         Stream{"\x1b[12\r", {kUnknownKey, Ch('\r')}},
                                         Stream{"\x1b[3\x7f", {kUnknownKey, Ch('\b')}},
                                         Stream{"\x1b[1\xc3\xa9", {kUnknownKey, Key::Char(0xE9)}},
                                         Stream{"\x1b[[\r", {kUnknownKey, Ch('\r')}},
                                         Stream{"\x1bO1;\x7f", {kUnknownKey, Ch('\b')}},
                                         Stream{"\x1bO\x01", {Key::AltChar('O'), Key::Char(1)}},
                                         Stream{"\x1bO\x1b", {Key::AltChar('O'), kEsc}},
                                         Stream{"\x1b\x1b[1\r", {kUnknownKey, Ch('\r')}}));

// Invalid UTF-8: one Unknown per bad sequence, and the keys after it kept.
INSTANTIATE_TEST_SUITE_P(InvalidUtf8, KeyStreams,
                         testing::Values(Stream{"\x80\x80"
                                                "a",
                                                {kUnknownKey, kUnknownKey, Ch('a')}},
                                         Stream{"\xc3"
                                                "a",
                                                {kUnknownKey, Ch('a')}},
                                         Stream{"\xe2\x82"
                                                "a",
                                                {kUnknownKey, Ch('a')}},
                                         Stream{"\xf0\x9f\x98\r", {kUnknownKey, Ch('\r')}},
                                         Stream{"\xc3\x1b[A", {kUnknownKey, Key::Ext(E::Up)}},
                                         Stream{"\xc3\xc3\xa9", {kUnknownKey, Key::Char(0xE9)}},
                                         Stream{"\xe0\x80\xaf"
                                                "b",
                                                {kUnknownKey, Ch('b')}},
                                         Stream{"\x1b\x80"
                                                "a",
                                                {kUnknownKey, Ch('a')}},
                                         Stream{"\x1b\xc3"
                                                "a",
                                                {kUnknownKey, Ch('a')}}));

// Pads a sequence to an exact length. ESC [ is 2 bytes and "1;5D" is 4, so 26 zeros make 32 bytes,
// still taken as Ctrl+Left, since leading zeros leave the parameter at 1. With 27 zeros it is 33
// bytes and refused.
std::string Repeated(char c, std::size_t n) { return std::string(n, c); }

// The longest sequence taken whole is kMaxSequenceLength bytes; one byte more
// and it is refused, its tail dropped up to its final byte.
INSTANTIATE_TEST_SUITE_P(
    OverlongSequences, KeyStreams,
    testing::Values(Stream{"\x1b[" + Repeated('0', 26) + "1;5D", {Key::Ext(E::Left, kCtrl)}},
                    Stream{"\x1b[" + Repeated('0', 27) + "1;5D", {kUnknownKey}},
                    Stream{"\x1b[" + Repeated('9', 100) + "~x", {kUnknownKey, Ch('x')}},
                    Stream{"\x1b[" + Repeated('9', 100) + "\rx", {kUnknownKey, Ch('\r'), Ch('x')}},
                    Stream{"\x1bO" + Repeated(';', 40) + "Ax", {kUnknownKey, Ch('x')}},
                    Stream{"\x1b\x1b[" + Repeated('1', 40) + "~", {kUnknownKey}},
                    Stream{"\x1b[" + Repeated('1', 40), {kUnknownKey}}));

// Every way of cutting a sequence into reads gives the same keys as one read.
class SplitReads : public testing::TestWithParam<std::string> {};

TEST_P(SplitReads, AnyTwoReadsDecodeAsOne) {
  const std::string bytes = GetParam() + "x";
  const std::vector<Key> whole = DecodeAll(bytes);
  ASSERT_EQ(whole.size(), 2u);
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut));
    KeyDecoder decoder;
    decoder.Feed(bytes.substr(0, cut));
    decoder.Idle(kDefaultEscapeWait - milliseconds(1));
    decoder.Feed(bytes.substr(cut));
    EXPECT_FALSE(decoder.HoldsPartial());
    EXPECT_EQ(TakeAll(decoder), whole);
  }
}

// Here the decoder has to keep its place across every byte boundary in a single run, where the
// test above crosses just one. TakeAll needs no timeout first, because the x ends the input
// cleanly.
TEST_P(SplitReads, ByteByByteDecodesAsOne) {
  const std::string bytes = GetParam() + "x";
  KeyDecoder decoder;
  for (char c : bytes) decoder.Feed(std::string(1, c));
  EXPECT_EQ(TakeAll(decoder), DecodeAll(bytes));
}

// The rows differ in what has to be remembered between reads: parameters, a leading ESC for Alt,
// the second bracket of the Linux console, UTF-8 bytes, sub-fields. The euro sign gives
// kUnknownKey, which still counts as one key.
INSTANTIATE_TEST_SUITE_P(Sequences, SplitReads,
                         testing::Values("\x1b[1;5D", "\x1b[27;5;13~", "\x1b\x1b[7^", "\x1bOP",
                                         "\x1b[[A", "\x1b[8$", "\xe2\x82\xac", "\x1b\xc3\xa9",
                                         "\x1b[97:65;5:1u"));

TEST(LoneEscape, WaitsForTheFullTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.HoldsPartial());
  decoder.Idle(kDefaultEscapeWait - milliseconds(1));
  EXPECT_EQ(decoder.Take(), std::nullopt);
  // Idle time is counted from the last byte, not added up.
  decoder.Idle(milliseconds(30));
  decoder.Idle(milliseconds(30));
  EXPECT_EQ(decoder.Take(), std::nullopt);
  EXPECT_TRUE(decoder.HoldsPartial());
  decoder.Idle(kDefaultEscapeWait);
  EXPECT_EQ(decoder.Take(), kEsc);
  EXPECT_EQ(decoder.Take(), std::nullopt);
  EXPECT_FALSE(decoder.HoldsPartial());
}

TEST(LoneEscape, BracketWithinTheTimeoutBeginsASequence) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  decoder.Idle(kDefaultEscapeWait - milliseconds(1));
  decoder.Feed("[");
  decoder.Idle(kDefaultEscapeWait - milliseconds(1));
  EXPECT_TRUE(decoder.HoldsPartial());
  decoder.Feed("A");
  EXPECT_EQ(TakeAll(decoder), std::vector<Key>{Key::Ext(E::Up)});
}

TEST(LoneEscape, BytesAfterTheTimeoutAreTheirOwnKeys) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  decoder.Idle(kDefaultEscapeWait);
  decoder.Feed("[A");
  EXPECT_EQ(TakeAll(decoder), (std::vector<Key>{kEsc, Ch('['), Ch('A')}));
}

// The wait is the decoder's own, as ESCDELAY set it.
TEST(LoneEscape, WaitsAsLongAsItWasToldTo) {
  KeyDecoder decoder(milliseconds(1000));
  EXPECT_EQ(decoder.escapeWait(), milliseconds(1000));
  decoder.Feed("\x1b");
  decoder.Idle(milliseconds(999));
  EXPECT_EQ(decoder.Take(), std::nullopt);
  decoder.Feed("[D");
  EXPECT_EQ(TakeAll(decoder), std::vector<Key>{Key::Ext(E::Left)});
  decoder.Feed("\x1b");
  decoder.Idle(milliseconds(1000));
  EXPECT_EQ(TakeAll(decoder), std::vector<Key>{kEsc});
}

// A sequence whose first bytes came before the wait ran out and whose rest
// comes after it: what came in time is one key, and the late rest is dropped
// whenever it comes, never typed.
struct LateRestCase {
  const char* what;
  std::string inTime;
  std::vector<Key> atTheWait;
  std::string late;
  std::vector<Key> afterIt;
};

void PrintTo(const LateRestCase& c, std::ostream* os) { *os << c.what; }

class LateRest : public testing::TestWithParam<LateRestCase> {};

TEST_P(LateRest, IsNeverTyped) {
  const LateRestCase& c = GetParam();
  KeyDecoder decoder;
  decoder.Feed(c.inTime);
  decoder.Idle(kDefaultEscapeWait);
  EXPECT_EQ(TakeAll(decoder), c.atTheWait);
  EXPECT_FALSE(decoder.HoldsPartial()) << "nothing left to time";
  decoder.Idle(kDefaultEscapeWait * 10);
  decoder.Feed(c.late);
  decoder.Idle(kDefaultEscapeWait);
  EXPECT_EQ(TakeAll(decoder), c.afterIt);
}

TEST(LateRest, MayComeByteByByteLongAfter) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[");
  for (char b : std::string("1;5Dx")) {
    decoder.Idle(kDefaultEscapeWait * 10);
    decoder.Feed(std::string(1, b));
  }
  EXPECT_EQ(TakeAll(decoder), (std::vector<Key>{Key::AltChar('['), Ch('x')}));
}

const Key kAltBracket = Key::AltChar('[');

INSTANTIATE_TEST_SUITE_P(
    Sequences, LateRest,
    testing::Values(
        LateRestCase{"Left after ESC [", "4\x1b[", {Ch('4'), kAltBracket}, "D5", {Ch('5')}},
        LateRestCase{"Ctrl+Left after its parameters", "\x1b[1;5", {kUnknownKey}, "D", {}},
        LateRestCase{"parameters and final late", "\x1b[", {kAltBracket}, "1;5Dx", {Ch('x')}},
        LateRestCase{"Delete's tilde late", "\x1b[3", {kUnknownKey}, "~", {}},
        LateRestCase{"an SS3 arrow", "\x1bO", {Key::AltChar('O')}, "Ax", {Ch('x')}},
        LateRestCase{"rxvt's Alt+Left", "\x1b\x1b[", {kEsc, kAltBracket}, "D", {}},
        LateRestCase{"the Linux console's F1", "\x1b[[", {kUnknownKey}, "A", {}},
        // A byte outside the grammar is a key of its own, and ends the late rest.
        LateRestCase{"Enter after ESC [", "\x1b[", {kAltBracket}, "\rD", {Ch('\r'), Ch('D')}},
        LateRestCase{"Ctrl+C after ESC [1", "\x1b[1", {kUnknownKey}, "\x03", {Key::Char(kCtrlC)}},
        LateRestCase{"a new sequence", "\x1b[1", {kUnknownKey}, "\x1b[A", {Key::Ext(E::Up)}}));

TEST(LateRest, EndsWhenTheDecoderIsCleared) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[");
  decoder.Idle(kDefaultEscapeWait);
  decoder.Clear();
  decoder.Feed("D");
  EXPECT_EQ(TakeAll(decoder), std::vector<Key>{Ch('D')});
}

TEST(LoneEscape, IdleWithNothingHeldGivesNothing) {
  KeyDecoder decoder;
  decoder.Idle(kDefaultEscapeWait * 10);
  EXPECT_EQ(decoder.Take(), std::nullopt);
  decoder.Feed("a");
  decoder.Idle(kDefaultEscapeWait);
  EXPECT_EQ(TakeAll(decoder), std::vector<Key>{Ch('a')});
}

TEST(OverlongSequence, HoldsNoMoreThanTheCapAndResumesAfterTheTimeout) {
  KeyDecoder decoder;
  for (int i = 0; i < 100; ++i) {
    decoder.Feed(i == 0 ? "\x1b[" : "1");
    EXPECT_LT(decoder.HeldBytes(), kMaxSequenceLength);
  }
  // Still inside the refused sequence: the caller must keep timing it.
  EXPECT_TRUE(decoder.HoldsPartial());
  decoder.Idle(kDefaultEscapeWait);
  EXPECT_FALSE(decoder.HoldsPartial());
  decoder.Feed("5");
  EXPECT_EQ(TakeAll(decoder), (std::vector<Key>{kUnknownKey, Ch('5')}));
}

TEST(Clear, ForgetsHeldBytesAndUntakenKeys) {
  KeyDecoder decoder;
  // Leaves both kinds of state behind: two finished keys not yet taken, and a sequence still open.
  decoder.Feed("ab\x1b[1;");
  decoder.Clear();
  EXPECT_FALSE(decoder.HoldsPartial());
  EXPECT_EQ(decoder.Take(), std::nullopt);
  // The forgotten sequence's start does not swallow what comes next.
  decoder.Feed("5D");
  // Had the held ESC [ 1 ; survived, these two bytes would have completed it as Ctrl+Left.
  EXPECT_EQ(TakeAll(decoder), (std::vector<Key>{Ch('5'), Ch('D')}));
}

TEST(Clear, EndsARefusedOverlongSequence) {
  KeyDecoder decoder;
  // At 42 bytes the sequence is already refused, and the decoder is dropping bytes until a final
  // one.
  decoder.Feed("\x1b[" + Repeated('1', 40));
  decoder.Clear();
  EXPECT_FALSE(decoder.HoldsPartial());
  decoder.Feed("5");
  // Clear has to end that dropping as well, or the 5 would be lost as part of the tail. The
  // Unknown for the refused sequence is forgotten too.
  EXPECT_EQ(TakeAll(decoder), std::vector<Key>{Ch('5')});
}

}  // namespace
}  // namespace morvel::console
