#pragma once

// The options with which morvel-history fetches the three series itself
// instead of reading files named on the command line:
//
//   --fetch               fetch the series (kept in a cache) instead of reading files
//   --series IDS          the ids of the bill, bond and funds series: BILL,BOND,FUNDS
//   --source URL          the address of the CSV download, asked as URL?id=SERIES
//   --api URL             the address of the API, asked with the key of FRED_API_KEY
//   --refresh             ask the source even when the kept copy is fresh
//
// Each value is checked as it is read, since it goes into a request: a series
// id has only letters, digits and underscores, an address is http:// or
// https:// (the API's only https://, as the key goes with it) and carries no
// query of its own.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace morvel::history {

struct FetchOptions {
  bool wanted = false;  // --fetch
  bool refresh = false;
  std::array<std::string, 3> series{"DTB3", "DGS10", "DFF"};  // bill, bond, funds
  std::string source;                                         // empty: the public CSV download
  std::string api;                                            // empty: the public API
  // The first option given that goes with --fetch only, to name it when
  // --fetch is missing.
  std::string firstGiven;
};

// What TakeFetchOption made of an argument: not one of these options, or
// taken (with the reason it is refused, when it is).
struct FetchOptionTaken {
  bool taken = false;
  std::string error;
};

// Takes arguments[i] when it is one of the options above, and its value from
// the argument after it when it has one (advancing `i` past it) or from
// "--option=value".
FetchOptionTaken TakeFetchOption(const std::vector<std::string>& arguments, std::size_t& i,
                                 FetchOptions& options);

// What is wrong with the options once every argument is read, given how many
// files were named; empty when nothing is.
std::string FetchOptionsProblem(const FetchOptions& options, std::size_t files);

// The second usage line, and a help line for each of the options.
std::string FetchUsageLine();
std::string FetchOptionsHelp();

}  // namespace morvel::history
