/*
 * Starts a program on a pseudo-terminal, feeds what it prints to a libvterm emulator, and lets
 * tests type keys and look at the result. Launch prepares the descriptors and the emulator, forks,
 * then starts a reader thread; ReadLoop takes bytes from the master side and Feed draws them and
 * wakes waiters through changed_. The emulator, counters, transcript and exit status are shared
 * under mutex_, which is recursive so that a wait's condition can call the public getters. Reap is
 * the one place that collects the child and sets status_. To shut down, the child is killed and
 * reaped, the reader is stopped through stopPipe_, and then the descriptors are closed.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "key_names.h"
#include "support/utf8.h"

extern char** environ;

namespace morvel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it must be called straight after the failing call, before anything else can
// overwrite it.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// One write may take part of the bytes, for instance on a nearly full pipe, so it repeats with the
// rest. It blocks while the other end is full.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Setting the descriptor to -1 makes a second close harmless, which lets HangUp, CloseStdin and
// the destructor overlap.
void CloseIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string RightTrimmed(std::string row) {
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased. For "ab  " it gives 1 and erases from 2.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The environment for the child: ours, less anything that would tell it a
// size, a terminal type or a wish about colours other than what we give it.
std::vector<std::string> ChildEnvironment(const SessionOptions& options) {
  // Names listed here are dropped from the inherited environment. The caller's own names join
  // them, so that a replaced variable does not appear twice with the old value first.
  std::vector<std::string> names{"TERM", "LINES", "COLUMNS", "NO_COLOR"};
  for (const auto& [name, value] : options.environment) names.push_back(name);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    if (std::find(names.begin(), names.end(), name) == names.end()) env.emplace_back(entry);
  }
  bool termGiven = false;
  for (const auto& [name, value] : options.environment) {
    termGiven = termGiven || name == "TERM";
    env.push_back(name + "=" + value);
  }
  if (!termGiven) env.emplace_back("TERM=xterm-256color");  // as TerminalType() says
  return env;
}

// Builds the null-terminated array that execve takes. The pointers lead into the strings
// themselves, so the vector must stay alive and unchanged until the exec.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// ---------------------------------------------------------------------------

std::chrono::microseconds ExitStatus::CpuTime() const {
  // For example, 1 s 250000 us of user time and 0 s 50000 us of system time add up to 1300000 us.
  const auto micros = [](const timeval& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
  };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

std::string ExitStatus::Describe() const {
  if (exited) return "exit " + std::to_string(code);
  if (signaled) return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  return "still running";
}

std::string_view ShapeName(CursorShape shape) {
  switch (shape) {
    case CursorShape::Block:
      return "block";
    case CursorShape::Underline:
      return "underline";
    case CursorShape::BarLeft:
      return "bar";
  }
  // Reached when the emulator reports a number outside the enum, since Shape and Style cast a
  // plain int.
  return "unknown";
}

std::string CursorStyle::Describe() const {
  return std::string(blinking ? "blinking " : "steady ") + std::string(ShapeName(shape)) +
         (visible ? "" : ", hidden");
}

// Equal means that the description is empty, so a field which DescribeTermiosDifference leaves
// out, such as c_line, does not count here either.
bool SameTermios(const termios& a, const termios& b) {
  return DescribeTermiosDifference(a, b).empty();
}

std::string DescribeTermiosDifference(const termios& before, const termios& after) {
  std::ostringstream out;
  out << std::hex;
  const auto flags = [&](const char* name, tcflag_t x, tcflag_t y) {
    if (x != y) out << name << " 0x" << x << " -> 0x" << y << "; ";
  };
  flags("c_iflag", before.c_iflag, after.c_iflag);
  flags("c_oflag", before.c_oflag, after.c_oflag);
  flags("c_cflag", before.c_cflag, after.c_cflag);
  flags("c_lflag", before.c_lflag, after.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != after.c_cc[i]) {
      // The index is decimal and the values are hexadecimal, so the stream is switched back after
      // the index. The unary plus turns the character type into an int; without it the raw control
      // character would be printed.
      out << "c_cc[" << std::dec << i << std::hex << "] 0x" << +before.c_cc[i] << " -> 0x"
          << +after.c_cc[i] << "; ";
    }
  }
  if (cfgetispeed(&before) != cfgetispeed(&after) || cfgetospeed(&before) != cfgetospeed(&after)) {
    out << "speed; ";
  }
  return out.str();
}

termios TypicalCookedTermios() {
  termios t{};
  t.c_iflag = BRKINT | ICRNL | IMAXBEL | IXON | IUTF8;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD | HUPCL;
  t.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
  t.c_cc[VINTR] = 0x03;
  t.c_cc[VQUIT] = 0x1C;
  t.c_cc[VERASE] = 0x7F;
  t.c_cc[VKILL] = 0x15;
  t.c_cc[VEOF] = 0x04;
  t.c_cc[VTIME] = 0;
  // VMIN 1 with VTIME 0 makes a non-canonical read block until at least one byte is there.
  t.c_cc[VMIN] = 1;
  t.c_cc[VSTART] = 0x11;
  t.c_cc[VSTOP] = 0x13;
  t.c_cc[VSUSP] = 0x1A;
  t.c_cc[VREPRINT] = 0x12;
  t.c_cc[VDISCARD] = 0x0F;
  t.c_cc[VWERASE] = 0x17;
  t.c_cc[VLNEXT] = 0x16;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

// ---------------------------------------------------------------------------
// The emulator: libvterm's screen and the few properties it reports through
// callbacks.

struct PtySession::Emulator {
  // Owned here and freed in the destructor; the screen below belongs to it and is not freed
  // separately.
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  // Where answers are written; -1 silences them. The session sets it to -1 under mutex_ before
  // closing the descriptor, so no answer can go to a closed or reused number.
  int master = -1;
  int bells = 0;
  int shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool cursorVisible = true;
  bool cursorBlink = true;

  static int OnBell(void* user) {
    ++static_cast<Emulator*>(user)->bells;
    return 1;
  }
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORSHAPE) self->shape = value->number;
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORBLINK) self->cursorBlink = value->boolean != 0;
    // Returning 1 accepts the property. libvterm drops a change that the callback refuses, so this
    // holds for properties not recorded here as well, such as the alternate screen.
    return 1;
  }
  // The terminal's answers to the program's queries (cursor position, device
  // attributes) go back to it as a real terminal's would.
  static void OnOutput(const char* bytes, std::size_t length, void* user) {
    // Called from inside vterm_input_write, hence on the reader thread while Feed holds mutex_.
    auto* self = static_cast<Emulator*>(user);
    if (self->master >= 0) WriteAll(self->master, std::string_view(bytes, length));
  }

  Emulator(int rows, int columns, int masterFd) : master(masterFd) {
    vt = vterm_new(rows, columns);
    if (vt == nullptr) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &Emulator::OnOutput, this);
    screen = vterm_obtain_screen(vt);
    // Static because libvterm keeps the pointer and does not copy the table, which must therefore
    // outlive this constructor.
    static const VTermScreenCallbacks callbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = &Emulator::OnTermProp,
        .bell = &Emulator::OnBell,
        .resize = nullptr,
        .sb_pushline = nullptr,
        .sb_popline = nullptr,
    };
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_enable_altscreen(screen, 1);
    // Comes after the callbacks are installed, so the cursor properties that a hard reset sets
    // also reach OnTermProp.
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
  // libvterm holds this object's address as the callbacks' user pointer, so a copy would leave it
  // pointing at the wrong object.
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;
};

// ---------------------------------------------------------------------------

PtySession::PtySession(SessionOptions options) : options_(std::move(options)) {
  if (options_.program.empty()) throw std::invalid_argument("no program to run");
  try {
    Launch();
  } catch (...) {
    // No destructor runs for a constructor that throws.
    for (int* fd : {&master_, &slave_, &stdinWriter_, &stopPipe_[0], &stopPipe_[1]}) {
      CloseIfOpen(*fd);
    }
    throw;
  }
}

// The order matters: descriptors, argument arrays and emulator first, then the fork, and the
// reader thread last, since it uses all of them as soon as it runs.
void PtySession::Launch() {
  // A write to a pipe whose reader has gone must fail, not end the tests.
  ::signal(SIGPIPE, SIG_IGN);

  startTermios_ = TypicalCookedTermios();
  winsize size{};
  // Otherwise the size stays at 0 by 0, which is what the program then reads from the terminal.
  if (!options_.reportsNoSize) {
    size.ws_row = static_cast<unsigned short>(options_.rows);
    size.ws_col = static_cast<unsigned short>(options_.columns);
  }
  if (::openpty(&master_, &slave_, nullptr, &startTermios_, &size) < 0) Fail("openpty");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // What the line discipline made of our settings is the reference.
  ::tcgetattr(slave_, &startTermios_);

  // Everything the child needs is prepared before the fork: after it, the
  // child may only make async-signal-safe calls.
  int stdinFd = -1;
  int stdoutFd = -1;
  int stdinPipe[2] = {-1, -1};
  if (options_.stdinFile) {
    stdinFd = ::open(options_.stdinFile->c_str(), O_RDONLY | O_CLOEXEC);
    if (stdinFd < 0) Fail("open " + *options_.stdinFile);
  } else if (options_.stdinPipe) {
    if (::pipe2(stdinPipe, O_CLOEXEC) < 0) Fail("pipe2");
    stdinFd = stdinPipe[0];
    // The session keeps the writing end. Because it is close-on-exec, the program holds no copy of
    // it, and so CloseStdin really gives the program end of file.
    stdinWriter_ = stdinPipe[1];
  }
  if (options_.stdoutFile) {
    stdoutFd = ::open(options_.stdoutFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (stdoutFd < 0) Fail("open " + *options_.stdoutFile);
  }
  // A byte written here wakes the reader out of its endless poll; StopReading and the destructor
  // use it.
  if (::pipe2(stopPipe_, O_CLOEXEC) < 0) Fail("pipe2");

  std::vector<std::string> argStrings{options_.program};
  argStrings.insert(argStrings.end(), options_.arguments.begin(), options_.arguments.end());
  std::vector<std::string> envStrings = ChildEnvironment(options_);
  std::vector<char*> argv = PointersTo(argStrings);
  std::vector<char*> envp = PointersTo(envStrings);
  const int childSlave = ::dup(slave_);  // login_tty closes the one it is given

  // Must exist before Style() is called on the next line, and is given the terminal's master so
  // that it can answer queries.
  emulator_ = std::make_unique<Emulator>(options_.rows, options_.columns, master_);
  styleAtStart_ = Style();
  keepTranscript_ = options_.keepTranscript;
  // Quiet is measured from the launch until something arrives; otherwise a first WaitQuiet would
  // compare with the clock's epoch and succeed at once.
  lastByte_ = lastWrite_ = Clock::now();

  pid_ = ::fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // Ignored signals stay ignored across an exec, and this process ignores SIGPIPE. The program
    // should start with the defaults, as it would from a shell.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGTSTP})
      ::sigaction(sig, &dfl, nullptr);
    // The signal mask also survives an exec, so it is emptied.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Makes a new session with the slave as controlling terminal and as descriptors 0, 1 and 2.
    // Exit status 126 tells a failure here from a failed exec, which gives 127.
    if (::login_tty(childSlave) < 0) ::_exit(126);
    // Has to follow login_tty, which would overwrite 0 and 1 again. The copies that dup2 makes are
    // not close-on-exec, so they reach the program; standard error stays on the terminal.
    if (stdinFd >= 0) ::dup2(stdinFd, STDIN_FILENO);
    if (stdoutFd >= 0) ::dup2(stdoutFd, STDOUT_FILENO);
    for (const auto& [there, here] : options_.passedDescriptors) {
      // dup2 onto the same number does nothing and would leave close-on-exec set, so the flag is
      // cleared directly. Pairs are applied in order: a later pair's source must not be a number
      // that an earlier pair has replaced.
      if (there == here) {
        ::fcntl(here, F_SETFD, 0);
      } else {
        ::dup2(here, there);
      }
    }
    ::execve(argv[0], argv.data(), envp.data());
    static const char kExecFailed[] = "exec failed\r\n";
    // A plain write, since stdio is not async-signal-safe. The text lands on the emulated screen,
    // where Dump shows it.
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, kExecFailed, sizeof kExecFailed - 1);
    ::_exit(127);
  }
  ::close(childSlave);
  // With our copy of the pipe's reading end closed, a write after the program has gone fails with
  // EPIPE instead of filling the pipe.
  CloseIfOpen(stdinFd);
  CloseIfOpen(stdoutFd);
  reader_ = std::thread([this] { ReadLoop(); });
}

PtySession::~PtySession() {
  {
    // The lock is held in a scope of its own and released before the join below, because the
    // reader may need it to finish a Feed.
    std::lock_guard lock(mutex_);
    if (!status_) {
      ::kill(pid_, SIGKILL);
      // Blocks until the killed child is collected, so no zombie remains. Reap takes the mutex
      // again, which the recursive mutex allows.
      Reap(true);
    }
  }
  // Not joinable any more if StopReading or HangUp has already ended the thread.
  if (reader_.joinable()) {
    WriteAll(stopPipe_[1], "x");
    reader_.join();
  }
  CloseIfOpen(stdinWriter_);
  CloseIfOpen(stopPipe_[0]);
  CloseIfOpen(stopPipe_[1]);
  {
    std::lock_guard lock(mutex_);
    emulator_->master = -1;
  }
  CloseIfOpen(master_);
  CloseIfOpen(slave_);
}

// Runs on the reader thread and is the sole reader of the master. It ends on a byte in stopPipe_
// or on an error that a retry would not cure.
void PtySession::ReadLoop() {
  char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before the terminal, so a stop takes effect even while the program keeps writing;
    // output not yet read is then left undrawn.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    // Set before the read takes the bytes off the terminal, cleared once
    // they are drawn (see AllOutputDrawn).
    feeding_.store(true);
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) Feed(buffer, static_cast<std::size_t>(n));
    feeding_.store(false);
    if (n < 0 && errno != EINTR && errno != EAGAIN) {
      // EIO: no slave is open any more. Cannot happen while we hold one, but
      // do not spin if it does.
      return;
    }
  }
}

void PtySession::Feed(const char* bytes, std::size_t length) {
  // One lock covers the counters, the transcript and the drawing, so whoever takes the mutex sees
  // all of a read or none of it.
  std::lock_guard lock(mutex_);
  bytesReceived_ += length;
  ++reads_;
  lastByte_ = Clock::now();
  if (keepTranscript_) transcript_.append(bytes, length);
  vterm_input_write(emulator_->vt, bytes, length);
  changed_.notify_all();
}

// Returns true once the end is known, now or from an earlier call. The child is waited for
// successfully just once; status_ then stays set, and the code that sends signals checks it, so a
// pid the system has reused is not hit.
bool PtySession::Reap(bool block) {
  std::lock_guard lock(mutex_);
  if (status_) return true;
  int raw = 0;
  rusage usage{};
  pid_t r;
  do {
    // With WNOHANG a running child gives 0, which the comparison below turns into false. WUNTRACED
    // is not asked for, so a program that is merely stopped still counts as running.
    r = ::wait4(pid_, &raw, block ? 0 : WNOHANG, &usage);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return false;
  ExitStatus status;
  status.usage = usage;
  if (WIFEXITED(raw)) {
    status.exited = true;
    status.code = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    status.signaled = true;
    status.signal = WTERMSIG(raw);
  }
  status_ = status;
  // The moment the end was noticed, which may be later than the end itself. The waits count their
  // time for the last output from here.
  endedAt_ = Clock::now();
  changed_.notify_all();
  return true;
}

// ---------------------------------------------------------------------------
// Writing.

void PtySession::Write(std::string_view bytes) {
  // Written without the mutex: the write can block while the program is slow to read, and the
  // reader must still be able to draw meanwhile.
  WriteAll(master_, bytes);
  std::lock_guard lock(mutex_);
  lastWrite_ = Clock::now();
}

// In one write the program can find the keys together, so an Esc inside is not set apart by a
// pause as it is in Type.
void PtySession::Burst(std::string_view keys) { Write(KeyBytes(keys)); }

void PtySession::Type(std::string_view keys, Millis gap) {
  for (const std::string& key : SplitKeys(keys)) {
    if (key != "\x1b") {
      Write(key);
      // The result is dropped on purpose of going on: a program that keeps drawing holds up the
      // next key for at most 2 seconds.
      WaitQuiet(gap, Millis(2000));
      continue;
    }
    // A lone Esc is told from the start of a sequence only by the pause
    // after it: the next key waits until the program has taken it as one,
    // however long its wait (ESCDELAY) and however busy the machine.
    Write(key);
    // The fallback when /proc does not tell: quiet for at least 1 second, counted from now. With
    // the default gap of 25 ms the larger value is 1000 ms, given up after 3000 ms.
    if (!WaitKeyDecided()) QuietSince(Clock::now(), std::max(gap, Millis(1000)), Millis(3000));
    WaitQuiet(gap, Millis(2000));
  }
}

namespace {

// A file of /proc/PID, whole; empty when it cannot be read.
std::string ProcFile(pid_t pid, const char* name) {
  FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/" + name).c_str(), "r");
  if (file == nullptr) return {};
  std::string text;
  // Read in chunks to the end, because files in /proc do not report a usable size beforehand.
  char chunk[512];
  while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, got);
  std::fclose(file);
  return text;
}

// What /proc/PID/syscall says the program is doing: waiting for input with
// no deadline (poll with a timeout of -1, ppoll without one), waiting with a
// deadline, or anything else.
enum class Waiting { WithoutDeadline, WithDeadline, No };

// The line holds the call's number, then its arguments in hexadecimal; the third argument is the
// timeout. "7 0x7ffc10 0x1 0xffffffff ..." gives WithoutDeadline and the same with 0x19 gives
// WithDeadline. The numbers are those of x86-64.
Waiting WaitingIn(const std::string& syscall) {
  std::istringstream fields(syscall);
  long number = -1;
  std::string fds, count, timeout;
  // A process on the processor shows just "running", which fails at the number, so it counts as
  // not waiting.
  if (!(fields >> number >> fds >> count >> timeout)) return Waiting::No;
  try {
    const unsigned long long value = std::stoull(timeout, nullptr, 16);
    if (number == 7) {  // poll(fds, nfds, timeout)
      // The timeout is a 32-bit int in a 64-bit register, so the upper half is masked off:
      // 0xffffffff and 0xffffffffffffffff both mean -1.
      return (value & 0xFFFFFFFFull) == 0xFFFFFFFFull ? Waiting::WithoutDeadline
                                                      : Waiting::WithDeadline;
    }
    if (number == 271) {  // ppoll(fds, nfds, timeout, mask)
      // Here the argument is a pointer to the time limit, and a null pointer means none.
      return value == 0 ? Waiting::WithoutDeadline : Waiting::WithDeadline;
    }
  } catch (const std::exception&) {
  }
  return Waiting::No;
}

}  // namespace

bool PtySession::AllOutputDrawn() const {
  // The terminal holds nothing unread first, then no read is being drawn:
  // a read that took the last bytes set feeding_ before it took them.
  int unread = 0;
  // Also false when the master has been closed, since the request then fails.
  if (::ioctl(master_, FIONREAD, &unread) != 0 || unread != 0) return false;
  return !feeding_.load();
}

bool PtySession::WaitKeyDecided(Millis deadline) {
  const auto until = Clock::now() + deadline;
  // Remembers that a wait with a deadline was seen at some sample. Without it, the endless wait
  // from before the program read the Esc would pass for a decision.
  bool waitedForTheRest = false;
  while (Clock::now() < until) {
    if (Ended()) return false;
    const Waiting waiting = WaitingIn(ProcFile(pid_, "syscall"));
    waitedForTheRest = waitedForTheRest || waiting == Waiting::WithDeadline;
    // Then it decided, nothing typed is left unread, and what it wrote on
    // the way (all of it, by the time it waits) has been drawn.
    int unread = 0;
    // The slave side counts typed input that the program has not read; the master side, in
    // AllOutputDrawn, counts output that the reader has not taken.
    if (waitedForTheRest && waiting == Waiting::WithoutDeadline &&
        ::ioctl(slave_, FIONREAD, &unread) == 0 && unread == 0) {
      // Its last bytes may still be on their way through the terminal: they
      // have come once nothing more arrives for a while after it decided.
      return QuietSince(Clock::now(), Millis(100), until - Clock::now()) && AllOutputDrawn();
    }
    // A deadline wait that fits between two samples goes unseen; the call then runs to its own
    // deadline and returns false, and Type falls back to waiting for quiet.
    std::this_thread::sleep_for(Millis(1));
  }
  return false;
}

bool PtySession::QuietSince(Clock::time_point from, Millis quiet, Clock::duration deadline) {
  const auto until = Clock::now() + deadline;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto now = Clock::now();
    // Silence from before `from` does not count: with the last byte 500 ms ago and `from` set to
    // now, a quiet of 100 ms still takes 100 ms. It is tested before the deadline, so success wins
    // when both hold.
    if (now - std::max(lastByte_, from) >= quiet) return true;
    if (now >= until) return false;
    // Feed wakes this for new bytes, but nothing signals that time has passed, so it also wakes by
    // itself every 5 ms.
    changed_.wait_for(lock, Millis(5));
  }
}

void PtySession::WriteStdin(std::string_view bytes) {
  // Also thrown after CloseStdin, which leaves the descriptor at -1.
  if (stdinWriter_ < 0) throw std::logic_error("standard input is not a pipe");
  WriteAll(stdinWriter_, bytes);
}

void PtySession::CloseStdin() { CloseIfOpen(stdinWriter_); }

void PtySession::SendSignal(int sig) {
  std::lock_guard lock(mutex_);
  // Once the child is reaped its pid may belong to another process, so nothing is sent.
  if (!status_) ::kill(pid_, sig);
}

void PtySession::WriteFromAnotherProgram(std::string_view bytes) {
  {
    // These bytes are on their way to the screen, even once the program has
    // ended: a wait does not give up before they have come.
    std::lock_guard lock(mutex_);
    // With 1200 bytes received and 5 to come, WaitFor does not give up before 1205, even if the
    // program ended long ago.
    awaitedBytes_ = bytesReceived_ + bytes.size();
  }
  // Goes in at the slave side, so the line discipline treats it like the program's output and the
  // reader draws it. The mutex is free by now, as Feed needs it to drain the terminal.
  WriteAll(slave_, bytes);
}

void PtySession::Resize(int rows, int columns) {
  // Held throughout, so no output is drawn between the terminal's change of size and the
  // emulator's.
  std::lock_guard lock(mutex_);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(master_, TIOCSWINSZ, &size) < 0) Fail("TIOCSWINSZ");
  vterm_set_size(emulator_->vt, rows, columns);
  if (keepTranscript_) {
    // Transcript bytes before this offset were drawn at the old size, later ones at the new. It
    // must come before options_ is updated, which still holds the old size here.
    resizes_.push_back({transcript_.size(), options_.rows, options_.columns, rows, columns});
  }
  options_.rows = rows;
  options_.columns = columns;
  // The kernel signals the terminal's foreground process group, and only when the size differs;
  // this reaches the program in the other cases too, so it may see the signal twice.
  if (!status_) ::kill(pid_, SIGWINCH);
}

std::vector<PtySession::ResizeMark> PtySession::Resizes() const {
  std::lock_guard lock(mutex_);
  return resizes_;
}

int PtySession::Rows() const {
  std::lock_guard lock(mutex_);
  return options_.rows;
}

int PtySession::Columns() const {
  std::lock_guard lock(mutex_);
  return options_.columns;
}

void PtySession::StopReading() {
  if (!reader_.joinable()) return;
  WriteAll(stopPipe_[1], "x");
  reader_.join();
}

void PtySession::HangUp() {
  // The reader must be gone before the master is closed, or it would poll a descriptor number that
  // may be reused.
  StopReading();
  {
    std::lock_guard lock(mutex_);
    emulator_->master = -1;
  }
  // The program holds no copy, as the master is close-on-exec, so this close hangs up its
  // terminal.
  CloseIfOpen(master_);
}

// ---------------------------------------------------------------------------
// The screen.

std::string PtySession::RowLocked(int row) const {
  // The caller must hold mutex_, since the reader changes the cells under it.
  std::string text;
  for (int col = 0; col < options_.columns; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(emulator_->screen, VTermPos{row, col}, &cell);
    if (cell.chars[0] == 0) {
      text += ' ';
      continue;
    }
    // A cell holds a base character followed by its combining marks, ended by a zero unless the
    // cell is full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      testing::AppendUtf8(text, static_cast<char32_t>(cell.chars[i]));
    }
    // A double-width character covers two cells; the second is skipped, so the text can have fewer
    // characters than the row has columns.
    if (cell.width > 1) col += cell.width - 1;
  }
  return text;
}

std::string PtySession::RawRow(int row) const {
  std::lock_guard lock(mutex_);
  return RowLocked(row);
}

std::string PtySession::Row(int row) const { return RightTrimmed(RawRow(row)); }

std::vector<std::string> PtySession::Screen() const { return RowRange(0, options_.rows - 1); }

std::vector<std::string> PtySession::RowRange(int first, int last) const {
  // Taken once for the whole range, so the rows belong to the same moment. A `first` beyond `last`
  // gives an empty list.
  std::lock_guard lock(mutex_);
  std::vector<std::string> rows;
  for (int r = first; r <= last; ++r) rows.push_back(RightTrimmed(RowLocked(r)));
  return rows;
}

CursorPos PtySession::Cursor() const {
  std::lock_guard lock(mutex_);
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
  return {pos.row, pos.col};
}

bool PtySession::CursorVisible() const {
  std::lock_guard lock(mutex_);
  return emulator_->cursorVisible;
}

CursorShape PtySession::Shape() const {
  std::lock_guard lock(mutex_);
  return static_cast<CursorShape>(emulator_->shape);
}

CursorStyle PtySession::Style() const {
  std::lock_guard lock(mutex_);
  return {static_cast<CursorShape>(emulator_->shape), emulator_->cursorBlink,
          emulator_->cursorVisible};
}

bool PtySession::CursorBlinking() const {
  std::lock_guard lock(mutex_);
  return emulator_->cursorBlink;
}

std::string PtySession::TerminalType() const {
  for (const auto& [name, value] : options_.environment) {
    if (name == "TERM") return value;
  }
  return "xterm-256color";
}

std::vector<CellLook> PtySession::Cells() const {
  const auto index = [](const VTermColor& colour, bool foreground) {
    // Tested first, because in libvterm a default colour is a flag on top of an indexed or RGB
    // value and would otherwise be reported as that value.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
      return -1;
    }
    return VTERM_COLOR_IS_INDEXED(&colour) ? static_cast<int>(colour.indexed.idx) : -2;
  };
  std::lock_guard lock(mutex_);
  std::vector<CellLook> cells;
  cells.reserve(static_cast<std::size_t>(options_.rows) *
                static_cast<std::size_t>(options_.columns));
  for (int row = 0; row < options_.rows; ++row) {
    for (int col = 0; col < options_.columns; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(emulator_->screen, VTermPos{row, col}, &cell);
      cells.push_back({cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]),
                       index(cell.fg, true), index(cell.bg, false), cell.attrs.reverse != 0});
    }
  }
  return cells;
}

int PtySession::Bells() const {
  std::lock_guard lock(mutex_);
  return emulator_->bells;
}

std::size_t PtySession::BytesReceived() const {
  std::lock_guard lock(mutex_);
  return bytesReceived_;
}

std::size_t PtySession::Reads() const {
  std::lock_guard lock(mutex_);
  return reads_;
}

void PtySession::KeepTranscript(bool keep) {
  std::lock_guard lock(mutex_);
  // Switching off stops the collecting but leaves what was kept; TakeTranscript empties it.
  keepTranscript_ = keep;
}

std::string PtySession::Transcript() const {
  std::lock_guard lock(mutex_);
  return transcript_;
}

std::string PtySession::TakeTranscript() {
  std::lock_guard lock(mutex_);
  std::string taken;
  taken.swap(transcript_);
  // The offsets pointed into the text just handed over and would be wrong for the next one.
  resizes_.clear();
  return taken;
}

std::string PtySession::Dump() const {
  std::lock_guard lock(mutex_);
  std::ostringstream out;
  out << "screen " << options_.columns << "x" << options_.rows << ":\n";
  for (int r = 0; r < options_.rows; ++r) {
    const std::string row = RightTrimmed(RowLocked(r));
    // Rows below 10 get a leading blank so that the numbers line up, as in " 3|text|". The closing
    // bar shows where the trimmed text ends.
    if (!row.empty()) out << (r < 10 ? " " : "") << r << "|" << row << "|\n";
  }
  // Locks the mutex a second time on this thread, which works because it is recursive.
  const CursorPos cursor = Cursor();
  out << "cursor row " << cursor.row << " col " << cursor.col << ", bells " << emulator_->bells
      << ", " << (status_ ? status_->Describe() : std::string("running")) << "\n";
  return out.str();
}

// ---------------------------------------------------------------------------
// Waiting.

bool PtySession::WaitFor(const std::function<bool()>& condition, Millis deadline) {
  const auto until = Clock::now() + deadline;
  // The condition runs with this lock held and may call the getters. Waiting releases just one
  // level of the lock, so a caller must not hold it already, or the reader could not draw.
  std::unique_lock lock(mutex_);
  for (;;) {
    // Tested before the deadline, so a deadline of zero still checks the screen once.
    if (condition()) return true;
    Reap(false);
    const auto now = Clock::now();
    // Once the program has ended and its last bytes are drawn, nothing will
    // change any more.
    if (status_ && bytesReceived_ >= awaitedBytes_ &&
        now - std::max(lastByte_, endedAt_) > Millis(100)) {
      // Asked once more, since a condition may depend on the end that Reap has just recorded.
      return condition();
    }
    if (now >= until) return false;
    changed_.wait_for(lock, Millis(10));
  }
}

bool PtySession::WaitForText(std::string_view text, Millis deadline) {
  return WaitFor(
      [&] {
        for (int r = 0; r < options_.rows; ++r) {
          // Searched row by row, so a text that wraps onto the next row is not found.
          if (RowLocked(r).find(text) != std::string::npos) return true;
        }
        return false;
      },
      deadline);
}

bool PtySession::WaitForRowText(int row, std::string_view text, Millis deadline) {
  return WaitFor([&] { return RowLocked(row).find(text) != std::string::npos; }, deadline);
}

bool PtySession::WaitForCursor(CursorPos pos, Millis deadline) {
  return WaitFor([&] { return Cursor() == pos; }, deadline);
}

bool PtySession::WaitQuiet(Millis quiet, Millis deadline) {
  const auto until = Clock::now() + deadline;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto now = Clock::now();
    // Quiet since the last byte either way: a key just written has not been
    // answered yet.
    if (now - std::max(lastByte_, lastWrite_) >= quiet) return true;
    if (now >= until) return false;
    changed_.wait_for(lock, Millis(5));
  }
}

std::optional<ExitStatus> PtySession::WaitExit(Millis deadline) {
  const auto until = Clock::now() + deadline;
  std::unique_lock lock(mutex_);
  // Nothing tells us that the child has ended, so it is polled every 5 ms or whenever output
  // arrives.
  while (!Reap(false)) {
    if (Clock::now() >= until) return std::nullopt;
    changed_.wait_for(lock, Millis(5));
  }
  // Its last bytes may still be on their way through the terminal.
  const auto drainUntil = Clock::now() + Millis(1000);
  // Waits for 60 ms without output, counted from the end or the last byte: a byte 40 ms after the
  // end moves the return to 100 ms. The 1000 ms limit comes on top of the caller's deadline.
  while (Clock::now() - std::max(lastByte_, endedAt_) < Millis(60) && Clock::now() < drainUntil) {
    changed_.wait_for(lock, Millis(5));
  }
  return status_;
}

std::optional<ExitStatus> PtySession::Ended() {
  std::lock_guard lock(mutex_);
  // Collects the child if it has ended since the last look, so the answer is current without
  // waiting.
  Reap(false);
  return status_;
}

termios PtySession::TermiosNow() const {
  termios t{};
  // Asked through our own slave descriptor, so the settings can still be read after the program
  // has exited.
  if (::tcgetattr(slave_, &t) < 0) Fail("tcgetattr");
  return t;
}

}  // namespace morvel::e2e
