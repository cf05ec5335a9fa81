#pragma once

// The API's answer for one series, checked and turned into the form of the
// CSV download, so that the kept copy and the reader are the same whichever
// way a series came:
//
//   {"count": 3, "observations": [{"date": "2024-06-24", "value": "5.23"},
//                                 {"date": "2024-06-25", "value": "."}, ...]}
//
// becomes "observation_date,DTB3\n2024-06-24,5.23\n2024-06-25,.\n...". Every
// date and value is checked before it is written, so that no text of the
// answer can make a line of its own; other members are left alone. An error
// answer's "error_message" is shown with its status.

#include <string_view>

#include "history/fetch/answer.h"

namespace morvel::history {

CheckedSeries CheckApiAnswer(const Answer& answer, std::string_view series);

}  // namespace morvel::history
