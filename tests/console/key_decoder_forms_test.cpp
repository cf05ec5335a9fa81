// Each input here is one keystroke as some terminal sends it, and must come
// out as exactly one key with nothing left held.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/console/key_decoder_test_support.h"

namespace morvel::console {
namespace {

using E = ExtendedKey;

constexpr auto kCtrlShift = static_cast<std::uint8_t>(kCtrl | kShift);
constexpr auto kCtrlAlt = static_cast<std::uint8_t>(kCtrl | kAlt);

struct Form {
  std::string bytes;
  Key key;
};

void PrintTo(const Form& form, std::ostream* os) {
  *os << Visible(form.bytes) << "-> ";
  morvel::console::PrintTo(form.key, os);
}

class KeyForms : public testing::TestWithParam<Form> {};

TEST_P(KeyForms, DecodesToOneKey) {
  KeyDecoder decoder;
  decoder.Feed(GetParam().bytes);
  // A complete sequence is known at its last byte: no waiting for the timeout.
  EXPECT_FALSE(decoder.HoldsPartial());
  EXPECT_EQ(TakeAll(decoder), std::vector<Key>{GetParam().key});
}

// xterm and the terminals that follow it (VTE, kitty, foot, tmux), in normal
// and in application cursor-key mode.
INSTANTIATE_TEST_SUITE_P(
    Xterm, KeyForms,
    testing::Values(Form{"\x1b[A", Key::Ext(E::Up)}, Form{"\x1b[B", Key::Ext(E::Down)},
                    Form{"\x1b[C", Key::Ext(E::Right)}, Form{"\x1b[D", Key::Ext(E::Left)},
                    Form{"\x1b[H", Key::Ext(E::Home)}, Form{"\x1b[F", Key::Ext(E::End)},
                    Form{"\x1bOA", Key::Ext(E::Up)}, Form{"\x1bOB", Key::Ext(E::Down)},
                    Form{"\x1bOC", Key::Ext(E::Right)}, Form{"\x1bOD", Key::Ext(E::Left)},
                    Form{"\x1bOH", Key::Ext(E::Home)}, Form{"\x1bOF", Key::Ext(E::End)},
                    Form{"\x1bOP", Key::Ext(E::F1)}, Form{"\x1bOQ", Key::Ext(E::F2)},
                    Form{"\x1bOR", Key::Ext(E::F3)}, Form{"\x1bOS", Key::Ext(E::F4)},
                    Form{"\x1b[2~", Key::Ext(E::Insert)}, Form{"\x1b[3~", Key::Ext(E::Delete)},
                    Form{"\x1b[5~", Key::Ext(E::PageUp)}, Form{"\x1b[6~", Key::Ext(E::PageDown)},
                    Form{"\x1b[15~", Key::Ext(E::F5)}, Form{"\x1b[17~", Key::Ext(E::F6)},
                    Form{"\x1b[18~", Key::Ext(E::F7)}, Form{"\x1b[19~", Key::Ext(E::F8)},
                    Form{"\x1b[20~", Key::Ext(E::F9)}, Form{"\x1b[21~", Key::Ext(E::F10)},
                    Form{"\x1b[23~", Key::Ext(E::F11)}, Form{"\x1b[24~", Key::Ext(E::F12)},
                    Form{"\x1b[Z", Key::Ext(E::Tab, kShift)}));

// The modifier number, 1 + Shift 1 + Alt 2 + Ctrl 4, in each place it goes.
INSTANTIATE_TEST_SUITE_P(
    XtermModifiers, KeyForms,
    testing::Values(
        Form{"\x1b[1;2A", Key::Ext(E::Up, kShift)}, Form{"\x1b[1;3H", Key::Ext(E::Home, kAlt)},
        Form{"\x1b[1;5D", Key::Ext(E::Left, kCtrl)}, Form{"\x1b[1;5C", Key::Ext(E::Right, kCtrl)},
        Form{"\x1b[1;5F", Key::Ext(E::End, kCtrl)},
        Form{"\x1b[1;8B", Key::Ext(E::Down, kCtrlAlt | kShift)},
        Form{"\x1b[1;2P", Key::Ext(E::F1, kShift)}, Form{"\x1b[1;5R", Key::Ext(E::F3, kCtrl)},
        Form{"\x1b[3;5~", Key::Ext(E::Delete, kCtrl)}, Form{"\x1b[5;3~", Key::Ext(E::PageUp, kAlt)},
        Form{"\x1b[24;6~", Key::Ext(E::F12, kCtrlShift)},
        // The older forms without the leading 1, and SS3 with modifiers.
        Form{"\x1b[5D", Key::Ext(E::Left, kCtrl)}, Form{"\x1b[;5D", Key::Ext(E::Left, kCtrl)},
        Form{"\x1bO5D", Key::Ext(E::Left, kCtrl)}, Form{"\x1bO1;2P", Key::Ext(E::F1, kShift)},
        Form{"\x1b[1;1A", Key::Ext(E::Up)}, Form{"\x1b[1;4Z", Key::Ext(E::Tab, kAlt | kShift)},
        // Meta (and kitty's Super and lock bits) are not modifiers here.
        Form{"\x1b[1;9A", Key::Ext(E::Up)}, Form{"\x1b[1;69D", Key::Ext(E::Left, kCtrl)},
        // modifyOtherKeys.
        Form{"\x1b[27;5;13~", Key::Ext(E::Enter, kCtrl)},
        Form{"\x1b[27;5;9~", Key::Ext(E::Tab, kCtrl)}, Form{"\x1b[27;5;97~", Key::Char(1)},
        Form{"\x1b[27;3;120~", Key::AltChar('x')}));

// The CSI u form of fixterms, kitty and tmux's csi-u keys.
INSTANTIATE_TEST_SUITE_P(
    CsiU, KeyForms,
    testing::Values(Form{"\x1b[13;5u", Key::Ext(E::Enter, kCtrl)}, Form{"\x1b[13u", Ch('\r')},
                    Form{"\x1b[13;3u", Key::AltChar('\r')},
                    Form{"\x1b[9;2u", Key::Ext(E::Tab, kShift)},
                    Form{"\x1b[127u", Key::Char(kBackspace)},
                    Form{"\x1b[127;3u", Key::Ext(E::Backspace, kAlt)},
                    Form{"\x1b[27u", Key::Char(kEscape)}, Form{"\x1b[97;5u", Key::Char(1)},
                    Form{"\x1b[117;5u", Key::Char(21)}, Form{"\x1b[93;5u", Key::Char(29)},
                    Form{"\x1b[97;2u", Ch('A')}, Form{"\x1b[97;3u", Key::AltChar('a')},
                    Form{"\x1b[97;7u", Key::AltChar(1)}, Form{"\x1b[233u", Key::Char(233)},
                    // kitty's sub-fields (alternate keys, event type) do not change the key.
                    Form{"\x1b[97:65;5:1u", Key::Char(1)}, Form{"\x1b[97;3;97u", Key::AltChar('a')},
                    Form{"\x1b[1;5:1D", Key::Ext(E::Left, kCtrl)},
                    // Keys with no character of their own here.
                    Form{"\x1b[8364u", kUnknownKey}, Form{"\x1b[57441;2u", kUnknownKey},
                    Form{"\x1b[49;5u", kUnknownKey}, Form{"\x1b[27;5u", kUnknownKey}));

// The Linux console, and screen (which sends the VT220 numbers for Home and End).
INSTANTIATE_TEST_SUITE_P(
    LinuxConsoleAndScreen, KeyForms,
    testing::Values(Form{"\x1b[[A", Key::Ext(E::F1)}, Form{"\x1b[[B", Key::Ext(E::F2)},
                    Form{"\x1b[[C", Key::Ext(E::F3)}, Form{"\x1b[[D", Key::Ext(E::F4)},
                    Form{"\x1b[[E", Key::Ext(E::F5)}, Form{"\x1b[1~", Key::Ext(E::Home)},
                    Form{"\x1b[4~", Key::Ext(E::End)}, Form{"\x1b[11~", Key::Ext(E::F1)},
                    Form{"\x1b[12~", Key::Ext(E::F2)}, Form{"\x1b[13~", Key::Ext(E::F3)},
                    Form{"\x1b[14~", Key::Ext(E::F4)}));

INSTANTIATE_TEST_SUITE_P(
    Rxvt, KeyForms,
    testing::Values(
        Form{"\x1b[7~", Key::Ext(E::Home)}, Form{"\x1b[8~", Key::Ext(E::End)},
        Form{"\x1b[7^", Key::Ext(E::Home, kCtrl)}, Form{"\x1b[8^", Key::Ext(E::End, kCtrl)},
        Form{"\x1b[8$", Key::Ext(E::End, kShift)}, Form{"\x1b[2$", Key::Ext(E::Insert, kShift)},
        Form{"\x1b[3@", Key::Ext(E::Delete, kCtrlShift)}, Form{"\x1b[11^", Key::Ext(E::F1, kCtrl)},
        Form{"\x1b[24$", Key::Ext(E::F12, kShift)}, Form{"\x1b[a", Key::Ext(E::Up, kShift)},
        Form{"\x1b[b", Key::Ext(E::Down, kShift)}, Form{"\x1b[c", Key::Ext(E::Right, kShift)},
        Form{"\x1b[d", Key::Ext(E::Left, kShift)}, Form{"\x1bOa", Key::Ext(E::Up, kCtrl)},
        Form{"\x1bOb", Key::Ext(E::Down, kCtrl)}, Form{"\x1bOc", Key::Ext(E::Right, kCtrl)},
        Form{"\x1bOd", Key::Ext(E::Left, kCtrl)},
        // Alt is an ESC before the whole sequence.
        Form{"\x1b\x1b[A", Key::Ext(E::Up, kAlt)}, Form{"\x1b\x1b[7^", Key::Ext(E::Home, kCtrlAlt)},
        Form{"\x1b\x1bOd", Key::Ext(E::Left, kCtrlAlt)}, Form{"\x1b\x1b[99~", kUnknownKey}));

// The numeric keypad left in application mode types what is on its keys.
INSTANTIATE_TEST_SUITE_P(ApplicationKeypad, KeyForms,
                         testing::Values(Form{"\x1bOM", Ch('\r')}, Form{"\x1bOp", Ch('0')},
                                         Form{"\x1bOy", Ch('9')}, Form{"\x1bOk", Ch('+')},
                                         Form{"\x1bOn", Ch('.')}, Form{"\x1bOX", Ch('=')}));

INSTANTIATE_TEST_SUITE_P(
    SingleBytes, KeyForms,
    testing::Values(Form{"\x7f", Key::Char(kBackspace)}, Form{"\x08", Key::Char(kBackspace)},
                    Form{"\r", Ch('\r')}, Form{"\n", Ch('\n')}, Form{"\t", Ch('\t')},
                    Form{"\x03", Key::Char(kCtrlC)}, Form{std::string(1, '\0'), Key::Char(0)},
                    Form{"\x1c", Key::Char(28)}, Form{"a", Ch('a')}, Form{" ", Ch(' ')},
                    Form{"~", Ch('~')}, Form{"[", Ch('[')}));

INSTANTIATE_TEST_SUITE_P(AltPrefix, KeyForms,
                         testing::Values(Form{"\x1bx", Key::AltChar('x')},
                                         Form{"\x1b"
                                              "5",
                                              Key::AltChar('5')},
                                         Form{"\x1b ", Key::AltChar(' ')},
                                         Form{"\x1b\r", Key::AltChar('\r')},
                                         Form{"\x1b\x01", Key::AltChar(1)},
                                         Form{"\x1b\x7f", Key::Ext(E::Backspace, kAlt)},
                                         Form{"\x1b\x08", Key::Ext(E::Backspace, kAlt)},
                                         Form{"\x1b\xc3\xa9", Key::AltChar(0xE9)},
                                         Form{"\x1b\xe2\x82\xac", kUnknownKey}));

INSTANTIATE_TEST_SUITE_P(
    Utf8, KeyForms,
    testing::Values(Form{"\xc2\xa0", Key::Char(0xA0)}, Form{"\xc3\xa9", Key::Char(0xE9)},
                    Form{"\xc3\xbf", Key::Char(0xFF)},
                    // Beyond one byte: one key for the whole character.
                    Form{"\xc4\x80", kUnknownKey}, Form{"\xe2\x82\xac", kUnknownKey},
                    Form{"\xf0\x9f\x98\x80", kUnknownKey},
                    // One bad sequence, one key.
                    Form{"\x80", kUnknownKey}, Form{"\xff", kUnknownKey},
                    Form{"\xc0\xaf", kUnknownKey}, Form{"\xc1\xbf", kUnknownKey},
                    Form{"\xe0\x80\xaf", kUnknownKey}, Form{"\xf0\x80\x80\xaf", kUnknownKey},
                    Form{"\xed\xa0\x80", kUnknownKey}, Form{"\xed\xbf\xbf", kUnknownKey},
                    Form{"\xf4\x90\x80\x80", kUnknownKey}));

// Well-formed sequences that name no key here: one Unknown each, none of
// their bytes typed. (What a terminal sends on its own gives no key at all:
// key_decoder_reports_test.cpp.)
INSTANTIATE_TEST_SUITE_P(
    UnknownSequences, KeyForms,
    testing::Values(Form{"\x1b[25~", kUnknownKey},  // F13
                    Form{"\x1b[202~", kUnknownKey}, Form{"\x1b[E", kUnknownKey},
                    Form{"\x1bOE", kUnknownKey},  // keypad 5, Begin
                    Form{"\x1b[[F", kUnknownKey}, Form{"\x1b[1;2;3A", kUnknownKey},
                    Form{"\x1b[1;300A", kUnknownKey}, Form{"\x1b[1;5a", kUnknownKey},
                    Form{"\x1b[1;5^", kUnknownKey}, Form{"\x1b[99^", kUnknownKey},
                    Form{"\x1b[1;2;3;4;5~", kUnknownKey},
                    Form{"\x1b[99999999999999999999~", kUnknownKey}, Form{"\x1bO2j", kUnknownKey},
                    Form{"\x1bOz", kUnknownKey}));

}  // namespace
}  // namespace morvel::console
