/*
 * Runs a question-and-answer session in which each pass asks for three rates, derives one yield
 * spread from two of them, and feeds it to both recession models. Model B also takes the funds
 * rate; its result is computed first but printed last.
 */
#include "dialogue/calculator.h"

#include <string>
#include <string_view>

#include "dialogue/banner.h"
#include "dialogue/entry.h"
#include "dialogue/number_forms.h"
#include "models/recession_models.h"

namespace morvel::dialogue {
namespace {

void WriteReportLine(console::Console& console, float probability, std::string_view label) {
  console.WriteLine();
  console.WriteItem("PROBABILITY OF RECESSION");
  console.WriteUnchecked(FixedField(probability));
  console.WriteLine(label);
}

// Only a to z change: the comparison must not depend on any locale.
std::string UpperCase(std::string text) {
  // For y, 121 - 97 + 65 gives 89, which is Y; other characters pass through unchanged.
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

void RunCalculator(console::Console& console) {
  // The rates keep the values of the last pass as the next pass's defaults.
  float billYield = 4.55f;
  float bondYield = 4.95f;
  float fundsRate = 5.0f;

  console.ClearScreen();
  for (std::string_view line : kBanner) console.WriteLine(line);

  // Declared outside the loop because the while condition cannot see names from the body.
  std::string answer;
  do {
    console.WriteLine();
    console.WriteItem("ENTER 3 MONTH TREASURY BILL YIELD (%)");
    AskNumber(console, billYield);
    console.WriteItem("ENTER 10 YEAR TREASURY BOND YIELD (%)");
    AskNumber(console, bondYield);
    console.WriteItem("ENTER FEDERAL FUND RATE (%)");
    AskNumber(console, fundsRate);

    console.CheckBreak();
    // Bond first, bill second, the reverse of the asking order; both are floats, so a swap would
    // still compile.
    const float spread = models::YieldSpread(bondYield, billYield);
    console.CheckBreak();
    const float probabilityB = models::ModelB(spread, fundsRate);
    console.CheckBreak();
    const float probabilityA = models::ModelA(spread);

    WriteReportLine(console, probabilityA, " %, MODEL A");
    WriteReportLine(console, probabilityB, " %, MODEL B, (BETTER THAN MODEL A)");
    console.WriteLine();

    answer.assign(1, 'Y');  // the again-question always offers "Y"
    console.WriteItem("DO AGAIN (Y/N)");
    // Only a lone y or Y starts another pass; YES compares unequal and ends the loop.
    AskText(console, answer);
  } while (UpperCase(answer) == "Y");
}

}  // namespace morvel::dialogue
