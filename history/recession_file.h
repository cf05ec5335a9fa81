#pragma once

// A recession chronology from a file: a monthly 0/1 series as the usual
// public download gives it (the USREC series: "observation_date,USREC", then
// "1854-12-01,1" and so on), 1 for a month of recession and 0 for any other,
// each month dated on its first day, none left out. The file's first and last
// months are the stretch it knows. Header, blank lines, CR LF line ends and a
// byte-order mark as in the rate files; every fault names the file and the
// line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/months.h"
#include "history/recession_chronology.h"

namespace morvel::history {

// Reads the series from its bytes, fed in pieces as they are read; throws
// InputError at the first fault.
class RecessionSeriesReader {
 public:
  explicit RecessionSeriesReader(std::string file);

  void Feed(std::string_view bytes);
  // The chronology once every byte is fed; InputError when the file has no
  // month.
  Chronology Finish();

 private:
  void Line(std::string_view line);
  void DataLine(std::string_view line);
  [[noreturn]] void Fail(const std::string& message) const;

  std::string file_;
  std::size_t lines_ = 0;
  std::string pending_;  // a line not yet ended by its line feed
  bool headerPassed_ = false;
  std::optional<Month> first_;
  std::vector<bool> recession_;
  std::size_t previousLine_ = 0;
};

// The chronology in the file at `path`; InputError when it cannot be read.
Chronology ReadRecessionFile(const std::string& path);

}  // namespace morvel::history
