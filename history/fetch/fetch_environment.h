#pragma once

// What the environment adds to the fetch options:
//
//   FRED_API_KEY            the key of the API; when set, the series come from
//                           the API instead of the CSV download (unless
//                           --source names a download)
//   CURL_CA_BUNDLE,         the file of the authorities trusted instead of the
//   SSL_CERT_FILE           system's, as the curl tool takes them: whom the
//                           program trusts, never whether it checks
//   MORVEL_HISTORY_TIMEOUT  seconds after which a connection attempt and a
//                           stalled transfer give up, when sooner than 15 and
//                           30 s: it only ever shortens them
//   XDG_CACHE_HOME, HOME    where the copies are kept

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "history/fetch/fetch_options.h"
#include "history/fetch/series_address.h"

namespace morvel::history {

struct Timeouts {
  std::chrono::milliseconds connect{15'000};
  std::chrono::milliseconds stall{30'000};
};

struct FetchEnvironment {
  SeriesSource source = SeriesSource::Csv(std::string(kPublicCsvSource));
  std::optional<std::string> authorities;
  Timeouts timeouts;
  std::filesystem::path cacheFolder;
};

// From `variable`, which gives a variable's value or null; throws InputError
// with the reason when a value cannot be used (the key is never shown).
FetchEnvironment ReadFetchEnvironment(const FetchOptions& options,
                                      const std::function<const char*(const char*)>& variable);

// "0.3 s", "15 s": a duration as a message shows it.
std::string Seconds(std::chrono::milliseconds duration);

}  // namespace morvel::history
