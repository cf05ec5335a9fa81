#pragma once

// The command line of morvel-history:
//
//   morvel-history [--from DATE] [--to DATE] [--closes]
//                  [--plot | --score [--threshold P] | --outcome] [--recessions FILE]
//                  BILL.csv BOND.csv FUNDS.csv
//   morvel-history --fetch [OPTION]...     (the series fetched: fetch/fetch_options.h)
//
// Options may come before, between or after the files, until "--", after
// which everything is a file. --help and --version answer at once. An
// option that would change nothing in what is asked for is refused rather
// than let pass unnoticed.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "history/dates.h"
#include "history/fetch/fetch_options.h"
#include "history/score_figures.h"

namespace morvel::history {

struct HistoryOptions {
  bool plot = false;
  bool score = false;
  bool outcome = false;  // the table's recession_ahead column
  bool closes = false;   // averages of the weeks' closes
  std::optional<Day> from;
  std::optional<Day> to;
  Threshold threshold;                    // for --score
  std::optional<std::string> recessions;  // the recession file, else the built-in table
  std::array<std::string, 3> files;       // bill, bond, funds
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
