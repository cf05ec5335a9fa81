/*
 * Checks which $<...> marks WithoutPadding strips from a control string.
 */
#include "terminfo/padding.h"

#include <gtest/gtest.h>

namespace morvel::terminfo {
namespace {

TEST(TerminfoPadding, IsDroppedAndNothingElse) {
  EXPECT_EQ(WithoutPadding("\x1b[H\x1b[J$<50>"), "\x1b[H\x1b[J");
  EXPECT_EQ(WithoutPadding("$<2*/>\x1b[K$<3.5>"), "\x1b[K");
  // Without a number or the closing bracket, the mark stays as text.
  EXPECT_EQ(WithoutPadding("cost $5 $<x> $<"), "cost $5 $<x> $<");
}

}  // namespace
}  // namespace morvel::terminfo
