#pragma once

// The private place of one test process's emulators: a directory for the
// tmux socket, the FIFOs, screen's sockets, xterm's prints, kitty's socket
// and settings, the console machine's initramfs and logs, unique names
// within it, and the clean-up when the process ends however it ends.
//
// Parallel tests never share a name: each process has its own directory. A
// small watchman started with the directory waits for this process to end
// (its pipe from us reaches end-of-file even after a crash or SIGKILL), then
// stops the tmux server, ends the programs still recorded and removes the
// directory.

#include <sys/types.h>

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace morvel::emulators {

class Workspace {
 public:
  static Workspace& Get();

  const std::string& Directory() const { return directory_; }
  // "<directory>/<stem>-<n>", never handed out twice.
  std::string NewPath(std::string_view stem);
  // "<stem>-<n>", for tmux and screen sessions.
  std::string NewName(std::string_view stem);

  // Programs that the watchman ends if they are still running at the end,
  // with their process groups: each must lead its own (SpawnOptions'
  // newSession).
  void Watch(pid_t pid);
  void Unwatch(pid_t pid);

  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

 private:
  Workspace();
  void WritePids();

  std::string directory_;
  std::mutex mutex_;
  unsigned long next_ = 0;
  std::set<pid_t> watched_;
};

}  // namespace morvel::emulators
