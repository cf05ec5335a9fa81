#include "workspace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "emulator_error.h"
#include "processes.h"

namespace morvel::emulators {
namespace {

// Reads until we have gone, then cleans up after us: the tmux server, and
// each watched program with its whole process group (xterm's printer
// command among them), asked first and then made to. The directory is $1.
constexpr char kWatchman[] =
    "while read -r _; do :; done\n"
    "tmux -S \"$1/tmux.socket\" kill-server 2>/dev/null\n"
    "if [ -s \"$1/pids\" ]; then\n"
    "  for pid in $(cat \"$1/pids\"); do kill -TERM -$pid 2>/dev/null; done\n"
    "  sleep 1\n"
    "  for pid in $(cat \"$1/pids\"); do kill -KILL -$pid 2>/dev/null; done\n"
    "fi\n"
    "rm -rf \"$1\"\n";

}  // namespace

Workspace& Workspace::Get() {
  static Workspace workspace;
  return workspace;
}

Workspace::Workspace() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/morvel-emulators-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw EmulatorError("cannot make " + pattern);
  directory_ = pattern;

  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw EmulatorError("pipe2 failed");
  SpawnOptions options;
  options.env = EnvironmentWith({});
  options.descriptors = {{STDIN_FILENO, pipe[0]}};
  options.newSession = true;
  SpawnProgram({"/bin/sh", "-c", kWatchman, "morvel-emulators-watchman", directory_}, options);
  ::close(pipe[0]);
  // Kept open for as long as we live, and by nobody else: it is close-on-exec.
  static_cast<void>(pipe[1]);
}

std::string Workspace::NewPath(std::string_view stem) { return directory_ + "/" + NewName(stem); }

std::string Workspace::NewName(std::string_view stem) {
  std::lock_guard lock(mutex_);
  return std::string(stem) + "-" + std::to_string(next_++);
}

void Workspace::Watch(pid_t pid) {
  std::lock_guard lock(mutex_);
  watched_.insert(pid);
  WritePids();
}

void Workspace::Unwatch(pid_t pid) {
  std::lock_guard lock(mutex_);
  watched_.erase(pid);
  WritePids();
}

void Workspace::WritePids() {
  const std::string path = directory_ + "/pids";
  std::ofstream out(path + ".new", std::ios::trunc);
  for (pid_t pid : watched_) out << pid << "\n";
  out.close();
  std::rename((path + ".new").c_str(), path.c_str());
}

}  // namespace morvel::emulators
