#include "history/fetch/fetch_options.h"

#include <string_view>

#include "history/fetch/series_address.h"

namespace morvel::history {
namespace {

constexpr std::string_view kValued[] = {"--series", "--source", "--api"};

FetchOptionTaken Taken(std::string error = {}) { return {true, std::move(error)}; }

// "A,B,C" as three series ids.
std::string ReadSeries(const std::string& value, std::array<std::string, 3>& series) {
  std::array<std::string, 3> ids;
  std::size_t count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string id = value.substr(start, comma - start);
    if (!IsSeriesId(id)) {
      return "--series takes three series ids (letters, digits and _), bill, bond and funds, "
             "as BILL,BOND,FUNDS";
    }
    if (count == ids.size()) return "--series takes three series ids, bill, bond and funds";
    ids[count++] = id;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (count != ids.size()) return "--series takes three series ids, bill, bond and funds";
  series = ids;
  return {};
}

std::string ReadAddress(const std::string& name, const std::string& value, bool keyed,
                        std::string& address) {
  if (const std::string problem = AddressProblem(value, keyed); !problem.empty()) {
    return name + ": " + problem;
  }
  address = value;
  return {};
}

}  // namespace

FetchOptionTaken TakeFetchOption(const std::vector<std::string>& arguments, std::size_t& i,
                                 FetchOptions& options) {
  const std::string& argument = arguments[i];
  const std::string name = argument.substr(0, argument.find('='));
  if (name == "--fetch" || name == "--refresh") {
    if (name != argument) return Taken("option '" + name + "' takes no value");
    if (name == "--fetch") {
      options.wanted = true;
    } else {
      options.refresh = true;
    }
  } else {
    bool valued = false;
    for (const std::string_view option : kValued) valued = valued || name == option;
    if (!valued) return {};
    std::string value;
    if (name != argument) {
      value = argument.substr(name.size() + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return Taken("option '" + name + "' needs a value");
    }
    std::string error;
    if (name == "--series") {
      error = ReadSeries(value, options.series);
    } else {
      error =
          ReadAddress(name, value, name == "--api", name == "--api" ? options.api : options.source);
    }
    if (!error.empty()) return Taken(error);
  }
  if (name != "--fetch" && options.firstGiven.empty()) options.firstGiven = name;
  return Taken();
}

std::string FetchOptionsProblem(const FetchOptions& options, std::size_t files) {
  if (!options.wanted) {
    if (!options.firstGiven.empty()) return "option '" + options.firstGiven + "' goes with --fetch";
    return {};
  }
  if (files != 0) {
    return "--fetch takes no files: it fetches the series; got " + std::to_string(files);
  }
  if (!options.source.empty() && !options.api.empty()) {
    return "--source and --api name two places to fetch from; give one";
  }
  return {};
}

std::string FetchUsageLine() { return "   or: morvel-history --fetch [OPTION]...\n"; }

std::string FetchOptionsHelp() {
  return "  --fetch            fetch the series, kept 12 hours, instead of reading files\n"
         "  --series IDS       the series fetched, BILL,BOND,FUNDS (DTB3,DGS10,DFF)\n"
         "  --source URL       the CSV download, asked as URL?id=SERIES\n"
         "  --api URL          the API, asked with the key in FRED_API_KEY (https only)\n"
         "  --refresh          fetch even the series whose kept copy is fresh\n";
}

}  // namespace morvel::history
