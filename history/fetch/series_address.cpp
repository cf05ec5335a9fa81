#include "history/fetch/series_address.h"

namespace morvel::history {
namespace {

constexpr std::size_t kLongestId = 40;
constexpr std::size_t kLongestKey = 64;
constexpr std::size_t kLongestAddress = 2000;

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsSeriesId(std::string_view text) {
  if (text.empty() || text.size() > kLongestId) return false;
  for (const char c : text) {
    if (!IsLetterOrDigit(c) && c != '_') return false;
  }
  return true;
}

bool IsApiKey(std::string_view text) {
  if (text.empty() || text.size() > kLongestKey) return false;
  for (const char c : text) {
    if (!IsLetterOrDigit(c)) return false;
  }
  return true;
}

std::string AddressProblem(std::string_view address, bool keyed) {
  if (address.size() > kLongestAddress) {
    return "the address is longer than " + std::to_string(kLongestAddress) + " bytes";
  }
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return "the address holds a space or a control byte";
  }
  std::string_view rest;
  if (address.starts_with("https://")) {
    rest = address.substr(8);
  } else if (address.starts_with("http://")) {
    if (keyed) return "the address is not https://: the key goes only over a verified connection";
    rest = address.substr(7);
  } else {
    return keyed ? "the address is not an https:// address"
                 : "the address is not an http:// or https:// address";
  }
  if (rest.empty() || rest.front() == '/') return "the address names no host";
  if (address.find_first_of("?#") != std::string_view::npos) {
    return "the address has a query or a fragment of its own; the series id is appended to it";
  }
  if (rest.substr(0, rest.find('/')).find('@') != std::string_view::npos) {
    return "the address holds a user name or password";
  }
  return {};
}

SeriesSource SeriesSource::Csv(std::string base) {
  return SeriesSource(Form::Csv, std::move(base), {});
}

SeriesSource SeriesSource::Api(std::string base, std::string key) {
  return SeriesSource(Form::Api, std::move(base), std::move(key));
}

std::string SeriesSource::AddressWithKey(std::string_view series, std::string_view key) const {
  std::string address = base_;
  if (form_ == Form::Csv) {
    address.append("?id=").append(series);
  } else {
    address.append("?series_id=").append(series);
    address.append("&api_key=").append(key).append("&file_type=json");
  }
  return address;
}

std::string SeriesSource::Address(std::string_view series) const {
  return AddressWithKey(series, key_);
}

std::string SeriesSource::ShownAddress(std::string_view series) const {
  return AddressWithKey(series, kRedactedKey);
}

std::string SeriesSource::Redacted(std::string text) const {
  if (key_.empty()) return text;
  for (std::size_t at = text.find(key_); at != std::string::npos;
       at = text.find(key_, at + kRedactedKey.size())) {
    text.replace(at, key_.size(), kRedactedKey);
  }
  return text;
}

}  // namespace morvel::history
