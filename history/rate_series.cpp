#include "history/rate_series.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "history/input_error.h"

namespace morvel::history {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Bytes read at a time: large enough that a file of millions of lines is a
// few hundred reads.
constexpr std::size_t kReadSize = 1 << 20;
// A field shown in a message is cut here.
constexpr std::size_t kShownField = 40;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A field as a message shows it: quoted, cut when long, anything that is not
// printable ASCII as '?', so that a binary file cannot upset the terminal.
std::string Shown(std::string_view field) {
  std::string out = "\"";
  for (std::size_t i = 0; i < field.size() && i < kShownField; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  if (field.size() > kShownField) out += "...";
  return out + "\"";
}

}  // namespace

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
      if (unit > 1) {
        unit /= 10;
        fraction += (field[at] - '0') * unit;
      } else if (unit == 1) {
        roundUp = field[at] >= '5';  // the tenth decimal decides
        unit = 0;
      }
    }
  }
  if (!anyDigit || at != field.size()) {
    throw std::invalid_argument(Shown(field) + " is not a number");
  }
  std::int64_t scaled = whole * kValueScale + fraction + (roundUp ? 1 : 0);
  if (tooLarge || scaled >= kLargestRate * kValueScale) {
    throw std::out_of_range(Shown(field) + " is out of range: a rate in percent lies between -" +
                            std::to_string(kLargestRate) + " and " + std::to_string(kLargestRate));
  }
  if (negative) scaled = -scaled;
  return {true, scaled};
}

SeriesReader::SeriesReader(std::string file) { series_.file = std::move(file); }

void SeriesReader::Fail(const std::string& message) const {
  throw InputError(series_.file, series_.lines, message);
}

void SeriesReader::Feed(std::string_view bytes) {
  if (series_.lines == 0 && pending_.empty() && bytes.starts_with(kByteOrderMark)) {
    bytes.remove_prefix(kByteOrderMark.size());
  }
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    if (found == nullptr) {
      if (pending_.size() + bytes.size() > kLongestLine) {
        ++series_.lines;
        Fail("the line is longer than " + std::to_string(kLongestLine) +
             " bytes: this is no rate series");
      }
      pending_.append(bytes);
      return;
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    if (pending_.empty()) {
      Line(bytes.substr(0, length));
    } else {
      pending_.append(bytes.substr(0, length));
      Line(pending_);
      pending_.clear();
    }
    bytes.remove_prefix(length + 1);
  }
}

void SeriesReader::Line(std::string_view line) {
  ++series_.lines;
  if (line.size() > kLongestLine) {
    Fail("the line is longer than " + std::to_string(kLongestLine) +
         " bytes: this is no rate series");
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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

void SeriesReader::DataLine(std::string_view line) {
  const std::size_t comma = line.find(',');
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
  if (!day) Fail(Shown(field) + " is not a date (YYYY-MM-DD)");
  if (dataSeen_ && *day <= previous_) {
    const std::string where = " (line " + std::to_string(previousLine_) + ")";
    if (*day == previous_) Fail(IsoDate(*day) + " is repeated" + where);
    Fail(IsoDate(*day) + " is out of order: it follows " + IsoDate(previous_) + where);
  }
  dataSeen_ = true;
  previous_ = *day;
  previousLine_ = series_.lines;

  FieldValue value;
  try {
    value = ParseValue(rest);
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  if (!value.present) return;
  if (field.substr(8) != "01") series_.monthStartsOnly = false;
  if (series_.observations == 0) series_.first = *day;
  series_.last = *day;
  ++series_.observations;
  const Week week = WeekOf(*day);
  if (series_.weeks.empty() || series_.weeks.back().week != week) {
    series_.weeks.push_back({week, 0, 0});
  }
  ++series_.weeks.back().count;
  series_.weeks.back().sum += value.scaled;
  series_.weeks.back().close = value.scaled;
}

RateSeries SeriesReader::Finish() {
  if (!pending_.empty()) {
    const std::string last = std::move(pending_);
    pending_.clear();
    Line(last);
  }
  if (series_.observations == 0) {
    throw InputError(series_.file, 0, "no observation in the file");
  }
  series_.weeks.shrink_to_fit();
  return std::move(series_);
}

RateSeries ReadSeriesFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InputError(path, 0, std::string("cannot read: ") + std::strerror(errno));
  SeriesReader reader(path);
  std::string buffer(kReadSize, '\0');
  for (;;) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      throw InputError(path, 0, std::string("cannot read: ") + std::strerror(error));
    }
    if (got == 0) break;
    try {
      reader.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    } catch (...) {
      close(fd);
      throw;
    }
  }
  close(fd);
  return reader.Finish();
}

}  // namespace morvel::history
