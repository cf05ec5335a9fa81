#pragma once

// The snapshot stream from descriptor 3 of the probe, read as it comes by a
// thread of its own: the latest snapshot of the program's screen model, and
// how many have come.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "model_snapshot.h"

namespace morvel::soak {

class SnapshotPipe {
 public:
  using Millis = std::chrono::milliseconds;

  SnapshotPipe();
  ~SnapshotPipe();
  SnapshotPipe(const SnapshotPipe&) = delete;
  SnapshotPipe& operator=(const SnapshotPipe&) = delete;

  int WriteEnd() const { return ends_[1]; }
  // Once the program holds its own copy of the write end: reading ends when
  // the program has gone.
  void Start();

  std::optional<ModelSnapshot> Latest() const;
  std::uint64_t Count() const;
  std::string Error() const;
  // Until no snapshot has come for `quiet`.
  void WaitQuiet(Millis quiet, Millis deadline);

 private:
  using Clock = std::chrono::steady_clock;
  void CloseWriteEnd();
  void Read();

  int ends_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  SnapshotStream stream_;
  Clock::time_point last_ = Clock::now();
  std::thread reader_;
};

}  // namespace morvel::soak
