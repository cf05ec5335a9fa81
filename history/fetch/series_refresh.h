#pragma once

// Bringing the kept copies of the three series up to date before they are
// read: a copy younger than 12 hours is used as it is (unless a refresh is
// asked for); any other is asked for anew, and replaced only by an answer
// that passes its checks. A refresh that fails leaves the copy exactly as it
// was and the run goes on with it, after one warning naming the series, the
// reason and the copy's age; with no copy to fall back on, the failure ends
// the run.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "history/fetch/answer.h"
#include "history/fetch/series_address.h"
#include "history/fetch/series_cache.h"

namespace morvel::history {

// Asks an address for its answer.
class Transport {
 public:
  virtual ~Transport() = default;
  // `received` is told the bytes of the body received so far as they come.
  virtual Answer Get(const std::string& address,
                     const std::function<void(std::size_t)>& received) = 0;
};

// Where the user hears how the refresh goes.
class RefreshReport {
 public:
  virtual ~RefreshReport() = default;
  virtual void Receiving(std::string_view series, std::size_t bytes) = 0;
  // A transfer has ended, well or not.
  virtual void Received() = 0;
  virtual void Warn(const std::string& warning) = 0;
};

struct RefreshPlan {
  std::array<std::string, 3> series;  // bill, bond, funds
  SeriesSource source;
  bool refresh = false;  // ask even for a fresh copy
};

// The paths of the three copies, up to date as far as the source allows.
// Throws InputError, naming the address asked (key redacted) and the reason,
// for a series that can be neither fetched nor found kept, and for a copy
// that cannot be written.
std::array<std::string, 3> BringUpToDate(const RefreshPlan& plan, const SeriesCache& cache,
                                         Transport& transport, RefreshReport& report,
                                         WallClock::time_point now);

}  // namespace morvel::history
