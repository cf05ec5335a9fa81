#pragma once

// Running morvel-history as a script does: its input at end of file, its
// standard output and error each caught in a file of the test's own.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "series_fixture.h"

namespace morvel::history::testing {

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The command run with `arguments`, its files kept in `scratch`; standard
// output goes to `output` instead when one is named (/dev/full, say), or into
// a pipe when `intoPipe` is set.
inline CommandResult RunHistory(const ScratchDirectory& scratch,
                                const std::vector<std::string>& arguments,
                                const std::string& output = {}, bool intoPipe = false) {
  const std::string out = output.empty() ? scratch.Path("stdout") : output;
  const std::string err = scratch.Path("stderr");
  std::vector<std::string> words{MORVEL_HISTORY_BINARY_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipeEnds[2] = {-1, -1};
  if (intoPipe && pipe(pipeEnds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int o = intoPipe ? pipeEnds[1] : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (intoPipe) close(pipeEnds[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  CommandResult result;
  if (intoPipe) {
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
      result.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (output.empty() && !intoPipe) result.out = Slurp(out);
  result.err = Slurp(err);
  return result;
}

}  // namespace morvel::history::testing
