// NO_COLOR set and not empty: the first screen in the terminal's own colours,
// as on a terminal without colours, with the label row in reverse video;
// everything else as usual. Checked in every terminal the recording is
// replayed into.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "emulators_agree.h"

namespace morvel::e2e {
namespace {

// An SGR that sets a foreground or background colour.
const std::regex kColourSetting(R"(\x1b\[([0-9;]*;)?(3[0-9]|4[0-9]|9[0-7]|10[0-7])(;[0-9;]*)?m)");

struct Looks {
  int coloured = 0;  // cells with a colour of their own
  int reversed = 0;  // cells in reverse video
  int cells = 0;
};

Looks LooksOfRows(const PtySession& session, int first, int last) {
  Looks looks;
  const std::vector<CellLook> cells = session.Cells();
  for (int row = first; row <= last; ++row) {
    for (int column = 0; column < session.Columns(); ++column) {
      const CellLook& cell = cells[static_cast<std::size_t>(row * session.Columns() + column)];
      ++looks.cells;
      if (cell.foreground != -1 || cell.background != -1) ++looks.coloured;
      if (cell.reverse) ++looks.reversed;
    }
  }
  return looks;
}

class NoColour : public ::testing::TestWithParam<std::string> {};

TEST_P(NoColour, FirstScreenInTheTerminalsOwnColoursLabelRowReversed) {
  SessionOptions options;
  options.environment = {{"TERM", GetParam()}, {"NO_COLOR", "1"}};
  auto session = StartMorvel(options);
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  ASSERT_TRUE(session->WaitQuiet(Millis(100)));
  ExpectBanner(*session);
  const Looks screen = LooksOfRows(*session, 0, 24);
  EXPECT_EQ(screen.coloured, 0) << "cells with a colour";
  EXPECT_EQ(screen.reversed, 0) << "cells in reverse video";

  session->Type("<c-t>");
  ASSERT_TRUE(session->WaitFor([&] { return session->Row(24).rfind("1", 0) == 0; }))
      << session->Dump();
  ASSERT_TRUE(session->WaitQuiet(Millis(100)));
  const Looks text = LooksOfRows(*session, 0, 23);
  const Looks labels = LooksOfRows(*session, 24, 24);
  EXPECT_EQ(text.coloured + labels.coloured, 0) << "cells with a colour";
  EXPECT_EQ(text.reversed, 0) << "text in reverse video";
  EXPECT_GT(labels.reversed, 0) << "the label row is not in reverse video\n" << session->Dump();
  EXPECT_FALSE(std::regex_search(session->Transcript(), kColourSetting)) << "a colour was set";
  ExpectEmulatorsAgree(*session);
}

INSTANTIATE_TEST_SUITE_P(E2e, NoColour, ::testing::ValuesIn(kRecordingTerms), [](const auto& p) {
  std::string name = p.param;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
});

// Set but empty, NO_COLOR asks for nothing: grey on black as usual.
TEST(NoColour, EmptyIsAsUnset) {
  SessionOptions options;
  options.environment = {{"NO_COLOR", ""}};
  auto session = StartMorvel(options);
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  ASSERT_TRUE(session->WaitQuiet(Millis(100)));
  const Looks screen = LooksOfRows(*session, 0, 24);
  EXPECT_EQ(screen.coloured, screen.cells) << "cells in the terminal's own colours";
  EXPECT_TRUE(std::regex_search(session->Transcript(), kColourSetting));
}

}  // namespace
}  // namespace morvel::e2e
