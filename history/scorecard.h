#pragma once

// The scorecard morvel-history --score prints: for model A, then model B,
//
//   Model A, above 50 % (weeks 1962-03-30 to 2017-11-10, 2,905 with a known outcome):
//     Brier score 0.1523, ROC AUC 0.812, hit rate 61.2 %, false alarms 12.3 %
//     1969-12 peak: above 50 % from 1968-05-24, 79 weeks ahead; highest 97.12 %
//     2007-12 peak: missed; highest 45.85 %
//
// the blocks a blank line apart. A figure that has no weeks to be taken over
// (no week with a known outcome, or none with a recession ahead) is "n/a".

#include <span>
#include <string>
#include <string_view>

#include "history/model_table.h"
#include "history/peak_leads.h"
#include "history/recession_chronology.h"
#include "history/score_figures.h"

namespace morvel::history {

// The threshold as the header shows it: "50", "52.5".
std::string ThresholdText(Threshold threshold);

// One model's block, for the weeks from `first` to `last`.
void AppendScoreBlock(std::string& out, std::string_view model, Threshold threshold, Day first,
                      Day last, const ModelScore& score, std::span<const PeakLead> leads);

// The whole scorecard of the table's rows (at least one), each week's
// outcome taken from `chronology`.
std::string Scorecard(std::span<const ModelRow> rows, const Chronology& chronology,
                      Threshold threshold);

}  // namespace morvel::history
