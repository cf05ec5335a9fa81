/*
 * Talks to an agent process over two FIFOs: binary command frames go out on one, text lines come
 * back on the other. The constructor opens both before an agent runs; the caller then starts
 * Command() and calls AwaitReady, which also swaps in the write-only descriptor through which Send
 * notices a dead or stalled agent. Answers carry no request number, so each has to be read by
 * ReadLine before the next request is made.
 */
#include "agent_link.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "agent_protocol.h"
#include "workspace.h"

namespace morvel::emulators {
namespace {

// mkfifo refuses a path that already exists, so the workspace has to supply an unused one.
std::string MakeFifo(std::string_view stem) {
  std::string path = Workspace::Get().NewPath(stem);
  if (::mkfifo(path.c_str(), 0600) != 0) {
    throw EmulatorError("mkfifo " + path + ": " + std::strerror(errno));
  }
  return path;
}

// Lowest byte first, higher bits dropped: 300 in two bytes becomes 0x2C 0x01.
void AppendLittleEndian(std::string& frame, unsigned long value, int bytes) {
  for (int i = 0; i < bytes; ++i) frame += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

AgentLink::AgentLink() : commandsPath_(MakeFifo("commands")), answersPath_(MakeFifo("answers")) {
  // A write to an agent that has gone must fail, not end the tests.
  ::signal(SIGPIPE, SIG_IGN);
  // Read-write opens never wait for the other end, which is not there yet.
  commands_ = ::open(commandsPath_.c_str(), O_RDWR | O_CLOEXEC);
  // This descriptor also counts as a writer, so the FIFO never reports end of file: an agent that
  // dies silently shows as a timeout in ReadLine, or as whatever check_ throws.
  answers_ = ::open(answersPath_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // The destructor does not run when a constructor throws, so whichever descriptor did open is
  // closed here.
  if (commands_ < 0 || answers_ < 0) {
    if (commands_ >= 0) ::close(commands_);
    if (answers_ >= 0) ::close(answers_);
    throw EmulatorError("cannot open the agent's FIFOs in " + Workspace::Get().Directory());
  }
}

AgentLink::~AgentLink() {
  // Has to precede the closes, as it writes to commands_.
  Quit();
  ::close(commands_);
  ::close(answers_);
  ::unlink(commandsPath_.c_str());
  ::unlink(answersPath_.c_str());
}

std::vector<std::string> AgentLink::Command() const {
  return {MORVEL_EMULATOR_AGENT_PATH, commandsPath_, answersPath_};
}

unsigned long AgentLink::AwaitReady(Deadline deadline, std::string_view emulator) {
  emulator_ = emulator;
  std::istringstream line(ReadLine(deadline, "the agent to start"));
  std::string word;
  int rows = 0;
  int columns = 0;
  unsigned long window = 0;
  if (!(line >> word >> rows >> columns >> window) || word != "ready") {
    throw EmulatorError(emulator_ + ": the agent said \"" + line.str() + "\" when it started");
  }
  // From now on the agent holds the read end: write through a write-only
  // descriptor, so that its end shows as EPIPE instead of a FIFO filling up.
  const int writeOnly = ::open(commandsPath_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writeOnly < 0) throw EmulatorError(emulator_ + ": the agent's command FIFO has no reader");
  ::close(commands_);
  // The new descriptor was opened before the old one closed, so the FIFO keeps a writer throughout
  // and the agent sees no end of file in between.
  commands_ = writeOnly;
  return window;
}

// Repeats partial writes until the frame is out. Once the descriptor is non-blocking, a full FIFO
// gives EAGAIN, which falls through to poll, where the deadline applies.
void AgentLink::Send(std::string_view frame, Deadline deadline) {
  while (!frame.empty()) {
    const ssize_t n = ::write(commands_, frame.data(), frame.size());
    if (n > 0) {
      frame.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      throw EmulatorError(emulator_ + ": the agent has gone (" + std::strerror(errno) + ")");
    }
    pollfd p{commands_, POLLOUT, 0};
    if (::poll(&p, 1, MillisLeft(deadline)) == 0) {
      throw EmulatorError(emulator_ + ": the agent stopped reading");
    }
  }
}

void AgentLink::Write(std::string_view bytes, Deadline deadline) {
  // Frames of at most a mebibyte, so that the length always fits.
  constexpr std::size_t kMost = 1 << 20;
  while (!bytes.empty()) {
    // substr stops at the end of the text: 2,500,000 bytes go out as frames of 1,048,576,
    // 1,048,576 and 402,848.
    const std::string_view part = bytes.substr(0, kMost);
    std::string frame(1, agent::kData);
    AppendLittleEndian(frame, part.size(), 4);
    frame.append(part);
    Send(frame, deadline);
    bytes.remove_prefix(part.size());
  }
}

SyncAnswer AgentLink::Sync(char how, Deadline deadline) {
  std::string unused;
  return Sync(how, deadline, -1, unused);
}

SyncAnswer AgentLink::Sync(char how, Deadline deadline, int other, std::string& into) {
  // The braces make a string of two characters; parentheses would mean a count and a fill
  // character.
  Send(std::string{agent::kSync, how}, deadline);
  std::istringstream line(ReadLine(deadline, "the terminal to answer", other, &into));
  std::string word;
  SyncAnswer answer;
  if (!(line >> word >> answer.cursorRow >> answer.cursorColumn >> answer.visible) ||
      word != "sync") {
    throw EmulatorError(emulator_ + ": the agent said \"" + line.str() + "\" for a sync");
  }
  return answer;
}

void AgentLink::AwaitSize(int rows, int columns, Deadline deadline,
                          const std::function<void()>& nudge) {
  constexpr std::chrono::milliseconds kNudgeAfter{2000};
  std::string frame(1, agent::kAwaitSize);
  AppendLittleEndian(frame, static_cast<unsigned long>(rows), 2);
  AppendLittleEndian(frame, static_cast<unsigned long>(columns), 2);
  Send(frame, deadline);
  // The one answer to the one request, however often the terminal is nudged.
  std::string line;
  for (;;) {
    // With a nudge, the wait is cut into slices of two seconds: under a five-second deadline the
    // nudge runs after about two and four seconds, and the timeout at five is rethrown.
    const Deadline soon = nudge ? std::min(deadline, Clock::now() + kNudgeAfter) : deadline;
    try {
      line = ReadLine(soon, "the terminal to take its new size");
      break;
    } catch (const EmulatorError&) {
      if (!nudge || Clock::now() >= deadline) throw;
      nudge();
    }
  }
  if (line != "size " + std::to_string(rows) + " " + std::to_string(columns)) {
    throw EmulatorError(emulator_ + ": the agent said \"" + line + "\" for a resize");
  }
}

void AgentLink::Resize(int rows, int columns, Deadline deadline) {
  std::string frame(1, agent::kResize);
  AppendLittleEndian(frame, static_cast<unsigned long>(rows), 2);
  AppendLittleEndian(frame, static_cast<unsigned long>(columns), 2);
  Send(frame, deadline);
  const std::string line = ReadLine(deadline, "the terminal to take its new size");
  if (line != "size " + std::to_string(rows) + " " + std::to_string(columns)) {
    throw EmulatorError(emulator_ + ": the agent said \"" + line + "\" for a resize");
  }
}

// The result is ignored because the agent may have ended already; with SIGPIPE ignored, the write
// then merely fails.
void AgentLink::Quit() {
  if (commands_ < 0) return;
  const char quit = agent::kQuit;
  [[maybe_unused]] const ssize_t n = ::write(commands_, &quit, 1);
}

// Hands out one line without its line feed. Bytes read past it stay in buffer_ for the next call,
// and a line split over several reads gathers there. `into` must be set whenever `other` is a
// descriptor.
std::string AgentLink::ReadLine(Deadline deadline, std::string_view waitingFor, int other,
                                std::string* into) {
  for (;;) {
    if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    constexpr int kCheckEvery = 50;  // milliseconds
    pollfd p[2] = {{answers_, POLLIN, 0}, {other, POLLIN, 0}};
    const int left = MillisLeft(deadline);
    // With a check_ set, poll wakes at least every 50 ms to run it, so a zero result means the
    // deadline only if the clock agrees.
    const int ready = ::poll(p, other >= 0 ? 2 : 1, check_ ? std::min(left, kCheckEvery) : left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (Clock::now() >= deadline) {
        throw EmulatorError(emulator_ + ": gave up waiting for " + std::string(waitingFor));
      }
      if (check_) check_();
      continue;
    }
    char chunk[65536];
    if (other >= 0 && (p[1].revents & POLLIN) != 0) {
      const ssize_t n = ::read(other, chunk, sizeof chunk);
      if (n > 0) into->append(chunk, static_cast<std::size_t>(n));
    }
    if ((p[0].revents & POLLIN) != 0) {
      const ssize_t n = ::read(answers_, chunk, sizeof chunk);
      if (n > 0) buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
}

}  // namespace morvel::emulators
