#include "console/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "console/terminal/terminal_undo.h"

namespace morvel::console {

namespace {

// The signals that end the process by default (Term or Core in signal(7)),
// but for SIGINT, the break, and SIGPIPE, which is ignored; the real-time
// signals, numbered at run time, are added to them where they are used.
constexpr int kTerminating[] = {
    SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGIO,   SIGXCPU, SIGXFSZ,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Those a fault raises: caught even when ignored at start.
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int kStopping[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// How long an emergency undo may block on a terminal that does not read
// before the watchdog hurries it, and how often it nudges after that.
constexpr unsigned kWatchdogSeconds = 2;
constexpr unsigned kWatchdogRepeatSeconds = 1;

std::atomic<bool> break_flag{false};
std::atomic<bool> resize_flag{false};
std::atomic<bool> resume_flag{false};
std::atomic<int> wake_fd{-1};
std::atomic<bool> installed{false};

struct SavedAction {
  int signal = 0;
  struct sigaction action {};
};
// One for each signal number at most.
std::array<SavedAction, NSIG> saved_actions;
std::size_t saved_count = 0;

// Fatal signals may come from a stack overflow: their handler runs on its own
// stack.
alignas(16) std::array<char, 64 * 1024> alternate_stack;
stack_t previous_stack{};
bool stack_installed = false;

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kTerminating) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  for (int signal : kFatal) sigaddset(&set, signal);
  for (int signal : kStopping) sigaddset(&set, signal);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

void OnWatchdog(int) {
  TerminalUndo::Instance().Hurry(true);
  alarm(kWatchdogRepeatSeconds);  // interrupts the next blocked call too
}

// The undo, guarded against a terminal that takes no more output: the writes
// and the drain would otherwise block for ever. Async-signal-safe.
void GuardedUndo(bool final) {
  struct sigaction watchdog {};
  struct sigaction previous {};
  watchdog.sa_handler = OnWatchdog;
  sigemptyset(&watchdog.sa_mask);
  watchdog.sa_flags = 0;  // no SA_RESTART: a blocked write must end
  sigaction(SIGALRM, &watchdog, &previous);
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &alarm_only, nullptr);
  const unsigned previous_alarm = alarm(kWatchdogSeconds);

  TerminalUndo::Instance().UndoAll(final);

  // Disarm, and throw away an alarm that fired meanwhile (setting SIG_IGN
  // discards a pending one), before the old disposition comes back.
  sigprocmask(SIG_BLOCK, &alarm_only, nullptr);
  alarm(0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGALRM, &ignore, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  TerminalUndo::Instance().Hurry(false);
  if (previous_alarm != 0) alarm(previous_alarm);
  sigprocmask(SIG_UNBLOCK, &alarm_only, nullptr);
}

// Ends the program by `signal` with its default action.
[[noreturn]] void Reraise(int signal) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal, &default_action, nullptr);
  raise(signal);  // pending while blocked; delivered on the unblock below
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);
}

// Raises `flag` and wakes the keyboard wait; the main loop acts on it.
void Notify(std::atomic<bool>& flag) {
  const int saved_errno = errno;
  flag.store(true);
  const int fd = wake_fd.load();
  if (fd >= 0) {
    const char byte = 0;
    // Non-blocking: a full pipe already means "wake up".
    [[maybe_unused]] const ssize_t ignored = write(fd, &byte, 1);
  }
  errno = saved_errno;
}

void OnBreak(int) { Notify(break_flag); }

void OnResize(int) { Notify(resize_flag); }

void OnTerminate(int signal) {
  GuardedUndo(true);
  Reraise(signal);
}

void OnStop(int signal) {
  const int saved_errno = errno;
  GuardedUndo(false);
  struct sigaction default_action {};
  struct sigaction mine {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal, &default_action, &mine);
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // Stops here until SIGCONT; in an orphaned process group the kernel drops
  // the stop instead, and we simply go on.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(signal, &mine, nullptr);
  TerminalUndo::Instance().Redo();
  errno = saved_errno;
  Notify(resume_flag);
}

void OnContinue(int) {
  TerminalUndo::Instance().Redo();
  Notify(resume_flag);
}

bool IgnoredAtStart(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = HandledSignals();
  action.sa_flags = flags;  // never SA_RESTART: a break must wake poll
  SavedAction& saved = saved_actions[saved_count++];
  saved.signal = signal;
  sigaction(signal, &action, &saved.action);
}

// Our own descriptors stay above the standard three, so a closed standard
// stream is never mistaken for one of them.
int AboveStandardStreams(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

}  // namespace

SignalHandlers::SignalHandlers() {
  if (installed.exchange(true)) throw std::logic_error("signal handlers installed twice");
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    installed.store(false);
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  wake_read_ = AboveStandardStreams(ends[0]);
  wake_write_ = AboveStandardStreams(ends[1]);
  wake_fd.store(wake_write_);
  break_flag.store(false);
  resize_flag.store(false);
  resume_flag.store(false);

  stack_t stack{};
  stack.ss_sp = alternate_stack.data();
  stack.ss_size = alternate_stack.size();
  stack_installed = sigaltstack(&stack, &previous_stack) == 0;

  saved_count = 0;
  if (!IgnoredAtStart(SIGINT)) Install(SIGINT, OnBreak, 0);
  for (int signal : kTerminating) {
    if (!IgnoredAtStart(signal)) Install(signal, OnTerminate, 0);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    if (!IgnoredAtStart(signal)) Install(signal, OnTerminate, 0);
  }
  for (int signal : kFatal) Install(signal, OnTerminate, SA_ONSTACK);
  for (int signal : kStopping) {
    if (!IgnoredAtStart(signal)) Install(signal, OnStop, 0);
  }
  Install(SIGCONT, OnContinue, 0);
  Install(SIGWINCH, OnResize, 0);
  Install(SIGPIPE, SIG_IGN, 0);
}

SignalHandlers::~SignalHandlers() {
  for (std::size_t i = saved_count; i-- > 0;) {
    sigaction(saved_actions[i].signal, &saved_actions[i].action, nullptr);
  }
  saved_count = 0;
  if (stack_installed) {
    // Only when nothing of ours runs on it any more: the handlers are gone.
    sigaltstack(&previous_stack, nullptr);
    stack_installed = false;
  }
  wake_fd.store(-1);
  close(wake_read_);
  close(wake_write_);
  installed.store(false);
}

void SignalHandlers::DrainWake() const {
  char bytes[64];
  while (read(wake_read_, bytes, sizeof bytes) > 0) {
  }
}

SignalHandlers::Blocked::Blocked() {
  const sigset_t handled = HandledSignals();
  sigprocmask(SIG_BLOCK, &handled, &saved_);
}

SignalHandlers::Blocked::~Blocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

bool TakeBreakFlag() { return break_flag.exchange(false); }
bool TakeResizeFlag() { return resize_flag.exchange(false); }
bool TakeResumeFlag() { return resume_flag.exchange(false); }
bool BreakFlagSet() { return break_flag.load(); }

void EndBySignal(int signal) {
  const sigset_t handled = HandledSignals();
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  GuardedUndo(true);
  Reraise(signal);
}

void EndWithStatus(int status, std::string_view message) {
  const sigset_t handled = HandledSignals();
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  GuardedUndo(true);
  WriteAllSignalSafe(STDERR_FILENO, message);
  _exit(status);
}

}  // namespace morvel::console
