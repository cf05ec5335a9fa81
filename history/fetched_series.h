#pragma once

// Where --fetch meets the command: the options with the three files
// replaced by the kept copies of the series (history/fetch/), brought up to
// date first, so that they are read as files named on the command line are.
// Progress goes to standard error when it is a terminal, warnings always.

#include "history/command_line.h"

namespace morvel::history {

// `options` as they are without --fetch. Throws InputError when a series
// can be neither fetched nor found kept, or the environment cannot be used.
HistoryOptions WithFetchedSeries(const HistoryOptions& options);

}  // namespace morvel::history
