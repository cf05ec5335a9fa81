// The Linux console: a virtual terminal of the process's console machine
// (linux_console_machine.h), written to and read by the agent in it.

#include <algorithm>
#include <string>

#include "backend.h"
#include "linux_console_machine.h"
#include "screen_dump.h"

namespace morvel::emulators {
namespace {

constexpr Millis kOpenDeadline{10000};

// Lowest byte first; bits beyond the given number of bytes are dropped. 300 in two bytes is 0x2C,
// 0x01.
void AppendLittleEndian(std::string& frame, unsigned long value, int bytes) {
  for (int i = 0; i < bytes; ++i) frame += static_cast<char>((value >> (8 * i)) & 0xFF);
}

class LinuxConsoleBackend : public Backend {
 public:
  LinuxConsoleBackend(int rows, int columns, Deadline deadline)
      : machine_(LinuxConsoleMachine::Get()), terminal_(machine_.Claim()) {
    // If this throws, the destructor does not run, so the handler gives the claim back. The agent
    // gets at least kOpenDeadline from now, because Get may have used up the caller's deadline
    // booting the machine.
    try {
      // The machine's boot has a deadline of its own.
      const std::string answer =
          machine_.Exchange(Command('O', rows, columns), std::max(deadline, After(kOpenDeadline)),
                            "the virtual terminal to open");
      if (answer != "open") throw EmulatorError("linux-console: the agent said \"" + answer + "\"");
      rows_ = rows;
      columns_ = columns;
    } catch (...) {
      machine_.Release(terminal_);
      throw;
    }
  }

  // The terminal is closed before its number is released, or another backend could claim the
  // number while the agent still had it open. Waiting for the answer also takes it off the stream
  // that the backends share.
  ~LinuxConsoleBackend() override {
    try {
      machine_.Exchange(Command('X'), After(Millis(3000)), "the virtual terminal to close");
    } catch (const EmulatorError&) {
      // The machine has gone, and the terminal with it.
    }
    machine_.Release(terminal_);
  }

  void Write(std::string_view bytes, Deadline deadline) override {
    // Frames of at most a mebibyte, so that the length always fits.
    constexpr std::size_t kMost = 1 << 20;
    // 2.5 MiB go out as frames of 1 MiB, 1 MiB and 512 KiB, and empty input sends nothing. No
    // answer is awaited for a data frame.
    while (!bytes.empty()) {
      const std::string_view part = bytes.substr(0, kMost);
      std::string frame = Command('D');
      AppendLittleEndian(frame, part.size(), 4);
      frame.append(part);
      machine_.Send(frame, deadline);
      bytes.remove_prefix(part.size());
    }
  }

  Screenshot Capture(Deadline deadline) override {
    Screenshot shot =
        ReadScreenDump(machine_.Exchange(Command('C'), deadline, "the screen"), "linux-console");
    if (shot.rows != rows_ || shot.columns != columns_) {
      throw EmulatorError("linux-console: the screen has " + std::to_string(shot.columns) + "x" +
                          std::to_string(shot.rows) + " cells, not " + std::to_string(columns_) +
                          "x" + std::to_string(rows_));
    }
    return shot;
  }

  void Resize(int rows, int columns, Deadline deadline) override {
    const std::string answer =
        machine_.Exchange(Command('Z', rows, columns), deadline, "the new size");
    if (answer != "size " + std::to_string(rows) + " " + std::to_string(columns)) {
      throw EmulatorError("linux-console: the agent said \"" + answer + "\" for a resize");
    }
    // Changed after the agent has confirmed the size, so that a refused resize leaves Capture
    // checking against the old one.
    rows_ = rows;
    columns_ = columns;
  }

 private:
  std::string Command(char what) const { return {what, static_cast<char>(terminal_)}; }
  // Opening terminal 2 with 24 rows and 80 columns gives six bytes: 'O', 2, 24, 0, 80, 0.
  std::string Command(char what, int rows, int columns) const {
    std::string frame = Command(what);
    AppendLittleEndian(frame, static_cast<unsigned long>(rows), 2);
    AppendLittleEndian(frame, static_cast<unsigned long>(columns), 2);
    return frame;
  }

  // Must stay declared before terminal_: members are initialised in this order, and the claim is
  // made on machine_.
  LinuxConsoleMachine& machine_;
  int terminal_;
  int rows_ = 0;
  int columns_ = 0;
};

}  // namespace

std::unique_ptr<Backend> StartLinuxConsole(int rows, int columns, Deadline deadline) {
  return std::make_unique<LinuxConsoleBackend>(rows, columns, deadline);
}

}  // namespace morvel::emulators
