#include "command_line.h"

#include "messages/visible_text.h"

namespace morvel {
namespace {

constexpr int kUsageStatus = 2;
constexpr std::string_view kVersion = "morvel 1.4\n";

std::string UsageLine(std::string_view program) {
  return "usage: " + std::string(program) + " [--help | --version]\n";
}

std::string Help(std::string_view program) {
  return UsageLine(program) +
         "The probability of a recession within twelve months, from three interest rates.\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n"
         "  --         end of options\n";
}

// The argument a refusal quotes may hold anything the shell can pass on: the
// message shows it, as every message does, without a control.
CommandLine Refused(std::string_view program, const std::string& why) {
  return {CommandLine::Action::Refuse,
          messages::VisibleText(std::string(program) + ": " + why) + "\n" + UsageLine(program),
          kUsageStatus};
}

}  // namespace

CommandLine ParseCommandLine(std::string_view program,
                             const std::vector<std::string_view>& arguments) {
  if (program.empty()) program = "morvel";
  // Read in order, as getopt does: --help and --version act where they stand.
  bool optionsEnded = false;
  for (const std::string_view argument : arguments) {
    if (!optionsEnded && argument == "--help")
      return {CommandLine::Action::Print, Help(program), 0};
    if (!optionsEnded && argument == "--version") {
      return {CommandLine::Action::Print, std::string(kVersion), 0};
    }
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      return Refused(program, "unknown option " + messages::Quoted(argument));
    } else {
      // The program takes no operands.
      return Refused(program, "unexpected argument " + messages::Quoted(argument));
    }
  }
  return {};
}

}  // namespace morvel
