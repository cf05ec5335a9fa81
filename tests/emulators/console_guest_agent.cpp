// morvel_console_guest_agent SERIAL: the program that runs in the Linux
// console's machine (linux_console_machine.h), started by its init. It reads
// the harness's commands on the serial line SERIAL and answers there, a line
// each; every command is one byte, then the virtual terminal's number (one
// byte, 1 for /dev/tty1), then its data:
//
//   'O' rows, columns (2 bytes each, little-endian): the terminal reset to
//       its defaults (RIS), given that size, answered "open"
//   'D' a 4-byte little-endian length, then the bytes, written to the
//       terminal as they are; no answer
//   'C' the screen: answered with screen_dump.h's line
//   'Z' rows, columns: the new size, answered "size <rows> <columns>"
//   'X' the terminal let go, answered "closed"
//
// A command that cannot be carried out (a size the console refuses) is
// answered "error <why>"; only a broken serial line ends the agent.
//
// Each terminal is held open in raw mode, without output processing, so that
// the bytes reach the console untouched, and resized as stty resizes it
// (TIOCSWINSZ). A write to a console is drawn by the time it returns.
// The screen is read from /dev/vcsaN (the cursor, the size, each cell's
// colours) and /dev/vcsuN (each cell's character); whether the cursor shows,
// which nothing there tells, from the VGA's cursor registers once the
// terminal is the one shown.

#include <fcntl.h>
#include <linux/vt.h>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen_dump.h"
#include "screenshot.h"

namespace morvel::emulators::console_guest {
namespace {

constexpr int kTerminals = 8;
// The colour VGA's CRT controller: its index and data ports, and the
// registers of the cursor's first and last scan line.
constexpr unsigned short kCrtIndex = 0x3D4;
constexpr unsigned short kCrtData = 0x3D5;
constexpr unsigned char kCursorStart = 0x0A;
constexpr unsigned char kCursorEnd = 0x0B;

// The console keeps colours in the VGA's order; SGR 30 + n names colour n
// of the ANSI order, which the console maps so.
constexpr int kAnsiOfVga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The serial line has failed: nothing is left to do.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "morvel_console_guest_agent: %s (%s)\n", why.c_str(), std::strerror(errno));
  std::_Exit(1);
}

// A command that cannot be carried out: answered "error <why>", and the agent
// goes on.
struct Refusal : std::runtime_error {
  explicit Refusal(const std::string& why)
      : std::runtime_error(why + " (" + std::strerror(errno) + ")") {}
};

class Agent {
 public:
  explicit Agent(int serial) : serial_(serial) {
    if (::iopl(3) != 0) Fail("iopl");
  }

  void Run() {
    Answer("ready");
    for (;;) {
      const char command = ReadByte();
      const int vt = ReadByte();
      if (vt < 1 || vt > kTerminals) Fail("no such terminal");
      try {
        Carry(command, vt);
      } catch (const Refusal& refusal) {
        Answer(std::string("error ") + refusal.what());
      }
    }
  }

 private:
  void Carry(char command, int vt) {
    switch (command) {
      case 'O': {
        const int rows = ReadU16();
        const int columns = ReadU16();
        Open(vt, rows, columns);
        Answer("open");
        break;
      }
      case 'D': {
        std::string bytes(ReadU32(), '\0');
        Read(bytes.data(), bytes.size());
        if (terminals_[vt] >= 0) WriteAll(terminals_[vt], bytes);
        break;
      }
      case 'C':
        Answer(WriteScreenDump(Capture(vt)));
        break;
      case 'Z': {
        const int rows = ReadU16();
        const int columns = ReadU16();
        Resize(vt, rows, columns);
        const Screenshot shot = Capture(vt);
        Answer("size " + std::to_string(shot.rows) + " " + std::to_string(shot.columns));
        break;
      }
      case 'X':
        if (terminals_[vt] >= 0) ::close(terminals_[vt]);
        terminals_[vt] = -1;
        Answer("closed");
        break;
      default:
        Fail("unknown command");
    }
  }

  void Read(char* into, std::size_t length) {
    while (length > 0) {
      const ssize_t n = ::read(serial_, into, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail("the serial line closed");
      into += n;
      length -= static_cast<std::size_t>(n);
    }
  }
  unsigned char ReadByte() {
    char c = 0;
    Read(&c, 1);
    return static_cast<unsigned char>(c);
  }
  int ReadU16() { return ReadByte() | ReadByte() << 8; }
  std::size_t ReadU32() {
    std::size_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::size_t>(ReadByte()) << (8 * i);
    return value;
  }

  static void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail("write");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void Answer(const std::string& line) { WriteAll(serial_, line + "\n"); }

  int Terminal(int vt) {
    if (terminals_[vt] < 0) throw Refusal("terminal " + std::to_string(vt) + " is not open");
    return terminals_[vt];
  }

  void Open(int vt, int rows, int columns) {
    if (terminals_[vt] < 0) {
      const std::string path = "/dev/tty" + std::to_string(vt);
      terminals_[vt] = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (terminals_[vt] < 0) throw Refusal("open " + path);
      termios modes{};
      ::tcgetattr(terminals_[vt], &modes);
      ::cfmakeraw(&modes);
      ::tcsetattr(terminals_[vt], TCSANOW, &modes);
    }
    WriteAll(terminals_[vt],
             "\x1b"
             "c");
    Resize(vt, rows, columns);
    // The first read of vcsu makes the console keep each cell's character
    // as written from then on.
    Capture(vt);
  }

  void Resize(int vt, int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (::ioctl(Terminal(vt), TIOCSWINSZ, &size) != 0) {
      throw Refusal("the console cannot be " + std::to_string(columns) + "x" +
                    std::to_string(rows));
    }
  }

  static std::vector<unsigned char> ReadWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Refusal("open " + path);
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw Refusal("read " + path);
      if (n == 0) break;
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
  }

  // Whether the VGA draws a cursor: its first scan line is not turned off
  // and comes no later than its last.
  static bool CursorShows() {
    ::outb(kCursorStart, kCrtIndex);
    const unsigned start = ::inb(kCrtData);
    ::outb(kCursorEnd, kCrtIndex);
    const unsigned end = ::inb(kCrtData);
    return (start & 0x20) == 0 && (start & 0x1F) <= (end & 0x1F);
  }

  Screenshot Capture(int vt) {
    const int fd = Terminal(vt);
    // What the console answered to questions in the bytes is dropped.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char unused[4096];
    while (::read(fd, unused, sizeof unused) > 0) {
    }
    ::fcntl(fd, F_SETFL, flags);
    // Only the terminal shown has the VGA's cursor.
    if (::ioctl(fd, VT_ACTIVATE, vt) != 0 || ::ioctl(fd, VT_WAITACTIVE, vt) != 0) {
      throw Refusal("VT_ACTIVATE");
    }
    const std::vector<unsigned char> attributes = ReadWhole("/dev/vcsa" + std::to_string(vt));
    const std::vector<unsigned char> characters = ReadWhole("/dev/vcsu" + std::to_string(vt));
    if (attributes.size() < 4) throw Refusal("vcsa too short");
    const int rows = attributes[0];
    const int columns = attributes[1];
    const auto cells = static_cast<std::size_t>(rows * columns);
    if (attributes.size() < 4 + 2 * cells || characters.size() < 4 * cells)
      throw Refusal("vcs too short");
    Screenshot shot(rows, columns);
    shot.cursorColumn = attributes[2];
    shot.cursorRow = attributes[3];
    shot.cursorVisible = CursorShows();
    for (std::size_t i = 0; i < cells; ++i) {
      const unsigned attribute = attributes[4 + 2 * i + 1];
      std::uint32_t ch = 0;
      for (int b = 3; b >= 0; --b) ch = ch << 8 | characters[4 * i + static_cast<std::size_t>(b)];
      Look& look = shot.cells[i];
      look.ch = ch == 0 ? U' ' : static_cast<char32_t>(ch);
      look.fg = kAnsiOfVga[attribute & 0x0F];
      look.bg = kAnsiOfVga[(attribute >> 4) & 0x07];
    }
    return shot;
  }

  int serial_;
  int terminals_[kTerminals + 1] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace
}  // namespace morvel::emulators::console_guest

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: morvel_console_guest_agent SERIAL\n", stderr);
    return 2;
  }
  const int serial = ::open(argv[1], O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (serial < 0) morvel::emulators::console_guest::Fail(std::string("open ") + argv[1]);
  termios modes{};
  ::tcgetattr(serial, &modes);
  ::cfmakeraw(&modes);
  modes.c_cflag |= CLOCAL;
  modes.c_cflag &= ~CRTSCTS;
  ::cfsetspeed(&modes, B115200);
  ::tcsetattr(serial, TCSANOW, &modes);
  morvel::emulators::console_guest::Agent(serial).Run();
}
