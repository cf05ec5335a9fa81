// morvel_emulator_agent COMMANDS ANSWERS: the program that runs inside an
// emulator for the harness (agent_protocol.h). Its terminal is its standard
// input and output.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "agent_protocol.h"

namespace morvel::emulators::agent {
namespace {

constexpr int kTerminalIn = STDIN_FILENO;
constexpr int kTerminalOut = STDOUT_FILENO;

// The harness has gone, or the terminal has: nothing is left to do.
[[noreturn]] void Leave() { std::_Exit(0); }

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Leave();
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class Agent {
 public:
  Agent(int commands, int answers, int winch)
      : commands_(commands), answers_(answers), winch_(winch) {}

  void Run() {
    const winsize size = Size();
    const char* window = std::getenv("WINDOWID");
    Answer("ready " + std::to_string(size.ws_row) + " " + std::to_string(size.ws_col) + " " +
           (window != nullptr ? window : "0"));
    for (;;) {
      switch (ReadCommandByte()) {
        case kData:
          WriteData();
          break;
        case kSync:
          Sync(ReadCommandByte());
          break;
        case kAwaitSize: {
          const int rows = ReadU16();
          const int columns = ReadU16();
          AwaitSize(rows, columns);
          break;
        }
        case kQuit:
          Leave();
        default:
          std::fputs("morvel_emulator_agent: unknown command\n", stderr);
          std::_Exit(2);
      }
    }
  }

 private:
  static winsize Size() {
    winsize size{};
    ::ioctl(kTerminalIn, TIOCGWINSZ, &size);
    return size;
  }

  void Answer(const std::string& line) { WriteAll(answers_, line + "\n"); }

  // Reads exactly `length` bytes of a command, while what the terminal
  // sends meanwhile (answers to queries in the bytes written) is taken in,
  // to be forgotten at the next sync.
  void ReadCommand(char* into, std::size_t length) {
    while (length > 0) {
      const short ready = Wait(commands_);
      if ((ready & POLLIN) == 0) Leave();
      const ssize_t n = ::read(commands_, into, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Leave();
      into += n;
      length -= static_cast<std::size_t>(n);
    }
  }
  char ReadCommandByte() {
    char c = 0;
    ReadCommand(&c, 1);
    return c;
  }
  int ReadU16() {
    unsigned char b[2];
    ReadCommand(reinterpret_cast<char*>(b), 2);
    return b[0] | (b[1] << 8);
  }

  // Polls the command FIFO, the terminal and the size signal until `fd` is
  // ready, taking in whatever else came meanwhile; returns `fd`'s events.
  short Wait(int fd) {
    for (;;) {
      pollfd fds[3] = {{commands_, POLLIN, 0}, {kTerminalIn, POLLIN, 0}, {winch_, POLLIN, 0}};
      if (::poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        Leave();
      }
      // The command FIFO's last writer has gone: the harness has ended.
      if ((fds[0].revents & POLLHUP) != 0 && (fds[0].revents & POLLIN) == 0) Leave();
      if (fds[1].revents != 0) TakeTerminalInput();
      if (fds[2].revents != 0) {
        signalfd_siginfo info{};
        [[maybe_unused]] const ssize_t n = ::read(winch_, &info, sizeof info);
        resized_ = true;
      }
      for (const pollfd& p : fds) {
        if (p.fd == fd && p.revents != 0) return p.revents;
      }
    }
  }

  void TakeTerminalInput() {
    char buffer[4096];
    const ssize_t n = ::read(kTerminalIn, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) Leave();
    input_.append(buffer, static_cast<std::size_t>(n));
  }

  void WriteData() {
    unsigned char b[4];
    ReadCommand(reinterpret_cast<char*>(b), 4);
    std::size_t length = static_cast<std::size_t>(b[0]) | static_cast<std::size_t>(b[1]) << 8 |
                         static_cast<std::size_t>(b[2]) << 16 |
                         static_cast<std::size_t>(b[3]) << 24;
    char chunk[65536];
    while (length > 0) {
      const std::size_t part = std::min(length, sizeof chunk);
      ReadCommand(chunk, part);
      WriteAll(kTerminalOut, std::string_view(chunk, part));
      length -= part;
    }
  }

  // Waits until the terminal's answers hold a match for `pattern`; returns
  // the match and forgets everything up to its end.
  std::smatch AwaitAnswer(const std::regex& pattern) {
    for (;;) {
      std::smatch match;
      if (std::regex_search(input_, match, pattern)) {
        return match;
      }
      Wait(kTerminalIn);
    }
  }

  void Sync(char how) {
    static const std::regex kCursorReport("\x1b\\[([0-9]+);([0-9]+)R");
    static const std::regex kXtermAnswers(
        "\x1b\\[([0-9]+);([0-9]+)R[\\s\\S]*"
        "\x1b\\[\\?25;([0-9])\\$y[\\s\\S]*\x1b\\[0n");
    input_.clear();
    std::smatch m;
    std::string visible = "-1";
    switch (how) {
      case kSyncPlain:
        WriteAll(kTerminalOut, "\x1b[6n");
        m = AwaitAnswer(kCursorReport);
        break;
      case kSyncThroughScreen:
        WriteAll(kTerminalOut, "\x1bP\x1b[6n\x1b\\");
        m = AwaitAnswer(kCursorReport);
        break;
      case kSyncXterm:
        // The cursor, its visibility, the print, and last a status report,
        // answered in order after the others.
        WriteAll(kTerminalOut, "\x1b[6n\x1b[?25$p\x1b[i\x1b[5n");
        m = AwaitAnswer(kXtermAnswers);
        // DECRPM: 1 set, 2 reset.
        visible = m[3] == "1" ? "1" : m[3] == "2" ? "0" : "-1";
        break;
      default:
        std::fputs("morvel_emulator_agent: unknown sync\n", stderr);
        std::_Exit(2);
    }
    Answer("sync " + std::to_string(std::stoi(m[1]) - 1) + " " +
           std::to_string(std::stoi(m[2]) - 1) + " " + visible);
  }

  void AwaitSize(int rows, int columns) {
    for (;;) {
      const winsize size = Size();
      if (size.ws_row == rows && size.ws_col == columns) break;
      resized_ = false;
      while (!resized_) Wait(winch_);
    }
    Answer("size " + std::to_string(rows) + " " + std::to_string(columns));
  }

  int commands_;
  int answers_;
  int winch_;
  bool resized_ = false;
  std::string input_;
};

}  // namespace
}  // namespace morvel::emulators::agent

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: morvel_emulator_agent COMMANDS ANSWERS\n", stderr);
    return 2;
  }
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) != 0) {
    std::perror("morvel_emulator_agent: not on a terminal");
    return 1;
  }
  // Raw, and above all no output processing: the bytes reach the emulator as
  // they were given.
  ::cfmakeraw(&modes);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);

  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  ::sigprocmask(SIG_BLOCK, &winch, nullptr);
  const int winchFd = ::signalfd(-1, &winch, SFD_CLOEXEC);
  // Opened without waiting: if the harness has gone already there is no one
  // at the other ends, and the agent ends instead of waiting for ever.
  const int commands = ::open(argv[1], O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int answers = ::open(argv[2], O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (winchFd < 0 || commands < 0 || answers < 0) {
    std::perror("morvel_emulator_agent");
    return 1;
  }
  ::fcntl(commands, F_SETFL, 0);
  ::fcntl(answers, F_SETFL, 0);
  ::signal(SIGPIPE, SIG_IGN);
  morvel::emulators::agent::Agent(commands, answers, winchFd).Run();
}
