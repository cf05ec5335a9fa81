// The program reads the terminfo database itself. ncurses' own library reads
// the same files for every other program, so it is the reference: every
// entry the system has, and every capability of each, must come out as the
// library has them, on the system's entries and on entries made with tic.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "terminfo/entry.h"
#include "terminfo/names.h"
#include "tests/terminfo/library.h"

namespace morvel::terminfo {
namespace {

using testing::LibraryEntry;
using testing::SystemEntryNames;

std::optional<std::string> OurString(const Entry& entry, const std::string& capname) {
  const std::optional<std::string_view> value = entry.String(capname);
  if (!value) return std::nullopt;
  return std::string(*value);
}

// The entry's extended capabilities, by kind, as the library lists them.
struct ExtendedNames {
  std::vector<std::string> flags, numbers, strings;
};

ExtendedNames LibraryExtendedNames() {
  ExtendedNames names;
  const TERMTYPE& type = cur_term->type;
  std::size_t i = 0;
  for (; i < type.ext_Booleans; ++i) names.flags.push_back(type.ext_Names[i]);
  for (; i < type.ext_Booleans + type.ext_Numbers; ++i) names.numbers.push_back(type.ext_Names[i]);
  for (; i < static_cast<std::size_t>(type.ext_Booleans + type.ext_Numbers + type.ext_Strings);
       ++i) {
    names.strings.push_back(type.ext_Names[i]);
  }
  return names;
}

// Everything the library knows of the entry it has open, compared with
// `ours`; the first few differences, described.
std::vector<std::string> Differences(const std::string& type, const Entry& ours) {
  std::vector<std::string> found;
  const auto note = [&](const std::string& what) {
    if (found.size() < 5) found.push_back(type + ": " + what);
  };
  for (std::size_t i = 0; i < kStandardCapabilityCount; ++i) {
    const std::string name(StandardCapabilityName(i));
    const StandardCapability cap = *FindStandardCapability(name);
    if (cap.kind == Kind::Flag && LibraryEntry::Flag(name.c_str()) != ours.Flag(name)) {
      note("flag " + name);
    }
    if (cap.kind == Kind::Number && LibraryEntry::Number(name.c_str()) != ours.Number(name)) {
      note("number " + name + ": " + std::to_string(LibraryEntry::Number(name.c_str())) + " vs " +
           std::to_string(ours.Number(name)));
    }
    if (cap.kind == Kind::String && LibraryEntry::String(name.c_str()) != OurString(ours, name)) {
      note("string " + name);
    }
  }
  const ExtendedNames extended = LibraryExtendedNames();
  for (const std::string& name : extended.flags) {
    if (LibraryEntry::Flag(name.c_str()) != ours.Flag(name)) note("extended flag " + name);
  }
  for (const std::string& name : extended.numbers) {
    if (LibraryEntry::Number(name.c_str()) != ours.Number(name)) note("extended number " + name);
  }
  for (const std::string& name : extended.strings) {
    if (LibraryEntry::String(name.c_str()) != OurString(ours, name)) {
      note("extended string " + name);
    }
  }
  return found;
}

TEST(TerminfoNames, AreTheLibrarysStandardNamesInItsOrder) {
  std::size_t count = 0;
  using Names = NCURSES_CONST char* const*;
  for (const auto& [names, kind] : {std::pair<Names, Kind>{boolnames, Kind::Flag},
                                    std::pair<Names, Kind>{numnames, Kind::Number},
                                    std::pair<Names, Kind>{strnames, Kind::String}}) {
    for (std::size_t i = 0; names[i] != nullptr; ++i, ++count) {
      const auto cap = FindStandardCapability(names[i]);
      ASSERT_TRUE(cap) << names[i];
      EXPECT_EQ(cap->kind, kind) << names[i];
      EXPECT_EQ(cap->index, i) << names[i];
    }
  }
  EXPECT_EQ(count, kStandardCapabilityCount);
  for (const char* unknown : {"", "Ss", "RGB", "cupp", "xterm", "cu"}) {
    EXPECT_FALSE(FindStandardCapability(unknown)) << unknown;
  }
}

// Every entry, with its lines and cols and its empty strings, which the
// program takes as the entry has them. The comparison proves something only
// over the whole database: ncurses-term must be there.
TEST(TerminfoReader, ReadsEveryEntryOfTheSystemAsTheLibraryDoes) {
  const std::vector<std::string> types = SystemEntryNames();
  ASSERT_GE(types.size(), testing::kFewestSystemEntries)
      << "the system's terminfo database has " << types.size()
      << " entries: install ncurses-term for the whole of it";
  std::size_t opened = 0, sized = 0, withEmptyStrings = 0;
  std::vector<std::string> differences;
  for (const std::string& type : types) {
    const bool library = LibraryEntry::Open(type);
    const Entry ours = Entry::Load(type);
    if (library != ours.Known()) {
      differences.push_back(type + ": opened by " + (library ? "the library only" : "us only"));
      continue;
    }
    if (!library) continue;
    ++opened;
    if (ours.Number("lines") > 0 && ours.Number("cols") > 0) ++sized;
    for (std::size_t i = 0; i < kStandardCapabilityCount; ++i) {
      const auto value = ours.String(StandardCapabilityName(i));
      if (value && value->empty()) {
        ++withEmptyStrings;
        break;
      }
    }
    for (std::string& d : Differences(type, ours)) differences.push_back(std::move(d));
  }
  EXPECT_GE(opened, testing::kFewestSystemEntries);
  EXPECT_GT(sized, opened / 2) << "lines and cols compared on few entries";
  EXPECT_GT(withEmptyStrings, 0u) << "no entry with an empty string was compared";
  std::string shown;
  for (std::size_t i = 0; i < differences.size() && i < 40; ++i) shown += differences[i] + "\n";
  EXPECT_TRUE(differences.empty()) << differences.size() << " differences, the first:\n" << shown;
}

// Entries made with tic: the wide format (a number past 32767), extended
// capabilities of each kind, cancelled ones, empty strings, a name that
// starts with a digit, and broken files; each read by the library as well,
// from the same directory.
class CompiledFixtures : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/morvel_terminfo_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    const std::string source = directory_ + "/fixtures.src";
    std::ofstream(source) << "base-fixture|a base to cancel from,\n"
                             "\tam, bce, colors#8, cup=\\E[%i%p1%d;%p2%dH, bel=^G, el=\\E[K,\n"
                             "\tXT, Ms=\\E]52;%p1%s;%p2%s\\007, U8#1,\n"
                             "1wide|wide numbers and extended capabilities,\n"
                             "\tcolors#0x1000000, pairs#0x10000, Tc, RGB, Ss=\\E[%p1%d q,\n"
                             "\tSe=\\E[2 q, kDC3=\\E[3;3~, Smulx=\\E[4:%p1%dm, use=base-fixture,\n"
                             "odd|odd-sized names and tables,\n"
                             "\txenl, cols#81, lines#0, cr=\\r, Xy=ab, Xe=, rmm=,\n"
                             "cancelled|capabilities cancelled from its base,\n"
                             "\tbce@, el@, XT@, use=base-fixture,\n";
    const std::string command = "tic -x -o '" + directory_ + "' '" + source + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    setenv("TERMINFO", directory_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TERMINFO");
    EXPECT_EQ(std::system(("rm -rf '" + directory_ + "'").c_str()), 0);
  }
  std::string directory_;
};

TEST_F(CompiledFixtures, ReadAsTheLibraryReadsThem) {
  for (const char* type : {"base-fixture", "1wide", "odd", "cancelled"}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(LibraryEntry::Open(type));
    const Entry ours = Entry::Load(type);
    ASSERT_TRUE(ours.Known());
    EXPECT_EQ(Differences(type, ours), std::vector<std::string>());
  }
  const Entry wide = Entry::Load("1wide");
  EXPECT_EQ(wide.Number("colors"), 0x1000000);
  EXPECT_TRUE(wide.Flag("Tc"));
  EXPECT_EQ(wide.String("Ss"), "\x1b[%p1%d q");
  EXPECT_TRUE(wide.Flag("XT")) << "from its base";
  const Entry cancelled = Entry::Load("cancelled");
  EXPECT_FALSE(cancelled.Flag("bce"));
  EXPECT_EQ(cancelled.String("el"), std::nullopt);
  EXPECT_EQ(cancelled.String("cup"), "\x1b[%i%p1%d;%p2%dH");
  const Entry odd = Entry::Load("odd");
  EXPECT_EQ(odd.String("rmm"), "") << "an empty string is a string";
  EXPECT_EQ(odd.String("Xe"), "");
  EXPECT_EQ(odd.Number("lines"), 0);
  EXPECT_EQ(odd.Number("cols"), 81);
}

// Every way of cutting an entry short, and a wrong magic number: what the
// library still takes, we take alike, and the rest neither does.
TEST_F(CompiledFixtures, ABrokenFileIsTakenOrRefusedAsTheLibraryDoes) {
  std::ifstream in(directory_ + "/1/1wide", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 100u);
  std::vector<std::string> variants;
  for (std::size_t size = 0; size < bytes.size(); ++size) variants.push_back(bytes.substr(0, size));
  variants.push_back("\x1b\x02" + bytes.substr(2));
  int refused = 0;
  for (const std::string& variant : variants) {
    SCOPED_TRACE(variant.size());
    std::ofstream(directory_ + "/1/1broken", std::ios::binary | std::ios::trunc) << variant;
    const bool library = LibraryEntry::Open("1broken");
    const Entry ours = Entry::Load("1broken");
    ASSERT_EQ(ours.Known(), library);
    if (library) {
      EXPECT_EQ(Differences("1broken", ours), std::vector<std::string>());
    } else {
      ++refused;
    }
  }
  EXPECT_GT(refused, 10);
}

}  // namespace
}  // namespace morvel::terminfo
