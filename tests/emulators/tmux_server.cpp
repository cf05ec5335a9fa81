#include "tmux_server.h"

#include <fstream>

#include "processes.h"
#include "workspace.h"

namespace morvel::emulators {

TmuxServer& TmuxServer::Get() {
  static TmuxServer server;
  return server;
}

TmuxServer::TmuxServer()
    : program_(RequireProgram("tmux", "tmux")),
      socket_(Workspace::Get().Directory() + "/tmux.socket"),
      config_(Workspace::Get().Directory() + "/tmux.conf"),
      environment_(EnvironmentWith({{"LC_ALL", "C.UTF-8"}}, {"TMUX", "TMUX_PANE", "STY"})) {
  // Every setting is tmux's own but the status line, which would take a
  // row, and the server's end with its last session: one session may end
  // while another is being started, and the watchman stops the server.
  std::ofstream config(config_);
  config << "set -g status off\nset -g exit-empty off\n";
  if (!config) throw EmulatorError("cannot write " + config_);
}

std::vector<std::string> TmuxServer::ClientCommand() const {
  return {program_, "-u", "-S", socket_, "-f", config_};
}

std::string TmuxServer::Run(const std::vector<std::string>& arguments, Deadline deadline) {
  // One command at a time: two sessions started at once by sessions on
  // different threads could each start a server.
  std::lock_guard lock(mutex_);
  std::vector<std::string> argv = ClientCommand();
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const ProgramResult result = RunProgram(argv, environment_, deadline);
  if (result.status != 0) {
    std::string command;
    for (const std::string& a : arguments) command += " " + a;
    throw EmulatorError("tmux" + command + " failed: " + result.err + result.out);
  }
  return result.out;
}

}  // namespace morvel::emulators
