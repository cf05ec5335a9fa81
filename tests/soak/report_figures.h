#pragma once

// The report the calculator must write for three rates, worked out by the
// soak from the models' formulas (support/recession_figures.h), never by the
// program's models, so that the figures on the screen are held to what the
// answers typed give.

#include <string>

#include "support/recession_figures.h"

namespace morvel::soak {

struct ReportFigures {
  testing::ReportFields modelA;
  testing::ReportFields modelB;
};

ReportFigures ReportFor(float billYield, float bondYield, float fundsRate);

// What a reading of the screen must find for a figure: its field, or six
// characters that any figure may hold (screen_reading.h) where its rounding
// is in doubt; the check of the figures then tells the two fields apart.
std::string FigureToRead(const testing::ReportFields& fields);

}  // namespace morvel::soak
