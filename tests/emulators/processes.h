#pragma once

// Starting the emulators' programs: tmux commands run to their end, servers
// and windows left running. Everything is started with posix_spawn, so that a
// test that has threads of its own (the pty harness reads in one) can use it.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emulator_error.h"

namespace morvel::emulators {

// Our environment, with `set` added or replaced and `unset` taken out.
std::vector<std::string> EnvironmentWith(
    const std::vector<std::pair<std::string, std::string>>& set,
    const std::vector<std::string>& unset = {});

// The path of `program` on PATH, if it is there.
std::optional<std::string> FindProgram(std::string_view program);
// The same; throws EmulatorError naming the Debian package to install when it
// is not there.
std::string RequireProgram(std::string_view program, std::string_view package);

struct ProgramResult {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs `argv` with no input to its end; throws EmulatorError when it cannot
// start or runs past `deadline` (it is then killed).
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         Deadline deadline);

struct SpawnOptions {
  std::vector<std::string> env;
  std::string directory;  // empty: ours
  std::string logFile;    // its output and errors; empty: /dev/null
  // Descriptors it gets: {its number, ours}.
  std::vector<std::pair<int, int>> descriptors;
  bool newSession = false;  // away from our process group and its signals
};

// Starts `argv` and leaves it running.
pid_t SpawnProgram(const std::vector<std::string>& argv, const SpawnOptions& options);

// The last `most` bytes of a file, for a message (a program's log).
std::string TailOf(const std::string& path, std::size_t most = 600);

// Whether `pid` is asleep, waiting in the kernel (state S).
bool ProcessIsAsleep(pid_t pid);

// Reaps `pid` if it has ended by `deadline`, else kills it (with its
// process group, if it leads one) and reaps it.
void EndProgram(pid_t pid, Deadline deadline);

}  // namespace morvel::emulators
