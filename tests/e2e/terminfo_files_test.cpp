// What a TERMINFO directory may hold in the place of a terminal type's entry
// that is no entry: a FIFO, or a directory. The start does not wait on it: it
// goes on as if the file were missing, to the system's entry after it, or to
// the plain line mode where there is none.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"

namespace morvel::e2e {
namespace {

class OddEntryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/morvel_odd_terminfo_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::filesystem::create_directories(directory_ / "x");
    std::filesystem::create_directories(directory_ / "m");
    std::filesystem::create_directories(directory_ / "s" / "screen-256color");
    ASSERT_EQ(mkfifo((directory_ / "x" / "xterm-256color").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((directory_ / "m" / "morvel-nowhere").c_str(), 0600), 0);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::unique_ptr<PtySession> StartUnder(const std::string& term) {
    SessionOptions options;
    options.environment = {{"TERM", term}, {"TERMINFO", directory_.string()}};
    return StartMorvel(std::move(options));
  }

  std::filesystem::path directory_;
};

// The system has an entry of the name: the program draws its screen with it
// and goes through a pass as anywhere else.
TEST_F(OddEntryFiles, AreGoneByForTheSystemsEntry) {
  for (const char* term : {"xterm-256color", "screen-256color"}) {
    SCOPED_TRACE(term);
    auto session = StartUnder(term);
    ASSERT_TRUE(AwaitFirstQuestion(*session)) << "the start waits on the odd file";
    ExpectBanner(*session);
    session->Type("<enter><enter><enter>");
    ASSERT_TRUE(AwaitPrompt(*session, 21, kAgainQuestion));
    session->Type("n<enter>");
    const auto status = session->WaitExit();
    ASSERT_TRUE(status) << session->Dump();
    EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  }
}

// No entry anywhere but the FIFO: the type is unknown, and said so, and the
// dialogue comes line by line.
TEST_F(OddEntryFiles, LeaveATypeKnownNowhereUnknown) {
  auto session = StartUnder("morvel-nowhere");
  ASSERT_TRUE(session->WaitForText(kBillQuestion)) << "the start waits on the FIFO\n"
                                                   << session->Dump();
  EXPECT_TRUE(session->WaitForText("'morvel-nowhere'")) << session->Dump();
}

}  // namespace
}  // namespace morvel::e2e
