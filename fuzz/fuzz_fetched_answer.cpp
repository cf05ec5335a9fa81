// Feeds arbitrary bytes to morvel-history's checks of a fetched answer, as
// the CSV download's body and as the API's JSON, with the status and the
// content type taken from the first byte. Beyond "no crash, no sanitizer
// report" it checks what a kept copy relies on: an answer is either refused
// with a reason or taken, and what is taken reads as a rate series, is the
// body byte for byte for the CSV download, and begins with the download's
// header for the API's answer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "history/fetch/api_answer.h"
#include "history/fetch/csv_answer.h"

namespace {

using morvel::history::Answer;
using morvel::history::CheckedSeries;

[[noreturn]] void Fail(const char* what, const CheckedSeries& checked) {
  std::fprintf(stderr, "%s: problem \"%s\", %zu bytes taken\n", what, checked.problem.c_str(),
               checked.csv.size());
  std::abort();
}

void CheckTaken(const CheckedSeries& checked) {
  if (checked.problem.empty() == checked.csv.empty()) Fail("neither taken nor refused", checked);
  if (checked.csv.empty()) return;
  const std::string again = morvel::history::SeriesTextProblem(
      checked.csv, [](std::size_t line) { return std::to_string(line); });
  if (!again.empty()) Fail("taken but no series", checked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Answer answer;
  answer.status = (data[0] & 1) != 0 ? 200 : 300 + data[0];
  answer.contentType = (data[0] & 2) != 0 ? "text/html" : "text/csv";
  answer.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);

  const CheckedSeries csv = morvel::history::CheckCsvAnswer(answer, "DTB3");
  CheckTaken(csv);
  if (!csv.csv.empty() && csv.csv != answer.body) Fail("the download not kept as served", csv);

  const CheckedSeries api = morvel::history::CheckApiAnswer(answer, "DTB3");
  CheckTaken(api);
  if (!api.csv.empty() && !api.csv.starts_with("observation_date,DTB3\n")) {
    Fail("the API's answer without its header", api);
  }
  return 0;
}
