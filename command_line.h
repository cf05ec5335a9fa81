#pragma once

// The command line: the two options a Debian user expects of any command, and
// nothing else. Read before the terminal is touched, so that asking for help
// or making a typing mistake changes nothing on the screen.

#include <string>
#include <string_view>
#include <vector>

namespace morvel {

struct CommandLine {
  enum class Action {
    Run,     // no argument, or "--" alone: the dialogue
    Print,   // --help, --version: `text` on standard output, status 0
    Refuse,  // anything else: `text`, with the usage, on standard error, status 2
  };
  Action action = Action::Run;
  // What is printed, with its final line end.
  std::string text;
  int status = 0;
};

// `arguments` are those after the program's name; `program` is that name, as
// the messages show it.
CommandLine ParseCommandLine(std::string_view program,
                             const std::vector<std::string_view>& arguments);

}  // namespace morvel
