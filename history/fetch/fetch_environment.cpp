/*
 * Settles the source, certificate file, timeouts and cache folder of a fetch from the options and
 * the environment. ReadFetchEnvironment takes them in that order, and the first unusable value
 * throws an InputError, so a caller gets a complete FetchEnvironment or none. Variables come
 * through a function passed in, so other values can be supplied without touching the process.
 */
#include "history/fetch/fetch_environment.h"

#include <algorithm>

#include "history/fetch/answer.h"
#include "history/fetch/series_cache.h"
#include "history/input_error.h"

namespace morvel::history {
namespace {

using std::chrono::milliseconds;

// An unset variable and an empty one come out alike, so callers test only for empty.
std::string Value(const std::function<const char*(const char*)>& variable, const char* name) {
  const char* value = variable(name);
  return value != nullptr ? value : "";
}

[[noreturn]] void Refuse(const std::string& message) { throw InputError({}, 0, message); }

// "2", "0.25": seconds to the millisecond, more than none; a large number
// stays large.
std::optional<milliseconds> ParseSeconds(std::string_view text) {
  constexpr long long kLargest = 1'000'000'000;
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  // "2." and ".5" pass, "." does not, and a fourth decimal is refused rather than rounded.
  if ((whole.empty() && fraction.empty()) || fraction.size() > 3) return std::nullopt;
  for (const std::string_view digits : {whole, fraction}) {
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  long long count = 0;
  // The cap is applied at every digit, so a text of any length cannot overflow, and the three
  // digits added below still fit.
  for (const char c : whole) count = std::min(count * 10 + (c - '0'), kLargest);
  // Missing decimals count as zeros: "0.25" goes 2, 25, 250 ms.
  for (std::size_t i = 0; i < 3; ++i) {
    count = count * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  }
  if (count == 0) return std::nullopt;
  return milliseconds(count);
}

SeriesSource ChosenSource(const FetchOptions& options, const std::string& key) {
  // A download named on the command line is asked as such, and the key is
  // kept from it.
  if (!options.source.empty()) return SeriesSource::Csv(options.source);
  if (!key.empty()) {
    if (!IsApiKey(key)) Refuse("FRED_API_KEY is not a key: a key has letters and digits alone");
    return SeriesSource::Api(options.api.empty() ? std::string(kPublicApi) : options.api, key);
  }
  // Asking for the API without a key is an error, not a silent return to the public download.
  if (!options.api.empty()) Refuse("--api needs the key in FRED_API_KEY");
  return SeriesSource::Csv(std::string(kPublicCsvSource));
}

}  // namespace

FetchEnvironment ReadFetchEnvironment(const FetchOptions& options,
                                      const std::function<const char*(const char*)>& variable) {
  FetchEnvironment environment;
  environment.source = ChosenSource(options, Value(variable, "FRED_API_KEY"));
  // The first name that is set and not empty wins, so CURL_CA_BUNDLE goes before SSL_CERT_FILE.
  for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
    if (std::string file = Value(variable, name); !file.empty()) {
      environment.authorities = std::move(file);
      break;
    }
  }
  if (const std::string timeout = Value(variable, "MORVEL_HISTORY_TIMEOUT"); !timeout.empty()) {
    const std::optional<milliseconds> shortest = ParseSeconds(timeout);
    if (!shortest) {
      Refuse("MORVEL_HISTORY_TIMEOUT=" + Printable(timeout, 20) +
             " is not a number of seconds above 0 (such as 2 or 0.5)");
    }
    // Each limit is lowered on its own: 20 leaves the connection at 15 s and brings the stall down
    // to 20 s.
    environment.timeouts.connect = std::min(environment.timeouts.connect, *shortest);
    environment.timeouts.stall = std::min(environment.timeouts.stall, *shortest);
  }
  const std::optional<std::filesystem::path> folder =
      CacheFolder(variable("XDG_CACHE_HOME"), variable("HOME"));
  if (!folder) Refuse("no folder to keep the series in: neither XDG_CACHE_HOME nor HOME is set");
  environment.cacheFolder = *folder;
  return environment;
}

std::string Seconds(milliseconds duration) {
  const long long count = duration.count();
  std::string text = std::to_string(count / 1000);
  if (const long long rest = count % 1000; rest != 0) {
    // Adding 1000 keeps the leading zeros: 50 ms gives "1050", then "050", and is shown as "0.05
    // s". The rest is not 0, so the trimming stops at a digit.
    std::string decimals = std::to_string(1000 + rest).substr(1);
    while (decimals.back() == '0') decimals.pop_back();
    text += "." + decimals;
  }
  return text + " s";
}

}  // namespace morvel::history
