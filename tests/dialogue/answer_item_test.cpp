/*
 * Checks how TakeItem gets a single answer out of a typed line. One parameterized test compares
 * its result with the expected item, over groups of empty, unquoted, quoted and rejected lines. A
 * rejected line gives nullopt, which stays distinct from an accepted but empty item.
 */
#include "dialogue/answer_item.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace morvel::dialogue {
namespace {

struct ItemCase {
  const char* line;
  std::optional<std::string> item;  // nullopt: "Redo from start"
};

// GoogleTest finds this by argument-dependent lookup; the brackets make leading and trailing
// spaces visible in a failure.
void PrintTo(const ItemCase& c, std::ostream* os) { *os << "line [" << c.line << "]"; }

class TakeItemTest : public testing::TestWithParam<ItemCase> {};

TEST_P(TakeItemTest, TakesTheItem) { EXPECT_EQ(TakeItem(GetParam().line), GetParam().item); }

INSTANTIATE_TEST_SUITE_P(EmptyItems, TakeItemTest,
                         testing::Values(ItemCase{"", ""}, ItemCase{"   ", ""},
                                         ItemCase{"\"\"", ""}, ItemCase{"  \"\"  ", ""},
                                         ItemCase{"\"", ""}));

INSTANTIATE_TEST_SUITE_P(UnquotedItems, TakeItemTest,
                         testing::Values(ItemCase{"  4.5  ", "4.5"}, ItemCase{"abc def", "abc def"},
                                         ItemCase{"ab\"c", "ab\"c"}, ItemCase{"Yes", "Yes"},
                                         // only spaces are trimmed; a tab belongs to the item
                                         ItemCase{"\t4.5\t", "\t4.5\t"}));

// The end of the line closes an open quote, so "abc with two trailing spaces keeps both of them.
INSTANTIATE_TEST_SUITE_P(QuotedItems, TakeItemTest,
                         testing::Values(ItemCase{"\"  a,b  \"", "  a,b  "},
                                         ItemCase{"\"abc", "abc"}, ItemCase{"\"abc  ", "abc  "},
                                         ItemCase{"  \"x\"   ", "x"}, ItemCase{"\"a,b", "a,b"}));

// A doubled quote is no escape, and a quote inside an unquoted item does not shield a comma: ab"c
// passes above, ab"c,d fails here.
INSTANTIATE_TEST_SUITE_P(
    RejectedLines, TakeItemTest,
    testing::Values(ItemCase{"1,2", std::nullopt}, ItemCase{"abc,", std::nullopt},
                    ItemCase{",", std::nullopt}, ItemCase{"  ,  ", std::nullopt},
                    ItemCase{"\"abc\" x", std::nullopt}, ItemCase{"\"a\",\"b\"", std::nullopt},
                    ItemCase{"\"a\"\"b\"", std::nullopt}, ItemCase{"ab\"c,d", std::nullopt}));

}  // namespace
}  // namespace morvel::dialogue
