#include "history/fetch/series_refresh.h"

#include <optional>

#include "history/fetch/api_answer.h"
#include "history/fetch/csv_answer.h"
#include "history/input_error.h"

namespace morvel::history {
namespace {

CheckedSeries Fetch(const SeriesSource& source, const std::string& series, Transport& transport,
                    RefreshReport& report) {
  const Answer answer = transport.Get(source.Address(series),
                                      [&](std::size_t bytes) { report.Receiving(series, bytes); });
  report.Received();
  CheckedSeries checked = source.form() == SeriesSource::Form::Api ? CheckApiAnswer(answer, series)
                                                                   : CheckCsvAnswer(answer, series);
  checked.problem = source.Redacted(std::move(checked.problem));
  return checked;
}

}  // namespace

std::array<std::string, 3> BringUpToDate(const RefreshPlan& plan, const SeriesCache& cache,
                                         Transport& transport, RefreshReport& report,
                                         WallClock::time_point now) {
  std::array<std::string, 3> paths;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& series = plan.series[i];
    paths[i] = cache.PathOf(series).string();
    const std::optional<std::chrono::seconds> age = cache.AgeOf(series, now);
    if (age && IsFresh(*age) && !plan.refresh) continue;
    const CheckedSeries fetched = Fetch(plan.source, series, transport, report);
    if (fetched.problem.empty()) {
      cache.Replace(series, fetched.csv);
    } else if (age) {
      report.Warn(series + ": cannot refresh (" + fetched.problem + "); using the copy " +
                  CopyAge(*age));
    } else {
      throw InputError(plan.source.ShownAddress(series), 0, fetched.problem);
    }
  }
  return paths;
}

}  // namespace morvel::history
