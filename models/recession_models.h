#pragma once

// The two probit models of a recession within twelve months, in percent.

namespace morvel::models {

// Model A, on the yield spread (bond yield minus bill yield) alone.
float ModelA(float spread);

// Model B, on the spread and the federal funds rate.
float ModelB(float spread, float fundsRate);

}  // namespace morvel::models
