#include "history/command_line.h"

#include <string_view>

#include "messages/visible_text.h"

#ifndef MORVEL_VERSION
#error "MORVEL_VERSION: the package's version, from the build"
#endif

namespace morvel::history {
namespace {

ParsedCommandLine Refused(std::string error) {
  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::UsageError;
  parsed.error = std::move(error);
  return parsed;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  HistoryOptions& options = parsed.options;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      parsed.action = ParsedCommandLine::Action::Help;
      return parsed;
    } else if (argument == "--version") {
      parsed.action = ParsedCommandLine::Action::Version;
      return parsed;
    } else if (argument == "--plot") {
      options.plot = true;
    } else if (argument == "--from" || argument == "--to" || argument.starts_with("--from=") ||
               argument.starts_with("--to=")) {
      const std::size_t equals = argument.find('=');
      const std::string name = argument.substr(0, equals);
      std::string value;
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return Refused("option '" + name + "' needs a date (YYYY-MM-DD)");
      }
      const std::optional<Day> day = ParseIsoDate(value);
      if (!day) return Refused(messages::Quoted(value) + " is not a date (YYYY-MM-DD) for " + name);
      (name == "--from" ? options.from : options.to) = day;
    } else if (const FetchOptionTaken taken = TakeFetchOption(arguments, i, options.fetch);
               taken.taken) {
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
  for (std::size_t i = 0; i < files.size(); ++i) options.files[i] = files[i];
  if (options.from && options.to && *options.from > *options.to) {
    return Refused("--from " + IsoDate(*options.from) + " is after --to " + IsoDate(*options.to));
  }
  return parsed;
}

std::string UsageLine() {
  return "usage: morvel-history [OPTION]... BILL.csv BOND.csv FUNDS.csv\n" + FetchUsageLine();
}

std::string HelpText() {
  return UsageLine() +
         "  --from DATE  only the weeks ending on or after DATE (YYYY-MM-DD)\n"
         "  --to DATE    only the weeks ending on or before DATE (YYYY-MM-DD)\n"
         "  --plot       draw both probabilities over time on the terminal instead of CSV\n" +
         FetchOptionsHelp() +
         "  --help       print this help and exit\n"
         "  --version    print the version and exit\n"
         "  --           end of options: every argument after it is a file\n";
}

std::string VersionText() { return std::string("morvel-history ") + MORVEL_VERSION + "\n"; }

}  // namespace morvel::history
