#pragma once

// Small rate series made by the tests: a CSV text as the public download
// gives it, a line for each weekday, and the files for the command.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "history/dates.h"

namespace morvel::history::testing {

inline Day Date(const char* iso) {
  const std::optional<Day> day = ParseIsoDate(iso);
  if (!day) throw std::invalid_argument(std::string("no date: ") + iso);
  return *day;
}

// 0 is Sunday, 5 Friday: 1970-01-01 was a Thursday.
inline int Weekday(Day day) { return static_cast<int>(((day % 7) + 7 + 4) % 7); }
inline bool IsWeekday(Day day) { return Weekday(day) >= 1 && Weekday(day) <= 5; }

// The header, then "date,value" for each weekday from `first` to `last`;
// a day for which `value` gives nothing (std::nullopt) has no line at all.
inline std::string DailyCsv(Day first, Day last,
                            const std::function<std::optional<std::string>(Day)>& value) {
  std::string csv = "observation_date,RATE\n";
  for (Day day = first; day <= last; ++day) {
    if (!IsWeekday(day)) continue;
    const std::optional<std::string> text = value(day);
    if (!text) continue;
    csv += IsoDate(day) + "," + *text + "\n";
  }
  return csv;
}

inline std::string ConstantCsv(Day first, Day last, const std::string& value) {
  return DailyCsv(first, last, [&](Day) { return value; });
}

// A directory of its own for each test, removed with it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = std::filesystem::temp_directory_path() / "morvel-history-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Writes `bytes` to a file called `name` here; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = (path_ / name).string();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace morvel::history::testing
