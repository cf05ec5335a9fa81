#pragma once

// What the user must see of the calculator, written down once for the unit
// and the end-to-end tests: the banner under the cleared screen, and a pass
// with the start values in a window forty columns wide. The tests' own
// copy, so that a change to the program's texts shows.

#include <string>
#include <vector>

namespace morvel::testing {

inline const std::vector<std::string> kExpectedBanner = {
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
// The banner's row with the web address.
inline constexpr int kBannerAddressRow = 5;

// The rows of a pass with the start values at forty columns, from the first
// question to the row before the last one: an item that does not fit after
// what the row holds goes to the next row; the fixed field is written
// unchecked, and " %, MODEL A" (11) does not fit after it.
inline const std::vector<std::string> kFortyColumnPass = {
    "ENTER 3 MONTH TREASURY BILL YIELD (%) [",
    " 4.55 ] ?",
    "ENTER 10 YEAR TREASURY BOND YIELD (%) [",
    " 4.95 ] ?",
    "ENTER FEDERAL FUND RATE (%) [ 5 ] ?",
    "",
    "PROBABILITY OF RECESSION 49.36",
    " %, MODEL A",
    "",
    "PROBABILITY OF RECESSION 23.45",
    " %, MODEL B, (BETTER THAN MODEL A)",
    "",
};

}  // namespace morvel::testing
