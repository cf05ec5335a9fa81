#pragma once

// What /proc tells of a process the soak runs under a job shell: its one
// child (the program itself), and whether that is stopped.

#include <sys/types.h>

#include <optional>

namespace morvel::soak {

// The process's only child; nothing when it has none, or more than one.
std::optional<pid_t> OnlyChild(pid_t parent);

// The state letter of /proc/PID/stat ('R', 'S', 'T' for stopped, ...).
std::optional<char> ProcessState(pid_t pid);

}  // namespace morvel::soak
