// The options of the real binary in a pseudo-terminal: --help and --version
// print and exit 0, anything else is refused on standard error with exit
// status 2. None of them writes an escape sequence or changes the terminal's
// modes: the dialogue's screen is never started.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace morvel::e2e {
namespace {

constexpr char kUsageLine[] = "usage: morvel [--help | --version]\n";

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "morvel_e2e_options_" + std::to_string(::getpid()) + "_" + name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What a terminal shows of text written to it in its own modes (ONLCR).
std::string AsTheTerminalGetsIt(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct Finished {
  ExitStatus status;
  std::string terminal;  // every byte the terminal received
  std::string error;     // standard error, kept apart from the terminal
  std::string output;    // standard output, when redirected to a file
};

Finished RunWith(const std::vector<std::string>& arguments, bool outputToFile) {
  const std::string errorPath = TempPath("stderr");
  const int errorFd = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(errorFd, 0);
  SessionOptions options;
  options.arguments = arguments;
  options.passedDescriptors = {{STDERR_FILENO, errorFd}};
  if (outputToFile) options.stdoutFile = TempPath("stdout");
  auto session = StartMorvel(options);
  const auto status = session->WaitExit();
  ::close(errorFd);
  Finished run;
  EXPECT_TRUE(status) << "did not end\n" << session->Dump();
  if (status) run.status = *status;
  run.terminal = session->Transcript();
  run.error = ReadFile(errorPath);
  if (outputToFile) run.output = ReadFile(*options.stdoutFile);
  EXPECT_TRUE(SameTermios(session->TermiosAtStart(), session->TermiosNow()))
      << DescribeTermiosDifference(session->TermiosAtStart(), session->TermiosNow());
  ::unlink(errorPath.c_str());
  if (outputToFile) ::unlink(options.stdoutFile->c_str());
  return run;
}

std::string Shown(const std::vector<std::string>& arguments) {
  std::string text = "morvel";
  for (const std::string& a : arguments) text += " '" + a + "'";
  return text;
}

TEST(Options, VersionAndHelpPrintAndExitZero) {
  for (const bool toFile : {false, true}) {
    SCOPED_TRACE(toFile ? "standard output to a file" : "standard output on the terminal");
    const Finished version = RunWith({"--version"}, toFile);
    EXPECT_TRUE(version.status.ExitedWith(0)) << version.status.Describe();
    const Finished help = RunWith({"--help"}, toFile);
    EXPECT_TRUE(help.status.ExitedWith(0)) << help.status.Describe();
    EXPECT_EQ(version.error, "");
    EXPECT_EQ(help.error, "");

    const std::string versionText = toFile ? version.output : version.terminal;
    const std::string helpText = toFile ? help.output : help.terminal;
    EXPECT_EQ(versionText, toFile ? "morvel 1.4\n" : "morvel 1.4\r\n");
    const std::string usage = toFile ? kUsageLine : AsTheTerminalGetsIt(kUsageLine);
    EXPECT_EQ(helpText.rfind(usage, 0), 0u) << helpText;
    for (const char* option : {"--help", "--version", "--"}) {
      EXPECT_NE(helpText.find(std::string("\n  ") + option + " "), std::string::npos)
          << option << " is not explained in\n"
          << helpText;
    }
    if (toFile) {
      EXPECT_EQ(version.terminal, "") << "the terminal got bytes";
      EXPECT_EQ(help.terminal, "") << "the terminal got bytes";
    }
    // Plain text: nothing of the dialogue's screen, no control sequence.
    EXPECT_EQ(helpText.find('\x1b'), std::string::npos) << helpText;
    EXPECT_EQ(helpText.find(kBillQuestion), std::string::npos) << helpText;
  }
}

TEST(Options, AnythingElseIsAUsageErrorThatLeavesTheTerminalAlone) {
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{"--bogus"}, "morvel: unknown option '--bogus'\n"},
      {{"-x", "foo"}, "morvel: unknown option '-x'\n"},
      {{"-h"}, "morvel: unknown option '-h'\n"},
      {{"-V"}, "morvel: unknown option '-V'\n"},
      {{"rates"}, "morvel: unexpected argument 'rates'\n"},
      {{"--", "--help"}, "morvel: unexpected argument '--help'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    const Finished run = RunWith(c.arguments, false);
    EXPECT_TRUE(run.status.ExitedWith(2)) << run.status.Describe();
    EXPECT_EQ(run.error, c.reason + kUsageLine);
    EXPECT_EQ(run.terminal, "") << "the terminal got bytes";
  }
}

// "--" alone ends the options and starts the dialogue as no argument does.
TEST(Options, DoubleDashAloneStartsTheDialogue) {
  SessionOptions options;
  options.arguments = {"--"};
  auto session = StartMorvel(options);
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  ExpectBanner(*session);
  session->Type("<c-c>");
  const auto status = HitAnyKey(*session);
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
}

}  // namespace
}  // namespace morvel::e2e
