#pragma once

// The one tmux server of a test process, on a private socket and with no
// configuration but its own: no status line unless a session asks for one.
// It starts with the first session and stays until the workspace's watchman
// stops it, once the process has ended.

#include <mutex>
#include <string>
#include <vector>

#include "emulator_error.h"

namespace morvel::emulators {

class TmuxServer {
 public:
  static TmuxServer& Get();

  // Runs one tmux command line (commands may be joined with ";") and returns
  // what it printed; throws EmulatorError when tmux fails.
  std::string Run(const std::vector<std::string>& arguments, Deadline deadline);
  // The tmux command line that talks to this server, for a client started
  // inside a pane.
  std::vector<std::string> ClientCommand() const;
  // The environment its commands run with: UTF-8, not inside another tmux.
  const std::vector<std::string>& Environment() const { return environment_; }

  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

 private:
  TmuxServer();

  std::string program_;
  std::string socket_;
  std::string config_;
  std::vector<std::string> environment_;
  std::mutex mutex_;
};

}  // namespace morvel::emulators
