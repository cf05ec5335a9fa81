// Feeds arbitrary bytes to the item rules and the number conversion, and the
// float made of the first four bytes to the number forms. Beyond "no crash,
// no sanitizer report" it checks what a user relies on: a default is shown
// with at most 7 significant digits in one of its two forms, and typing that
// text back gives the value to within half a unit of its 7th digit.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/answer_item.h"
#include "dialogue/number_conversion.h"
#include "dialogue/number_forms.h"
#include "fault/fault.h"

namespace {

using morvel::dialogue::ConvertToNumber;

[[noreturn]] void Fail(const char* what, float value, const std::string& text) {
  std::fprintf(stderr, "%s: %a gave \"%s\"\n", what, static_cast<double>(value), text.c_str());
  std::abort();
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The number part of a free form (between the sign place and the blank
// after): checks its shape and that it took the form its digits call for.
bool WellFormed(std::string_view body) {
  std::string digits;  // the significant digits, as written
  int last_power = 0;  // the power of ten of the last of them
  const std::size_t e = body.find('E');
  if (e != std::string_view::npos) {
    const std::string_view mantissa = body.substr(0, e);
    const std::string_view exponent = body.substr(e + 1);
    if (exponent.size() < 3 || (exponent[0] != '+' && exponent[0] != '-')) return false;
    if (!AllDigits(exponent.substr(1))) return false;
    if (mantissa.empty() || mantissa[0] < '1' || mantissa[0] > '9') return false;
    digits = mantissa.substr(0, 1);
    if (mantissa.size() > 1) {
      if (mantissa[1] != '.' || !AllDigits(mantissa.substr(2))) return false;
      digits += mantissa.substr(2);
      if (digits.back() == '0') return false;
    }
    const int power = std::atoi(std::string(exponent.substr(1)).c_str());
    const int count = static_cast<int>(digits.size());
    last_power = (exponent[0] == '-' ? -power : power) - (count - 1);
    // The exponent form is for values the fixed form would not show.
    return count <= 7 && (last_power > 7 || last_power < -7 || count + last_power > 7);
  }
  if (body == "0") return true;
  const std::size_t point = body.find('.');
  if (point == std::string_view::npos) {
    if (!AllDigits(body) || body[0] == '0') return false;
    std::string_view trimmed = body;
    while (trimmed.back() == '0') {
      trimmed.remove_suffix(1);
      ++last_power;
    }
    digits = trimmed;
  } else {
    const std::string_view whole = body.substr(0, point);
    const std::string_view fraction = body.substr(point + 1);
    if (!AllDigits(fraction) || fraction.back() == '0') return false;
    if (!whole.empty() && (!AllDigits(whole) || whole[0] == '0')) return false;
    digits = std::string(whole) + std::string(fraction);
    digits.erase(0, digits.find_first_not_of('0'));
    last_power = -static_cast<int>(fraction.size());
  }
  const int count = static_cast<int>(digits.size());
  return count <= 7 && !(last_power > 7 || last_power < -7 || count + last_power > 7);
}

void CheckFreeForm(float value) {
  const std::string text = morvel::dialogue::FreeNumberForm(value);
  if (text.size() < 3 || text.back() != ' ') Fail("no blank after", value, text);
  if (text[0] != (value < 0.0f ? '-' : ' ')) Fail("wrong sign place", value, text);
  if (!WellFormed(std::string_view(text).substr(1, text.size() - 2))) {
    Fail("malformed", value, text);
  }

  // Typed back (without its blanks), the text gives the value to within half
  // a unit of the value's 7th significant digit.
  const double back = ConvertToNumber(std::string_view(text).substr(0, text.size() - 1));
  const long double magnitude = std::fabs(static_cast<long double>(value));
  if (magnitude == 0.0L) {
    if (back != 0.0) Fail("zero reads back as non-zero", value, text);
    return;
  }
  int top = static_cast<int>(std::floor(std::log10(magnitude)));
  while (std::pow(10.0L, static_cast<long double>(top + 1)) <= magnitude) ++top;
  while (std::pow(10.0L, static_cast<long double>(top)) > magnitude) --top;
  const long double half_unit = 0.5L * std::pow(10.0L, static_cast<long double>(top - 6));
  const long double error = std::fabs(static_cast<long double>(back) - value);
  // The slack covers the rounding of the decimal text to a 64-bit float; a
  // true tie at the 8th digit sits exactly half a unit away.
  if (error > half_unit + magnitude * 1e-15L) Fail("reads back too far off", value, text);
}

void CheckFixedField(float value) {
  const std::string text = morvel::dialogue::FixedField(value);
  if (text.size() < 6) Fail("field shorter than six", value, text);
  const std::size_t point = text.find('.');
  if (point == std::string::npos || point + 3 != text.size()) Fail("not two decimals", value, text);
  const double back = ConvertToNumber(text);
  const double error = std::fabs(back - static_cast<double>(value));
  if (error > 0.005 * (1.0 + 1e-9) + std::fabs(static_cast<double>(value)) * 1e-15) {
    Fail("field reads back too far off", value, text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::optional<std::string> item = morvel::dialogue::TakeItem(input);
  if (item && item->size() > input.size()) std::abort();  // an item is part of its line
  for (const std::string_view text : {input, item ? std::string_view(*item) : input}) {
    try {
      const double value = ConvertToNumber(text);
      if (std::isnan(value) || std::isinf(value)) std::abort();
      if (value == 0.0 && std::signbit(value)) std::abort();  // a zero is positive
      (void)morvel::dialogue::StoreEntry(value);
    } catch (const morvel::Fault&) {
      // "Overflow" and "Type mismatch" are answers, not findings.
    }
  }

  if (size >= 4) {
    float value;
    std::memcpy(&value, data, sizeof value);
    if (std::isfinite(value)) {
      CheckFreeForm(value);
      CheckFixedField(value);
    }
  }
  return 0;
}
