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
    options.logFile = directory_ + ".log";
    // With its printer command and the agent, so that all end together.
    options.newSession = true;
    std::vector<std::string> argv = {program, "-geometry",
                                     std::to_string(columns) + "x" + std::to_string(rows) + "+0+0",
                                     "-u8", "-e"};
    const std::vector<std::string> agent = agent_.Command();
    argv.insert(argv.end(), agent.begin(), agent.end());
    pid_ = SpawnProgram(argv, options);
    Workspace::Get().Watch(pid_);
    try {
      window_ = agent_.AwaitReady(deadline, "xterm");
    } catch (const EmulatorError& error) {
      throw EmulatorError(std::string(error.what()) + "; xterm said: " + ReadFile(options.logFile));
    }
    MeasureCells(deadline);
    AwaitFirstPaint(deadline);
  }

  ~XtermBackend() override {
    agent_.Quit();
    EndProgram(pid_, After(kEndDeadline));
    Workspace::Get().Unwatch(pid_);
    ::close(print_);
  }

  void Write(std::string_view bytes, Deadline deadline) override { agent_.Write(bytes, deadline); }

  Screenshot Capture(Deadline deadline) override {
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
    if (!PollUntil([&] { return XtermIsIdle() && display_.Idle(); }, deadline)) {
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
      pollfd p{print_, POLLIN, 0};
      const int ready = ::poll(&p, 1, MillisLeft(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) throw EmulatorError("xterm: no print came");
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
  int print_ = -1;
  std::string printed_;
  pid_t pid_ = -1;
  unsigned long window_ = 0;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
};

}  // namespace

std::unique_ptr<Backend> StartXterm(int rows, int columns, Deadline deadline) {
  return std::make_unique<XtermBackend>(rows, columns, deadline);
}

}  // namespace morvel::emulators
