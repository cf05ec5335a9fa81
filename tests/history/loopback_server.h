#pragma once

// A server of the tests' own on 127.0.0.1, at a port the kernel chooses,
// over HTTP or, given a certificate and its key, HTTPS. It answers each
// request from a table of replies kept by target (path and query), faults
// among them: a body cut short of its Content-Length, a stall, a length over
// any limit. Connections are served one at a time, as the program makes
// them; every request's head is kept as it came.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace morvel::history::testing {

struct Reply {
  enum class Kind {
    Whole,     // the status, the headers and the body
    CutShort,  // a Content-Length for the whole body, half of it, and the connection closed
    Stall,     // the headers and the first bytes of the body, then nothing until the client leaves
  };
  Kind kind = Kind::Whole;
  int status = 200;
  std::string contentType = "text/csv";
  std::vector<std::string> headers;  // further "Name: value" lines
  std::string body;
  // A Content-Length other than the body's (sent with no body at all).
  std::optional<std::size_t> declaredLength;
};

// PEM files of a server's certificate chain and its key.
struct TlsIdentity {
  std::string certificateChain;
  std::string key;
};

class LoopbackServer {
 public:
  explicit LoopbackServer(std::optional<TlsIdentity> identity = std::nullopt);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // The reply to `target` from now on; any other target gets a 404.
  void Answer(const std::string& target, Reply reply);
  // "http://127.0.0.1:PORT", or https://.
  std::string Origin() const;
  // The head of every request received, request line and headers, as sent.
  std::vector<std::string> Requests() const;

 private:
  struct Connection;
  void Serve();
  void Handle(Connection& connection);

  int listener_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  struct Tls;
  std::unique_ptr<Tls> tls_;
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 where a connection is refused: bound, so that nothing
// else takes it while the test runs, and never listening.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  std::string Origin() const;  // "http://127.0.0.1:PORT"

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace morvel::history::testing
