#pragma once

// How fast morvel-history reads, and how much memory it takes: three rate
// series written afresh, 60 years of weekdays each (about 16,000 lines, the
// longest daily download there is) and a synthetic 10 million lines in all,
// each run with its CSV to /dev/null, side by side with its peers: the
// shell's `cat FILES | wc -l`, the least any reader of the files does, and
// bench/history_pandas.py, the same table by pandas; and with older builds
// of the program, whose tables must be the program's byte for byte. Lines
// per second counts every line of the three files; memory is the peak
// resident set the kernel reports.

#include <string>
#include <utility>
#include <vector>

#include "bench/scenarios.h"

namespace morvel::bench {

// `peers`: names and binaries of other builds of morvel-history.
void HistoryThroughput(const std::string& historyBinary,
                       const std::vector<std::pair<std::string, std::string>>& peers,
                       Report& report);

}  // namespace morvel::bench
