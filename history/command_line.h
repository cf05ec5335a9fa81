#pragma once

// The command line of morvel-history:
//
//   morvel-history [--plot] [--from DATE] [--to DATE] BILL.csv BOND.csv FUNDS.csv
//   morvel-history --fetch [OPTION]...     (the series fetched: fetch/fetch_options.h)
//
// Options may come before, between or after the files, until "--", after
// which everything is a file. --help and --version answer at once.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "history/dates.h"
#include "history/fetch/fetch_options.h"

namespace morvel::history {

struct HistoryOptions {
  bool plot = false;
  std::optional<Day> from;
  std::optional<Day> to;
  std::array<std::string, 3> files;  // bill, bond, funds
  FetchOptions fetch;
};

struct ParsedCommandLine {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  HistoryOptions options;
  std::string error;  // with UsageError: what is wrong
};

// `arguments` without the program's name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "usage: morvel-history [OPTION]... BILL.csv BOND.csv FUNDS.csv\n"
std::string UsageLine();
// The usage line, then one line for each option.
std::string HelpText();
// "morvel-history 1.4\n"
std::string VersionText();

}  // namespace morvel::history
