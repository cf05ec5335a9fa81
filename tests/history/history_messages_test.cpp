// What morvel-history says of input that holds controls, as the terminal
// shows it: each control as an escape that reads back to it, nothing acted
// on (no colour, no hidden cursor, no title, no bell), and a long value cut
// in its middle.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history_run.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::ConstantCsv;
using testing::Date;
using testing::ScratchDirectory;

TEST(HistoryMessages, ShowTheControlsOfWhatCameFromOutsideWithoutActingOnThem) {
  ScratchDirectory scratch;
  const Day start = Date("2024-01-01");
  const Day end = Date("2024-06-28");
  const std::string bill = scratch.Write("bill.csv", ConstantCsv(start, end, "4.55"));
  const std::string bond = scratch.Write("bond.csv", ConstantCsv(start, end, "4.95"));
  const std::string funds = scratch.Write("funds.csv", ConstantCsv(start, end, "5"));
  const std::string hidingField =
      scratch.Write("hiding.csv", "DATE,FUNDS\n2024-01-02,5\n2024-01-03,\x1b[?25l\n");
  const std::string redName = scratch.Path("bill\x1b[31m.csv");
  const std::string longName = scratch.Path(std::string(250, 'n') + ".csv");
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{"--from", "\x1b]0;x\a", bill, bond, funds},
       2,
       "morvel-history: '\\x1b]0;x\\a' is not a date (YYYY-MM-DD) for --from"},
      {{"--bogus\xff\x9b", bill, bond, funds},
       2,
       "morvel-history: unknown option '--bogus\\xff\\x9b'"},
      {{redName, bond, funds},
       1,
       "morvel-history: " + scratch.Path("bill\\x1b[31m.csv") +
           ": cannot read: No such file or directory"},
      {{bill, bond, hidingField},
       1,
       "morvel-history: " + hidingField + ":3: \"\\x1b[?25l\" is not a number"},
      // Its start and its end, 200 characters in all.
      {{bill, longName, funds},
       1,
       "morvel-history: " + longName.substr(0, 98) + "..." + longName.substr(longName.size() - 99) +
           ": cannot read: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto session = testing::StartHistory(c.arguments, 10, 400);
    const auto status = session->WaitExit();
    ASSERT_TRUE(status && status->ExitedWith(c.status)) << session->Dump();
    EXPECT_EQ(session->Row(0), c.message) << session->Dump();
    EXPECT_EQ(session->Transcript().find('\x1b'), std::string::npos);
    EXPECT_EQ(session->Bells(), 0);
    EXPECT_TRUE(session->CursorVisible());
    for (const e2e::CellLook& cell : session->Cells()) ASSERT_EQ(cell.foreground, -1);
  }
}

}  // namespace
}  // namespace morvel::history
