// xterm on an Xvfb display of its own. The agent asks for the cursor and its
// visibility, a print of the screen and a colour that makes xterm wait for
// the X server (xterm_capture.h): the print goes to a printer command that
// writes into a FIFO of ours and ends with a form feed, and the pixels are
// read from the server's framebuffer.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "agent_link.h"
#include "agent_protocol.h"
#include "annotated_text.h"
#include "backend.h"
#include "processes.h"
#include "workspace.h"
#include "xterm_capture.h"
#include "xvfb_display.h"

namespace morvel::emulators {
namespace {

constexpr Millis kEndDeadline{3000};
constexpr int kStartAttempts = 3;

struct XtermStuck : EmulatorError {
  using EmulatorError::EmulatorError;
};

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
        printPath_(directory_ + ".print"),
        logFile_(directory_ + ".log") {
    const std::string program = RequireProgram("xterm", "xterm");
    const std::string& display = display_.Name();
    if (::mkdir(directory_.c_str(), 0700) != 0 || ::mkfifo(printPath_.c_str(), 0600) != 0) {
      throw EmulatorError("xterm: cannot make " + directory_);
    }
    print_ = ::open(printPath_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (print_ < 0) throw EmulatorError("xterm: cannot open " + printPath_);

    // The printer, the palette, and the window's cells at the top left
    // corner of the screen with no border, each line feed drawn as it comes
    // rather than batched (jumpScroll), so that the pixels are drawn by the
    // time the server answers. Everything else is xterm's own default.
    const std::string resources = directory_ + ".resources";
    std::ofstream out(resources);
    out << "XTerm*printerCommand: cat > " << printPath_ << "\n"
        << "XTerm*printAttributes: 2\n"
        << "XTerm*printerExtent: true\n"
        << "XTerm*printerFormFeed: true\n"
        << "XTerm*jumpScroll: false\n"
        << "XTerm*internalBorder: 0\n"
        << "XTerm*borderWidth: 0\n"
        << XtermColourResources();
    out.close();
    if (!out) throw EmulatorError("xterm: cannot write " + resources);

    SpawnOptions options;
    options.env =
        EnvironmentWith({{"DISPLAY", display}, {"XENVIRONMENT", resources}, {"LC_ALL", "C.UTF-8"}},
                        {"WINDOWID", "XTERM_VERSION", "XTERM_SHELL", "XTERM_LOCALE"});
    options.directory = directory_;
    options.logFile = logFile_;
    // With its printer command and the agent, so that all end together.
    options.newSession = true;
    std::vector<std::string> argv = {program, "-geometry",
                                     std::to_string(columns) + "x" + std::to_string(rows) + "+0+0",
                                     "-u8", "-e"};
    const std::vector<std::string> agent = agent_.Command();
    argv.insert(argv.end(), agent.begin(), agent.end());
    pid_ = SpawnProgram(argv, options);
    Workspace::Get().Watch(pid_);
    agent_.WhileWaiting([this] {
      if (XtermIsStuck()) throw XtermStuck("xterm is stuck waiting for its printer");
    });
    try {
      window_ = agent_.AwaitReady(deadline, "xterm");
      MeasureCells(deadline);
      AwaitFirstPaint(deadline);
    } catch (const EmulatorError& error) {
      const std::string diagnosis = Diagnosis();
      End();
      if (dynamic_cast<const XtermStuck*>(&error) != nullptr) throw;
      throw EmulatorError(std::string(error.what()) + "; " + diagnosis);
    }
  }

  ~XtermBackend() override { End(); }

  void Write(std::string_view bytes, Deadline deadline) override { agent_.Write(bytes, deadline); }

  Screenshot Capture(Deadline deadline) override {
    try {
      return CaptureNow(deadline);
    } catch (const XtermStuck&) {
      throw;
    } catch (const EmulatorError& error) {
      throw EmulatorError(std::string(error.what()) + "; " + Diagnosis());
    }
  }

  Screenshot CaptureNow(Deadline deadline) {
    const SyncAnswer answer = agent_.Sync(agent::kSyncXterm, deadline, print_, printed_);
    const std::string print = AwaitPrint(deadline);
    const std::vector<unsigned> pixels = AwaitDrawn(deadline);
    Screenshot shot = MergeXtermCapture(
        print,
        [&](int row, int column) {
          return pixels[static_cast<std::size_t>(row * columns_ + column)];
        },
        rows_, columns_);
    shot.cursorRow = answer.cursorRow;
    shot.cursorColumn = answer.cursorColumn;
    shot.cursorVisible = answer.visible != 0;
    return shot;
  }

  void Resize(int rows, int columns, Deadline deadline) override {
    static const std::string xdotool = RequireProgram("xdotool", "xdotool");
    const ProgramResult result =
        RunProgram({xdotool, "windowsize", "--usehints", std::to_string(window_),
                    std::to_string(columns), std::to_string(rows)},
                   EnvironmentWith({{"DISPLAY", display_.Name()}}), deadline);
    if (result.status != 0) throw EmulatorError("xterm: xdotool windowsize failed: " + result.err);
    agent_.AwaitSize(rows, columns, deadline);
    rows_ = rows;
    columns_ = columns;
    MeasureCells(deadline);
  }

 private:
  void End() {
    agent_.Quit();
    EndProgram(pid_, After(kEndDeadline));
    Workspace::Get().Unwatch(pid_);
    ::close(print_);
  }

  // xterm starts its printer command with a child that starts the command
  // and ends; its signal handler may reap that child before xterm waits for
  // it, and xterm then waits for any child, which is the agent: for ever.
  // Only the first print starts the printer, so a new xterm is tried then.
  bool XtermIsStuck() const {
    std::istringstream call(ReadFile("/proc/" + std::to_string(pid_) + "/syscall"));
    std::string number;
    call >> number;
    return number == "61";  // wait4(2) on x86-64
  }

  // What xterm, its children and its X server were doing, for a message.
  std::string Diagnosis() const {
    const auto doing = [](pid_t pid) {
      const std::string proc = "/proc/" + std::to_string(pid);
      std::string stat = ReadFile(proc + "/stat");
      const std::size_t name = stat.rfind(')');
      const std::string state = name == std::string::npos ? "gone" : stat.substr(name + 2, 1);
      return std::to_string(pid) + " " + state + " in " + ReadFile(proc + "/wchan") + " (" +
             ReadFile(proc + "/syscall").substr(0, 40) + ")";
    };
    std::string text = "xterm " + doing(pid_);
    std::istringstream children(ReadFile("/proc/" + std::to_string(pid_) + "/task/" +
                                         std::to_string(pid_) + "/children"));
    for (pid_t child = 0; children >> child;) text += ", its child " + doing(child);
    return text + ", Xvfb " + doing(display_.Pid()) + "; xterm said: " + ReadFile(logFile_);
  }

  // The middle of a cell, which no cursor outline covers.
  unsigned CellPixel(int row, int column) const {
    return display_.PixelAt(column * cellWidth_ + cellWidth_ / 2,
                            row * cellHeight_ + cellHeight_ / 2);
  }
  std::vector<unsigned> CellPixels() const {
    std::vector<unsigned> pixels;
    pixels.reserve(static_cast<std::size_t>(rows_ * columns_));
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) pixels.push_back(CellPixel(r, c));
    }
    return pixels;
  }

  // The cells' pixels once xterm has drawn what it printed. It answers
  // the questions as it reads them but may draw what the input changed
  // later, and the X server draws when it gets to it: so the pixels are read
  // once both are idle, xterm waiting for input with no timer set and the
  // server waiting for requests.
  std::vector<unsigned> AwaitDrawn(Deadline deadline) {
    const auto idle = [&] {
      if (XtermIsStuck()) throw XtermStuck("xterm is stuck waiting for its printer");
      return XtermIsIdle() && display_.Idle();
    };
    if (!PollUntil(idle, deadline)) {
      throw EmulatorError("xterm and its X server never went idle");
    }
    return CellPixels();
  }

  // Asleep in pselect(2) (syscall 270 on x86-64) with no timeout (its fifth
  // argument): every batch of input read and drawn, nothing left for later.
  bool XtermIsIdle() const {
    if (!ProcessIsAsleep(pid_)) return false;
    std::istringstream call(ReadFile("/proc/" + std::to_string(pid_) + "/syscall"));
    std::vector<std::string> fields(std::istream_iterator<std::string>(call), {});
    return fields.size() > 5 && fields[0] == "270" && fields[5] == "0x0";
  }

  // What xterm draws before its window is mapped is lost, and the repaint
  // that follows the mapping may come after a capture's question has been
  // answered. So the session starts only once the window shows what xterm
  // drew: the screen erased in red, which the junk then covers, leaving the
  // terminal as if it had only been given the junk.
  void AwaitFirstPaint(Deadline deadline) {
    agent_.Write("\x1b[41m\x1b[2J\x1b[0m", deadline);
    const auto painted = [&] {
      for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
          if (ColourOfXtermRgb(CellPixel(r, c), false) != 1) return false;
        }
      }
      return true;
    };
    for (;;) {
      agent_.Sync(agent::kSyncXterm, deadline, print_, printed_);
      AwaitPrint(deadline);
      AwaitDrawn(deadline);
      if (painted()) return;
      if (Clock::now() >= deadline) throw EmulatorError("xterm: the window never showed");
    }
  }

  // A cell's size in pixels, from the window's: it has no border, and
  // xterm does not tell its size in pixels unless window operations are
  // allowed.
  void MeasureCells(Deadline deadline) {
    static const std::string xwininfo = RequireProgram("xwininfo", "x11-utils");
    const ProgramResult result =
        RunProgram({xwininfo, "-id", std::to_string(window_)},
                   EnvironmentWith({{"DISPLAY", display_.Name()}}), deadline);
    const auto field = [&](const std::string& name) {
      const std::size_t at = result.out.find(name);
      return at == std::string::npos ? 0 : std::atoi(result.out.c_str() + at + name.size());
    };
    cellWidth_ = field("Width:") / columns_;
    cellHeight_ = field("Height:") / rows_;
    if (result.status != 0 || cellWidth_ < 1 || cellHeight_ < 1) {
      throw EmulatorError("xterm: xwininfo gave no size: " + result.out + result.err);
    }
  }

  // The next print, up to its form feed.
  std::string AwaitPrint(Deadline deadline) {
    for (;;) {
      if (const std::size_t end = printed_.find('\f'); end != std::string::npos) {
        std::string page = printed_.substr(0, end);
        printed_.erase(0, end + 1);
        return page;
      }
      constexpr int kCheckEvery = 50;  // milliseconds
      pollfd p{print_, POLLIN, 0};
      const int ready = ::poll(&p, 1, std::min(MillisLeft(deadline), kCheckEvery));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        if (XtermIsStuck()) throw XtermStuck("xterm is stuck waiting for its printer");
        if (Clock::now() >= deadline) throw EmulatorError("xterm: no print came");
        continue;
      }
      char chunk[65536];
      const ssize_t n = ::read(print_, chunk, sizeof chunk);
      if (n > 0) printed_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  int rows_;
  int columns_;
  XvfbDisplay display_;
  AgentLink agent_;
  std::string directory_;
  std::string printPath_;
  std::string logFile_;
  int print_ = -1;
  std::string printed_;
  pid_t pid_ = -1;
  unsigned long window_ = 0;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
};

std::unique_ptr<XtermBackend> NewXterm(int rows, int columns, Deadline deadline) {
  for (int attempt = 1;; ++attempt) {
    try {
      return std::make_unique<XtermBackend>(rows, columns, deadline);
    } catch (const XtermStuck&) {
      if (attempt == kStartAttempts) throw;
    }
  }
}

// An xterm that is started again when it gets stuck (XtermIsStuck), and
// given everything the first was given, in order, resizes too.
class RestartingXterm : public Backend {
 public:
  RestartingXterm(int rows, int columns, Deadline deadline)
      : rows_(rows), columns_(columns), xterm_(NewXterm(rows, columns, deadline)) {}

  void Write(std::string_view bytes, Deadline deadline) override {
    if (history_.empty() || history_.back().rows != 0) history_.push_back({});
    history_.back().bytes.append(bytes);
    xterm_->Write(bytes, deadline);
  }

  Screenshot Capture(Deadline deadline) override {
    for (int attempt = 1;; ++attempt) {
      try {
        return xterm_->Capture(deadline);
      } catch (const XtermStuck&) {
        if (attempt == kStartAttempts) throw;
        Restart(deadline);
      }
    }
  }

  void Resize(int rows, int columns, Deadline deadline) override {
    history_.push_back({"", rows, columns});
    xterm_->Resize(rows, columns, deadline);
  }

 private:
  struct Step {
    std::string bytes;
    int rows = 0;  // a resize, when not 0
    int columns = 0;
  };

  void Restart(Deadline deadline) {
    xterm_.reset();
    xterm_ = NewXterm(rows_, columns_, deadline);
    for (const Step& step : history_) {
      if (step.rows != 0) {
        xterm_->Resize(step.rows, step.columns, deadline);
      } else {
        xterm_->Write(step.bytes, deadline);
      }
    }
  }

  int rows_;
  int columns_;
  std::unique_ptr<XtermBackend> xterm_;
  std::vector<Step> history_;
};

}  // namespace

std::unique_ptr<Backend> StartXterm(int rows, int columns, Deadline deadline) {
  return std::make_unique<RestartingXterm>(rows, columns, deadline);
}

}  // namespace morvel::emulators
