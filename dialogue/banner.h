#pragma once

// The banner the calculator writes under the cleared screen: which market
// series to feed it. Each line is written with a line end; "" is an empty line.

#include <string_view>

namespace morvel::dialogue {

inline constexpr std::string_view kBanner[] = {
    " MORVEL v1.4, 17 November 2006",
    "",
    " PROBABILITY OF RECESSION IN NEXT 12 MONTHS CALCULATOR",
    " MORVEL'S MODEL A & B",
    "",
    " GET 13 WEEK MOVING AVERAGES AT WWW.STOCKCHARTS.COM",
    " 10 YEAR YIELD RATE:    $UST10Y & $TNX",
    " 3 MONTH YIELD RATE:    $UST3M",
    " 3 MONTH DISCOUNT RATE: $IRX",
    " CALCULATIONS NEED A 13 WEEK OR 3 MONTH MOVING AVERAGE OF $TNX & $IRX",
    "",
    " 13 WEEK M.A. MODEL B VALUES > 50% TO 55% INDICATE THERE WILL BE A RECESSION",
};

}  // namespace morvel::dialogue
