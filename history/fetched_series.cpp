#include "history/fetched_series.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "history/fetch/curl_transport.h"
#include "history/fetch/fetch_environment.h"
#include "history/fetch/progress_line.h"
#include "history/fetch/series_refresh.h"

#ifndef MORVEL_VERSION
#error "MORVEL_VERSION: the package's version, from the build"
#endif

namespace morvel::history {
namespace {

constexpr int kUnknownWidth = 80;

void WriteToStandardError(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDERR_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nothing to be done about a standard error that cannot be written
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

int StandardErrorWidth() {
  winsize window{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0) return window.ws_col;
  return kUnknownWidth;
}

// The progress line on a terminal, nothing elsewhere; a warning first blanks
// the line.
class StandardErrorReport : public RefreshReport {
 public:
  StandardErrorReport() : onTerminal_(isatty(STDERR_FILENO) == 1), line_(StandardErrorWidth()) {}

  void Receiving(std::string_view series, std::size_t bytes) override {
    if (onTerminal_) WriteToStandardError(line_.Show(series, bytes));
  }
  void Received() override { WriteToStandardError(line_.Erase()); }
  void Warn(const std::string& warning) override {
    WriteToStandardError(line_.Erase());
    WriteToStandardError("morvel-history: " + warning + "\n");
  }

 private:
  bool onTerminal_;
  ProgressLine line_;
};

}  // namespace

HistoryOptions WithFetchedSeries(const HistoryOptions& options) {
  if (!options.fetch.wanted) return options;
  const FetchEnvironment environment = ReadFetchEnvironment(options.fetch, std::getenv);
  CurlTransport transport(environment.timeouts, environment.authorities,
                          std::string("morvel-history/") + MORVEL_VERSION);
  StandardErrorReport report;
  const RefreshPlan plan{options.fetch.series, environment.source, options.fetch.refresh};
  HistoryOptions fetched = options;
  fetched.files = BringUpToDate(plan, SeriesCache(environment.cacheFolder), transport, report,
                                WallClock::now());
  return fetched;
}

}  // namespace morvel::history
