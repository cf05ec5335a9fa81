// A typed line on its way to the stored value, as AskNumber takes it: the
// item rules, the number conversion and the 32-bit store together.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialogue/answer_item.h"
#include "dialogue/number_conversion.h"
#include "fault/fault.h"

namespace morvel::dialogue {
namespace {

constexpr FaultKind kMismatch = FaultKind::TypeMismatch;
constexpr FaultKind kOverflow = FaultKind::Overflow;

// What AskNumber makes of a typed line: the item, its number, the 32-bit
// store. nullopt: the line is asked again.
TEST(AskNumberEntries, FromLineToStoredValue) {
  struct Entry {
    const char* line;
    std::optional<float> stored;
  };
  const Entry entries[] = {
      {"4,5", std::nullopt}, {"&H10", 16.0f},      {"1e2", 100.0f},     {"12abc", 12.0f},
      {"abc", 0.0f},         {"1E-50", 0.0f},      {"  4.55  ", 4.55f}, {"\"  a,b  \"", 0.0f},
      {"-1.5", -1.5f},       {"3.4E+38", 3.4e38f},
  };
  for (const Entry& entry : entries) {
    const std::optional<std::string> item = TakeItem(entry.line);
    ASSERT_EQ(item.has_value(), entry.stored.has_value()) << entry.line;
    if (item) {
      EXPECT_EQ(StoreEntry(ConvertToNumber(*item)), *entry.stored) << entry.line;
    }
  }
}

TEST(AskNumberEntries, FaultsOfTypedLines) {
  struct Entry {
    const char* line;
    FaultKind kind;
  };
  for (const Entry& entry :
       {Entry{"4.5 %", kMismatch}, Entry{"1E309", kOverflow}, Entry{"1E39", kOverflow}}) {
    const std::optional<std::string> item = TakeItem(entry.line);
    ASSERT_TRUE(item) << entry.line;
    try {
      StoreEntry(ConvertToNumber(*item));
      ADD_FAILURE() << entry.line;
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.kind(), entry.kind) << entry.line;
    }
  }
}

}  // namespace
}  // namespace morvel::dialogue
