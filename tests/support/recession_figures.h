#pragma once

// The report's figures worked out by the tests from the models' formulas
// alone, sharing nothing with the program's arithmetic: the two indices of
// the rates, the standard normal distribution by the error function, in
// double precision, and the percentage with two decimals as the report
// prints it.
//
// The program works the same formulas in 32-bit stores with a polynomial
// for the distribution, so that its percentage may differ from this one by
// up to kFigureUncertainty: where this one lies that near a rounding of the
// last decimal, either field is right.

#include <cmath>
#include <cstdio>
#include <string>

namespace morvel::testing {

inline double StandardNormal(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The probabilities in percent, from the rates as the program stored them.
inline double ModelAPercent(double billYield, double bondYield) {
  return 100.0 * StandardNormal(0.28 - 0.74 * (bondYield - billYield));
}
inline double ModelBPercent(double billYield, double bondYield, double fundsRate) {
  return 100.0 * StandardNormal(-2.17 - 0.76 * (bondYield - billYield) + 0.35 * fundsRate);
}

// Bounds what the program's rounding of the rates' spread, the indices and
// the probability to 32 bits, and the polynomial's error (below 1.5e-7 of
// the probability), take from the percentage for rates of modest size
// (below 50), with a margin of two.
inline constexpr double kFigureUncertainty = 2.5e-4;

// "###.##": hundredths of a percent, padded with blanks to six characters.
inline std::string ReportField(long long hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%3lld.%02lld", hundredths / 100, hundredths % 100);
  std::string field(text);
  if (field.size() < 6) field.insert(0, 6 - field.size(), ' ');
  return field;
}

// The field a percentage shows, and the other one it may show when it lies
// within kFigureUncertainty of the rounding between them (none otherwise).
struct ReportFields {
  std::string nearest;
  std::string other;
  bool Shows(const std::string& field) const {
    return field == nearest || (!other.empty() && field == other);
  }
};

inline ReportFields FieldsFor(double percent) {
  const double hundredths = percent * 100.0;
  const double below = std::floor(hundredths);
  const double past = hundredths - below;
  ReportFields fields;
  fields.nearest = ReportField(static_cast<long long>(past < 0.5 ? below : below + 1));
  if (std::fabs(past - 0.5) <= kFigureUncertainty * 100.0) {
    fields.other = ReportField(static_cast<long long>(past < 0.5 ? below + 1 : below));
  }
  return fields;
}

}  // namespace morvel::testing
