#pragma once

// The two probit models of a recession within twelve months, in percent.
// Each forms a linear index of the rates, maps it through NormalCdf and scales
// the result to percent. Every formula is evaluated at extended precision and
// rounded once, to a 32-bit float, when it is stored; a store beyond the
// 32-bit range, or an index beyond the range of NormalCdf, raises "Overflow".

namespace morvel::models {

// The yield spread, bond yield minus bill yield, as both models take it: the
// exact difference of the two stored rates, rounded once when it is stored.
// The calculator and morvel-history form it here alike, so that a week's
// averages typed into the calculator give the week's figures.
float YieldSpread(float bondYield, float billYield);

// Model B's index: -2.17 - 0.76 * spread + 0.35 * fundsRate, left to right.
float IndexB(float spread, float fundsRate);

// Model A's index: 0.28 - 0.74 * spread.
float IndexA(float spread);

// Model B, on the yield spread (bond yield minus bill yield) and the federal
// funds rate. The report calls it the better of the two.
float ModelB(float spread, float fundsRate);

// Model A, on the yield spread alone.
float ModelA(float spread);

}  // namespace morvel::models
