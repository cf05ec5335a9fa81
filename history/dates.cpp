#include "history/dates.h"

#include <cstdio>

namespace morvel::history {
namespace {

// Division that rounds towards minus infinity, for days before 1970.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // C++ division cuts towards zero, so one comes off when there is a remainder and the signs
  // differ: -1 / 7 is 0, less 1 gives -1.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days from 1970-01-01 to year-month-day, by whole 400-year eras of
// 146097 days, with the year taken to start in March so that the leap day
// falls at its end.
constexpr std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = FloorDiv(year, 400);
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April, m = 1,
  // gives 155 / 5 = 31.
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 is the count of days from 0000-03-01, where era 0 begins, to 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct Civil {
  int year;
  unsigned month;
  unsigned day;
};

constexpr Civil CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = FloorDiv(days, 146097);
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  // The corrections take out leap days so that 365 divides evenly. The last day of an era, 146096,
  // gives 146096 - 100 + 4 - 1 = 145999, which is year 399 and not 400.
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const unsigned month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  // January and February close the March-based year, so they belong to the next calendar year.
  const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(2000, 3, 1) == 11017);
static_assert(CivilFromDays(-1).year == 1969);

bool IsLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool Digits(std::string_view text, std::size_t from, std::size_t count, unsigned& value) {
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

// Writes `value` as exactly `width` digits, the last at `out[width - 1]`.
void PutDigits(char* out, unsigned value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

std::optional<Day> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  unsigned year = 0;
  unsigned month = 0;
  unsigned day = 0;
  if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day)) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 ||
      day > static_cast<unsigned>(DaysInMonth(static_cast<int>(year), static_cast<int>(month)))) {
    return std::nullopt;
  }
  return static_cast<Day>(DaysFromCivil(year, month, day));
}

void AppendIsoDate(std::string& out, Day day) {
  const Civil civil = CivilFromDays(day);
  // The table writes a date on every row: the usual years without printf.
  if (civil.year >= 0 && civil.year <= 9999) {
    char text[10] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0};
    PutDigits(text, static_cast<unsigned>(civil.year), 4);
    PutDigits(text + 5, civil.month, 2);
    PutDigits(text + 8, civil.day, 2);
    out.append(text, sizeof text);
    return;
  }
  // Years outside 0000-9999 never come from a parsed date; they are shown
  // with the digits they have rather than cut.
  char text[32];
  const int length =
      std::snprintf(text, sizeof text, "%04d-%02u-%02u", civil.year, civil.month, civil.day);
  out.append(text, static_cast<std::size_t>(length));
}

std::string IsoDate(Day day) {
  std::string out;
  AppendIsoDate(out, day);
  return out;
}

YearMonth YearMonthOf(Day day) {
  const Civil civil = CivilFromDays(day);
  return {civil.year, static_cast<int>(civil.month)};
}

Day FirstDayOf(YearMonth month) {
  return static_cast<Day>(DaysFromCivil(month.year, static_cast<unsigned>(month.month), 1));
}

// Adding 5 puts Saturdays on multiples of seven: day 2 gives 7 / 7 = 1 and day 8 gives 13 / 7 = 1.
// Rounding down keeps this true before 1970: day -6, a Friday, gives week -1.
Week WeekOf(Day day) {
  // Day 1 (1970-01-02) is a Friday; days 2 to 8 make up week 1.
  return static_cast<Week>(FloorDiv(static_cast<std::int64_t>(day) + 5, 7));
}

}  // namespace morvel::history
