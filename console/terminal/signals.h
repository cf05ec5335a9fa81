#pragma once

// The program's signal handling while it owns the terminal.
//
// - SIGINT, the break key from outside (the keyboard's Ctrl+C arrives as a
//   byte in raw mode): sets a flag and wakes the keyboard wait through a
//   self-pipe; nothing else happens in the handler.
// - Every other signal whose default action ends the process (signal(7):
//   Term or Core) and that can be caught: SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
//   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO (SIGPOLL), SIGXCPU, SIGXFSZ,
//   SIGPWR, SIGSTKFLT, the real-time signals SIGRTMIN..SIGRTMAX, and the
//   crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP:
//   the terminal is put back, then the program ends by the same signal with
//   its default action, so the exit status (and core) are kept. (SIGKILL
//   cannot be caught; SIGPIPE is ignored, below.)
// - SIGTSTP, SIGTTIN, SIGTTOU: the terminal is put back and the program
//   stops; on SIGCONT the keyboard's modes are taken again, and a flag and
//   the self-pipe tell the main loop to draw the screen again.
// - SIGWINCH, the window resized: a flag and the self-pipe tell the main
//   loop; nothing is drawn in the handler.
// - SIGPIPE is ignored: write errors are handled where they happen.
//
// A terminating signal that was ignored when the program started (nohup, a
// background job of a non-interactive shell) stays ignored. The crash signals
// are caught whatever they were: one raised by a fault cannot be ignored (the
// kernel ends the process all the same), and the terminal must come back.

#include <signal.h>

#include <string_view>

namespace morvel::console {

class SignalHandlers {
 public:
  // Installs the handlers and the self-pipe; throws std::system_error when the
  // pipe cannot be made, std::logic_error when handlers are installed already
  // (signals belong to the whole program, so there is one set at a time).
  SignalHandlers();
  // Puts back the dispositions found at start.
  ~SignalHandlers();
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  // The end of the self-pipe that becomes readable when the break key is
  // pressed, the window is resized or the program is continued.
  int WakeFd() const { return wake_read_; }
  // Empties the self-pipe.
  void DrainWake() const;

  // Blocks every signal handled here until the guard is dropped, so the final
  // undo is not raced by a handler (nor stopped by SIGTTOU in the background).
  class Blocked {
   public:
    Blocked();
    ~Blocked();
    Blocked(const Blocked&) = delete;
    Blocked& operator=(const Blocked&) = delete;

   private:
    sigset_t saved_;
  };

 private:
  int wake_read_ = -1;
  int wake_write_ = -1;
};

// Whether the break key was pressed since it was last taken; takes it.
bool TakeBreakFlag();
bool BreakFlagSet();
// Whether the window was resized, and whether the program was continued
// after a stop, since last taken; takes it.
bool TakeResizeFlag();
bool TakeResumeFlag();

// Puts the terminal back as far as it can, then ends the program by `signal`
// with its default action (and with status 128 + signal should that return).
[[noreturn]] void EndBySignal(int signal);
// Puts the terminal back, writes `message` to standard error, then ends the
// program with `status`.
[[noreturn]] void EndWithStatus(int status, std::string_view message);

}  // namespace morvel::console
