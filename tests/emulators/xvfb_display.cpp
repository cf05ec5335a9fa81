/*
 * Starts an X server, learns its display number through a pipe, and maps its framebuffer file so
 * that pixels can be read straight from memory. The constructor spawns the server, waits for the
 * number and then calls MapFramebuffer, whose header fields fix the offsets PixelAt computes with.
 * The mapping follows the server's drawing, so a caller that wants a finished picture waits for
 * Idle before PixelAt. The destructor unmaps, ends the server and takes it off the Workspace's
 * watch list.
 */
#include "xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "emulator_error.h"
#include "processes.h"
#include "workspace.h"

namespace morvel::emulators {
namespace {

// Room for a 200x60 xterm in the default font, and more; the pointer stays
// at the middle of the screen, off the window at the top left, so that the
// window never has the focus and draws its cursor as an outline.
constexpr int kScreenWidth = 2560;
constexpr int kScreenHeight = 1600;
constexpr Millis kStartDeadline{15000};

std::string LogTail(const std::string& path) {
  std::ifstream log(path);
  std::stringstream text;
  text << log.rdbuf();
  std::string all = text.str();
  return all.size() > 600 ? all.substr(all.size() - 600) : all;
}

// An XWD header field: 32 bits, in the order that makes the version field
// (the second) read 7.
unsigned Field(const unsigned char* header, int index) {
  constexpr unsigned kVersion = 7;
  const auto read = [&](int i, bool bigEndian) {
    const unsigned char* p = header + 4 * i;
    return bigEndian ? static_cast<unsigned>(p[0]) << 24 | static_cast<unsigned>(p[1]) << 16 |
                           static_cast<unsigned>(p[2]) << 8 | p[3]
                     : static_cast<unsigned>(p[3]) << 24 | static_cast<unsigned>(p[2]) << 16 |
                           static_cast<unsigned>(p[1]) << 8 | p[0];
  };
  // Tried as big-endian first: a 7 stored low byte first reads as 0x07000000 there, so the field
  // is then read as little-endian.
  return read(index, read(1, true) == kVersion);
}

}  // namespace

XvfbDisplay::XvfbDisplay() : directory_(Workspace::Get().NewPath("xvfb")) {
  const std::string program = RequireProgram("Xvfb", "xvfb");
  if (::mkdir(directory_.c_str(), 0700) != 0) throw EmulatorError("cannot make " + directory_);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw EmulatorError("pipe2 failed");
  constexpr int kDisplayFd = 3;
  SpawnOptions options;
  options.env = EnvironmentWith({});
  options.logFile = directory_ + ".log";
  options.descriptors = {{kDisplayFd, pipe[1]}};
  options.newSession = true;
  const std::string screen =
      std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
  pid_ = SpawnProgram({program, "-displayfd", std::to_string(kDisplayFd), "-screen", "0", screen,
                       "-fbdir", directory_, "-nolisten", "tcp", "-noreset"},
                      options);
  // Recorded before the wait below, so that the server is cleaned up even if this process dies
  // during the start.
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
    // Our copy of the write end is closed by now, so a server that exits early gives end-of-file
    // here instead of using up the whole deadline. A timeout leaves n at 0 and ends the loop the
    // same way.
    const ssize_t n = ready > 0 ? ::read(pipe[0], chunk, sizeof chunk) : 0;
    if (n <= 0) break;
    number.append(chunk, static_cast<std::size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  ::close(pipe[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  // The destructor does not run for a constructor that throws, so the server is ended and
  // unwatched here before the error goes on.
  try {
    if (number.empty()) throw EmulatorError("Xvfb did not start: " + LogTail(options.logFile));
    name_ = ":" + number;
    MapFramebuffer();
  } catch (...) {
    ::kill(pid_, SIGKILL);
    EndProgram(pid_, After(Millis(1000)));
    Workspace::Get().Unwatch(pid_);
    throw;
  }
}

XvfbDisplay::~XvfbDisplay() {
  if (map_ != nullptr) ::munmap(const_cast<unsigned char*>(map_), mapSize_);
  ::kill(pid_, SIGTERM);
  EndProgram(pid_, After(Millis(2000)));
  Workspace::Get().Unwatch(pid_);
}

void XvfbDisplay::MapFramebuffer() {
  const std::string path = directory_ + "/Xvfb_screen0";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) throw EmulatorError("Xvfb wrote no framebuffer " + path);
  mapSize_ = static_cast<std::size_t>(info.st_size);
  // Shared, so that what the server draws later shows up without mapping again; the mapping
  // outlives the descriptor closed next.
  void* map = ::mmap(nullptr, mapSize_, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) throw EmulatorError("cannot map " + path);
  map_ = static_cast<const unsigned char*>(map);
  // The XWD header: its size, then the picture's form; the colour map
  // entries (12 bytes each) come between it and the pixels.
  const unsigned headerSize = Field(map_, 0);
  width_ = static_cast<int>(Field(map_, 4));
  height_ = static_cast<int>(Field(map_, 5));
  bigEndianPixels_ = Field(map_, 7) != 0;
  bytesPerPixel_ = static_cast<int>(Field(map_, 11) / 8);
  bytesPerLine_ = static_cast<int>(Field(map_, 12));
  const unsigned colours = Field(map_, 19);
  // With a 160-byte header and 256 colours, for example, the pixels start at 160 + 3072 = 3232.
  pixelsAt_ = headerSize + 12u * colours;
  // PixelAt checks x and y against the picture's size but not against the mapping, so the file
  // must hold all the lines the header promises.
  if (bytesPerPixel_ < 3 ||
      pixelsAt_ + static_cast<std::size_t>(bytesPerLine_) * static_cast<std::size_t>(height_) >
          mapSize_) {
    throw EmulatorError("the framebuffer " + path + " is not a 24-bit picture");
  }
}

// The display's constructor calls Workspace::Get(), so the workspace is complete first and
// destroyed last, and the display's destructor can still use it at exit.
XvfbDisplay& SharedXvfbDisplay() {
  static XvfbDisplay display;
  return display;
}

// wchan names the kernel function the process sleeps in. If it cannot be read, the name stays
// empty and the answer is false.
bool XvfbDisplay::Idle() const {
  std::ifstream wchan("/proc/" + std::to_string(pid_) + "/wchan");
  std::string where;
  wchan >> where;
  return ProcessIsAsleep(pid_) && where.find("epoll") != std::string::npos;
}

unsigned XvfbDisplay::PixelAt(int x, int y) const {
  // Outside the screen the answer is black, which ColourOfXtermRgb takes for a direct colour, not
  // a palette entry.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const unsigned char* p = map_ + pixelsAt_ +
                           static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerLine_) +
                           static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel_);
  unsigned value = 0;
  for (int i = 0; i < bytesPerPixel_; ++i) {
    // Takes the most significant byte first: little-endian C3 5A 01 00 is read from its end and
    // gives 0x015AC3. The mask below drops a fourth byte if there is one.
    const unsigned byte = p[bigEndianPixels_ ? i : bytesPerPixel_ - 1 - i];
    value = value << 8 | byte;
  }
  return value & 0xFFFFFF;
}

}  // namespace morvel::emulators
