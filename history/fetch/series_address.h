#pragma once

// Where a series is asked for, and the address as a message may show it.
// The CSV download is asked as SOURCE?id=SERIES; the API as
// API?series_id=SERIES&api_key=KEY&file_type=json. The key is never shown:
// an address in a message has REDACTED in its place.

#include <string>
#include <string_view>

namespace morvel::history {

inline constexpr std::string_view kPublicCsvSource =
    "https://fred.stlouisfed.org/graph/fredgraph.csv";
inline constexpr std::string_view kPublicApi =
    "https://api.stlouisfed.org/fred/series/observations";
inline constexpr std::string_view kRedactedKey = "REDACTED";

// A series id: 1 to 40 letters, digits and underscores.
bool IsSeriesId(std::string_view text);
// An API key: 1 to 64 letters and digits.
bool IsApiKey(std::string_view text);

// Why `address` cannot be the base a series id is appended to: not http://
// or https:// (https:// alone when `keyed`, since the key goes with it), no
// host, a query or fragment of its own, or a byte that is not printable
// ASCII; empty when it can be.
std::string AddressProblem(std::string_view address, bool keyed);

class SeriesSource {
 public:
  enum class Form { Csv, Api };

  static SeriesSource Csv(std::string base);
  static SeriesSource Api(std::string base, std::string key);

  Form form() const { return form_; }
  // The address asked for `series`, and the same with the key redacted.
  std::string Address(std::string_view series) const;
  std::string ShownAddress(std::string_view series) const;
  // `text` (from the server, or about the transfer) with the key redacted
  // wherever it stands in it.
  std::string Redacted(std::string text) const;

 private:
  SeriesSource(Form form, std::string base, std::string key)
      : form_(form), base_(std::move(base)), key_(std::move(key)) {}
  std::string AddressWithKey(std::string_view series, std::string_view key) const;

  Form form_;
  std::string base_;
  std::string key_;
};

}  // namespace morvel::history
