// morvel: the probability of a recession within twelve months, from three
// interest rates typed at the console.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "console/console.h"
#include "console/terminal/terminal.h"
#include "dialogue/program.h"
#include "terminfo/entry.h"

// An exception that nothing catches ends the program as std::terminate does,
// by abort() (which puts the terminal back on its way, as every fatal signal
// does), without the C++ library's verbose handler first: that one names the
// exception's type through a demangler of some 40 KiB, which a static program
// would carry into the pages of every start for a message no user of the
// calculator could act on. Defined here, the library's own is never linked.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace {

// As when the dialogue cannot write a redirected standard output.
constexpr int kOutputErrorStatus = 255;

// 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : EIO;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// What the options ask for instead of the dialogue; its exit status.
int Answer(const morvel::CommandLine& line) {
  if (line.action == morvel::CommandLine::Action::Refuse) {
    WriteAll(STDERR_FILENO, line.text);
    return line.status;
  }
  if (const int error = WriteAll(STDOUT_FILENO, line.text); error != 0) {
    WriteAll(STDERR_FILENO,
             std::string("morvel: cannot write standard output: ") + std::strerror(error) + "\n");
    return kOutputErrorStatus;
  }
  return line.status;
}

}  // namespace

int main(int argc, char** argv) {
  // The options are read before the terminal is touched: help, the version
  // and a usage error leave its modes and its screen alone.
  if (argc > 1) {
    const morvel::CommandLine line =
        morvel::ParseCommandLine("morvel", std::vector<std::string_view>(argv + 1, argv + argc));
    if (line.action != morvel::CommandLine::Action::Run) return Answer(line);
  }
  // The terminal's entry, read from the database once: the terminal takes
  // from it the size it falls back on, the console its controls. The
  // terminal is put back as it was when these go out of scope.
  const char* type = std::getenv("TERM");
  morvel::console::Terminal terminal(morvel::terminfo::Entry::Load(type != nullptr ? type : ""));
  morvel::console::Console console(terminal);
  return morvel::dialogue::RunProgram(console);
}
