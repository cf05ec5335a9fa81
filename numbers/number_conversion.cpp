#include "numbers/number_conversion.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "fault/fault.h"
#include "fault/float_store.h"
#include "fault/positions.h"

namespace morvel::numbers {
namespace {

// Digits beyond this many are not kept; they still move the decimal point.
constexpr int kMaxSignificantDigits = 19;
// The exponent typed after E or D stops growing here.
constexpr int kExponentCap = 32767;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Reads the item from left to right; past its end it reads '\0', which fits
// nothing, so a number simply ends there.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void Advance() { ++at_; }
  void SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// What the decimal form holds: value = significand * 10^(scale + exponent).
struct DecimalText {
  bool any_digit = false;
  bool negative = false;
  bool point = false;
  bool exponent_letter = false;
  bool digits_dropped = false;  // more than 19 significant digits typed
  std::uint64_t significand = 0;
  int significant_digits = 0;
  int scale = 0;
  int decimals = 0;  // digits typed after the point
  int exponent = 0;
};

DecimalText ReadDecimal(Reader& reader) {
  DecimalText number;
  reader.SkipBlanks();
  if (IsSign(reader.Peek())) {
    number.negative = reader.Peek() == '-';
    reader.Advance();
  }
  for (;; reader.Advance()) {
    reader.SkipBlanks();
    const char c = reader.Peek();
    if (c == '.' && !number.point) {
      number.point = true;
      continue;
    }
    if (!IsDigit(c)) break;
    number.any_digit = true;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (number.point) ++number.decimals;
    if (number.significant_digits == 0 && digit == 0) {
      if (number.point) --number.scale;  // a leading zero of the fraction
    } else if (number.significant_digits < kMaxSignificantDigits) {
      number.significand = number.significand * 10 + digit;
      ++number.significant_digits;
      if (number.point) --number.scale;
    } else {
      number.digits_dropped = true;
      if (!number.point) ++number.scale;
    }
  }
  // Without a digit there is no number, and an E is just a character.
  if (!number.any_digit) return number;

  reader.SkipBlanks();
  if (!IsExponentLetter(reader.Peek())) return number;
  number.exponent_letter = true;
  reader.Advance();
  reader.SkipBlanks();
  bool negative_exponent = false;
  if (IsSign(reader.Peek())) {
    negative_exponent = reader.Peek() == '-';
    reader.Advance();
  }
  for (;; reader.Advance()) {
    reader.SkipBlanks();
    const char c = reader.Peek();
    if (!IsDigit(c)) break;
    number.exponent = number.exponent * 10 + (c - '0');
    if (number.exponent > kExponentCap) number.exponent = kExponentCap;
  }
  if (negative_exponent) number.exponent = -number.exponent;
  return number;
}

// 10^n at extended precision; exact up to 10^27, which the 64-bit mantissa
// of a long double still holds.
long double PowerOfTen(int n) {
  if (n <= 27) {
    long double power = 1.0L;
    for (int i = 0; i < n; ++i) power *= 10.0L;
    return power;
  }
  return std::pow(10.0L, static_cast<long double>(n));
}

double DecimalValue(const DecimalText& number) {
  if (number.significand == 0) return 0.0;  // a zero is always positive
  // scale is bounded by the item's length, exponent by its cap: no overflow.
  const int power = number.scale + number.exponent;
  long double magnitude = static_cast<long double>(number.significand);
  if (power > 0) magnitude *= PowerOfTen(power);
  if (power < 0) magnitude /= PowerOfTen(-power);  // 0 when 10^-power is beyond range
  if (magnitude >= static_cast<long double>(DBL_MAX)) {
    RaiseFault(FaultKind::Overflow, fault_at::kConversionOverflow);
  }
  const double value = static_cast<double>(magnitude);  // tiny: 0 or a denormal
  // A negative magnitude that vanishes is still a zero, and zeros are positive.
  return number.negative && value != 0.0 ? -value : value;
}

// Whether the significand, scaled by 10^shift, lies within [-limit-1, limit]
// for a negative number, or [0, limit] for a positive one.
bool ScaledFits(const DecimalText& number, int shift, std::uint64_t limit) {
  std::uint64_t scaled = number.significand;
  for (int i = 0; i < shift; ++i) {
    if (__builtin_mul_overflow(scaled, std::uint64_t{10}, &scaled)) return false;
  }
  return scaled <= (number.negative ? limit + 1 : limit);
}

// The type mark directly after a decimal number: checked, never changes it.
void CheckDecimalMark(char mark, const DecimalText& number) {
  const bool plain_integer = !number.point && !number.exponent_letter && number.scale == 0;
  switch (mark) {
    case '%':
      if (!plain_integer || !ScaledFits(number, 0, 32767)) {
        RaiseFault(FaultKind::TypeMismatch, fault_at::kTypeMarkInteger);
      }
      return;
    case '&':
      if (!plain_integer || !ScaledFits(number, 0, 2147483647)) {
        RaiseFault(FaultKind::TypeMismatch, fault_at::kTypeMarkLong);
      }
      return;
    case '@':
      // At most 4 decimals keeps scale + 4 >= 0, so the scaling is exact.
      if (number.exponent_letter || number.decimals > 4 || number.digits_dropped ||
          !ScaledFits(number, number.scale + 4, std::numeric_limits<std::int64_t>::max())) {
        RaiseFault(FaultKind::TypeMismatch, fault_at::kTypeMarkCurrency);
      }
      return;
    default:  // "!" and "#" fit any number; anything else is not a mark
      return;
  }
}

int RadixDigit(char c, int radix) {
  int digit = radix;
  if (IsDigit(c)) digit = c - '0';
  if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
  return digit < radix ? digit : -1;
}

// "&H" hexadecimal, "&O" octal, or "&" and octal digits; the reader stands
// on the "&". Blanks are not skipped inside these forms.
double ReadRadix(Reader& reader) {
  reader.Advance();
  int radix = 8;
  if (reader.Peek() == 'H' || reader.Peek() == 'h') {
    radix = 16;
    reader.Advance();
  } else if (reader.Peek() == 'O' || reader.Peek() == 'o') {
    reader.Advance();
  }
  bool negative = false;
  if (IsSign(reader.Peek())) {
    negative = reader.Peek() == '-';
    reader.Advance();
  }
  std::uint64_t gathered = 0;
  for (int digit; (digit = RadixDigit(reader.Peek(), radix)) >= 0; reader.Advance()) {
    gathered = gathered * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // Digits beyond 32 bits have no value to give.
    if (gathered > 0xFFFFFFFFu) RaiseFault(FaultKind::Overflow, fault_at::kRadixOverflow);
  }
  const auto bits = static_cast<std::uint32_t>(gathered);
  // A value that fits 16 bits is a signed 16-bit number: &HFFFF is -1.
  std::int64_t value = (bits >> 16) == 0 ? std::int64_t{static_cast<std::int16_t>(bits)}
                                         : std::int64_t{static_cast<std::int32_t>(bits)};
  if (negative) value = -value;

  // A type mark may follow directly; the value is an integer, so only the
  // ranges of "%" and "&" can refuse it.
  const char mark = reader.Peek();
  if (mark == '%' && (value < -32768 || value > 32767)) {
    RaiseFault(FaultKind::TypeMismatch, fault_at::kTypeMarkInteger);
  }
  if (mark == '&' && (value < std::numeric_limits<std::int32_t>::min() ||
                      value > std::numeric_limits<std::int32_t>::max())) {
    RaiseFault(FaultKind::TypeMismatch, fault_at::kTypeMarkLong);
  }
  return value == 0 ? 0.0 : static_cast<double>(value);
}

}  // namespace

double ConvertToNumber(std::string_view item) {
  Reader reader(item);
  reader.SkipBlanks();
  if (reader.Peek() == '&') return ReadRadix(reader);

  const DecimalText number = ReadDecimal(reader);
  if (!number.any_digit) return 0.0;  // no number; whatever follows is ignored
  const double value = DecimalValue(number);
  reader.SkipBlanks();
  CheckDecimalMark(reader.Peek(), number);
  return value;
}

float StoreEntry(double value) {
  const float stored = StoreSingle(value, fault_at::kAskNumberStore);
  // A tiny negative entry rounds to zero, which is kept positive like every
  // zero the conversion gives.
  return stored == 0.0f ? 0.0f : stored;
}

}  // namespace morvel::numbers
