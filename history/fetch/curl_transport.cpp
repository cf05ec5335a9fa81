/*
 * Fetches one address through libcurl and blocks until the transfer ends, fails or stalls. Get
 * drives an easy handle by a multi handle of its own, while the two callbacks work on a Transfer
 * on Get's stack: body bytes go into the Answer, and every arrival restarts the stall clock. What
 * goes wrong becomes text in the answer's failure, and the status, content type and redirect
 * target are read only when there is none.
 */
#include "history/fetch/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace morvel::history {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest wait for the sockets before the stall clock is read again.
constexpr milliseconds kLongestPoll{1000};

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// What the callbacks share with Get, handed to libcurl as a plain pointer. It holds references, so
// it must not outlive the answer and the `received` of that call.
struct Transfer {
  Answer& answer;
  const std::function<void(std::size_t)>& received;
  Clock::time_point lastByte;
  bool tooLarge = false;
};

std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  transfer.lastByte = Clock::now();
  // An answer without a length, or with a false one, is stopped here.
  if (transfer.answer.body.size() + bytes > kLargestAnswer) {
    // Taking fewer bytes than offered makes libcurl end the transfer with CURLE_WRITE_ERROR; the
    // flag lets Reason tell this case from other write errors.
    transfer.tooLarge = true;
    return 0;
  }
  transfer.answer.body.append(data, bytes);
  // The caller is told the total so far, not the size of this piece.
  transfer.received(transfer.answer.body.size());
  return bytes;
}

// Headers are not stored, but they count as a sign of life for the stall clock. The full size must
// be returned, or libcurl would abort the transfer.
std::size_t TakeHeader(char*, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->lastByte = Clock::now();
  return size * count;
}

std::string Reason(CURLcode code, const char* error, const Timeouts& timeouts, bool tooLarge) {
  // The error buffer has the more specific text when libcurl filled it; otherwise the code's
  // general description serves.
  const std::string detail = Printable(error[0] != '\0' ? error : curl_easy_strerror(code));
  switch (code) {
    case CURLE_OK:
      return {};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "cannot find the host: " + detail;
    case CURLE_COULDNT_CONNECT:
      return "no connection: " + detail;
    case CURLE_OPERATION_TIMEDOUT:
      // Only the connection attempt has a time limit of libcurl's own.
      return "no connection within " + Seconds(timeouts.connect);
    case CURLE_PARTIAL_FILE:
      return "the answer was cut short: " + detail;
    case CURLE_FILESIZE_EXCEEDED:
      return "the answer is over 64 MiB: this is no rate series";
    case CURLE_WRITE_ERROR:
      return tooLarge ? "the answer is over 64 MiB: this is no rate series" : detail;
    case CURLE_PEER_FAILED_VERIFICATION:
      return "the server's certificate is not trusted: " + detail;
    default:
      return detail;
  }
}

}  // namespace

CurlTransport::CurlTransport(Timeouts timeouts, std::optional<std::string> authorities,
                             std::string userAgent)
    : timeouts_(timeouts), authorities_(std::move(authorities)), userAgent_(std::move(userAgent)) {}

Answer CurlTransport::Get(const std::string& address,
                          const std::function<void(std::size_t)>& received) {
  Answer answer;
  // Runs once per process, even when several threads call Get first. A failure is remembered too,
  // so each later call ends with "libcurl cannot start".
  static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  const std::unique_ptr<CURL, EasyCleanup> easy(started ? curl_easy_init() : nullptr);
  const std::unique_ptr<CURLM, MultiCleanup> multi(started ? curl_multi_init() : nullptr);
  if (!easy || !multi) {
    answer.failure = "libcurl cannot start";
    return answer;
  }
  char error[CURL_ERROR_SIZE] = "";
  Transfer transfer{answer, received, Clock::now()};
  CURL* const handle = easy.get();
  bool set = true;
  // After the first refused option the rest are skipped, and one test of `set` covers them all.
  // curl_easy_setopt is variadic and converts nothing, so each value must already have the exact
  // type: 0L rather than 0, and the casts below.
  const auto option = [&](CURLoption name, auto value) {
    set = set && curl_easy_setopt(handle, name, value) == CURLE_OK;
  };
  option(CURLOPT_ERRORBUFFER, error);
  option(CURLOPT_URL, address.c_str());
  option(CURLOPT_PROTOCOLS_STR, "http,https");
  option(CURLOPT_FOLLOWLOCATION, 0L);
  option(CURLOPT_USERAGENT, userAgent_.c_str());
  option(CURLOPT_SSL_VERIFYPEER, 1L);
  option(CURLOPT_SSL_VERIFYHOST, 2L);
  if (authorities_) {
    option(CURLOPT_CAINFO, authorities_->c_str());
    // Without this, a default certificate directory could still be consulted beside the file,
    // which is meant to replace it.
    option(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  option(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
  option(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kLargestAnswer));
  option(CURLOPT_WRITEFUNCTION, TakeBody);
  option(CURLOPT_WRITEDATA, &transfer);
  option(CURLOPT_HEADERFUNCTION, TakeHeader);
  option(CURLOPT_HEADERDATA, &transfer);
  if (!set || curl_multi_add_handle(multi.get(), handle) != CURLM_OK) {
    answer.failure = "libcurl refuses the request: " + Printable(error);
    return answer;
  }

  // The multi interface, so that a stall is told to the millisecond: the
  // sockets are waited on for no longer than the stall has left.
  bool stalled = false;
  for (;;) {
    int running = 0;
    if (const CURLMcode code = curl_multi_perform(multi.get(), &running); code != CURLM_OK) {
      answer.failure = std::string("libcurl: ") + curl_multi_strerror(code);
      break;
    }
    if (running == 0) break;
    const Clock::duration idle = Clock::now() - transfer.lastByte;
    // The clock starts when the Transfer is made, so time spent connecting counts as idle until
    // the first header or body byte comes.
    if (idle >= timeouts_.stall) {
      stalled = true;
      break;
    }
    // Rounded up, because a remainder of 0.4 ms cut to 0 would make the loop spin without waiting.
    // With 30 s allowed and 29.99 s idle, the wait is 10 ms.
    const milliseconds wait =
        std::min(std::chrono::ceil<milliseconds>(timeouts_.stall - idle), kLongestPoll);
    curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }
  CURLcode result = CURLE_OK;
  int queued = 0;
  // A stalled transfer leaves no finished message, so `result` stays CURLE_OK and `stalled` has to
  // be tested by itself below.
  while (const CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  // Removing the handle invalidates the messages, which is why the result was copied out first. It
  // must also be detached before the owners clean up.
  curl_multi_remove_handle(multi.get(), handle);

  if (!answer.failure.empty()) {
    // libcurl itself failed; nothing of the transfer is to be read.
  } else if (stalled) {
    answer.failure = "nothing came for " + Seconds(timeouts_.stall) + ": the transfer stalled";
  } else if (result != CURLE_OK) {
    answer.failure = Reason(result, error, timeouts_, transfer.tooLarge);
  }
  // The status is still 0 here and the body may hold a part of the answer, so callers must look at
  // the failure first.
  if (!answer.failure.empty()) return answer;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
  // The strings libcurl gives belong to the easy handle and are copied before it is cleaned up.
  const char* text = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &text) == CURLE_OK && text != nullptr) {
    answer.contentType = text;
  }
  text = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &text) == CURLE_OK && text != nullptr) {
    answer.location = text;
  }
  return answer;
}

}  // namespace morvel::history
