#pragma once

// The transport that asks a server for a series, through libcurl: HTTP or
// HTTPS alone, the peer's certificate and name always verified, redirects
// never followed, the program and its version in the User-Agent, the proxy
// variables libcurl knows (http_proxy, https_proxy, all_proxy, no_proxy)
// honoured, and nothing else sent: no cookies, no credentials, no headers of
// ours but the User-Agent. A connection attempt gives up after the connect
// timeout, a transfer after the stall timeout without a byte, and an answer
// over 64 MiB is refused.

#include <optional>
#include <string>

#include "history/fetch/fetch_environment.h"
#include "history/fetch/series_refresh.h"

namespace morvel::history {

class CurlTransport : public Transport {
 public:
  // `authorities`: a file of the certificates trusted instead of the
  // system's.
  CurlTransport(Timeouts timeouts, std::optional<std::string> authorities, std::string userAgent);

  Answer Get(const std::string& address, const std::function<void(std::size_t)>& received) override;

 private:
  Timeouts timeouts_;
  std::optional<std::string> authorities_;
  std::string userAgent_;
};

}  // namespace morvel::history
