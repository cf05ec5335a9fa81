/*
 * Turns the argument list into one ParsedCommandLine and writes the usage, help and version texts.
 * ParseCommandLine walks the arguments once, setting options and collecting files, and leaves
 * until after the loop the checks that need the whole line: fetch rules, file count, date order,
 * then options that clash. The first problem met ends the parsing through Refused, so one message
 * is reported at a time. Nothing is printed here: the caller acts on the returned action.
 */
#include "history/command_line.h"

#include <stdexcept>
#include <string_view>

#include "history/rate_series.h"
#include "messages/visible_text.h"

#ifndef MORVEL_VERSION
#error "MORVEL_VERSION: the package's version, from the build"
#endif

namespace morvel::history {
namespace {

// In the scaled units of FieldValue, so a threshold is compared as an integer.
constexpr std::int64_t kHundredPercent = 100 * kValueScale;

// Starts from a fresh result, so the options read before the error are dropped.
ParsedCommandLine Refused(std::string error) {
  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::UsageError;
  parsed.error = std::move(error);
  return parsed;
}

// The options that take a value, as "--name VALUE" or "--name=VALUE", and
// what the value is when it is missing.
struct ValueOption {
  std::string_view name;
  // A noun phrase with its article, since it must read well both after "needs" and after "is not".
  std::string_view needs;
};
constexpr ValueOption kValueOptions[] = {
    {"--from", "a date (YYYY-MM-DD)"},
    {"--to", "a date (YYYY-MM-DD)"},
    {"--threshold", "a percentage from 0 to 100"},
    {"--recessions", "a file"},
};

// The whole name must match, alone or followed by '=': "--from=" is found, "--fromage" is not. The
// pointer is into the static table.
const ValueOption* ValueOptionOf(const std::string& argument) {
  for (const ValueOption& option : kValueOptions) {
    if (argument == option.name ||
        (argument.starts_with(option.name) && argument.size() > option.name.size() &&
         argument[option.name.size()] == '=')) {
      return &option;
    }
  }
  return nullptr;
}

// Both ends of the range are allowed. An absent value and an exception from ParseValue give the
// same empty result, so the caller has one failure to report.
std::optional<Threshold> ParseThreshold(const std::string& text) {
  try {
    const FieldValue value = ParseValue(text);
    if (!value.present || value.scaled < 0 || value.scaled > kHundredPercent) return std::nullopt;
    return Threshold{value.scaled};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// What is wrong with the options taken together, if anything.
std::string Conflict(const HistoryOptions& options, bool thresholdGiven) {
  // The order decides which message is given: with --plot, --score and --outcome together, only
  // this first clash is told.
  if (options.plot && options.score) return "--plot and --score show the weeks each its own way";
  if (options.outcome && (options.plot || options.score)) {
    return std::string("--outcome adds a column to the table, which ") +
           (options.plot ? "--plot" : "--score") + " does not write";
  }
  if (thresholdGiven && !options.score) return "--threshold is the scorecard's: it needs --score";
  if (options.recessions && !options.outcome && !options.score && !options.plot) {
    return "--recessions is for --outcome, --score or --plot";
  }
  return {};
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  HistoryOptions& options = parsed.options;
  std::vector<std::string> files;
  bool optionsEnded = false;
  // Kept apart because options.threshold holds a value even when the option was not given.
  bool thresholdGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument count as files too.
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      // Later arguments are not looked at: "--help --bogus" prints the help, while "--bogus
      // --help" is refused.
      parsed.action = ParsedCommandLine::Action::Help;
      return parsed;
    } else if (argument == "--version") {
      parsed.action = ParsedCommandLine::Action::Version;
      return parsed;
    } else if (argument == "--plot") {
      options.plot = true;
    } else if (argument == "--score") {
      options.score = true;
    } else if (argument == "--outcome") {
      options.outcome = true;
    } else if (argument == "--closes") {
      options.closes = true;
    } else if (const ValueOption* option = ValueOptionOf(argument)) {
      const std::string name(option->name);
      std::string value;
      // Anything longer than the name has '=' next, as ValueOptionOf made sure. For
      // "--from=2024-01-05" the name is 6 characters, so the value starts at 7. "--from=" gives an
      // empty value and does not take the next argument.
      if (argument.size() > name.size()) {
        value = argument.substr(name.size() + 1);
      } else if (i + 1 < arguments.size()) {
        // The next argument is taken whatever it looks like, even "--plot", and the loop then
        // skips it.
        value = arguments[++i];
      } else {
        return Refused("option '" + name + "' needs " + std::string(option->needs));
      }
      if (name == "--threshold") {
        const std::optional<Threshold> threshold = ParseThreshold(value);
        if (!threshold)
          return Refused(messages::Quoted(value) + " is not " + std::string(option->needs) + " for " + name);
        options.threshold = *threshold;
        thresholdGiven = true;
      } else if (name == "--recessions") {
        options.recessions = value;
      } else {
        const std::optional<Day> day = ParseIsoDate(value);
        if (!day)
          return Refused(messages::Quoted(value) + " is not " + std::string(option->needs) + " for " + name);
        (name == "--from" ? options.from : options.to) = day;
      }
    } else if (const FetchOptionTaken taken = TakeFetchOption(arguments, i, options.fetch);
               taken.taken) {
      // An option that was recognised but is faulty keeps its own message instead of becoming
      // unknown.
      if (!taken.error.empty()) return Refused(taken.error);
    } else {
      return Refused("unknown option " + messages::Quoted(argument));
    }
  }
  if (const std::string problem = FetchOptionsProblem(options.fetch, files.size());
      !problem.empty()) {
    return Refused(problem);
  }
  if (!options.fetch.wanted && files.size() != options.files.size()) {
    return Refused("expected three files, bill, bond and funds; got " +
                   std::to_string(files.size()));
  }
  // The array has room for three names, so no more may reach this loop.
  for (std::size_t i = 0; i < files.size(); ++i) options.files[i] = files[i];
  // Equal dates pass: the range includes both ends.
  if (options.from && options.to && *options.from > *options.to) {
    return Refused("--from " + IsoDate(*options.from) + " is after --to " + IsoDate(*options.to));
  }
  if (std::string conflict = Conflict(options, thresholdGiven); !conflict.empty()) {
    return Refused(std::move(conflict));
  }
  return parsed;
}

std::string UsageLine() {
  return "usage: morvel-history [OPTION]... BILL.csv BOND.csv FUNDS.csv\n" + FetchUsageLine();
}

// Separate from the parsing, so a new option appears here only once its line is written.
std::string HelpText() {
  return UsageLine() +
         "  --from DATE        only the weeks ending on or after DATE (YYYY-MM-DD)\n"
         "  --to DATE          only the weeks ending on or before DATE (YYYY-MM-DD)\n"
         "  --closes           average the weeks' closes, not all their observations\n"
         "  --outcome          add recession_ahead: 1 if a recession came within a year\n"
         "  --plot             draw both models over time on the terminal, not CSV\n"
         "  --score            print how well each model foretold recessions, not CSV\n"
         "  --threshold P      the percentage above which --score takes a warning (50)\n"
         "  --recessions FILE  the recessions from a monthly 0/1 series, not built in\n" +
         FetchOptionsHelp() +
         "  --help             print this help and exit\n"
         "  --version          print the version and exit\n"
         "  --                 end of options: every argument after it is a file\n";
}

std::string VersionText() { return std::string("morvel-history ") + MORVEL_VERSION + "\n"; }

}  // namespace morvel::history
