/*
 * Runs a small HTTP or HTTPS server on a thread of its own, so that a test can act as its client.
 * The constructor does all the setup before it starts the thread; the thread then waits on the
 * listening socket and on a pipe, and a byte in that pipe ends it. Each connection gets one reply,
 * looked up by target, and is closed. The table of replies and the list of requests are shared
 * with the test's thread and guarded by one mutex.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace morvel::history::testing {
namespace {

// How long a connection may keep the server waiting for a request's head.
constexpr int kWaitSeconds = 5;
// Checked between reads, so a head may pass these 65536 bytes by less than one buffer.
constexpr std::size_t kLongestHead = 1 << 16;
// The bytes of its body a stalling reply sends before it stalls.
constexpr std::size_t kBytesBeforeStall = 100;

// Reads errno, so it must come straight after the system call that failed.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("loopback server: " + what + ": " + std::strerror(errno));
}

// A TCP socket bound to 127.0.0.1 at a port the kernel chose.
int BoundSocket(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free one, which getsockname then reads back in network byte
  // order.
  address.sin_port = 0;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) Fail("bind");
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) Fail("getsockname");
  port = ntohs(address.sin_port);
  return fd;
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

struct LoopbackServer::Tls {
  SSL_CTX* context = nullptr;
  // SSL_CTX_free accepts null, so this also holds when the context was never made.
  ~Tls() { SSL_CTX_free(context); }
};

struct LoopbackServer::Connection {
  int fd = -1;
  SSL* ssl = nullptr;

  // The TLS shutdown still sends through the socket, so the descriptor is closed last. SSL_free
  // does not close a descriptor given by SSL_set_fd.
  ~Connection() {
    if (ssl != nullptr) {
      SSL_shutdown(ssl);
      SSL_free(ssl);
    }
    close(fd);
  }

  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      // SSL_write takes its length as an int, so a long body goes out in pieces of at most 1 MiB.
      const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
      const long written =
          ssl != nullptr ? SSL_write(ssl, bytes.data(), size)
                         : send(fd, bytes.data(), static_cast<std::size_t>(size), MSG_NOSIGNAL);
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  // The bytes read; 0 at the end or on an error.
  std::size_t Read(char* buffer, std::size_t size) {
    const long got =
        ssl != nullptr ? SSL_read(ssl, buffer, static_cast<int>(size)) : recv(fd, buffer, size, 0);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
};

LoopbackServer::LoopbackServer(std::optional<TlsIdentity> identity) {
  // A client that leaves mid-reply must not end the test.
  signal(SIGPIPE, SIG_IGN);
  if (identity) {
    tls_ = std::make_unique<Tls>();
    tls_->context = SSL_CTX_new(TLS_server_method());
    if (tls_->context == nullptr ||
        SSL_CTX_use_certificate_chain_file(tls_->context, identity->certificateChain.c_str()) !=
            1 ||
        SSL_CTX_use_PrivateKey_file(tls_->context, identity->key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(tls_->context) != 1) {
      throw std::runtime_error("loopback server: cannot take the certificate " +
                               identity->certificateChain);
    }
  }
  listener_ = BoundSocket(port_);
  if (listen(listener_, 16) != 0) Fail("listen");
  if (pipe2(stop_, O_CLOEXEC) != 0) Fail("pipe");
  // Started last: Serve uses the listener, the pipe and the TLS context without a lock, and they
  // stay unchanged until the thread is joined.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
  const char stop = 's';
  // Wakes the poll in Serve, or the one in a stalled reply.
  [[maybe_unused]] const ssize_t written = write(stop_[1], &stop, 1);
  // Joined before the descriptors are closed, so the thread never polls a closed one.
  thread_.join();
  close(listener_);
  close(stop_[0]);
  close(stop_[1]);
}

void LoopbackServer::Answer(const std::string& target, Reply reply) {
  const std::lock_guard lock(mutex_);
  replies_[target] = std::move(reply);
}

// Needs no lock, as the port and the TLS context are fixed once the constructor is done.
std::string LoopbackServer::Origin() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> LoopbackServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::Serve() {
  for (;;) {
    pollfd ready[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(ready, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the listener, so a stop wins over a client that is waiting.
    if (ready[1].revents != 0) return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Its destructor closes the client on every way out of this round, the continue below
    // included.
    Connection connection;
    connection.fd = client;
    const timeval wait{kWaitSeconds, 0};
    // A silent client makes a read or write fail after 5 seconds, and the loop can go on to the
    // next.
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (tls_) {
      connection.ssl = SSL_new(tls_->context);
      SSL_set_fd(connection.ssl, client);
      // A client that does not trust the certificate leaves here.
      if (SSL_accept(connection.ssl) != 1) continue;
    }
    Handle(connection);
  }
}

void LoopbackServer::Handle(Connection& connection) {
  std::string head;
  char buffer[4096];
  std::size_t end = std::string::npos;
  while ((end = head.find("\r\n\r\n")) == std::string::npos && head.size() < kLongestHead) {
    const std::size_t got = connection.Read(buffer, sizeof buffer);
    if (got == 0) return;
    head.append(buffer, got);
  }
  if (end == std::string::npos) return;
  head.resize(end + 4);
  // In "GET /a.csv?x=1 HTTP/1.1" the first space is at 3, so the target starts at 4 and ends
  // before the next space.
  const std::size_t start = head.find(' ') + 1;
  const std::string target = head.substr(start, head.find(' ', start) - start);
  Reply reply;
  {
    const std::lock_guard lock(mutex_);
    // Kept before the reply is sent, so a client that has its answer finds its request in the
    // list.
    requests_.push_back(head);
    const auto found = replies_.find(target);
    if (found != replies_.end()) {
      // A copy, so the lock is not held while the reply is sent or stalls.
      reply = found->second;
    } else {
      reply.status = 404;
      reply.contentType = "text/plain";
      reply.body = "no such series\n";
    }
  }
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) +
                    "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " +
                    std::to_string(reply.declaredLength.value_or(reply.body.size())) + "\r\n";
  for (const std::string& header : reply.headers) out += header + "\r\n";
  out += "Connection: close\r\n\r\n";
  switch (reply.kind) {
    case Reply::Kind::Whole:
      if (!reply.declaredLength) out += reply.body;
      connection.Write(out);
      break;
    case Reply::Kind::CutShort:
      // A body of 10 bytes is announced as 10 unless another length is declared, and 5 are sent.
      connection.Write(out + reply.body.substr(0, reply.body.size() / 2));
      break;
    case Reply::Kind::Stall: {
      connection.Write(out + reply.body.substr(0, kBytesBeforeStall));
      // Until the client gives up and leaves, or the server stops.
      pollfd ready[2] = {{connection.fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      // The stop byte is left unread in the pipe, so Serve sees it as well and ends.
      while (poll(ready, 2, -1) < 0 && errno == EINTR) {
      }
      break;
    }
  }
}

RefusingPort::RefusingPort() { socket_ = BoundSocket(port_); }

// Gives the port back, so the object must outlive the use of its origin.
RefusingPort::~RefusingPort() { close(socket_); }

std::string RefusingPort::Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace morvel::history::testing
