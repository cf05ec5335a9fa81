// tmux, and GNU screen inside a tmux pane.
//
// tmux's capture-pane leaves out the cells at a row's end that were erased
// rather than written, whatever their background, so the tmux under test is
// read through a client attached to it in a second pane: on attach and on
// every refresh the client draws the whole screen from tmux's own grid, and a
// pane whose terminal (tmux-256color) has no background colour erase gets
// every coloured blank written out. The session under test shows a status
// line with a counter; the client draws it after the panes, so once the new
// count shows, the redraw before it has been read.
//
// GNU screen draws into a tmux pane, which the capture reads directly: screen
// knows that pane has no background colour erase either. Screen passes
// insertions and deletions on to the terminal it runs in, which would show
// tmux's handling of them rather than its own; so before each capture screen
// redraws the window from its own picture of it ("redisplay").

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "agent_link.h"
#include "agent_protocol.h"
#include "annotated_text.h"
#include "backend.h"
#include "processes.h"
#include "tmux_server.h"
#include "workspace.h"

namespace morvel::emulators {
namespace {

constexpr char kCursorFormat[] = "#{cursor_x} #{cursor_y} #{cursor_flag}";
constexpr Millis kEndDeadline{3000};

// The pane's text and looks, and the cursor line that follows the capture.
struct PaneCapture {
  std::vector<std::vector<Look>> rows;
  std::string cursorLine;
};

PaneCapture CapturePane(const std::string& pane, const std::string& cursorPane, Deadline deadline) {
  const std::string out = TmuxServer::Get().Run({"capture-pane", "-p", "-e", "-N", "-t", pane, ";",
                                                 "display", "-p", "-t", cursorPane, kCursorFormat},
                                                deadline);
  const std::size_t cursorStart = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
  PaneCapture capture;
  capture.rows = ReadAnnotatedRows(std::string_view(out).substr(0, cursorStart + 1));
  capture.cursorLine = out.substr(cursorStart + 1);
  return capture;
}

std::string Text(const std::vector<Look>& row) {
  std::string text;
  for (const Look& look : row) {
    if (look.ch < 0x80) text += static_cast<char>(look.ch);
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The cells of the first `rows` rows, each `columns` wide: what a row does
// not hold is a blank in the default colours. The cursor from tmux's own
// state of `pane`: its column is one past the last while a wrap is pending.
Screenshot ToScreenshot(const PaneCapture& capture, int rows, int columns,
                        std::string_view emulator) {
  Screenshot shot(rows, columns);
  if (capture.rows.size() < static_cast<std::size_t>(rows)) {
    throw EmulatorError(std::string(emulator) + ": the capture has " +
                        std::to_string(capture.rows.size()) + " rows, not " + std::to_string(rows));
  }
  for (int r = 0; r < rows; ++r) {
    const std::vector<Look>& row = capture.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < columns && c < static_cast<int>(row.size()); ++c) {
      shot.At(r, c) = row[static_cast<std::size_t>(c)];
    }
  }
  std::istringstream cursor(capture.cursorLine);
  int x = 0;
  int y = 0;
  int flag = 1;
  if (!(cursor >> x >> y >> flag)) {
    throw EmulatorError(std::string(emulator) + ": no cursor in \"" + capture.cursorLine + "\"");
  }
  shot.cursorRow = y;
  shot.cursorColumn = std::min(x, columns - 1);
  shot.cursorVisible = flag != 0;
  return shot;
}

void KillSession(const std::string& name) {
  try {
    TmuxServer::Get().Run({"kill-session", "-t", name}, After(kEndDeadline));
  } catch (const EmulatorError&) {
    // Gone already: its program ended.
  }
}

class TmuxBackend : public Backend {
 public:
  TmuxBackend(int rows, int columns, Deadline deadline)
      : rows_(rows),
        columns_(columns),
        target_(Workspace::Get().NewName("tmux")),
        view_(target_ + "-view") {
    TmuxServer& server = TmuxServer::Get();
    std::vector<std::string> start = {
        "new-session",        "-d", "-s", target_, "-x", std::to_string(columns), "-y",
        std::to_string(rows), "--"};
    const std::vector<std::string> agent = agent_.Command();
    start.insert(start.end(), agent.begin(), agent.end());
    server.Run(start, deadline);
    server.Run({"set",
                "-t",
                target_,
                "status",
                "on",
                ";",
                "set",
                "-t",
                target_,
                "status-style",
                "default",
                ";",
                "set",
                "-t",
                target_,
                "status-format[0]",
                "#{@morvel_capture}",
                ";",
                "set",
                "-t",
                target_,
                "@morvel_capture",
                "0"},
               deadline);
    agent_.AwaitReady(deadline, "tmux");

    // The viewing client: one row more than the session, for its status line.
    std::vector<std::string> view = {"new-session", "-d",
                                     "-s",          view_,
                                     "-x",          std::to_string(columns),
                                     "-y",          std::to_string(rows + 1),
                                     "--",          "env",
                                     "-u",          "TMUX"};
    const std::vector<std::string> client = server.ClientCommand();
    view.insert(view.end(), client.begin(), client.end());
    view.insert(view.end(), {"attach", "-t", target_});
    server.Run(view, deadline);
    // A new session takes the size of a client already attached elsewhere
    // rather than the one asked for; sizing its window makes it keep it.
    server.Run({"resize-window", "-t", view_, "-x", std::to_string(columns), "-y",
                std::to_string(rows + 1)},
               deadline);
    const bool attached = PollUntil(
        [&] {
          client_ = server.Run({"list-clients", "-t", target_, "-F", "#{client_name}"}, deadline);
          while (!client_.empty() && client_.back() == '\n') client_.pop_back();
          return !client_.empty();
        },
        deadline);
    if (!attached) throw EmulatorError("tmux: the viewing client did not attach");
    agent_.AwaitSize(rows, columns, deadline);
  }

  ~TmuxBackend() override {
    agent_.Quit();
    KillSession(view_);
    KillSession(target_);
  }

  void Write(std::string_view bytes, Deadline deadline) override { agent_.Write(bytes, deadline); }

  Screenshot Capture(Deadline deadline) override {
    agent_.Sync(agent::kSyncPlain, deadline);
    const std::string token = std::to_string(++captures_);
    TmuxServer::Get().Run(
        {"set", "-t", target_, "@morvel_capture", token, ";", "refresh-client", "-t", client_},
        deadline);
    PaneCapture capture;
    const bool drawn = PollUntil(
        [&] {
          capture = CapturePane(view_, target_, deadline);
          return capture.rows.size() > static_cast<std::size_t>(rows_) &&
                 Text(capture.rows[static_cast<std::size_t>(rows_)]) == token;
        },
        deadline);
    if (!drawn) throw EmulatorError("tmux: the viewing client did not redraw in time");
    return ToScreenshot(capture, rows_, columns_, "tmux");
  }

  void Resize(int rows, int columns, Deadline deadline) override {
    // The client's terminal changes size, and tmux fits the session to it.
    TmuxServer::Get().Run({"resize-window", "-t", view_, "-x", std::to_string(columns), "-y",
                           std::to_string(rows + 1)},
                          deadline);
    agent_.AwaitSize(rows, columns, deadline);
    rows_ = rows;
    columns_ = columns;
  }

 private:
  int rows_;
  int columns_;
  AgentLink agent_;
  std::string target_;
  std::string view_;
  std::string client_;
  unsigned long captures_ = 0;
};

// ---------------------------------------------------------------------------

// Screen's sockets and its configuration, shared by every screen session of
// the process. The system's screenrc is not read (SYSSCREENRC), and ours
// only turns off the opening message, lets one message follow another at
// once (msgminwait), since each capture asks screen a question, and ends
// screen with its pane (autodetach off), where it would otherwise live on
// detached after the session: everything else, and all of its terminal
// emulation, is screen's own default.
struct ScreenSetup {
  std::string program = RequireProgram("screen", "screen");
  std::string socketDirectory = Workspace::Get().Directory() + "/screen";
  std::string config = Workspace::Get().Directory() + "/screenrc";
  std::vector<std::string> environment;

  ScreenSetup() {
    ::mkdir(socketDirectory.c_str(), 0700);
    std::ofstream rc(config);
    rc << "startup_message off\nmsgminwait 0\nautodetach off\n";
    if (!rc) throw EmulatorError("cannot write " + config);
    environment = EnvironmentWith(
        {{"LC_ALL", "C.UTF-8"}, {"SCREENDIR", socketDirectory}, {"SYSSCREENRC", "/dev/null"}},
        {"TMUX", "TMUX_PANE", "STY"});
  }
  static ScreenSetup& Get() {
    static ScreenSetup setup;
    return setup;
  }
};

class ScreenBackend : public Backend {
 public:
  ScreenBackend(int rows, int columns, Deadline deadline)
      : rows_(rows), columns_(columns), pane_(Workspace::Get().NewName("screen")) {
    const ScreenSetup& setup = ScreenSetup::Get();
    std::vector<std::string> start = {"new-session", "-d",
                                      "-s",          pane_,
                                      "-x",          std::to_string(columns),
                                      "-y",          std::to_string(rows),
                                      "-e",          "SCREENDIR=" + setup.socketDirectory,
                                      "-e",          "SYSSCREENRC=/dev/null",
                                      "--",          setup.program,
                                      "-c",          setup.config,
                                      "-S",          pane_};
    const std::vector<std::string> agent = agent_.Command();
    start.insert(start.end(), agent.begin(), agent.end());
    TmuxServer::Get().Run(start, deadline);
    SizePane(rows, columns, deadline);
    agent_.AwaitReady(deadline, "screen");
    agent_.AwaitSize(rows, columns, deadline, Nudge(rows, columns, deadline));
  }

  ~ScreenBackend() override {
    agent_.Quit();
    KillSession(pane_);
  }

  void Write(std::string_view bytes, Deadline deadline) override {
    Telling([&] { agent_.Write(bytes, deadline); });
  }

  Screenshot Capture(Deadline deadline) override {
    return Telling([&] {
      // Screen has taken in every byte, then redraws from its own picture;
      // a query answered only once it has (-Q) keeps the sync after the
      // redraw.
      agent_.Sync(agent::kSyncThroughScreen, deadline);
      Screen({"-X", "redisplay"}, deadline);
      Screen({"-Q", "number"}, deadline);
      agent_.Sync(agent::kSyncThroughScreen, deadline);
      return ToScreenshot(CapturePane(pane_, pane_, deadline), rows_, columns_, "screen");
    });
  }

  void Resize(int rows, int columns, Deadline deadline) override {
    Telling([&] {
      SizePane(rows, columns, deadline);
      agent_.AwaitSize(rows, columns, deadline, Nudge(rows, columns, deadline));
    });
    rows_ = rows;
    columns_ = columns;
  }

 private:
  // Runs `step`; when screen fails in it, the error also tells whether
  // screen is still there, hung, or has gone (it has crashed on some
  // resizes), which its own silence does not say.
  template <typename Step>
  auto Telling(Step step) -> decltype(step()) {
    try {
      return step();
    } catch (const EmulatorError& error) {
      std::string state;
      try {
        TmuxServer::Get().Run({"has-session", "-t", "=" + pane_}, After(Millis(2000)));
        state = "screen's pane is still there";
      } catch (const EmulatorError&) {
        state = "screen's pane has gone: screen ended";
      }
      throw EmulatorError(std::string(error.what()) + " (" + state + ")");
    }
  }

  void SizePane(int rows, int columns, Deadline deadline) {
    TmuxServer::Get().Run(
        {"resize-window", "-t", pane_, "-x", std::to_string(columns), "-y", std::to_string(rows)},
        deadline);
  }

  // Screen, busy starting up, can miss the resize of its terminal and keep
  // its window at the old size: a size it has not seen, then the right one
  // again, gives it two more.
  std::function<void()> Nudge(int rows, int columns, Deadline deadline) {
    return [this, rows, columns, deadline] {
      SizePane(rows, columns + 1, deadline);
      SizePane(rows, columns, deadline);
    };
  }

  void Screen(const std::vector<std::string>& command, Deadline deadline) {
    const ScreenSetup& setup = ScreenSetup::Get();
    std::vector<std::string> argv = {setup.program, "-S", pane_};
    argv.insert(argv.end(), command.begin(), command.end());
    const ProgramResult result = RunProgram(argv, setup.environment, deadline);
    if (result.status != 0) {
      throw EmulatorError("screen " + command[0] + " " + command[1] + " failed: " + result.out +
                          result.err);
    }
  }

  int rows_;
  int columns_;
  AgentLink agent_;
  std::string pane_;
};

}  // namespace

std::unique_ptr<Backend> StartTmux(int rows, int columns, Deadline deadline) {
  return std::make_unique<TmuxBackend>(rows, columns, deadline);
}

std::unique_ptr<Backend> StartScreen(int rows, int columns, Deadline deadline) {
  return std::make_unique<ScreenBackend>(rows, columns, deadline);
}

}  // namespace morvel::emulators
