#pragma once

// The soak's failures, of the program or of the harness: each one a record
// of the seed, the size, the session and burst, the bytes typed and drawn
// and the screen, so that it can be replayed. The first of each check is
// printed in full, the first on each further screen in a line, the others
// counted for the summary at the end.

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace morvel::soak {

// Where the soak was when something failed.
struct FailurePlace {
  int homeRows = 0;
  int homeColumns = 0;
  int rows = 0;  // the window now
  int columns = 0;
  std::string term;
  long session = 0;
  long burst = 0;  // below 0 while the session ends
  long burstsBefore = 0;
  const std::vector<std::string>* sent = nullptr;  // every write of the session
  const std::string* drawn = nullptr;              // every byte the program drew
  std::string resizes;                             // where the window was resized in it
  std::string screen;                              // the terminal and the model
};

class FailureLog {
 public:
  FailureLog(std::uint64_t seed, std::ostream& out) : seed_(seed), out_(out) {}

  // A failure of `check` seen on `screen` (a terminal's name, or none).
  void Record(const std::string& check, const std::string& what, const std::string& screen,
              const FailurePlace& place);
  // Whether `check` has failed before: only its first record is printed.
  bool Failed(const std::string& check) const;
  long Total() const;
  // Each check that failed, how often and on which screens.
  void Summary(std::ostream& out) const;

 private:
  struct Tally {
    long count = 0;
    std::set<std::string> screens;
  };
  std::string FileName(const std::string& what) const;

  std::uint64_t seed_;
  std::ostream& out_;
  std::map<std::string, Tally> tallies_;
  int records_ = 0;
};

}  // namespace morvel::soak
