#pragma once

// The fixed numbers of the two recession models and of the normal
// distribution function. The model constants are 32-bit floats, as the
// models have always stored them; the polynomial coefficients are 64-bit
// floats, the precision in which the distribution function works.

namespace morvel::models {

// Model B: index = intercept - spread coefficient * spread + funds coefficient * funds rate.
inline constexpr float kModelBIntercept = -2.17f;
inline constexpr float kModelBSpreadCoefficient = 0.76f;  // subtracted
inline constexpr float kModelBFundsCoefficient = 0.35f;

// Model A: index = intercept - spread coefficient * spread.
inline constexpr float kModelAIntercept = 0.28f;
inline constexpr float kModelASpreadCoefficient = 0.74f;  // subtracted

// A probability of 0..1 becomes a percentage.
inline constexpr float kPercentScale = 100.0f;

// The six coefficients of formula 26.2.19 of Abramowitz and Stegun for the
// normal probability integral; d5 is larger than d4, as in that formula.
inline constexpr double kD1 = 0.049867347;
inline constexpr double kD2 = 0.0211410061;
inline constexpr double kD3 = 0.0032776263;
inline constexpr double kD4 = 0.0000380036;
inline constexpr double kD5 = 0.0000488906;
inline constexpr double kD6 = 0.000005383;
inline constexpr double kOne = 1.0;
// The polynomial is raised to this power; its reciprocal, halved, is the tail.
inline constexpr double kPower = 16.0;

}  // namespace morvel::models
