#pragma once

// How fast morvel-history reads, and how much memory it takes: three rate
// series written afresh, 60 years of weekdays each (about 16,000 lines, the
// longest daily download there is) and a synthetic 10 million lines in all,
// each run with its CSV to /dev/null. Lines per second counts every line of
// the three files; memory is the peak resident set the kernel reports.

#include <string>

#include "bench/scenarios.h"

namespace morvel::bench {

void HistoryThroughput(const std::string& historyBinary, Report& report);

}  // namespace morvel::bench
