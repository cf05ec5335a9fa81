#include "numbers/number_forms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace morvel::numbers {
namespace {

struct FormCase {
  float value;
  const char* text;
};

void PrintTo(const FormCase& c, std::ostream* os) {
  *os << std::hexfloat << c.value << " -> \"" << c.text << "\"";
}

class FreeNumberFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(FreeNumberFormTest, WritesTheValue) {
  EXPECT_EQ(FreeNumberForm(GetParam().value), GetParam().text);
}

// The forms a default is shown in, from the sign place to the blank after.
INSTANTIATE_TEST_SUITE_P(
    Examples, FreeNumberFormTest,
    testing::Values(FormCase{4.55f, " 4.55 "},  // exactly 4.55000019...
                    FormCase{4.95f, " 4.95 "}, FormCase{5.0f, " 5 "}, FormCase{0.5f, " .5 "},
                    FormCase{-0.25f, "-.25 "}, FormCase{0.0f, " 0 "}, FormCase{-0.0f, " 0 "},
                    FormCase{-1.5f, "-1.5 "}, FormCase{1234567.0f, " 1234567 "},
                    FormCase{12345678.0f, " 1.234568E+07 "}, FormCase{10000000.0f, " 1E+07 "},
                    FormCase{0.01f, " .01 "}, FormCase{0.0000001f, " .0000001 "},
                    FormCase{0.00000015f, " 1.5E-07 "}, FormCase{0.01234567f, " 1.234567E-02 "},
                    FormCase{1E+20f, " 1E+20 "}, FormCase{3.4E+38f, " 3.4E+38 "},
                    FormCase{2.0f / 3.0f, " .6666667 "}, FormCase{100.0f, " 100 "},
                    FormCase{-12345678.0f, "-1.234568E+07 "}));

// The rounding to 7 digits happens once, on the exact value, ties away from
// zero: each of these is an exact tie at the 8th digit, and the to-even
// rounding of a printf shortcut would go the other way for some of them.
INSTANTIATE_TEST_SUITE_P(
    TiesAwayFromZero, FreeNumberFormTest,
    testing::Values(FormCase{1234567.5f, " 1234568 "}, FormCase{-1234567.5f, "-1234568 "},
                    FormCase{1234568.5f, " 1234569 "}, FormCase{-1234568.5f, "-1234569 "},
                    FormCase{12345665.0f, " 1.234567E+07 "},
                    FormCase{-12345665.0f, "-1.234567E+07 "},
                    // 9999999.5 carries into a new digit and so into the exponent form
                    FormCase{9999999.5f, " 1E+07 "}));

// Where the fixed form gives way to the exponent form: x above 7 or below -7,
// or n + x above 7.
INSTANTIATE_TEST_SUITE_P(
    FormBoundaries, FreeNumberFormTest,
    testing::Values(FormCase{9999999.0f, " 9999999 "}, FormCase{1000000.0f, " 1000000 "},
                    FormCase{0.1234567f, " .1234567 "}, FormCase{0.00001f, " .00001 "},
                    FormCase{0.000001234f, " 1.234E-06 "},
                    FormCase{std::numeric_limits<float>::max(), " 3.402823E+38 "},
                    FormCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
                    FormCase{std::numeric_limits<float>::min(), " 1.175494E-38 "}));

TEST(FreeNumberForm, ShowsWhatTheUserTypedForShortDecimals) {
  // Every one- and two-decimal value from 0 to 99.99 reads back as typed,
  // although none but the quarters is exact in binary.
  for (int hundredths = 1; hundredths < 10000; ++hundredths) {
    const float value = static_cast<float>(hundredths) / 100.0f;
    std::string expected = std::to_string(hundredths / 100);
    if (expected == "0") expected.clear();
    const int fraction = hundredths % 100;
    if (fraction != 0) {
      expected += "." + std::to_string(fraction / 10) + std::to_string(fraction % 10);
      if (expected.back() == '0') expected.pop_back();
    }
    ASSERT_EQ(FreeNumberForm(value), " " + expected + " ") << hundredths;
  }
}

class FixedFieldTest : public testing::TestWithParam<FormCase> {};

TEST_P(FixedFieldTest, WritesTheValue) { EXPECT_EQ(FixedField(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Examples, FixedFieldTest,
    testing::Values(FormCase{0.015f, "  0.01"},   // stored as 0.0149999997
                    FormCase{99.995f, "100.00"},  // stored as 99.9950027
                    FormCase{5.125f, "  5.13"},   // a true tie, away from zero
                    FormCase{0.125f, "  0.13"},   // to-even would give 0.12
                    FormCase{2.675f, "  2.67"},   // stored as 2.67499995
                    FormCase{2.62f, "  2.62"}, FormCase{0.0f, "  0.00"}, FormCase{100.0f, "100.00"},
                    FormCase{49.36f, " 49.36"}, FormCase{0.0021f, "  0.00"},
                    FormCase{std::numeric_limits<float>::denorm_min(), "  0.00"}));

// Outside the probabilities' 0 to 100 the field still says the value: a
// minus sign in front, and a wider field rather than lost digits.
INSTANTIATE_TEST_SUITE_P(OutsideTheProbabilities, FixedFieldTest,
                         testing::Values(FormCase{-1.5f, " -1.50"}, FormCase{-0.125f, " -0.13"},
                                         FormCase{-0.001f, "  0.00"}, FormCase{-0.0f, "  0.00"},
                                         FormCase{1000.0f, "1000.00"},
                                         FormCase{123456.789f, "123456.79"}));

// The field from the exact decimal expansion, as printf writes it with
// enough digits (every float's expansion ends within 150 decimals), rounded
// by hand: a second way to the same text, sharing nothing with the first.
std::string FieldFromExpansion(float value) {
  char exact[512];
  std::snprintf(exact, sizeof exact, "%.160f", std::fabs(static_cast<double>(value)));
  std::string digits(exact);
  const std::size_t point = digits.find('.');
  std::string kept = digits.substr(0, point) + digits.substr(point + 1, 2);
  if (digits[point + 3] >= '5') {
    std::size_t at = kept.size();
    while (at > 0 && kept[at - 1] == '9') kept[--at] = '0';
    if (at == 0) {
      kept.insert(0, "1");
    } else {
      ++kept[at - 1];
    }
  }
  while (kept.size() > 3 && kept[0] == '0') kept.erase(0, 1);
  std::string text = kept.substr(0, kept.size() - 2) + "." + kept.substr(kept.size() - 2);
  if (value < 0.0f && kept.find_first_not_of('0') != std::string::npos) text.insert(0, "-");
  if (text.size() < 6) text.insert(0, 6 - text.size(), ' ');
  return text;
}

// The field is written in binary below a million, from the digits above:
// both must give what the exact expansion gives, most of all next to the
// ties, where a rounding in binary would go wrong first.
TEST(FixedField, WritesWhatTheExactExpansionRoundsTo) {
  std::vector<float> values;
  // Floats across the probabilities and beyond, spread over their bits.
  for (std::uint32_t bits = 0; bits < 0x4A000000u; bits += 0x3F01u) {
    values.push_back(std::bit_cast<float>(bits));
  }
  // A few floats either side of every hundredth and every tie up to 100.5.
  for (int halves = 0; halves <= 20100; ++halves) {
    float near = static_cast<float>(halves) / 200.0f;
    for (int step = 0; step < 2; ++step) near = std::nextafter(near, 0.0f);
    for (int step = 0; step < 5; ++step, near = std::nextafter(near, 1000.0f)) {
      values.push_back(near);
    }
  }
  // Either side of the million where the way of writing changes.
  float edge = 1e6f;
  for (int step = 0; step < 64; ++step) edge = std::nextafter(edge, 0.0f);
  for (int step = 0; step < 128; ++step, edge = std::nextafter(edge, 2e6f)) values.push_back(edge);
  for (const float value : values) {
    ASSERT_EQ(FixedField(value), FieldFromExpansion(value)) << std::hexfloat << value;
    ASSERT_EQ(FixedField(-value), FieldFromExpansion(-value)) << std::hexfloat << -value;
  }
}

}  // namespace
}  // namespace morvel::numbers
