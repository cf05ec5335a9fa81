/*
 * Turns the bytes of a monthly series into a Chronology, stopping at the first fault.
 * ReadRecessionFile hands each block it reads to Feed, which cuts it into lines and keeps an
 * unfinished one in pending_; Line counts and strips each line, and DataLine checks it and appends
 * one flag. Months must follow without a gap, so first_ and the number of flags are enough to date
 * every entry. Finish comes last and only once, as it moves the flags out.
 */
#include "history/recession_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "history/csv_fields.h"
#include "history/input_error.h"
#include "history/rate_series.h"

namespace morvel::history {
namespace {

// A recession file is small: a read of this size takes most whole.
constexpr std::size_t kReadSize = 1 << 16;
constexpr std::int64_t kOne = kValueScale;
constexpr std::string_view kSeries = "recession series";

}  // namespace

RecessionSeriesReader::RecessionSeriesReader(std::string file) : file_(std::move(file)) {}

// Reports lines_ as the place of the fault, so the count has to be advanced before a line is
// checked.
void RecessionSeriesReader::Fail(const std::string& message) const {
  throw InputError(file_, lines_, message);
}

void RecessionSeriesReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      pending_.append(bytes);
      if (pending_.size() > kLongestLine) {
        // An unended line has not been counted yet, since Line does that. Checking here also keeps
        // pending_ from growing on and on when no line feed comes.
        ++lines_;
        Fail(LongLineFault(pending_, kSeries));
      }
      return;
    }
    if (pending_.empty()) {
      Line(bytes.substr(0, end));
    } else {
      pending_.append(bytes.substr(0, end));
      const std::string line = std::move(pending_);
      // A moved-from string has no specified content, so it is emptied before the next piece is
      // appended.
      pending_.clear();
      Line(line);
    }
    bytes.remove_prefix(end + 1);
  }
}

void RecessionSeriesReader::Line(std::string_view line) {
  ++lines_;
  if (line.size() > kLongestLine) Fail(LongLineFault(line, kSeries));
  // The mark is whole here however the reads split it.
  if (lines_ == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  line = WithoutCarriageReturn(line);
  if (line.find('\r') != std::string_view::npos) Fail(CarriageReturnsAloneFault(kSeries));
  const std::string_view content = Trimmed(line);
  if (content.empty()) return;
  if (!headerPassed_) {
    // The first line with content uses up the one chance of a header, even when it is data; later
    // text is judged as a data line.
    headerPassed_ = true;
    if (!IsDigit(content.front())) return;
  }
  DataLine(line);
}

void RecessionSeriesReader::DataLine(std::string_view line) {
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) Fail(Shown(Trimmed(line)) + " is not a date,value line");
  const std::string_view dateField = Trimmed(line.substr(0, comma));
  const std::string_view valueField = Trimmed(line.substr(comma + 1));
  if (valueField.find(',') != std::string_view::npos) {
    std::size_t fields = 2;
    for (const char c : valueField) fields += c == ',' ? 1 : 0;
    Fail("expected two fields, date,value; found " + std::to_string(fields));
  }
  const std::optional<Day> day = ParseIsoDate(dateField);
  if (!day) Fail(Shown(dateField) + " is not a date (YYYY-MM-DD)");
  const Month month = MonthOf(*day);
  if (first_) {
    const Month previous = *first_ + static_cast<Month>(recession_.size()) - 1;
    const Day previousDay = FirstDayOf(previous);
    const std::string where = " (line " + std::to_string(previousLine_) + ")";
    // Order is judged before the day of the month: after 1854-12-01, the date 1854-11-15 is out of
    // order, while 1854-12-15 passes here and fails the first-day check below.
    if (*day == previousDay) Fail(IsoDate(*day) + " is repeated" + where);
    if (*day < previousDay) {
      Fail(IsoDate(*day) + " is out of order: it follows " + IsoDate(previousDay) + where);
    }
  }
  if (*day != FirstDayOf(month)) {
    Fail(IsoDate(*day) +
         " is not the first day of a month: a recession series is monthly, "
         "each month dated on its first day");
  }
  if (first_) {
    // Two flags from 1854-12 on make 1855-02 the only month accepted next.
    const Month expected = *first_ + static_cast<Month>(recession_.size());
    if (month != expected) {
      Fail(IsoDate(*day) + " leaves out " + MonthText(expected) +
           ": a recession series has every month");
    }
  }
  FieldValue value;
  try {
    value = ParseValue(valueField);
  } catch (const std::exception&) {
    value = {true, -1};  // neither 0 nor 1, said below
  }
  if (!value.present || (value.scaled != 0 && value.scaled != kOne)) {
    Fail(Shown(valueField) +
         " is not 0 or 1: a recession series has 1 for a month of "
         "recession and 0 for any other");
  }
  // Set only once date and value have both passed, so a first month always comes with its flag.
  if (!first_) first_ = month;
  recession_.push_back(value.scaled == kOne);
  // Blank lines may lie between two months, so this cannot be worked out later as lines_ - 1.
  previousLine_ = lines_;
}

Chronology RecessionSeriesReader::Finish() {
  // A last line without a line feed is still waiting here and goes through the same checks.
  if (!pending_.empty()) {
    const std::string last = std::move(pending_);
    pending_.clear();
    Line(last);
  }
  if (!first_) throw InputError(file_, 0, "no month in the file");
  return Chronology(*first_, std::move(recession_));
}

Chronology ReadRecessionFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InputError(path, 0, std::string("cannot read: ") + std::strerror(errno));
  RecessionSeriesReader reader(path);
  std::string buffer(kReadSize, '\0');
  try {
    for (;;) {
      const ssize_t got = read(fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw InputError(path, 0, std::string("cannot read: ") + std::strerror(errno));
      if (got == 0) break;
      reader.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
  } catch (...) {
    // Feed throws on a bad line too, and the descriptor has to be closed on that way out as well.
    close(fd);
    throw;
  }
  close(fd);
  return reader.Finish();
}

}  // namespace morvel::history
