/*
 * Moves snapshot bytes from a pipe into the stream on a reader thread, while callers poll the
 * result; one mutex guards the stream and the time of the last read.
 */
#include "snapshot_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>

namespace morvel::soak {

SnapshotPipe::SnapshotPipe() {
  if (pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
}

SnapshotPipe::~SnapshotPipe() {
  CloseWriteEnd();
  // Read() returns once every copy of the write end is closed, so the join waits for that, and the
  // read end closes only afterwards.
  if (reader_.joinable()) reader_.join();
  close(ends_[0]);
}

void SnapshotPipe::Start() {
  CloseWriteEnd();
  reader_ = std::thread([this] { Read(); });
}

std::optional<ModelSnapshot> SnapshotPipe::Latest() const {
  std::lock_guard lock(mutex_);
  return stream_.Latest();
}

std::uint64_t SnapshotPipe::Count() const {
  std::lock_guard lock(mutex_);
  return stream_.Count();
}

std::string SnapshotPipe::Error() const {
  std::lock_guard lock(mutex_);
  return stream_.Error();
}

void SnapshotPipe::WaitQuiet(Millis quiet, Millis deadline) {
  const auto until = Clock::now() + deadline;
  // Silence notifies nobody, so the loop wakes every 5 ms to check the clock, releasing the mutex
  // to Read() meanwhile; passing the deadline returns without a sign.
  std::unique_lock lock(mutex_);
  while (Clock::now() - last_ < quiet && Clock::now() < until) arrived_.wait_for(lock, Millis(5));
}

void SnapshotPipe::CloseWriteEnd() {
  if (ends_[1] >= 0) close(ends_[1]);
  // Lets the destructor call this again after Start() without closing a reused descriptor.
  ends_[1] = -1;
}

void SnapshotPipe::Read() {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(ends_[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    std::lock_guard lock(mutex_);
    stream_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    last_ = Clock::now();
    arrived_.notify_all();
  }
}

}  // namespace morvel::soak
