// kitty on the shared X display (xvfb_display.h), drawing with Mesa's
// software renderer, with the agent as its program and its remote control
// on a private socket. A capture syncs through the agent, then runs a kitten
// of ours in kitty (kitty_cells.py) that answers with every cell; a resize
// asks kitty to make its window so many cells large.

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "agent_link.h"
#include "agent_protocol.h"
#include "backend.h"
#include "processes.h"
#include "screen_dump.h"
#include "workspace.h"
#include "xvfb_display.h"

namespace morvel::emulators {
namespace {

constexpr Millis kEndDeadline{3000};
// What the commands say they come from: kitty refuses those of a newer one.
constexpr char kVersion[] = "[0,26,0]";

// The string value of `key` in a JSON object that kitty wrote, unescaped:
// kitty writes the kitten's answer, which is ASCII, and its own messages.
std::string JsonString(std::string_view json, std::string_view key) {
  // A text search, not a parser: it takes the first place the quoted key occurs, then the next
  // quoted string after the colon. The key's value must therefore be a string. A missing key,
  // colon or opening quote gives an empty result.
  const std::string quoted = "\"" + std::string(key) + "\"";
  std::size_t at = json.find(quoted);
  if (at == std::string_view::npos) return {};
  at = json.find('"', json.find(':', at + quoted.size()));
  if (at == std::string_view::npos) return {};
  std::string value;
  for (std::size_t i = at + 1; i < json.size() && json[i] != '"'; ++i) {
    // A backslash that ends the input has nothing to escape and is kept as it is.
    if (json[i] != '\\' || i + 1 == json.size()) {
      value += json[i];
      continue;
    }
    const char escaped = json[++i];
    switch (escaped) {
      case 'n':
        value += '\n';
        break;
      case 't':
        value += '\t';
        break;
      case 'u':
        value += '?';
        i += 4;
        break;
      default:
        // Covers the quote, the backslash and the slash, which stand for themselves once escaped.
        value += escaped;
    }
  }
  return value;
}

class KittyBackend : public Backend {
 public:
  // Returns only once the agent runs in the window and its terminal has the size asked for, so the
  // first Write can follow at once. Everything up to that point shares the one deadline.
  KittyBackend(int rows, int columns, Deadline deadline)
      : rows_(rows),
        columns_(columns),
        directory_(Workspace::Get().NewPath("kitty")),
        socket_(directory_ + "/socket") {
    const std::string program = RequireProgram("kitty", "kitty");
    if (::mkdir(directory_.c_str(), 0700) != 0)
      throw EmulatorError("kitty: cannot make " + directory_);
    SpawnOptions options;
    // The configuration and cache paths all lead into this session's own directory, which keeps
    // the user's kitty settings out and the sessions apart.
    options.env = EnvironmentWith({{"DISPLAY", SharedXvfbDisplay().Name()},
                                   {"LIBGL_ALWAYS_SOFTWARE", "1"},
                                   {"KITTY_CONFIG_DIRECTORY", directory_},
                                   {"XDG_CONFIG_HOME", directory_},
                                   {"XDG_CACHE_HOME", directory_},
                                   {"LC_ALL", "C.UTF-8"}},
                                  {"KITTY_WINDOW_ID", "KITTY_PID", "KITTY_LISTEN_ON",
                                   "KITTY_PUBLIC_KEY", "WINDOWID", "WAYLAND_DISPLAY"});
    options.directory = directory_;
    // Lies beside the directory, not in it; the constructor quotes its end when the start fails.
    options.logFile = directory_ + ".log";
    options.newSession = true;
    // kitty's own defaults but for what the harness needs: the window so
    // many cells large with no padding, a resize taken at once, the remote
    // control on our socket alone, and no bell.
    std::vector<std::string> argv = {program,
                                     "--config",
                                     "NONE",
                                     "--listen-on",
                                     "unix:" + socket_,
                                     "-o",
                                     "allow_remote_control=socket-only",
                                     "-o",
                                     "initial_window_width=" + std::to_string(columns) + "c",
                                     "-o",
                                     "initial_window_height=" + std::to_string(rows) + "c",
                                     "-o",
                                     "remember_window_size=no",
                                     "-o",
                                     "window_padding_width=0",
                                     "-o",
                                     "placement_strategy=top-left",
                                     "-o",
                                     "resize_debounce_time=0",
                                     "-o",
                                     "enable_audio_bell=no",
                                     "--"};
    // What follows the "--" is the program kitty runs in its window, here the agent with its
    // arguments.
    const std::vector<std::string> agent = agent_.Command();
    argv.insert(argv.end(), agent.begin(), agent.end());
    pid_ = SpawnProgram(argv, options);
    Workspace::Get().Watch(pid_);
    try {
      agent_.AwaitReady(deadline, "kitty");
      // The agent answers only when its terminal reports exactly these rows and columns; the
      // callback lets the wait ask kitty for them.
      agent_.AwaitSize(rows, columns, deadline, [&] { AskForSize(rows, columns, deadline); });
    } catch (const EmulatorError& error) {
      // A constructor that throws gets no destructor call, so kitty has to be ended by hand. The
      // log is read afterwards and so includes what kitty wrote while ending.
      End();
      throw EmulatorError(std::string(error.what()) +
                          "; kitty said: " + TailOf(directory_ + ".log"));
    }
  }

  ~KittyBackend() override { End(); }

  void Write(std::string_view bytes, Deadline deadline) override { agent_.Write(bytes, deadline); }

  Screenshot Capture(Deadline deadline) override {
    // The agent sends a cursor query behind the bytes already written and waits for the report.
    // Kitty handles its input in order, so the report means those bytes have been taken in;
    // without it the kitten could read a half-drawn screen.
    agent_.Sync(agent::kSyncPlain, deadline);
    // The path goes into the JSON unescaped, so it must hold no quotes, backslashes or control
    // characters.
    const std::string payload =
        "{\"kitten\":\"" + std::string(MORVEL_KITTY_KITTEN_PATH) + "\",\"args\":[],\"match\":null}";
    return ReadScreenDump(Remote("kitten", payload, deadline), "kitty", rows_, columns_);
  }

  void Resize(int rows, int columns, Deadline deadline) override {
    AskForSize(rows, columns, deadline);
    agent_.AwaitSize(rows, columns, deadline, [&] { AskForSize(rows, columns, deadline); });
    // Set only after the agent has confirmed the size, because Capture reads the dump by these
    // numbers. A resize that throws leaves the old ones.
    rows_ = rows;
    columns_ = columns;
  }

 private:
  void End() {
    // The agent is told to quit first, then the process gets up to kEndDeadline, and it stays
    // watched until EndProgram has returned.
    agent_.Quit();
    EndProgram(pid_, After(kEndDeadline));
    Workspace::Get().Unwatch(pid_);
  }

  void AskForSize(int rows, int columns, Deadline deadline) {
    // Width counts columns and height counts rows, so 25 by 80 is sent as width 80, height 25. The
    // size is absolute, not a change to the present one.
    Remote("resize-os-window",
           "{\"match\":null,\"action\":\"resize\",\"unit\":\"cells\",\"width\":" +
               std::to_string(columns) + ",\"height\":" + std::to_string(rows) +
               ",\"self\":false,\"incremental\":false}",
           deadline);
  }

  // One remote control command and kitty's answer: the data it returned.
  std::string Remote(const std::string& command, const std::string& payload, Deadline deadline) {
    // Each command has a connection of its own, so no bytes of an earlier answer can be mistaken
    // for this one's. The descriptor is closed by hand on both ways out, which is why the exchange
    // sits in a try block.
    const int fd = Connect(deadline);
    const std::string message = "\x1bP@kitty-cmd{\"cmd\":\"" + command +
                                "\",\"version\":" + kVersion +
                                ",\"no_response\":false,\"payload\":" + payload + "}\x1b\\";
    std::string_view rest = message;
    std::string answer;
    try {
      while (!rest.empty()) {
        // One send may take only part of the message. MSG_NOSIGNAL turns a closed socket into an
        // error here instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EmulatorError("kitty: the remote control went away");
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      // Tests all that has arrived, so a terminator split over two reads is still seen. It cannot
      // occur earlier in the JSON, where a raw ESC is not allowed inside strings.
      while (!answer.ends_with("\x1b\\")) {
        pollfd p{fd, POLLIN, 0};
        // The time left is worked out afresh each round, so an answer in many pieces gets no more
        // time than one in a single piece.
        const int ready = ::poll(&p, 1, MillisLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) throw EmulatorError("kitty: no answer to " + command);
        char chunk[65536];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EmulatorError("kitty: the remote control closed before answering");
        answer.append(chunk, static_cast<std::size_t>(n));
      }
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
    // Accepts JSON written with or without a space after the colon.
    if (answer.find("\"ok\": true") == std::string::npos &&
        answer.find("\"ok\":true") == std::string::npos) {
      throw EmulatorError("kitty: " + command + " failed: " + JsonString(answer, "error"));
    }
    // Empty when the answer has no data; AskForSize ignores the result anyway.
    return JsonString(answer, "data");
  }

  // kitty makes its socket as it starts.
  int Connect(Deadline deadline) {
    // Tries every 20 ms until kitty listens. The deadline is checked after a failed attempt, so
    // even one that has passed allows a single try.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path exactly as long as sun_path is refused too, since the copy below needs room for the
    // final null.
    if (socket_.size() >= sizeof address.sun_path)
      throw EmulatorError("kitty: socket path too long");
    std::memcpy(address.sun_path, socket_.c_str(), socket_.size() + 1);
    for (;;) {
      // A new socket for each try, as POSIX leaves the state of one whose connect failed
      // unspecified.
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) throw EmulatorError("kitty: socket failed");
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
      ::close(fd);
      if (Clock::now() >= deadline) throw EmulatorError("kitty: its remote control never opened");
      std::this_thread::sleep_for(Millis(20));
    }
  }

  int rows_;
  int columns_;
  AgentLink agent_;
  // Must stay declared before socket_, whose initialiser reads it: members are initialised in the
  // order of declaration.
  std::string directory_;
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace

std::unique_ptr<Backend> StartKitty(int rows, int columns, Deadline deadline) {
  return std::make_unique<KittyBackend>(rows, columns, deadline);
}

}  // namespace morvel::emulators
