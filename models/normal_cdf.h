#pragma once

// The standard normal distribution function, by the polynomial approximation
// 26.2.19 of Abramowitz and Stegun, computed in 64-bit floats.

namespace morvel::models {

// P(Z <= z) as a 32-bit float. Raises "Overflow" for |z| above 12277.0966796875.
float NormalCdf(const float& z);

}  // namespace morvel::models
