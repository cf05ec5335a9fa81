// The key-name language that the end-to-end tests are written in.

#include "key_names.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace morvel::e2e {
namespace {

TEST(KeyNames, SplitsIntoKeystrokes) {
  struct Row {
    std::string keys;
    std::vector<std::string> split;
  };
  const std::vector<Row> rows = {
      {"4.5<enter>", {"4", ".", "5", "\r"}},
      {"<c-left><c-c><c-t>", {"\x1b[1;5D", "\x03", "\x14"}},
      {"<home><ins><del><f1><bs>", {"\x1b[H", "\x1b[2~", "\x1b[3~", "\x1bOP", "\x7f"}},
      // A "<" that opens no name is itself; "<lt>" is one on purpose.
      {"a < b", {"a", " ", "<", " ", "b"}},
      {"<lt>up>", {"<", "u", "p", ">"}},
      {"<>", {"<", ">"}},
      // One character in UTF-8 is one key.
      {"\xc3\xa9x", {"\xc3\xa9", "x"}},
  };
  for (const Row& row : rows) EXPECT_EQ(SplitKeys(row.keys), row.split) << row.keys;
}

TEST(KeyNames, UnknownNameIsAnError) {
  EXPECT_THROW(SplitKeys("<hom>"), std::invalid_argument);
  EXPECT_THROW(SplitKeys("<c-1>"), std::invalid_argument);
}

}  // namespace
}  // namespace morvel::e2e
