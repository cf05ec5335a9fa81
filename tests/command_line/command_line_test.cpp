// What each command line asks for: the dialogue, a text on standard output,
// or a usage error on standard error.

#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace morvel {
namespace {

using Action = CommandLine::Action;

constexpr std::string_view kUsage = "usage: morvel [--help | --version]\n";
const std::string kLongArgument(5000, 'a');

TEST(CommandLine, EachArgumentListHasOneAnswer) {
  const struct {
    std::vector<std::string_view> arguments;
    Action action;
    int status;
    std::string firstLine;  // of the text; empty for the dialogue
  } cases[] = {
      {{}, Action::Run, 0, ""},
      {{"--"}, Action::Run, 0, ""},
      {{"--version"}, Action::Print, 0, "morvel 1.4"},
      {{"--", "--version"}, Action::Refuse, 2, "morvel: unexpected argument '--version'"},
      {{"--help"}, Action::Print, 0, "usage: morvel [--help | --version]"},
      // Read in order: an option acts where it stands, as getopt's do.
      {{"--help", "--bogus"}, Action::Print, 0, "usage: morvel [--help | --version]"},
      {{"--version", "--help"}, Action::Print, 0, "morvel 1.4"},
      {{"--bogus", "--help"}, Action::Refuse, 2, "morvel: unknown option '--bogus'"},
      // Only the long names, in full: no short forms, no abbreviations, no values.
      {{"-h"}, Action::Refuse, 2, "morvel: unknown option '-h'"},
      {{"-V"}, Action::Refuse, 2, "morvel: unknown option '-V'"},
      {{"--vers"}, Action::Refuse, 2, "morvel: unknown option '--vers'"},
      {{"--help=all"}, Action::Refuse, 2, "morvel: unknown option '--help=all'"},
      {{"-x", "foo"}, Action::Refuse, 2, "morvel: unknown option '-x'"},
      {{"---"}, Action::Refuse, 2, "morvel: unknown option '---'"},
      // No operands either, "-" (standard input, for many commands) among them.
      {{"rates.txt"}, Action::Refuse, 2, "morvel: unexpected argument 'rates.txt'"},
      {{"-"}, Action::Refuse, 2, "morvel: unexpected argument '-'"},
      {{""}, Action::Refuse, 2, "morvel: unexpected argument ''"},
      {{"--", "--"}, Action::Refuse, 2, "morvel: unexpected argument '--'"},
      // What the shell passes on may hold anything: no control reaches the
      // terminal, and a long argument is cut in its middle.
      {{"\x1b[31mX\x1b[?25l"},
       Action::Refuse,
       2,
       "morvel: unexpected argument '\\x1b[31mX\\x1b[?25l'"},
      {{"--\n\xff"}, Action::Refuse, 2, "morvel: unknown option '--\\n\\xff'"},
      {{kLongArgument},
       Action::Refuse,
       2,
       "morvel: unexpected argument '" + std::string(98, 'a') + "..." + std::string(99, 'a') + "'"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (std::string_view a : c.arguments) shown += "[" + std::string(a) + "]";
    SCOPED_TRACE(shown);
    const CommandLine line = ParseCommandLine("morvel", c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.status, c.status);
    EXPECT_EQ(line.text.substr(0, line.text.find('\n')), c.firstLine);
    if (c.action == Action::Refuse) {
      // The reason, then the usage line, as the last line.
      ASSERT_GE(line.text.size(), kUsage.size());
      EXPECT_EQ(line.text.substr(line.text.size() - kUsage.size()), kUsage);
    }
    if (!line.text.empty()) {
      EXPECT_EQ(line.text.back(), '\n');
    }
  }
}

TEST(CommandLine, HelpHasTheUsageAndOneLinePerOption) {
  const std::string help = ParseCommandLine("morvel", {"--help"}).text;
  EXPECT_EQ(help.rfind(kUsage, 0), 0u) << help;
  for (const std::string_view option : {"--help", "--version", "--"}) {
    const std::string line = "\n  " + std::string(option) + " ";
    const std::size_t at = help.find(line);
    ASSERT_NE(at, std::string::npos) << option << " missing from\n" << help;
    EXPECT_EQ(help.find(line, at + 1), std::string::npos) << option << " twice";
  }
}

}  // namespace
}  // namespace morvel
