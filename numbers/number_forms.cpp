#include "numbers/number_forms.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::numbers {
namespace {

// A 32-bit float is m * 2^e with m below 2^24 and e from -149 to 104, so its
// exact decimal expansion has at most a few hundred digits. It is built here
// with plain integer arithmetic, so that each form rounds exactly once, from
// the true value, and ties go away from zero as the calculator wants.

// A non-negative integer as 32-bit limbs, least significant first.
class Natural {
 public:
  explicit Natural(std::uint32_t value) : limbs_{value} {}

  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  // Multiplies by base^count, in steps that keep each factor within 32 bits.
  void MultiplyByPower(std::uint32_t base, int count, std::uint32_t step_factor, int step) {
    for (; count >= step; count -= step) Multiply(step_factor);
    for (; count > 0; --count) Multiply(base);
  }

  std::string Decimal() const {
    std::vector<std::uint32_t> rest = limbs_;
    std::vector<std::uint32_t> groups;  // base 10^9, least significant first
    while (!(rest.size() == 1 && rest[0] == 0)) {
      std::uint64_t remainder = 0;
      for (auto limb = rest.rbegin(); limb != rest.rend(); ++limb) {
        const std::uint64_t current = (remainder << 32) | *limb;
        *limb = static_cast<std::uint32_t>(current / 1000000000u);
        remainder = current % 1000000000u;
      }
      groups.push_back(static_cast<std::uint32_t>(remainder));
      while (rest.size() > 1 && rest.back() == 0) rest.pop_back();
    }
    if (groups.empty()) return "0";
    std::string digits = std::to_string(groups.back());
    for (auto group = groups.rbegin() + 1; group != groups.rend(); ++group) {
      const std::string part = std::to_string(*group);
      digits.append(9 - part.size(), '0');
      digits += part;
    }
    return digits;
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

// The magnitude of a float as digits * 10^power; digits has no leading zero
// (it is "0" for zero) and no trailing zero.
struct Decimal {
  std::string digits;
  int power = 0;
};

void DropTrailingZeros(Decimal& number) {
  while (number.digits.size() > 1 && number.digits.back() == '0') {
    number.digits.pop_back();
    ++number.power;
  }
}

Decimal ExactMagnitude(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  const int biased = static_cast<int>((bits >> 23) & 0xFFu);
  const std::uint32_t mantissa = biased == 0 ? fraction : (fraction | 0x800000u);
  const int exponent = (biased == 0 ? 1 : biased) - 150;
  Natural natural(mantissa);
  Decimal number;
  if (exponent >= 0) {
    natural.MultiplyByPower(2, exponent, 1u << 31, 31);
  } else {
    // m * 2^-k = m * 5^k * 10^-k
    natural.MultiplyByPower(5, -exponent, 1220703125u, 13);
    number.power = exponent;
  }
  number.digits = natural.Decimal();
  DropTrailingZeros(number);
  if (number.digits == "0") number.power = 0;
  return number;
}

// Adds one to a digit string; "999" becomes "1000".
void Increment(std::string& digits) {
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return;
    }
    *digit = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Cuts `count` digits off the end, rounding half away from zero on the exact
// digits (a cut-off part of 5 followed by zeros is a true tie and goes up).
// Returns the kept digits, possibly empty when everything is cut.
std::string CutRounded(std::string digits, std::size_t count) {
  if (count == 0) return digits;
  if (count > digits.size()) return "";
  const bool up = digits[digits.size() - count] >= '5';
  digits.resize(digits.size() - count);
  if (up) Increment(digits);
  return digits;
}

Decimal RoundSignificant(Decimal number, std::size_t places) {
  if (number.digits.size() <= places) return number;
  const std::size_t cut = number.digits.size() - places;
  number.digits = CutRounded(number.digits, cut);
  number.power += static_cast<int>(cut);
  DropTrailingZeros(number);  // also folds the carry of 9999999 into 1E+n
  return number;
}

std::string TwoDigitExponent(int exponent) {
  std::string text = exponent < 0 ? "-" : "+";
  const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
  if (magnitude.size() < 2) text += '0';
  return text + magnitude;
}

}  // namespace

std::string FreeNumberForm(float value) {
  // A negative zero takes the blank sign place like any zero.
  std::string text = (value < 0.0f) ? "-" : " ";
  // The calculator never holds these (every store of a huge value is the
  // fault "Overflow"); they get a readable word rather than digits.
  if (std::isnan(value)) return text + "NaN ";
  if (std::isinf(value)) return text + "Inf ";

  const Decimal number = RoundSignificant(ExactMagnitude(value), 7);
  const std::string& digits = number.digits;
  const int count = static_cast<int>(digits.size());
  const int power = number.power;  // of the last digit

  if (power > 7 || power < -7 || count + power > 7) {
    text += digits[0];
    if (count > 1) text += "." + digits.substr(1);
    text += "E" + TwoDigitExponent(power + count - 1);
  } else if (power >= 0) {
    text += digits;
    text.append(static_cast<std::size_t>(power), '0');
  } else if (count + power > 0) {
    const auto whole = static_cast<std::size_t>(count + power);
    text += digits.substr(0, whole) + "." + digits.substr(whole);
  } else {
    // No zero before the point of a value below 1.
    text += ".";
    text.append(static_cast<std::size_t>(-(count + power)), '0');
    text += digits;
  }
  return text + " ";
}

namespace {

// Below this, the hundredths of a float are had in binary: a float has 24
// significant bits, a hundred times it 31, which a double holds exactly;
// its integer part and its fraction are then exact as well, and the
// fraction against one half rounds as the digits would (a tie, exactly
// .5, away from zero). morvel-history writes two such fields a week.
constexpr float kExactInBinary = 1e6f;

std::string FixedFieldInBinary(float value) {
  const double scaled = std::fabs(static_cast<double>(value)) * 100.0;
  const double whole = std::floor(scaled);
  auto hundredths = static_cast<std::uint64_t>(whole) + (scaled - whole >= 0.5 ? 1 : 0);
  char text[16];
  char* at = text + sizeof text;
  for (int place = 0; place < 3 || hundredths != 0; ++place) {
    if (place == 2) *--at = '.';
    *--at = static_cast<char>('0' + hundredths % 10);
    hundredths /= 10;
  }
  // A value that rounds to zero shows no sign.
  if (value < 0.0f &&
      std::string_view(at, text + sizeof text).find_first_not_of("0.") != std::string_view::npos) {
    *--at = '-';
  }
  while (text + sizeof text - at < 6) *--at = ' ';
  return std::string(at, text + sizeof text);
}

}  // namespace

std::string FixedField(float value) {
  if (std::isnan(value)) return "   NaN";
  if (std::isinf(value)) return value < 0.0f ? "  -Inf" : "   Inf";
  if (std::fabs(value) < kExactInBinary) return FixedFieldInBinary(value);

  // The value in hundredths, rounded once from the exact expansion.
  const Decimal number = ExactMagnitude(value);
  std::string hundredths;
  if (number.power >= -2) {
    hundredths = number.digits;
    if (hundredths != "0") hundredths.append(static_cast<std::size_t>(number.power + 2), '0');
  } else {
    const auto cut = static_cast<std::size_t>(-2 - number.power);
    // Leading zeros let the rounding digit exist for values below 0.001.
    std::string digits(cut + 1 > number.digits.size() ? cut + 1 - number.digits.size() : 0, '0');
    digits += number.digits;
    hundredths = CutRounded(digits, cut);
  }
  if (hundredths.size() < 3) hundredths.insert(0, 3 - hundredths.size(), '0');
  while (hundredths.size() > 3 && hundredths[0] == '0') hundredths.erase(0, 1);

  const std::size_t whole = hundredths.size() - 2;
  std::string text = hundredths.substr(0, whole) + "." + hundredths.substr(whole);
  // A value that rounds to zero shows no sign.
  if (value < 0.0f && hundredths.find_first_not_of('0') != std::string::npos) text.insert(0, "-");
  // A value too wide for the six places is written in full, never cut.
  if (text.size() < 6) text.insert(0, 6 - text.size(), ' ');
  return text;
}

}  // namespace morvel::numbers
