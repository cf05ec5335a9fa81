// What the calculator says of what came from outside, as the terminal shows
// it: an argument's controls, and a terminal type's, as escapes that read
// back to them, nothing of them acted on, and a long type cut in its middle
// rather than filling the screen.

#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace morvel::e2e {
namespace {

TEST(Messages, AnArgumentsControlsAreShownNotActedOn) {
  SessionOptions options;
  options.arguments = {"\x1b[31mX\x1b[?25l"};
  auto session = StartMorvel(options);
  const auto status = session->WaitExit();
  ASSERT_TRUE(status && status->ExitedWith(2)) << session->Dump();
  EXPECT_EQ(session->Row(0), "morvel: unexpected argument '\\x1b[31mX\\x1b[?25l'");
  EXPECT_EQ(session->Row(1), "usage: morvel [--help | --version]");
  EXPECT_TRUE(session->CursorVisible());
  for (const CellLook& cell : session->Cells()) ASSERT_EQ(cell.foreground, -1);
  EXPECT_EQ(session->Transcript().find('\x1b'), std::string::npos);
}

TEST(Messages, AnUnknownTerminalTypeIsShownVisiblyInFourRowsAtMost) {
  // A window title, a bell, and ten thousand characters more.
  const std::string type = "\x1b]0;x\a" + std::string(10000, 'x');
  SessionOptions options;
  options.environment = {{"TERM", type}};
  auto session = StartMorvel(options);
  ASSERT_TRUE(session->WaitForText(kBillQuestion)) << session->Dump();
  session->Type("<c-c>");
  const auto status = HitAnyKey(*session);
  ASSERT_TRUE(status && status->ExitedWith(0)) << session->Dump();
  // The type's first 98 characters as shown, "...", its last 99.
  const std::string notice = "morvel: terminal type '\\x1b]0;x\\a" + std::string(88, 'x') + "..." +
                             std::string(99, 'x') + "' is unknown; using plain line mode";
  EXPECT_EQ(session->Row(0) + session->Row(1) + session->Row(2) + session->Row(3), notice)
      << session->Dump();
  EXPECT_EQ(session->Transcript().find('\x1b'), std::string::npos);
  EXPECT_EQ(session->Bells(), 0);
}

}  // namespace
}  // namespace morvel::e2e
