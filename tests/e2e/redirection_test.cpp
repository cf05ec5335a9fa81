// Standard output to a file and standard input from a file or a pipe: the
// file gets the dialogue with CR LF line ends and no escape sequences, and a
// redirected keyboard is read to its end before the first answer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "e2e_support.h"

namespace morvel::e2e {
namespace {

std::string TempPath(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string file = "morvel_e2e_" + std::to_string(::getpid()) + "_" + info->test_suite_name() +
                     "_" + info->name() + "_" + name;
  for (char& c : file) {
    if (c == '/') c = '_';  // parameterised tests' names
  }
  return ::testing::TempDir() + file;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Waits until the file holds `text` somewhere past `from`; the program writes
// each item as it goes, so a question is in the file before its answer is
// read.
bool WaitForFileText(const std::string& path, const std::string& text, std::size_t from = 0,
                     Millis deadline = PtySession::kDefaultDeadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < until) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() > from && bytes.find(text, from) != std::string::npos) return true;
    std::this_thread::sleep_for(Millis(10));
  }
  return false;
}

// The banner as the file holds it, with the address that the file shows.
std::string BannerBytes(const std::string& file) {
  const std::string lead = " GET 13 WEEK MOVING AVERAGES AT ";
  const std::size_t at = file.find(lead);
  const std::string addressLine =
      at == std::string::npos ? "(no address line)" : file.substr(at, file.find("\r\n", at) - at);
  EXPECT_TRUE(std::regex_match(addressLine, kAddressLine)) << addressLine;
  std::string banner;
  for (std::size_t i = 0; i < kBannerExceptAddress.size(); ++i) {
    banner += (static_cast<int>(i) == kAddressRow ? addressLine : kBannerExceptAddress[i]) + "\r\n";
  }
  return banner;
}

// Escapes control bytes so that a failed comparison of file bytes is legible.
std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\n";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TEST(Redirection, OutputToAFileGetsTheDialogueWithCrLf) {
  SessionOptions options;
  options.stdoutFile = TempPath("out");
  auto session = StartMorvel(options);
  const std::string& out = *options.stdoutFile;

  ASSERT_TRUE(WaitForFileText(out, Question(kBillQuestion, "4.55"))) << Visible(ReadFile(out));
  // The line being edited is drawn on the terminal; the file gets it on
  // Enter.
  session->Type("4.55");
  EXPECT_TRUE(session->WaitForText("4.55")) << session->Dump();
  EXPECT_EQ(ReadFile(out).find("? 4.55"), std::string::npos)
      << "the unfinished line is in the file";
  session->Type("<enter>");
  ASSERT_TRUE(WaitForFileText(out, Question(kBondQuestion, "4.95"))) << Visible(ReadFile(out));
  session->Type("<enter>");
  ASSERT_TRUE(WaitForFileText(out, Question(kFundsQuestion, "5"))) << Visible(ReadFile(out));
  session->Type("<enter>");
  ASSERT_TRUE(WaitForFileText(out, kAgainQuestion)) << Visible(ReadFile(out));
  session->Type("n<enter>");
  const auto status = session->WaitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();

  const std::string file = ReadFile(out);
  const std::string expected = BannerBytes(file) + "\r\n" + Question(kBillQuestion, "4.55") +
                               "4.55\r\n" + Question(kBondQuestion, "4.95") + "\r\n" +
                               Question(kFundsQuestion, "5") + "\r\n" + "\r\n" + ReportA(" 49.36") +
                               "\r\n" + "\r\n" + ReportB(" 23.45") + "\r\n" + "\r\n" +
                               kAgainQuestion + "n\r\n";
  EXPECT_EQ(Visible(file), Visible(expected));
  EXPECT_EQ(file.find('\x1b'), std::string::npos) << "an escape sequence in the file";
  ::unlink(out.c_str());
}

TEST(Redirection, FaultWithOutputRedirectedDoesNotWaitForAKey) {
  SessionOptions options;
  options.stdoutFile = TempPath("out");
  auto session = StartMorvel(options);
  const std::string& out = *options.stdoutFile;
  ASSERT_TRUE(WaitForFileText(out, Question(kBillQuestion, "4.55"))) << Visible(ReadFile(out));
  session->Type("4.5 %<enter>");
  // No "Hit any key" step: the output is not the terminal.
  const auto status = session->WaitExit();
  ASSERT_TRUE(status) << "waited for a key\n" << session->Dump();
  EXPECT_TRUE(status->ExitedWith(255)) << status->Describe();

  const std::string file = ReadFile(out);
  const std::string tail = Question(kBillQuestion, "4.55") + "4.5 %\r\n\r\n";
  const std::size_t at = file.find(tail);
  ASSERT_NE(at, std::string::npos) << Visible(file);
  const std::string report = file.substr(at + tail.size());
  ASSERT_GE(report.size(), 2u) << Visible(file);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n") << Visible(file);
  EXPECT_TRUE(std::regex_match(report.substr(0, report.size() - 2), FaultLine("Type mismatch")))
      << Visible(report);
  ::unlink(out.c_str());
}

// A redirected keyboard is read to its end by the discarding of keys typed
// ahead before the first question's default, and the program ends as at its
// normal end: right after the question's text, status 0, no "Hit any key".
class InputRedirected : public ::testing::TestWithParam<bool> {};

TEST_P(InputRedirected, EndsRightAfterTheFirstQuestionsText) {
  const bool viaPipe = GetParam();
  const std::string answers = "5\r\n4.5\r\n5.25\r\nn\r\n";
  SessionOptions options;
  if (viaPipe) {
    options.stdinPipe = true;
  } else {
    options.stdinFile = TempPath("in");
    WriteFile(*options.stdinFile, answers);
  }
  auto session = StartMorvel(options);
  if (viaPipe) {
    session->WriteStdin(answers);
    session->CloseStdin();
  }
  const auto status = session->WaitExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  ExpectBanner(*session);
  EXPECT_EQ(session->Row(12), "");
  EXPECT_EQ(session->Row(13), kBillQuestion) << session->Dump();
  EXPECT_EQ(session->Row(14), "") << session->Dump();
  EXPECT_TRUE(SameTermios(session->TermiosAtStart(), session->TermiosNow()))
      << DescribeTermiosDifference(session->TermiosAtStart(), session->TermiosNow());
  if (options.stdinFile) ::unlink(options.stdinFile->c_str());
}

INSTANTIATE_TEST_SUITE_P(E2e, InputRedirected, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Pipe" : "File"; });

// A keyboard on a pipe that stays open: what was written is on the screen
// while the program waits for the pipe to end.
TEST(Redirection, ScreenIsUpToDateWhileAPipedKeyboardIsAwaited) {
  SessionOptions options;
  options.stdinPipe = true;
  auto session = StartMorvel(options);
  ASSERT_TRUE(session->WaitForRowText(13, kBillQuestion)) << session->Dump();
  ExpectBanner(*session);
  EXPECT_FALSE(session->Ended()) << "the pipe has not ended yet";
  session->WriteStdin("5\r\n");
  session->CloseStdin();
  const auto status = session->WaitExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
}

TEST(Redirection, BothRedirectedFileHoldsBannerAndFirstQuestion) {
  SessionOptions options;
  options.stdinFile = TempPath("in");
  options.stdoutFile = TempPath("out");
  WriteFile(*options.stdinFile, "5\r\n4.5\r\n");
  auto session = StartMorvel(options);
  const auto status = session->WaitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  const std::string file = ReadFile(*options.stdoutFile);
  EXPECT_EQ(Visible(file), Visible(BannerBytes(file) + "\r\n" + kBillQuestion));
  ::unlink(options.stdinFile->c_str());
  ::unlink(options.stdoutFile->c_str());
}

}  // namespace
}  // namespace morvel::e2e
