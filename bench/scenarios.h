#pragma once

// The editing scenarios: each starts the program afresh, waits for its first
// answer line, sends keys one at a time (or a paste in one burst) and turns
// what each key cost into rows of the report.

#include <string>
#include <vector>

#include "bench/results_table.h"
#include "pty_session.h"

namespace morvel::bench {

struct Report {
  std::vector<TableRow> rows;
  std::vector<std::string> notes;  // what went wrong, in words
};

void TypingAtTheEnd(const std::string& program, Report& report);
void WrappingAndBackspace(const std::string& program, Report& report);
void Paste(const std::string& program, Report& report);
void InsertAtTheStart(const std::string& program, Report& report);
void DeleteInTheMiddle(const std::string& program, Report& report);
void MovesOnAWrappedLine(const std::string& program, Report& report);
void Resizes(const std::string& program, Report& report);

// Every scenario, in order, in a window of `size` (rows, columns); the
// resizes only from 80 x 25.
void RunScenarios(const std::string& program, Report& report, e2e::CursorPos size = {25, 80});

}  // namespace morvel::bench
