// A shell's job control in miniature, for tests of a program being stopped
// and continued: it runs the program given as the terminal's foreground job,
// in a process group of its own inside this session (so that a stop really
// stops it, as under a shell), hands it the SIGTSTP and SIGCONT sent here,
// and ends as the program ends.
//
//   job_shell PROGRAM [ARGUMENT]...

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace {

volatile sig_atomic_t job = 0;

void Forward(int signal) {
  if (job > 0) kill(static_cast<pid_t>(job), signal);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  sigset_t terminal_stops;
  sigemptyset(&terminal_stops);
  sigaddset(&terminal_stops, SIGTTOU);
  sigprocmask(SIG_BLOCK, &terminal_stops, nullptr);

  const pid_t child = fork();
  if (child < 0) return 126;
  if (child == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    sigprocmask(SIG_UNBLOCK, &terminal_stops, nullptr);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  job = child;
  setpgid(child, child);
  tcsetpgrp(STDIN_FILENO, child);

  struct sigaction forward {};
  forward.sa_handler = Forward;
  sigemptyset(&forward.sa_mask);
  for (int signal : {SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGINT})
    sigaction(signal, &forward, nullptr);

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 126;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  const int ended_by = WTERMSIG(status);
  signal(ended_by, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, ended_by);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  kill(getpid(), ended_by);
  return 128 + ended_by;
}
