#include "history/series_files.h"

#include <sys/stat.h>

#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace morvel::history {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// One file, read on a thread of its own or in its turn.
struct Reading {
  std::optional<RateSeries> series;
  std::exception_ptr fault;
  std::thread thread;
};

void Read(const std::string& path, const std::atomic<bool>& stop, Reading& reading) {
  try {
    reading.series = ReadSeriesFile(path, stop);
  } catch (...) {
    reading.fault = std::current_exception();
  }
}

}  // namespace

void ReadSeriesFiles(std::span<const std::string> paths, std::span<RateSeries> series) {
  std::atomic<bool> stop{false};
  std::vector<Reading> readings(paths.size());
  // The first file is read here, whatever it is; each later regular file
  // on a thread. Where a thread cannot be had, the file waits for its turn.
  for (std::size_t i = 1; i < paths.size(); ++i) {
    if (!IsRegularFile(paths[i])) continue;
    try {
      readings[i].thread =
          std::thread(Read, std::cref(paths[i]), std::cref(stop), std::ref(readings[i]));
    } catch (const std::system_error&) {
    }
  }
  std::exception_ptr fault;
  for (std::size_t i = 0; i < paths.size() && !fault; ++i) {
    Reading& reading = readings[i];
    if (reading.thread.joinable()) {
      reading.thread.join();
    } else {
      Read(paths[i], stop, reading);
    }
    fault = reading.fault;
  }
  // A fault ends the reading of the files after it: their threads stop at
  // their next read, and whatever they found is not told.
  stop = true;
  for (Reading& reading : readings) {
    if (reading.thread.joinable()) reading.thread.join();
  }
  if (fault) std::rethrow_exception(fault);
  for (std::size_t i = 0; i < paths.size(); ++i) series[i] = std::move(*readings[i].series);
}

}  // namespace morvel::history
