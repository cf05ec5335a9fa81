/*
 * Checks how typed text becomes a 64-bit number and how that number is then stored as a 32-bit
 * float. Tables of text feed two parameterized tests: one compares the value ConvertToNumber
 * returns, the other demands a Fault of a given kind raised at a given position. The plain tests
 * after them probe the ends of the 64-bit range, where one more step overflows or digits begin to
 * fade, and then StoreEntry, which meets the same questions at the narrower 32-bit range.
 */
#include "numbers/number_conversion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "fault/fault.h"
#include "fault/positions.h"

namespace morvel::numbers {
namespace {

struct ValueCase {
  const char* item;
  double value;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ValueCase. Without it a failing row would be printed as raw bytes instead of its text and value.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << '"' << c.item << "\" -> " << c.value; }

class ConvertTest : public testing::TestWithParam<ValueCase> {};

TEST_P(ConvertTest, GivesTheValue) {
  const double value = ConvertToNumber(GetParam().item);
  EXPECT_DOUBLE_EQ(value, GetParam().value);
  // Minus zero compares equal to zero, so the comparison above cannot tell them apart. The sign
  // bit is read separately for rows such as "-0", "-0.000" and "-1E-400".
  if (value == 0.0) {
    EXPECT_FALSE(std::signbit(value)) << "a zero is always positive";
  }
}

// Blanks, tabs and line ends are skipped between digits, after a sign and inside an exponent, so
// "1E - 2" reads as 1E-2, that is 0.01.
INSTANTIATE_TEST_SUITE_P(Blanks, ConvertTest,
                         testing::Values(ValueCase{"1 2 3", 123}, ValueCase{"- 5", -5},
                                         ValueCase{"4 .55", 4.55}, ValueCase{" \t\r\n7", 7},
                                         ValueCase{"1\t2\n3\r4", 1234}, ValueCase{"1 E 2", 100},
                                         ValueCase{"1E - 2", 0.01}));

// One sign and one point are taken. A second sign comes before any digit, so "--5" ends with
// nothing read and gives 0, while the second point in "1.2.3" ends the number at 1.2.
INSTANTIATE_TEST_SUITE_P(SignsAndPoints, ConvertTest,
                         testing::Values(ValueCase{"+5", 5}, ValueCase{"-4.55", -4.55},
                                         ValueCase{"--5", 0}, ValueCase{"+-5", 0},
                                         ValueCase{"5.", 5}, ValueCase{".5", 0.5},
                                         ValueCase{"1.2.3", 1.2}, ValueCase{"-0", 0},
                                         ValueCase{"-0.000", 0}, ValueCase{"007", 7}));

// D works like E, and an exponent without digits counts as zero, so "1E+" is 1. A sign without the
// letter ends the number: "1+2" is 1. The size of the exponent alone decides nothing: "0E99999" is
// 0 rather than an overflow, and a result too small for a double becomes 0 without a fault.
INSTANTIATE_TEST_SUITE_P(
    Exponents, ConvertTest,
    testing::Values(ValueCase{"1e2", 100}, ValueCase{"1E2", 100}, ValueCase{"1D2", 100},
                    ValueCase{"1d-2", 0.01}, ValueCase{"2.5E+3", 2500}, ValueCase{"1E", 1},
                    ValueCase{"1E+", 1}, ValueCase{"1E-", 1}, ValueCase{"1+2", 1},
                    ValueCase{"1-2", 1}, ValueCase{"0E99999", 0}, ValueCase{"1E-99999", 0},
                    ValueCase{"1E-400", 0}, ValueCase{"-1E-400", 0}, ValueCase{"0.001E5", 100},
                    ValueCase{"1E0000000000000000000000002", 100}));

// The first character that cannot continue the number ends it, and text with no digits before that
// point gives 0. A type mark with no digits before it, as in "%" or ".%", also gives 0 and no
// fault.
INSTANTIATE_TEST_SUITE_P(WhereTheNumberEnds, ConvertTest,
                         testing::Values(ValueCase{"4.55abc", 4.55}, ValueCase{"12abc", 12},
                                         ValueCase{"abc", 0}, ValueCase{"", 0}, ValueCase{"-", 0},
                                         ValueCase{".", 0}, ValueCase{"E5", 0}, ValueCase{"5$", 5},
                                         ValueCase{"  a,b  ", 0}, ValueCase{"%", 0},
                                         ValueCase{".%", 0}, ValueCase{"1E5x", 100000}));

// At most 19 significant digits are kept; the rest still count for the
// magnitude, and leading zeros are not significant.
INSTANTIATE_TEST_SUITE_P(
    ManyDigits, ConvertTest,
    testing::Values(ValueCase{"1234567890123456789012345", 1.234567890123456789e24},
                    ValueCase{"1000000000000000000000000000000", 1e30},
                    ValueCase{"0.00000000000000000000123", 1.23e-21},
                    ValueCase{"00000000000000000000000000042", 42},
                    ValueCase{"12345678901234567890.99", 1.234567890123456789e19}));

// Hexadecimal follows &H; octal follows &O or a bare &. A value that fits 16 bits is read as
// signed 16-bit, so &HFFFF is 65535 - 65536 = -1, while &H10000 needs more bits and stays 65536;
// from there up the signed 32-bit reading applies. A sign after the prefix acts on the wrapped
// value: &H-FFFF is -(-1) = 1.
INSTANTIATE_TEST_SUITE_P(
    RadixForms, ConvertTest,
    testing::Values(ValueCase{"&HFFFF", -1}, ValueCase{"&H8000", -32768}, ValueCase{"&H10", 16},
                    ValueCase{"&H10000", 65536}, ValueCase{"&h1f", 31}, ValueCase{"&O17", 15},
                    ValueCase{"&o17", 15}, ValueCase{"&17", 15}, ValueCase{"&177777", -1},
                    ValueCase{"  &H10", 16}, ValueCase{"&H-10", -16}, ValueCase{"&H+10", 16},
                    ValueCase{"&H-", 0}, ValueCase{"&O+", 0}, ValueCase{"&-", 0},
                    ValueCase{"&H", 0}, ValueCase{"&", 0}, ValueCase{"&H-FFFF", 1},
                    ValueCase{"&HFFFFFFFF", -1}, ValueCase{"&H80000000", -2147483648.0},
                    ValueCase{"&O37777777777", -1}, ValueCase{"&H0000000000010", 16},
                    // no blank skipping inside, and the rest of the text is ignored
                    ValueCase{"&H 10", 0}, ValueCase{"&H1 0", 1}, ValueCase{"&18", 1},
                    ValueCase{"&HFG", 15}, ValueCase{"&H10!", 16}));

// Type marks that fit leave the value alone.
INSTANTIATE_TEST_SUITE_P(AcceptedTypeMarks, ConvertTest,
                         testing::Values(ValueCase{"4.55!", 4.55}, ValueCase{"1E300#", 1e300},
                                         ValueCase{"5%", 5}, ValueCase{"5 %", 5},
                                         ValueCase{"-32768%", -32768}, ValueCase{"32767%", 32767},
                                         ValueCase{"-0%", 0}, ValueCase{"2147483647&", 2147483647},
                                         ValueCase{"-2147483648&", -2147483648.0},
                                         ValueCase{"1.2345@", 1.2345}, ValueCase{"5.@", 5},
                                         ValueCase{"922337203685477.5807@", 922337203685477.5807},
                                         ValueCase{"-922337203685477.5808@", -922337203685477.5808},
                                         ValueCase{"&H8000%", -32768}, ValueCase{"&HFFFF%", -1},
                                         ValueCase{"&HFFFFFFFF&", -1}));

struct FaultCase {
  const char* item;
  FaultKind kind;
  // Tells apart faults of the same kind, since the three type marks all raise a mismatch and
  // decimal and radix text both raise an overflow.
  CodePosition where;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << '"' << c.item << '"'; }

class ConvertFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(ConvertFaultTest, RaisesTheFault) {
  try {
    const double value = ConvertToNumber(GetParam().item);
    // Reached only when the conversion returns. The failure is recorded, not thrown, so the
    // handler below does not see it.
    ADD_FAILURE() << "gave " << value;
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.kind(), GetParam().kind);
    EXPECT_EQ(fault.position(), GetParam().where);
  }
}

constexpr FaultKind kMismatch = FaultKind::TypeMismatch;
constexpr FaultKind kOverflow = FaultKind::Overflow;

// The marks % and & refuse a point or an exponent even when the value is whole, as in "5.%" and
// "1E2%". The mark @ takes a point and up to four decimals but no exponent. The other rows lie
// outside the mark's range, often by one unit: &H80000000 is -2147483648, so "&H-80000000&" is
// 2147483648, one above the largest accepted.
INSTANTIATE_TEST_SUITE_P(
    RefusedTypeMarks, ConvertFaultTest,
    testing::Values(FaultCase{"4.55%", kMismatch, fault_at::kTypeMarkInteger},
                    FaultCase{"4.5 %", kMismatch, fault_at::kTypeMarkInteger},
                    FaultCase{"5.%", kMismatch, fault_at::kTypeMarkInteger},
                    FaultCase{"1E2%", kMismatch, fault_at::kTypeMarkInteger},
                    FaultCase{"32768%", kMismatch, fault_at::kTypeMarkInteger},
                    FaultCase{"-32769%", kMismatch, fault_at::kTypeMarkInteger},
                    FaultCase{"12345678901234567890%", kMismatch, fault_at::kTypeMarkInteger},
                    FaultCase{"&H10000%", kMismatch, fault_at::kTypeMarkInteger},
                    FaultCase{"1.5&", kMismatch, fault_at::kTypeMarkLong},
                    FaultCase{"1E1&", kMismatch, fault_at::kTypeMarkLong},
                    FaultCase{"2147483648&", kMismatch, fault_at::kTypeMarkLong},
                    FaultCase{"-2147483649&", kMismatch, fault_at::kTypeMarkLong},
                    FaultCase{"&H-80000000&", kMismatch, fault_at::kTypeMarkLong},
                    FaultCase{"1.23456@", kMismatch, fault_at::kTypeMarkCurrency},
                    FaultCase{"1E2@", kMismatch, fault_at::kTypeMarkCurrency},
                    FaultCase{"922337203685477.5808@", kMismatch, fault_at::kTypeMarkCurrency},
                    FaultCase{"-922337203685477.5809@", kMismatch, fault_at::kTypeMarkCurrency},
                    FaultCase{"12345678901234567890@", kMismatch, fault_at::kTypeMarkCurrency}));

// Decimal text faults once it would round past the largest double. Both radix rows equal 2^32, the
// first value that needs 33 bits.
INSTANTIATE_TEST_SUITE_P(
    Overflows, ConvertFaultTest,
    testing::Values(FaultCase{"1E309", kOverflow, fault_at::kConversionOverflow},
                    FaultCase{"-1E309", kOverflow, fault_at::kConversionOverflow},
                    FaultCase{"1E99999", kOverflow, fault_at::kConversionOverflow},
                    FaultCase{"1.797693134862316E+308", kOverflow, fault_at::kConversionOverflow},
                    // 400 digits: the dropped ones still count for the magnitude
                    FaultCase{"1000000000000000000000000000000000000000000000000000000000000000"
                              "0000000000000000000000000000000000000000000000000000000000000000"
                              "0000000000000000000000000000000000000000000000000000000000000000"
                              "0000000000000000000000000000000000000000000000000000000000000000"
                              "0000000000000000000000000000000000000000000000000000000000000000"
                              "0000000000000000000000000000000000000000000000000000000000000000"
                              "0000000000000000",
                              kOverflow, fault_at::kConversionOverflow},
                    FaultCase{"&H100000000", kOverflow, fault_at::kRadixOverflow},
                    FaultCase{"&O40000000000", kOverflow, fault_at::kRadixOverflow}));

TEST(ConvertToNumber, TheLargestDoubleIsStillANumber) {
  // Just below the largest 64-bit float as typed; it rounds to it.
  EXPECT_EQ(ConvertToNumber("1.7976931348623157E+308"), DBL_MAX);
}

TEST(ConvertToNumber, TinyMagnitudesBecomeDenormalsWithoutAFault) {
  const double tiny = ConvertToNumber("1E-320");
  EXPECT_GT(tiny, 0.0);
  EXPECT_LT(tiny, DBL_MIN);
  // Denormal doubles lie about 4.9e-324 apart, so the tolerance allows about two steps.
  EXPECT_NEAR(tiny, 1e-320, 1e-323);
}

TEST(StoreEntry, RoundsTo32Bits) {
  EXPECT_EQ(StoreEntry(4.55), 4.55f);
  EXPECT_EQ(StoreEntry(-1e38), -1e38f);
  // Below half the smallest 32-bit denormal, about 1.4e-45, the value rounds to zero; 1e-40
  // further down is above it and survives with fewer digits.
  EXPECT_EQ(StoreEntry(1e-50), 0.0f);
  EXPECT_FALSE(std::signbit(StoreEntry(-1e-50))) << "a zero is always positive";
  const float denormal = StoreEntry(1e-40);
  EXPECT_GT(denormal, 0.0f);
  EXPECT_LT(denormal, std::numeric_limits<float>::min());
}

TEST(StoreEntry, OverflowsAboveThe32BitRange) {
  // The largest 32-bit float is about 3.4e38, so 3.5e38 lies just past it. All four values are
  // ordinary doubles, so the narrowing is what overflows.
  for (const double value : {1e39, -1e39, 3.5e38, 1e300}) {
    try {
      const float stored = StoreEntry(value);
      ADD_FAILURE() << value << " stored as " << stored;
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.kind(), FaultKind::Overflow);
      EXPECT_EQ(fault.position(), fault_at::kAskNumberStore);
    }
  }
}

}  // namespace
}  // namespace morvel::numbers
