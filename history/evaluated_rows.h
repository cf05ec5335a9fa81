#pragma once

// Both models on every week of the table, on several threads at once: after
// the reading, evaluating them is what a long table's time goes to (the
// distribution function's power on the x87 unit, twice a week). Each week's
// figures depend on that week alone, so the rows are the ones evaluating
// them one by one gives, in their order; a fault is the first week's that
// has one, as it would be then.

#include <vector>

#include "history/model_table.h"
#include "history/weekly_averages.h"

namespace morvel::history {

std::vector<ModelRow> EvaluatedRows(const std::vector<WeekAverages>& weeks);

}  // namespace morvel::history
