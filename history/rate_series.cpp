#include "history/rate_series.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "history/csv_fields.h"
#include "history/input_error.h"

namespace morvel::history {
namespace {

// Bytes read at a time: few enough to stay in the processor's cache while
// they are read, many enough that a file of millions of lines is a thousand
// reads or so.
constexpr std::size_t kReadSize = 1 << 17;

// What the file should be, as the faults of its lines say.
constexpr std::string_view kSeries = "rate series";

}  // namespace

// Works in integers, so decimals are not bent by binary fractions: "4.55" gives whole 4 and
// fraction 500000000 + 50000000, together 4550000000.
FieldValue ParseValue(std::string_view field) {
  field = Trimmed(field);
  if (field.empty() || field == ".") return {};
  std::size_t at = 0;
  bool negative = false;
  if (field[at] == '+' || field[at] == '-') {
    negative = field[at] == '-';
    ++at;
  }
  bool anyDigit = false;
  std::int64_t whole = 0;
  bool tooLarge = false;
  for (; at < field.size() && IsDigit(field[at]); ++at) {
    anyDigit = true;
    // As whole is held at 1000 below, this never exceeds 10009, however many digits follow.
    whole = whole * 10 + (field[at] - '0');
    if (whole >= kLargestRate) {
      tooLarge = true;
      whole = kLargestRate;  // stays put; the digits are still checked
    }
  }
  std::int64_t fraction = 0;
  std::int64_t unit = kValueScale;
  bool roundUp = false;
  if (at < field.size() && field[at] == '.') {
    for (++at; at < field.size() && IsDigit(field[at]); ++at) {
      anyDigit = true;
      // The unit falls from a hundred million to 1 over nine decimals. The tenth finds it at 1,
      // sets the rounding and makes it 0, after which further digits are only checked for being
      // digits.
      if (unit > 1) {
        unit /= 10;
        fraction += (field[at] - '0') * unit;
      } else if (unit == 1) {
        roundUp = field[at] >= '5';  // the tenth decimal decides
        unit = 0;
      }
    }
  }
  // Refuses a bare sign or point, and text left after the number, as in "4.5x" or "1e3". This
  // comes before the range test, so a malformed field is reported as such even when its digits are
  // too large.
  if (!anyDigit || at != field.size()) {
    throw std::invalid_argument(Shown(field) + " is not a number");
  }
  // Rounding is added before the sign, which takes halves away from zero on both sides, and before
  // the range test, so "999.9999999995" becomes 1000 and is refused.
  std::int64_t scaled = whole * kValueScale + fraction + (roundUp ? 1 : 0);
  if (tooLarge || scaled >= kLargestRate * kValueScale) {
    throw std::out_of_range(Shown(field) + " is out of range: a rate in percent lies between -" +
                            std::to_string(kLargestRate) + " and " + std::to_string(kLargestRate));
  }
  if (negative) scaled = -scaled;
  return {true, scaled};
}

SeriesReader::SeriesReader(std::string file) { series_.file = std::move(file); }

// Blames the line counted last, so the count must go up before a line is checked.
void SeriesReader::Fail(const std::string& message) const {
  throw InputError(series_.file, series_.lines, message);
}

void SeriesReader::OutOfOrder(Day day) const {
  const std::string where = " (line " + std::to_string(previousLine_) + ")";
  if (day == previous_) Fail(IsoDate(day) + " is repeated" + where);
  Fail(IsoDate(day) + " is out of order: it follows " + IsoDate(previous_) + where);
}

inline void SeriesReader::Dated(Day day) {
  if (day <= previous_) OutOfOrder(day);
  previous_ = day;
  previousLine_ = series_.lines;
}

// Called for nearly every line: kept within the loop that reads them.
[[gnu::always_inline]] inline void SeriesReader::Observed(Day day, std::int64_t scaled) {
  if (series_.observations == 0) series_.first = day;
  series_.last = day;
  ++series_.observations;
  // Once a day other than a month's first is seen, the rest need no look.
  if (series_.monthStartsOnly && FirstDayOf(YearMonthOf(day)) != day) {
    series_.monthStartsOnly = false;
  }
  if (day > FridayOf(week_.week)) NextWeek(day);
  ++week_.count;
  week_.sum += scaled;
  week_.close = scaled;
}

void SeriesReader::Expect(std::size_t bytes) {
  // A line of a download is some 16 bytes ("2024-06-24,5.23" and its line
  // feed), and a week of a daily series 5 to 7 of them; a weekly or monthly
  // series is small, and grows its room the few times it needs.
  constexpr std::size_t kLineBytes = 16;
  constexpr std::size_t kWeekLines = 5;
  series_.weeks.reserve(bytes / kLineBytes / kWeekLines + 1);
}

void SeriesReader::Feed(std::string_view bytes) {
  // A byte-order mark may come in pieces, a byte at a time from a pipe: the
  // first bytes wait in pending_ until they tell whether they are one.
  if (!startSeen_) {
    const std::size_t wanted = std::min(kByteOrderMark.size() - pending_.size(), bytes.size());
    pending_.append(bytes.substr(0, wanted));
    bytes.remove_prefix(wanted);
    if (kByteOrderMark.starts_with(pending_) && pending_.size() < kByteOrderMark.size()) return;
    startSeen_ = true;
    const std::string start = std::move(pending_);
    pending_.clear();
    if (start != kByteOrderMark) Lines(start);
  }
  Lines(bytes);
}

void SeriesReader::Lines(std::string_view bytes) {
  if (!pending_.empty()) {
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    if (found == nullptr) {
      pending_.append(bytes);
      if (pending_.size() > kLongestLine) {
        ++series_.lines;
        TooLong(pending_);
      }
      return;
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    pending_.append(bytes.substr(0, length));
    Line(pending_);
    pending_.clear();
    bytes.remove_prefix(length + 1);
  }
  // Every line up to the last line feed is whole: most are read by the
  // usual line's own path, anything else by the general one.
  const void* last = memrchr(bytes.data(), '\n', bytes.size());
  if (last != nullptr) {
    const char* at = bytes.data();
    const char* end = static_cast<const char*>(last) + 1;
    while (at < end) {
      std::size_t used = headerPassed_ ? UsualLine(at, end) : 0;
      if (used == 0) {
        const auto* feed =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        Line(std::string_view(at, static_cast<std::size_t>(feed - at)));
        used = static_cast<std::size_t>(feed - at) + 1;
      }
      at += used;
    }
    bytes.remove_prefix(static_cast<std::size_t>(end - bytes.data()));
  }
  if (bytes.size() > kLongestLine) {
    ++series_.lines;
    TooLong(bytes);
  }
  pending_.append(bytes);
}

// The usual line of a download, "YYYY-MM-DD,VALUE" and its line end, with a
// plain decimal value of at most three digits before the point and nine
// after it, or none: read without the general path's searching, trimming
// and copying, with the same result. Anything else is left to the general
// path, which also tells what is wrong: the length read, or 0. A line feed
// lies between `at` and `end`, so reading stops at one within them.
std::size_t SeriesReader::UsualLine(const char* at, const char* end) {
  constexpr std::size_t kDate = 10;
  if (end - at < static_cast<std::ptrdiff_t>(kDate + 2) || at[kDate] != ',') return 0;
  std::uint64_t month;
  std::memcpy(&month, at, sizeof month);
  const unsigned tens = static_cast<unsigned>(at[8] - '0');
  const unsigned units = static_cast<unsigned>(at[9] - '0');
  if (tens > 9 || units > 9) return 0;
  const int dayOfMonth = static_cast<int>(tens * 10 + units);
  Day day;
  if (month == monthText_ && dayOfMonth >= 1 && dayOfMonth <= monthDays_) {
    day = monthStart_ + dayOfMonth;
  } else {
    const std::optional<Day> parsed = ParseIsoDate(std::string_view(at, kDate));
    if (!parsed) return 0;
    day = *parsed;
    monthText_ = month;
    monthStart_ = day - dayOfMonth;
    // The digits are a real date's now.
    auto number = [&](int from, int count) {
      int value = 0;
      for (int i = from; i < from + count; ++i) value = value * 10 + (at[i] - '0');
      return value;
    };
    monthDays_ = DaysInMonth(number(0, 4), number(5, 2));
  }

  static constexpr std::uint64_t kUnits[] = {
      1'000'000'000, 100'000'000, 10'000'000, 1'000'000, 100'000, 10'000, 1'000, 100, 10, 1};
  const char* p = at + kDate + 1;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* digits = p;
  // Unsigned, so that the digits of a line refused below cannot overflow.
  std::uint64_t whole = 0;
  for (; IsDigit(*p); ++p) whole = whole * 10 + static_cast<unsigned>(*p - '0');
  const std::ptrdiff_t wholeDigits = p - digits;
  std::uint64_t fraction = 0;
  std::ptrdiff_t decimals = 0;
  if (*p == '.') {
    digits = ++p;
    for (; IsDigit(*p); ++p) fraction = fraction * 10 + static_cast<unsigned>(*p - '0');
    decimals = p - digits;
  }
  if (*p == '\r') ++p;
  // Beyond three digits a value may be out of range, beyond nine decimals
  // it is rounded, and a sign alone is no number: the general path says so.
  if (*p != '\n' || wholeDigits > 3 || decimals > 9 || (negative && wholeDigits + decimals == 0)) {
    return 0;
  }

  ++series_.lines;
  Dated(day);
  // Without a digit, "" and "." are days without an observation.
  if (wholeDigits + decimals != 0) {
    const auto scaled =
        static_cast<std::int64_t>(whole * kValueScale + fraction * kUnits[decimals]);
    Observed(day, negative ? -scaled : scaled);
  }
  return static_cast<std::size_t>(p + 1 - at);
}

void SeriesReader::TooLong(std::string_view line) const {
  Fail(LongLineFault(line, kSeries));
}

void SeriesReader::Line(std::string_view line) {
  ++series_.lines;
  if (line.size() > kLongestLine) TooLong(line);
  line = WithoutCarriageReturn(line);
  if (line.find('\r') != std::string_view::npos) Fail(CarriageReturnsAloneFault(kSeries));
  const std::string_view content = Trimmed(line);
  if (content.empty()) return;
  // The header names the columns; a first line that begins with a digit is
  // already data, and is read as such.
  if (!headerPassed_) {
    headerPassed_ = true;
    if (!IsDigit(content.front())) return;
  }
  DataLine(line);
}
// A date with slashes, as a spreadsheet writes dates when it saves a file
// again: "1/4/2016", "12/31/99"; the form it has, or nothing.
std::string SlashedDateForm(std::string_view field) {
  std::size_t parts[3] = {0, 0, 0};
  unsigned first = 0;
  std::size_t part = 0;
  for (const char c : field) {
    if (c == '/') {
      if (++part == 3) return {};
    } else if (IsDigit(c)) {
      if (part == 0) first = first * 10 + static_cast<unsigned>(c - '0');
      ++parts[part];
    } else {
      return {};
    }
  }
  if (part != 2 || parts[0] < 1 || parts[0] > 2 || parts[1] < 1 || parts[1] > 2 ||
      (parts[2] != 2 && parts[2] != 4)) {
    return {};
  }
  const std::string year = parts[2] == 4 ? "YYYY" : "YY";
  return first > 12 ? "D/M/" + year : "M/D/" + year;
}

void SeriesReader::DataLine(std::string_view line) {
  const std::size_t comma = line.find(',');
  // Fields separated by semicolons, most often with a decimal comma, are a
  // spreadsheet's CSV where the comma is the decimal sign.
  if (const std::size_t semicolon = line.find(';'); semicolon < comma) {
    const bool decimalComma = comma != std::string_view::npos;
    Fail(Shown(Trimmed(line)) + " is not a date,value line: its fields are separated by \";\"" +
         (decimalComma ? " with a decimal comma" : "") + ", as a spreadsheet saves CSV");
  }
  if (comma == std::string_view::npos) {
    Fail(Shown(Trimmed(line)) + " is not a date,value line");
  }
  const std::string_view field = Trimmed(line.substr(0, comma));
  const std::string_view rest = line.substr(comma + 1);
  if (const std::size_t more = rest.find(','); more != std::string_view::npos) {
    std::size_t fields = 2;
    for (std::size_t at = more; at != std::string_view::npos; at = rest.find(',', at + 1)) {
      ++fields;
    }
    Fail("expected two fields, date,value; found " + std::to_string(fields));
  }
  const std::optional<Day> day = ParseIsoDate(field);
  if (!day) {
    if (const std::string form = SlashedDateForm(field); !form.empty()) {
      Fail(Shown(field) + " is not a date (YYYY-MM-DD): it is written " + form +
           ", as a spreadsheet saves dates");
    }
    Fail(Shown(field) + " is not a date (YYYY-MM-DD)");
  }
  Dated(*day);
  FieldValue value;
  try {
    value = ParseValue(rest);
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  if (value.present) Observed(*day, value.scaled);
}

void SeriesReader::NextWeek(Day day) {
  if (week_.count != 0) series_.weeks.push_back(week_);
  week_ = {WeekOf(day), 0, 0, 0};
}

RateSeries SeriesReader::Finish() {
  startSeen_ = true;  // a file of one or two bytes: they are its text
  if (!pending_.empty()) {
    const std::string last = std::move(pending_);
    pending_.clear();
    Line(last);
  }
  if (series_.observations == 0) {
    throw InputError(series_.file, 0, "no observation in the file");
  }
  series_.weeks.push_back(week_);
  // Room beyond the last week was never written, so it takes no memory:
  // the weeks are not copied into less.
  return std::move(series_);
}

namespace {

// The file read through `reader`; false when `stop` was set first.
bool FeedFile(const std::string& path, SeriesReader& reader, const std::atomic<bool>* stop) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InputError(path, 0, std::string("cannot read: ") + std::strerror(errno));
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    reader.Expect(static_cast<std::size_t>(status.st_size));
  }
  const std::unique_ptr<char[]> buffer(new char[kReadSize]);
  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
      close(fd);
      return false;
    }
    const ssize_t got = read(fd, buffer.get(), kReadSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      throw InputError(path, 0, std::string("cannot read: ") + std::strerror(error));
    }
    if (got == 0) break;
    try {
      reader.Feed(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    } catch (...) {
      close(fd);
      throw;
    }
  }
  close(fd);
  return true;
}

}  // namespace

RateSeries ReadSeriesFile(const std::string& path) {
  SeriesReader reader(path);
  FeedFile(path, reader, nullptr);
  return reader.Finish();
}

std::optional<RateSeries> ReadSeriesFile(const std::string& path, const std::atomic<bool>& stop) {
  SeriesReader reader(path);
  if (!FeedFile(path, reader, &stop)) return std::nullopt;
  return reader.Finish();
}

}  // namespace morvel::history
