#include "xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "emulator_error.h"
#include "processes.h"
#include "workspace.h"

namespace morvel::emulators {
namespace {

// Wide and tall enough for a 200x60 xterm in the default font, and more.
constexpr char kScreen[] = "2560x1600x24";
constexpr Millis kStartDeadline{15000};

std::string LogTail(const std::string& path) {
  std::ifstream log(path);
  std::stringstream text;
  text << log.rdbuf();
  std::string all = text.str();
  return all.size() > 600 ? all.substr(all.size() - 600) : all;
}

}  // namespace

XvfbDisplay& XvfbDisplay::Get() {
  static XvfbDisplay display;
  return display;
}

XvfbDisplay::XvfbDisplay() {
  const std::string program = RequireProgram("Xvfb", "xvfb");
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw EmulatorError("pipe2 failed");
  constexpr int kDisplayFd = 3;
  SpawnOptions options;
  options.env = EnvironmentWith({});
  options.logFile = Workspace::Get().NewPath("xvfb") + ".log";
  options.descriptors = {{kDisplayFd, pipe[1]}};
  options.newSession = true;
  pid_ = SpawnProgram({program, "-displayfd", std::to_string(kDisplayFd), "-screen", "0", kScreen,
                       "-nolisten", "tcp", "-noreset"},
                      options);
  Workspace::Get().Watch(pid_);
  ::close(pipe[1]);

  // It writes the display number once it accepts clients.
  const Deadline deadline = After(kStartDeadline);
  std::string number;
  for (;;) {
    pollfd p{pipe[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, MillisLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    char chunk[32];
    const ssize_t n = ready > 0 ? ::read(pipe[0], chunk, sizeof chunk) : 0;
    if (n <= 0) break;
    number.append(chunk, static_cast<std::size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  ::close(pipe[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) {
    ::kill(pid_, SIGKILL);
    EndProgram(pid_, After(Millis(1000)));
    throw EmulatorError("Xvfb did not start: " + LogTail(options.logFile));
  }
  name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
  ::kill(pid_, SIGTERM);
  EndProgram(pid_, After(Millis(2000)));
  Workspace::Get().Unwatch(pid_);
}

}  // namespace morvel::emulators
