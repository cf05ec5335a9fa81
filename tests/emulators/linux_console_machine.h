#pragma once

// The Linux console, in a machine of its own: Debian's kernel booted in QEMU
// with a small initramfs of busybox and our guest agent
// (console_guest_agent.cpp), which writes to the virtual terminals and reads
// their screens for us over a serial line. One machine serves every session
// of the process, each on a virtual terminal of its own; it boots at first
// use, in a few seconds, and ends with the process.
//
// KVM is tried, and QEMU's own emulation (TCG) at the same time: some hosts
// give a /dev/kvm that cannot boot the kernel, and the first machine to
// come up is kept. The kernel is booted as a BIOS would boot it, so that the
// console is the VGA text console, whose cursor the agent can read from the
// VGA's registers: it takes sizes up to 80x25 with an even number of
// columns, and refuses others.

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "emulator_error.h"

namespace morvel::emulators {

class LinuxConsoleMachine {
 public:
  // The machine, booted on the first call; throws EmulatorError when it
  // cannot be (and tries again on the next call).
  static LinuxConsoleMachine& Get();

  // A virtual terminal that no session holds: 1 for /dev/tty1, and so on.
  int Claim();
  void Release(int terminal);

  // A command for the guest agent, and its answer line when it has one.
  void Send(std::string_view command, Deadline deadline);
  std::string Exchange(std::string_view command, Deadline deadline, std::string_view waitingFor);

  // How the machine came up: "kvm" or "tcg", and the seconds it took.
  const std::string& Accelerator() const { return accelerator_; }
  double BootSeconds() const { return bootSeconds_; }

  ~LinuxConsoleMachine();
  LinuxConsoleMachine(const LinuxConsoleMachine&) = delete;
  LinuxConsoleMachine& operator=(const LinuxConsoleMachine&) = delete;

 private:
  LinuxConsoleMachine(pid_t pid, int commands, int answers, std::string accelerator,
                      double bootSeconds, std::string log);
  void SendLocked(std::string_view command, Deadline deadline);
  std::string ReadLineLocked(Deadline deadline, std::string_view waitingFor);

  pid_t pid_;
  int commands_;
  int answers_;
  std::string accelerator_;
  double bootSeconds_;
  std::string log_;
  std::string buffer_;
  std::mutex mutex_;
  std::set<int> claimed_;
};

// The newest kernel in /boot that the machine boots, if there is one.
std::optional<std::string> LinuxConsoleKernel();

}  // namespace morvel::emulators
