#pragma once

// The CPU time a running process has used so far (user and system), from
// /proc, so that the cost of one event can be told from the whole run's.

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace morvel::soak {

// Nothing when the process cannot be read (it has gone, or /proc is absent).
std::optional<std::chrono::microseconds> ProcessCpuTime(pid_t pid);

}  // namespace morvel::soak
