/*
 * Starts one QEMU machine per process and carries the tests' commands to the agent inside it. On
 * first use, Get() picks a kernel, packs busybox, the agent and an init script into an initramfs,
 * boots under KVM and TCG side by side, and turns the first machine that reports ready into the
 * singleton. From then on commands go down one pipe and answer lines come back on another, with
 * one mutex guarding the pipes, the leftover input and the set of claimed terminals. Failures
 * surface as EmulatorError, those of a lost or silent machine with the end of the kernel's log.
 */
#include "linux_console_machine.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "processes.h"
#include "workspace.h"

namespace morvel::emulators {
namespace {

// One limit for all the machines being tried, counted from when they have been started, not one
// for each.
constexpr Millis kBootDeadline{90000};
constexpr Millis kEndDeadline{2000};
constexpr int kTerminals = 8;

// The kernel's messages go to the first serial line, the agent talks on the
// second; the screen is never blanked. The crypto self-tests and ACPI are
// left out: they take a good part of an emulated boot, and nothing here
// needs them.
constexpr char kKernelCommandLine[] =
    "console=ttyS0 quiet panic=-1 consoleblank=0 cryptomgr.notests acpi=off";

// The init: the device files, then the agent for good.
constexpr char kInit[] =
    "#!/bin/busybox sh\n"
    "/bin/busybox mount -t devtmpfs dev /dev\n"
    "/bin/busybox mount -t proc proc /proc\n"
    "exec /agent /dev/ttyS1\n";

// A file that cannot be opened gives an empty string, not an error, so callers that need the
// content check for it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "6.1.0-59" before "6.1.0-9": the numbers in the names compared as numbers.
bool VersionBefore(const std::string& a, const std::string& b) {
  // Walks both names together. At "6.1.0-9" and "6.1.0-59" the equal parts are skipped, then 9 and
  // 59 are read as whole numbers and 9 < 59 puts the first name before the second, where comparing
  // characters would find '9' after '5'.
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    // The cast matters: isdigit is undefined for a negative char.
    if (std::isdigit(static_cast<unsigned char>(a[i])) &&
        std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t ei = i;
      std::size_t ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      const unsigned long x = std::stoul(a.substr(i, ei - i));
      const unsigned long y = std::stoul(b.substr(j, ej - j));
      if (x != y) return x < y;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // At least one name is used up here, so the one with nothing left comes first: "6.1" before
  // "6.1-rt". Equal names give false, as max_element's ordering requires.
  return a.size() - i < b.size() - j;
}

// The newest of Debian's kernels in /boot.
std::string Kernel() {
  if (std::optional<std::string> kernel = LinuxConsoleKernel()) return *kernel;
  throw EmulatorError(
      "no kernel in /boot for the Linux console (Debian package linux-image-amd64); `make deps` "
      "installs it");
}

// busybox-static's busybox: the initramfs has no dynamic loader.
std::string StaticBusybox() {
  const std::string path = RequireProgram("busybox", "busybox-static");
  const std::string elf = ReadFile(path);
  Elf64_Ehdr header{};
  if (elf.size() < sizeof header) throw EmulatorError(path + " is not a program");
  std::memcpy(&header, elf.data(), sizeof header);
  // A PT_INTERP segment names the dynamic loader a program needs, and a static program has none.
  // The scan stops at a program header that would reach past the end of the file.
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    const std::size_t at = header.e_phoff + static_cast<std::size_t>(i) * header.e_phentsize;
    if (at + sizeof segment > elf.size()) break;
    std::memcpy(&segment, elf.data() + at, sizeof segment);
    if (segment.p_type == PT_INTERP) {
      throw EmulatorError(path +
                          " is linked dynamically: the Linux console's machine needs the "
                          "Debian package busybox-static");
    }
  }
  return path;
}

// An initramfs in the kernel's "newc" cpio format.
class Cpio {
 public:
  // The modes are octal file type and permissions together: 04 for a directory, 010 for a regular
  // file, 02 for a character device. Files are all made executable, which init, agent and busybox
  // need.
  void Directory(const std::string& name) { Entry(name, 040755, "", 0, 0); }
  void File(const std::string& name, const std::string& data) { Entry(name, 0100755, data, 0, 0); }
  void CharacterDevice(const std::string& name, unsigned major, unsigned minor) {
    Entry(name, 020600, "", major, minor);
  }
  // The kernel takes the entry of this name as the archive's end. The archive is moved out, so a
  // Cpio is finished once and not added to afterwards.
  std::string Finish() {
    Entry("TRAILER!!!", 0, "", 0, 0);
    return std::move(archive_);
  }

 private:
  void Entry(const std::string& name, unsigned mode, const std::string& data, unsigned major,
             unsigned minor) {
    // The magic's 6 characters and 13 fields of 8 hex digits make 110 bytes; the 111th holds
    // snprintf's terminating null, which is not copied to the archive.
    char header[111];
    std::snprintf(header, sizeof header,
                  "070701%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X", ++inode_, mode, 0u,
                  0u, 1u, 0u, static_cast<unsigned>(data.size()), 0u, 0u, major, minor,
                  static_cast<unsigned>(name.size() + 1), 0u);
    archive_.append(header, 110);
    archive_ += name;
    // The format counts this null in the name's length, hence size() + 1 above.
    archive_ += '\0';
    Pad();
    archive_ += data;
    Pad();
  }
  // Header with name, and then data, each end on a multiple of 4. For "bin" that is 110 + 4 = 114
  // bytes, so 2 nulls bring it to 116; a size already a multiple of 4 gets none. Counting from the
  // archive's start works because every entry begins aligned.
  void Pad() { archive_.append((4 - archive_.size() % 4) % 4, '\0'); }

  std::string archive_;
  unsigned inode_ = 0;
};

std::string WriteInitramfs() {
  Cpio cpio;
  // Directories come before what they hold: the kernel unpacks in order and does not create
  // missing parents.
  for (const char* directory : {"bin", "dev", "proc"}) cpio.Directory(directory);
  // The kernel opens /dev/console for init's standard streams before init has mounted devtmpfs, so
  // the node has to be in the archive.
  cpio.CharacterDevice("dev/console", 5, 1);
  cpio.File("bin/busybox", ReadFile(StaticBusybox()));
  const std::string agent = ReadFile(MORVEL_CONSOLE_GUEST_AGENT_PATH);
  if (agent.empty()) throw EmulatorError("no guest agent at " MORVEL_CONSOLE_GUEST_AGENT_PATH);
  cpio.File("agent", agent);
  cpio.File("init", kInit);
  const std::string path = Workspace::Get().NewPath("console-initramfs") + ".cpio";
  std::ofstream out(path, std::ios::binary);
  out << cpio.Finish();
  // Closed before the check, so that an error in writing out the last buffered bytes is seen too.
  out.close();
  if (!out) throw EmulatorError("cannot write " + path);
  return path;
}

// One QEMU on its way up.
struct Boot {
  std::string accelerator;
  pid_t pid = -1;
  int commands = -1;  // its standard input: the agent's serial line
  int answers = -1;   // its standard output
  std::string log;    // QEMU's messages; the kernel's are in log + ".kernel"
  std::string read;
  bool failed = false;
};

// On return the caller owns the process and both pipe ends. Boot has no destructor: either EndBoot
// releases them or a LinuxConsoleMachine takes them over.
Boot StartBoot(const std::string& accelerator, const std::string& qemu, const std::string& kernel,
               const std::string& initramfs) {
  Boot boot;
  boot.accelerator = accelerator;
  boot.log = Workspace::Get().NewPath("console-" + accelerator) + ".log";
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    throw EmulatorError("pipe2 failed");
  }
  const int log = ::open(boot.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) throw EmulatorError("cannot write " + boot.log);
  std::vector<std::string> argv = {qemu, "-accel", accelerator};
  // "-cpu host" passes the real processor through, which TCG cannot do.
  if (accelerator == "kvm") argv.insert(argv.end(), {"-cpu", "host"});
  // The order of the two -serial options makes the log file ttyS0 and the agent's pipe ttyS1, as
  // the kernel command line and the init script expect. With panic=-1 a panicking kernel reboots
  // at once, and -no-reboot turns that into QEMU's exit, so Get() sees the end of the pipe instead
  // of waiting out the deadline.
  argv.insert(argv.end(), {"-m",
                           "256",
                           "-nodefaults",
                           "-no-user-config",
                           "-vga",
                           "std",
                           "-display",
                           "none",
                           "-no-reboot",
                           "-kernel",
                           kernel,
                           "-initrd",
                           initramfs,
                           "-append",
                           kKernelCommandLine,
                           "-chardev",
                           "stdio,id=agent,signal=off",
                           "-serial",
                           "file:" + boot.log + ".kernel",
                           "-serial",
                           "chardev:agent",
                           "-monitor",
                           "none"});
  SpawnOptions options;
  options.env = EnvironmentWith({});
  options.descriptors = {{STDIN_FILENO, in[0]}, {STDOUT_FILENO, out[1]}, {STDERR_FILENO, log}};
  options.newSession = true;
  try {
    boot.pid = SpawnProgram(argv, options);
  } catch (...) {
    for (int fd : {in[0], in[1], out[0], out[1], log}) ::close(fd);
    throw;
  }
  Workspace::Get().Watch(boot.pid);
  // QEMU's ends must not stay open here: while this process held out[1], reading the answers would
  // never report the end when QEMU dies.
  for (int fd : {in[0], out[1], log}) ::close(fd);
  // Made non-blocking below so that SendLocked can wait for room under a deadline. The answers'
  // end stays blocking and is read only after poll has reported it.
  boot.commands = in[1];
  boot.answers = out[0];
  ::fcntl(boot.commands, F_SETFL, O_NONBLOCK);
  return boot;
}

void EndBoot(Boot& boot) {
  ::kill(boot.pid, SIGKILL);
  EndProgram(boot.pid, After(kEndDeadline));
  Workspace::Get().Unwatch(boot.pid);
  ::close(boot.commands);
  ::close(boot.answers);
}

// What the machine said last: the agent's complaint if it made one (it
// goes to the kernel's console), else the end of the kernel's messages.
std::string MachineSaid(const std::string& log) {
  const std::string kernel = ReadFile(log + ".kernel");
  // The last complaint is taken, up to its line's end; if the line is unfinished, substr stops at
  // the end of the text.
  const std::size_t complaint = kernel.rfind("morvel_console_guest_agent:");
  if (complaint != std::string::npos) {
    return kernel.substr(complaint, kernel.find('\n', complaint) - complaint);
  }
  return kernel.size() > 600 ? kernel.substr(kernel.size() - 600) : kernel;
}

std::mutex& MachineMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::optional<std::string> LinuxConsoleKernel() {
  std::vector<std::string> kernels;
  if (DIR* boot = ::opendir("/boot")) {
    while (const dirent* entry = ::readdir(boot)) {
      const std::string name = entry->d_name;
      if (name.starts_with("vmlinuz-")) kernels.push_back(name);
    }
    ::closedir(boot);
  }
  if (kernels.empty()) return std::nullopt;
  // All the names share the prefix "vmlinuz-", so comparing them whole is decided by the version.
  return "/boot/" + *std::max_element(kernels.begin(), kernels.end(), VersionBefore);
}

LinuxConsoleMachine& LinuxConsoleMachine::Get() {
  // The workspace first, so that it is ended after the machine.
  Workspace::Get();
  static std::unique_ptr<LinuxConsoleMachine> machine;
  // Held for the whole boot, so threads that arrive meanwhile wait and then get the same machine.
  // If the boot throws, the pointer is still null and the next call starts over.
  std::lock_guard lock(MachineMutex());
  if (machine) return *machine;

  const std::string qemu = RequireProgram("qemu-system-x86_64", "qemu-system-x86");
  const std::string kernel = Kernel();
  const std::string initramfs = WriteInitramfs();
  const Clock::time_point started = Clock::now();
  std::vector<Boot> boots;
  if (::access("/dev/kvm", R_OK | W_OK) == 0) {
    boots.push_back(StartBoot("kvm", qemu, kernel, initramfs));
  }
  boots.push_back(StartBoot("tcg", qemu, kernel, initramfs));

  // The first to say "ready" is kept.
  const Deadline deadline = After(kBootDeadline);
  // Points into boots, as polled does, which is sound because the vector does not grow after this.
  Boot* ready = nullptr;
  while (ready == nullptr) {
    std::vector<pollfd> fds;
    std::vector<Boot*> polled;
    for (Boot& boot : boots) {
      if (boot.failed) continue;
      fds.push_back({boot.answers, POLLIN, 0});
      polled.push_back(&boot);
    }
    // Once every machine has failed there is nothing to poll, and the loop ends without waiting
    // for the deadline.
    if (fds.empty() || Clock::now() >= deadline) break;
    const int n = ::poll(fds.data(), fds.size(), MillisLeft(deadline));
    if (n < 0 && errno == EINTR) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Not only POLLIN counts: a hangup or error also leads to the read, which then marks the
      // machine as failed.
      if (fds[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
      if (got <= 0) {
        polled[i]->failed = true;
        continue;
      }
      polled[i]->read.append(chunk, static_cast<std::size_t>(got));
      // Searched in all that was read so far, as the word can arrive split, "rea" and then "dy\n".
      // If both machines are ready in one round, KVM wins by being first in the list.
      if (polled[i]->read.find("ready\n") != std::string::npos) {
        ready = polled[i];
        break;
      }
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::string why;
  for (Boot& boot : boots) {
    if (&boot == ready) continue;
    why += "; " + boot.accelerator + (boot.failed ? " failed: " : " was not up: ") +
           TailOf(boot.log, 300) + " (the machine said: " + MachineSaid(boot.log) + ")";
    EndBoot(boot);
  }
  if (ready == nullptr) throw EmulatorError("the Linux console's machine did not boot" + why);
  // Process and pipe ends pass to the new object. The constructor is private, so make_unique could
  // not call it.
  machine.reset(new LinuxConsoleMachine(ready->pid, ready->commands, ready->answers,
                                        ready->accelerator, seconds, ready->log));
  return *machine;
}

LinuxConsoleMachine::LinuxConsoleMachine(pid_t pid, int commands, int answers,
                                         std::string accelerator, double bootSeconds,
                                         std::string log)
    : pid_(pid),
      commands_(commands),
      answers_(answers),
      accelerator_(std::move(accelerator)),
      bootSeconds_(bootSeconds),
      log_(std::move(log)) {}

LinuxConsoleMachine::~LinuxConsoleMachine() {
  ::kill(pid_, SIGKILL);
  EndProgram(pid_, After(kEndDeadline));
  Workspace::Get().Unwatch(pid_);
  ::close(commands_);
  ::close(answers_);
}

int LinuxConsoleMachine::Claim() {
  std::lock_guard lock(mutex_);
  for (int terminal = 1; terminal <= kTerminals; ++terminal) {
    // insert reports false for a number already held, so the lowest free one is given: with 1 and
    // 3 claimed, 2.
    if (claimed_.insert(terminal).second) return terminal;
  }
  throw EmulatorError("linux-console: all " + std::to_string(kTerminals) +
                      " virtual terminals are in use");
}

void LinuxConsoleMachine::Release(int terminal) {
  std::lock_guard lock(mutex_);
  claimed_.erase(terminal);
}

// For commands that have no answer line; an answer left unread would be taken by the next Exchange
// as its own.
void LinuxConsoleMachine::Send(std::string_view command, Deadline deadline) {
  std::lock_guard lock(mutex_);
  SendLocked(command, deadline);
}

std::string LinuxConsoleMachine::Exchange(std::string_view command, Deadline deadline,
                                          std::string_view waitingFor) {
  // One lock covers both the command and its answer, so that no other session's command comes
  // between them and answers match their questions. Other callers wait meanwhile, those of Claim
  // and Release included.
  std::lock_guard lock(mutex_);
  SendLocked(command, deadline);
  return ReadLineLocked(deadline, waitingFor);
}

void LinuxConsoleMachine::SendLocked(std::string_view command, Deadline deadline) {
  // The command goes out byte for byte with no line end added, and a partial write continues with
  // what remains. When the pipe is full (EAGAIN), poll waits for room until the deadline.
  while (!command.empty()) {
    const ssize_t n = ::write(commands_, command.data(), command.size());
    if (n > 0) {
      command.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      throw EmulatorError("linux-console: the machine has gone: " + MachineSaid(log_));
    }
    pollfd p{commands_, POLLOUT, 0};
    if (::poll(&p, 1, MillisLeft(deadline)) == 0) {
      throw EmulatorError("linux-console: the machine stopped reading");
    }
  }
}

std::string LinuxConsoleMachine::ReadLineLocked(Deadline deadline, std::string_view waitingFor) {
  for (;;) {
    // Looks in the buffer before polling, since one read can bring several lines; what follows the
    // first stays for the next call. The line is returned without its newline.
    if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    pollfd p{answers_, POLLIN, 0};
    const int ready = ::poll(&p, 1, MillisLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      throw EmulatorError("linux-console: gave up waiting for " + std::string(waitingFor) +
                          "; the machine said: " + MachineSaid(log_));
    }
    char chunk[65536];
    const ssize_t n = ::read(answers_, chunk, sizeof chunk);
    if (n <= 0) {
      throw EmulatorError("linux-console: the machine has gone: " + MachineSaid(log_));
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace morvel::emulators
