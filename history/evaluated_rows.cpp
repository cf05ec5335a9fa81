#include "history/evaluated_rows.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace morvel::history {
namespace {

// Fewer weeks than this a thread are evaluated faster than it starts.
constexpr std::size_t kWeeksPerThread = 16384;
// More threads than this gain little more, on a machine that is shared.
constexpr std::size_t kMostThreads = 8;

// The processors this process may run on, which may be fewer than the
// machine has.
std::size_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

struct Stretch {
  std::size_t from = 0;
  std::size_t to = 0;
  std::exception_ptr fault;
  std::thread thread;
};

void Evaluate(const std::vector<WeekAverages>& weeks, std::vector<ModelRow>& rows,
              Stretch& stretch) {
  try {
    for (std::size_t i = stretch.from; i < stretch.to; ++i) rows[i] = EvaluateModels(weeks[i]);
  } catch (...) {
    stretch.fault = std::current_exception();
  }
}

}  // namespace

std::vector<ModelRow> EvaluatedRows(const std::vector<WeekAverages>& weeks) {
  std::vector<ModelRow> rows(weeks.size());
  const std::size_t threads = std::clamp<std::size_t>(
      std::min(weeks.size() / kWeeksPerThread, UsableProcessors()), 1, kMostThreads);
  std::vector<Stretch> stretches(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    stretches[i].from = weeks.size() * i / threads;
    stretches[i].to = weeks.size() * (i + 1) / threads;
  }
  // The first stretch is evaluated here; a stretch whose thread cannot be
  // had is evaluated here too, in its turn.
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      stretches[i].thread =
          std::thread(Evaluate, std::cref(weeks), std::ref(rows), std::ref(stretches[i]));
    } catch (const std::system_error&) {
    }
  }
  for (Stretch& stretch : stretches) {
    if (stretch.thread.joinable()) {
      stretch.thread.join();
    } else {
      Evaluate(weeks, rows, stretch);
    }
  }
  for (const Stretch& stretch : stretches) {
    if (stretch.fault) std::rethrow_exception(stretch.fault);
  }
  return rows;
}

}  // namespace morvel::history
