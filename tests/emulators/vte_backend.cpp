// VTE's widget in a host program of ours (vte_host.cpp) on the shared X
// display: the bytes are fed to the widget, and it answers with the whole
// screen.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "agent_link.h"
#include "agent_protocol.h"
#include "backend.h"
#include "processes.h"
#include "screen_dump.h"
#include "workspace.h"
#include "xvfb_display.h"

namespace morvel::emulators {
namespace {

// Each backend owns one host process and drives it through an AgentLink: the constructor spawns it
// and waits until it is ready, and Write, Capture and Resize then send it commands. The row and
// column counts kept here must match the host's, since each screen dump is read by them. The same
// End serves the destructor and a start that fails.
constexpr Millis kEndDeadline{3000};

class VteBackend : public Backend {
 public:
  VteBackend(int rows, int columns, Deadline deadline)
      : rows_(rows), columns_(columns), logFile_(Workspace::Get().NewPath("vte") + ".log") {
    if (std::string_view(MORVEL_VTE_HOST_PATH).empty()) {
      throw EmulatorError(
          "VTE's host was not built: libvte-2.91-dev was not found when configuring; `make deps` "
          "installs it");
    }
    SpawnOptions options;
    options.env = EnvironmentWith(
        {{"DISPLAY", SharedXvfbDisplay().Name()}, {"LC_ALL", "C.UTF-8"}, {"GDK_BACKEND", "x11"}},
        {"WAYLAND_DISPLAY", "VTE_VERSION"});
    options.logFile = logFile_;
    options.newSession = true;
    std::vector<std::string> argv = agent_.Command();
    // Only the program's name is replaced: the link's two channel arguments stay, and the size
    // follows them, so 24 by 80 ends in "24 80".
    argv[0] = MORVEL_VTE_HOST_PATH;
    argv.push_back(std::to_string(rows));
    argv.push_back(std::to_string(columns));
    pid_ = SpawnProgram(argv, options);
    Workspace::Get().Watch(pid_);
    try {
      agent_.AwaitReady(deadline, "vte");
    } catch (const EmulatorError& error) {
      // A constructor that throws gets no destructor call, so the host has to be ended here.
      End();
      throw EmulatorError(std::string(error.what()) + "; the VTE host said: " + TailOf(logFile_));
    }
  }

  ~VteBackend() override { End(); }

  void Write(std::string_view bytes, Deadline deadline) override { agent_.Write(bytes, deadline); }

  Screenshot Capture(Deadline deadline) override {
    // The host answers with two lines, the sync line and then the dump, so the sync has to come
    // before NextLine.
    agent_.Sync(agent::kSyncScreen, deadline);
    return ReadScreenDump(agent_.NextLine(deadline, "the screen"), "vte", rows_, columns_);
  }

  void Resize(int rows, int columns, Deadline deadline) override {
    agent_.Resize(rows, columns, deadline);
    // Stored only after the link's resize returns: if that throws, the old size stays.
    rows_ = rows;
    columns_ = columns;
  }

 private:
  void End() {
    // The host is asked to quit before EndProgram gets its three seconds, and its pid stays
    // watched until that returns.
    agent_.Quit();
    EndProgram(pid_, After(kEndDeadline));
    Workspace::Get().Unwatch(pid_);
  }

  int rows_;
  int columns_;
  std::string logFile_;
  AgentLink agent_;
  pid_t pid_ = -1;
};

}  // namespace

std::unique_ptr<Backend> StartVte(int rows, int columns, Deadline deadline) {
  return std::make_unique<VteBackend>(rows, columns, deadline);
}

}  // namespace morvel::emulators
