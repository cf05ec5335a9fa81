// xterm on the process's Xvfb display. The agent asks for the cursor and its
// visibility, then for a print and an HTML dump of the screen
// (xterm_capture.h): the print goes to a printer command that writes into a
// FIFO of ours and ends with a form feed, the dump into a directory of ours.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "agent_link.h"
#include "agent_protocol.h"
#include "backend.h"
#include "processes.h"
#include "workspace.h"
#include "xterm_capture.h"
#include "xvfb_display.h"

namespace morvel::emulators {
namespace {

constexpr Millis kEndDeadline{3000};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class XtermBackend : public Backend {
 public:
  XtermBackend(int rows, int columns, Deadline deadline)
      : rows_(rows),
        columns_(columns),
        directory_(Workspace::Get().NewPath("xterm")),
        printPath_(directory_ + ".print") {
    const std::string program = RequireProgram("xterm", "xterm");
    const std::string& display = XvfbDisplay::Get().Name();
    if (::mkdir(directory_.c_str(), 0700) != 0 || ::mkfifo(printPath_.c_str(), 0600) != 0) {
      throw EmulatorError("xterm: cannot make " + directory_);
    }
    print_ = ::open(printPath_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (print_ < 0) throw EmulatorError("xterm: cannot open " + printPath_);

    // Everything else is xterm's own default.
    const std::string resources = directory_ + ".resources";
    std::ofstream out(resources);
    out << "XTerm*printerCommand: cat > " << printPath_ << "\n"
        << "XTerm*printAttributes: 2\n"
        << "XTerm*printerExtent: true\n"
        << "XTerm*printerFormFeed: true\n"
        << XtermColourResources();
    out.close();
    if (!out) throw EmulatorError("xterm: cannot write " + resources);

    SpawnOptions options;
    options.env = EnvironmentWith(
        {{"DISPLAY", display}, {"XENVIRONMENT", resources}, {"LC_ALL", "C.UTF-8"}},
        {"WINDOWID", "XTERM_VERSION", "XTERM_SHELL", "XTERM_LOCALE"});
    options.directory = directory_;
    options.logFile = directory_ + ".log";
    std::vector<std::string> argv = {program, "-geometry",
                                     std::to_string(columns) + "x" + std::to_string(rows), "-u8",
                                     "-e"};
    const std::vector<std::string> agent = agent_.Command();
    argv.insert(argv.end(), agent.begin(), agent.end());
    pid_ = SpawnProgram(argv, options);
    Workspace::Get().Watch(pid_);
    try {
      window_ = agent_.AwaitReady(deadline, "xterm");
    } catch (const EmulatorError& error) {
      throw EmulatorError(std::string(error.what()) + "; xterm said: " + ReadFile(options.logFile));
    }
  }

  ~XtermBackend() override {
    agent_.Quit();
    EndProgram(pid_, After(kEndDeadline));
    Workspace::Get().Unwatch(pid_);
    ::close(print_);
  }

  void Write(std::string_view bytes, Deadline deadline) override { agent_.Write(bytes, deadline); }

  Screenshot Capture(Deadline deadline) override {
    const SyncAnswer answer = agent_.Sync(agent::kSyncXterm, deadline);
    const std::string print = AwaitPrint(deadline);
    Screenshot shot = MergeXtermCapture(print, TakeDump(), rows_, columns_);
    shot.cursorRow = answer.cursorRow;
    shot.cursorColumn = answer.cursorColumn;
    shot.cursorVisible = answer.visible != 0;
    return shot;
  }

  void Resize(int rows, int columns, Deadline deadline) override {
    static const std::string xdotool = RequireProgram("xdotool", "xdotool");
    const ProgramResult result = RunProgram(
        {xdotool, "windowsize", "--usehints", std::to_string(window_), std::to_string(columns),
         std::to_string(rows)},
        EnvironmentWith({{"DISPLAY", XvfbDisplay::Get().Name()}}), deadline);
    if (result.status != 0) throw EmulatorError("xterm: xdotool windowsize failed: " + result.err);
    agent_.AwaitSize(rows, columns, deadline);
    rows_ = rows;
    columns_ = columns;
  }

 private:
  // The next print, up to its form feed.
  std::string AwaitPrint(Deadline deadline) {
    for (;;) {
      if (const std::size_t end = printed_.find('\f'); end != std::string::npos) {
        std::string page = printed_.substr(0, end);
        printed_.erase(0, end + 1);
        return page;
      }
      pollfd p{print_, POLLIN, 0};
      const int ready = ::poll(&p, 1, MillisLeft(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) throw EmulatorError("xterm: no print came");
      char chunk[65536];
      const ssize_t n = ::read(print_, chunk, sizeof chunk);
      if (n > 0) printed_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // The dump xterm has written by now, which is then removed.
  std::string TakeDump() {
    std::string html;
    DIR* dir = ::opendir(directory_.c_str());
    if (dir == nullptr) throw EmulatorError("xterm: cannot read " + directory_);
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (!name.ends_with(".xhtml")) continue;
      const std::string path = directory_ + "/" + name;
      html = ReadFile(path);
      ::unlink(path.c_str());
    }
    ::closedir(dir);
    if (html.empty()) throw EmulatorError("xterm: no HTML dump in " + directory_);
    return html;
  }

  int rows_;
  int columns_;
  AgentLink agent_;
  std::string directory_;
  std::string printPath_;
  int print_ = -1;
  std::string printed_;
  pid_t pid_ = -1;
  unsigned long window_ = 0;
};

}  // namespace

std::unique_ptr<Backend> StartXterm(int rows, int columns, Deadline deadline) {
  return std::make_unique<XtermBackend>(rows, columns, deadline);
}

}  // namespace morvel::emulators
