#pragma once

// The CSV download's answer for one series, checked before it is kept: a
// whole answer with status 200 that is not an HTML page, whose first line is
// the header naming the series asked for ("observation_date,DTB3", or
// "DATE,DTB3" in older downloads), whose every line reads, and whose last
// line is ended, since a body cut short at a line's end can read as a
// shorter series. The copy kept is the answer byte for byte.

#include <string_view>

#include "history/fetch/answer.h"

namespace morvel::history {

CheckedSeries CheckCsvAnswer(const Answer& answer, std::string_view series);

}  // namespace morvel::history
