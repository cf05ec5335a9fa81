/*
 * Starts programs with posix_spawn, collects what they print, and waits for them or kills them.
 * RunProgram and SpawnProgram both go through Spawn, which sets up descriptors, signals and
 * session. RunProgram then reads two pipes until they close or the deadline passes, and reaps the
 * program itself. SpawnProgram returns at once, and its caller has to reap the pid, which
 * EndProgram does. Reaping goes through WaitStatus, which folds waitpid's answers into one number.
 */
#include "processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace morvel::emulators {
namespace {

// The pointers lead into the strings' own buffers, so `strings` must outlive them unchanged. The
// null at the end closes the list, as argv and envp require.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string Joined(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& arg : argv) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// posix_spawn with the file actions and attributes `options` asks for.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::vector<std::pair<int, int>>& descriptors, const std::string& directory,
            const std::string& logFile, bool newSession) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries out file actions in the order they are added, so a later one for the same
  // descriptor wins: an entry for 0 in `descriptors` replaces /dev/null.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Passing a descriptor for standard output turns off the log for both streams. Standard error
  // then stays ours unless it is listed too, as RunProgram does.
  const bool ownsOutput = std::any_of(descriptors.begin(), descriptors.end(),
                                      [](const auto& d) { return d.first == STDOUT_FILENO; });
  if (!ownsOutput) {
    const char* log = logFile.empty() ? "/dev/null" : logFile.c_str();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log, O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  for (const auto& [there, here] : descriptors)
    posix_spawn_file_actions_adddup2(&actions, here, there);
  // Comes after the log is opened, so a relative `logFile` is taken from our directory, while a
  // relative program path is taken from the new one.
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Blocked and ignored signals are inherited through exec. Without this reset, a child of a
  // process that ignores SIGTERM would ignore it as well.
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (newSession) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);

  // posix_spawn wants pointers to non-const characters, so it gets copies, which live until the
  // call returns.
  std::vector<std::string> args = argv;
  std::vector<std::string> envCopy = env;
  std::vector<char*> argp = PointersTo(args);
  std::vector<char*> envp = PointersTo(envCopy);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number instead of setting errno.
  if (error != 0) {
    throw EmulatorError("cannot start " + Joined(argv) + ": " + std::strerror(error));
  }
  return pid;
}

// Returns the exit status, -2 while the child runs (only possible with WNOHANG), or -1. A child
// ended by a signal and one already reaped both give -1, so callers cannot tell these apart.
int WaitStatus(pid_t pid, int options) {
  int raw = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &raw, options);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return -2;  // still running
  if (r < 0) return -1;   // reaped already
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

std::vector<std::string> EnvironmentWith(
    const std::vector<std::pair<std::string, std::string>>& set,
    const std::vector<std::string>& unset) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string name(entry.substr(0, entry.find('=')));
    // Names in `set` are dropped here and appended below, so that no name appears twice with two
    // values. A name in both lists ends up set.
    const bool replaced =
        std::any_of(set.begin(), set.end(), [&](const auto& pair) { return pair.first == name; });
    if (!replaced && std::find(unset.begin(), unset.end(), name) == unset.end()) {
      env.emplace_back(entry);
    }
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

std::optional<std::string> FindProgram(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = dirs.find(':');
    const std::string candidate = std::string(dirs.substr(0, colon)) + "/" + std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::string RequireProgram(std::string_view program, std::string_view package) {
  if (std::optional<std::string> found = FindProgram(program)) return *found;
  throw EmulatorError(std::string(program) + " is not installed (Debian package " +
                      std::string(package) + "); `make deps` installs it");
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         Deadline deadline) {
  int out[2];
  int err[2];
  // O_CLOEXEC keeps the pipes out of children that other threads start meanwhile. A stray copy of
  // a write end would keep the reading below from reaching its end.
  if (::pipe2(out, O_CLOEXEC) != 0) throw EmulatorError("pipe2 failed");
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw EmulatorError("pipe2 failed");
  }
  pid_t pid = -1;
  try {
    pid = Spawn(argv, env, {{STDOUT_FILENO, out[1]}, {STDERR_FILENO, err[1]}}, "", "", false);
  } catch (...) {
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    throw;
  }
  ::close(out[1]);
  ::close(err[1]);
  // Our copies of the write ends had to be closed by now, or read would never report the end of
  // the output.
  ProgramResult result;
  // Both pipes are watched at once: a program that fills one while we wait on the other would
  // block.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  bool late = false;
  while (open > 0) {
    // The time left is worked out anew each round, so steady output cannot stretch the deadline.
    // Errors other than EINTR are treated as being late.
    const int ready = ::poll(fds, 2, MillisLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      late = true;
      break;
    }
    for (pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      if (n > 0) {
        (p.fd == out[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(p.fd);
        // poll skips entries with a negative descriptor, and the closing loop below skips them
        // too.
        p.fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  if (late) {
    ::kill(pid, SIGKILL);
    // Reaped even after the kill, so that no zombie stays behind.
    WaitStatus(pid, 0);
    throw EmulatorError(Joined(argv) + " did not finish in time");
  }
  result.status = WaitStatus(pid, 0);
  return result;
}

pid_t SpawnProgram(const std::vector<std::string>& argv, const SpawnOptions& options) {
  return Spawn(argv, options.env, options.descriptors, options.directory, options.logFile,
               options.newSession);
}

std::string TailOf(const std::string& path, std::size_t most) {
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // With `most` 600, a file of 1000 bytes gives bytes 400 to 999. A file that cannot be opened
  // gives an empty string.
  return all.size() > most ? all.substr(all.size() - most) : all;
}

bool ProcessIsAsleep(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // "pid (name) S ...": the name may hold anything but the last ')'.
  const std::size_t name = stat.rfind(')');
  // For a process that is gone, the text is empty, no ')' is found and the answer is false.
  return name != std::string::npos && stat.compare(name + 1, 3, " S ") == 0;
}

void EndProgram(pid_t pid, Deadline deadline) {
  // To waitpid and kill, zero and negative numbers mean process groups or all processes, so they
  // must not get further.
  if (pid <= 0) return;
  while (WaitStatus(pid, WNOHANG) == -2) {
    if (Clock::now() >= deadline) {
      // A program started with `newSession` leads its own group, so the negative pid also reaches
      // the children it left there. Otherwise only the program itself is killed.
      if (::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      WaitStatus(pid, 0);
      return;
    }
    // A child's end cannot be waited for with a timeout by waitpid itself.
    std::this_thread::sleep_for(Millis(2));
  }
}

}  // namespace morvel::emulators
