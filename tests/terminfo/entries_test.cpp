// The program reads the terminfo database itself. ncurses' own library reads
// the same files for every other program, so it is the reference: every
// entry the system has, every capability of each, and the expansion of the
// controls the program sends, must come out as the library has them.

#include <curses.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "terminfo/database.h"
#include "terminfo/entry.h"
#include "terminfo/names.h"
#include "terminfo/parameters.h"

namespace morvel::terminfo {
namespace {

// The library's answers for the entry it has open.
struct LibraryEntry {
  static bool Open(const std::string& name) {
    if (cur_term != nullptr) del_curterm(cur_term);
    cur_term = nullptr;
    int status = 0;
    return setupterm(name.c_str(), -1, &status) == OK && status == 1;
  }
  static bool Flag(const char* capname) { return tigetflag(capname) > 0; }
  static int Number(const char* capname) { return tigetnum(capname); }
  // An empty string is as good as none: the program sends nothing for either.
  static std::optional<std::string> String(const char* capname) {
    const char* value = tigetstr(capname);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') {
      return std::nullopt;
    }
    return std::string(value);
  }
};

std::optional<std::string> OurString(const char* capname) {
  const std::string value = String(capname);
  if (value.empty()) return std::nullopt;
  return value;
}

// The terminal types of the system's database: every file name under
// <directory>/<letter>/.
std::vector<std::string> SystemEntryNames() {
  std::set<std::string> names;
  for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    DIR* top = opendir(directory);
    if (top == nullptr) continue;
    while (const dirent* letter = readdir(top)) {
      if (letter->d_name[0] == '.') continue;
      const std::string sub = std::string(directory) + "/" + letter->d_name;
      DIR* leaves = opendir(sub.c_str());
      if (leaves == nullptr) continue;
      while (const dirent* leaf = readdir(leaves)) {
        if (leaf->d_name[0] != '.') names.insert(leaf->d_name);
      }
      closedir(leaves);
    }
    closedir(top);
  }
  return {names.begin(), names.end()};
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

// Everything the library knows of the open entry, compared with ours; the
// first few differences, described.
std::vector<std::string> Differences(const std::string& type) {
  std::vector<std::string> found;
  const auto note = [&](const std::string& what) {
    if (found.size() < 5) found.push_back(type + ": " + what);
  };
  for (std::size_t i = 0; i < kStandardCapabilityCount; ++i) {
    const std::string name(StandardCapabilityName(i));
    // The library puts the size it finds for the screen in these; the
    // program asks the terminal itself.
    if (name == "lines" || name == "cols") continue;
    const StandardCapability cap = *FindStandardCapability(name);
    if (cap.kind == Kind::Flag && LibraryEntry::Flag(name.c_str()) != Flag(name.c_str())) {
      note("flag " + name);
    }
    if (cap.kind == Kind::Number && LibraryEntry::Number(name.c_str()) != Number(name.c_str())) {
      note("number " + name + ": " + std::to_string(LibraryEntry::Number(name.c_str())) + " vs " +
           std::to_string(Number(name.c_str())));
    }
    if (cap.kind == Kind::String && LibraryEntry::String(name.c_str()) != OurString(name.c_str())) {
      note("string " + name);
    }
  }
  const ExtendedNames extended = LibraryExtendedNames();
  for (const std::string& name : extended.flags) {
    if (LibraryEntry::Flag(name.c_str()) != Flag(name.c_str())) note("extended flag " + name);
  }
  for (const std::string& name : extended.numbers) {
    if (LibraryEntry::Number(name.c_str()) != Number(name.c_str())) note("extended number " + name);
  }
  for (const std::string& name : extended.strings) {
    if (LibraryEntry::String(name.c_str()) != OurString(name.c_str()))
      note("extended string " + name);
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

TEST(TerminfoReader, ReadsEveryEntryOfTheSystemAsTheLibraryDoes) {
  const std::vector<std::string> types = SystemEntryNames();
  ASSERT_GT(types.size(), 40u) << "the system's database is missing";
  int opened = 0;
  std::vector<std::string> differences;
  for (const std::string& type : types) {
    const bool library = LibraryEntry::Open(type);
    const bool ours = Open(type);
    if (library != ours) {
      differences.push_back(type + ": opened by " + (library ? "the library only" : "us only"));
      continue;
    }
    if (!ours) continue;
    ++opened;
    for (std::string& d : Differences(type)) differences.push_back(std::move(d));
    Close();
  }
  EXPECT_GT(opened, 40);
  std::string shown;
  for (std::size_t i = 0; i < differences.size() && i < 40; ++i) shown += differences[i] + "\n";
  EXPECT_TRUE(differences.empty()) << differences.size() << " differences, the first:\n" << shown;
}

// The controls with parameters the program expands, with arguments at the
// edges of what a screen asks for, expanded by us and by the library.
TEST(TerminfoParameters, ExpandAsTheLibraryDoesInEveryEntry) {
  const char* const controls[] = {"cup",   "hpa",  "vpa",  "cuu", "cud", "cuf",  "cub",
                                  "csr",   "ich",  "dch",  "il",  "dl",  "ech",  "setaf",
                                  "setab", "setf", "setb", "sgr", "Ss",  "indn", "rin"};
  const int arguments[][2] = {{0, 0},   {1, 2},    {7, 0},   {8, 15}, {23, 79},
                              {24, 80}, {99, 199}, {255, 7}, {-1, 3}, {1000, 32}};
  int compared = 0;
  std::vector<std::string> differences;
  for (const std::string& type : SystemEntryNames()) {
    if (!LibraryEntry::Open(type)) continue;
    ForgetStaticVariables();  // as opening the entry does, here and in the library
    for (const char* control : controls) {
      const std::optional<std::string> text = LibraryEntry::String(control);
      // String parameters are no business of the program's.
      if (!text || text->find("%s") != std::string::npos || text->find("%l") != std::string::npos) {
        continue;
      }
      for (const auto& args : arguments) {
        const int all[kParameterCount] = {args[0], args[1], 0, 0, 0, 0, 0, 0, 0};
        const char* library = tiparm(text->c_str(), all[0], all[1], all[2], all[3], all[4], all[5],
                                     all[6], all[7], all[8]);
        const std::string ours = ExpandParameters(*text, all, kParameterCount);
        ++compared;
        if (library == nullptr || ours != library) {
          if (differences.size() < 20) {
            differences.push_back(type + " " + control + "(" + std::to_string(args[0]) + "," +
                                  std::to_string(args[1]) + "): ours \"" + ours +
                                  "\", the library's \"" +
                                  (library != nullptr ? library : "(null)") + "\"");
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 10000);
  std::string shown;
  for (const std::string& d : differences) shown += d + "\n";
  EXPECT_TRUE(differences.empty()) << shown;
}

// The stack language's corners, each against the library.
TEST(TerminfoParameters, TheLanguagesCornersAsTheLibraryHasThem) {
  const char* const cases[] = {
      "%p1%d",
      "%p1%03d",
      "%p1%:-03d|",
      "%p1%:+5d",
      "%p1%#05x",
      "%p1%.3d",
      "%p1%5.0d",
      "%p1%:-5d|",
      "%p1%x%p1%X%p1%o",
      "%p1%#x",
      "%p1% d",
      "%p1%2.3d",
      "%p1%c",
      "%p1%{48}%+%c",
      "%'A'%c",
      "%{3}%{4}%*%d",
      "%p1%p2%-%d",
      "%p1%p2%/%d",
      "%p1%p2%m%d",
      "%p1%p2%&%d",
      "%p1%p2%|%d",
      "%p1%p2%^%d",
      "%p1%p2%=%d",
      "%p1%p2%<%d",
      "%p1%p2%>%d",
      "%p1%p2%A%d",
      "%p1%p2%O%d",
      "%p1%!%d",
      "%p1%~%d",
      "%i%p1%d;%p2%d",
      "%i%i%p1%d",
      "%p1%Pa%ga%ga%+%d",
      "%p1%PZ%gZ%d",
      "%?%p1%t1%e0%;",
      "%?%p1%{8}%<%t%p1%d%e%p1%{8}%-%d%;",
      "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%ethree%;",
      "%?%p1%t%?%p2%tA%eB%;%eC%;",
      "%%",
      "plain",
      "%p9%d",
      "%d",
      "%d;%d",
      "%x%c%%",
      "%p1%p2%p1%p2%+%+%+%d",
      "%p1%{0}%/%d",
      "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
  };
  const int arguments[][2] = {{0, 0}, {1, 2}, {7, 8}, {8, 1}, {16, 3}, {255, 254}, {-5, 2}};
  for (const char* text : cases) {
    for (const auto& args : arguments) {
      const int all[kParameterCount] = {args[0], args[1], 0, 0, 0, 0, 0, 0, 0};
      const char* library =
          tiparm(text, all[0], all[1], all[2], all[3], all[4], all[5], all[6], all[7], all[8]);
      ASSERT_NE(library, nullptr) << text;
      EXPECT_EQ(ExpandParameters(text, all, kParameterCount), library)
          << text << " with " << args[0] << ", " << args[1];
    }
  }
}

TEST(TerminfoSearch, FollowsTheEnvironmentThenTheSystem) {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  const auto with = [&](std::vector<std::string> first) {
    first.insert(first.end(), system.begin(), system.end());
    return first;
  };
  const struct {
    const char* name;
    SearchPlaces places;
    std::vector<std::string> directories;
  } cases[] = {
      {"nothing set", {}, system},
      {"TERMINFO", {"/t", nullptr, nullptr, true}, with({"/t"})},
      {"HOME", {nullptr, "/home/u", nullptr, true}, with({"/home/u/.terminfo"})},
      {"an empty HOME", {nullptr, "", nullptr, true}, system},
      {"all three, in order",
       {"/t", "/h", "/a:/b", true},
       with({"/t", "/h/.terminfo", "/a", "/b"})},
      {"an empty element is the system's directory",
       {nullptr, nullptr, "/a::/b", true},
       {"/a", "/usr/share/terminfo", "/b", "/etc/terminfo", "/lib/terminfo"}},
      {"each directory once",
       {"/lib/terminfo", nullptr, "/lib/terminfo", true},
       {"/lib/terminfo", "/etc/terminfo", "/usr/share/terminfo"}},
      {"other rights than the user's", {"/t", "/h", "/a", false}, system},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchDirectories(c.places), c.directories) << c.name;
  }
}

TEST(TerminfoSearch, NoNameReachesOutsideTheDatabase) {
  for (const char* name : {"", ".", "..", "../../etc/passwd", "x/../../xterm", "a/b"}) {
    EXPECT_FALSE(UsableName(name)) << name;
  }
  EXPECT_FALSE(UsableName(std::string(600, 'x')));
  for (const char* name : {"xterm", "xterm-256color", "9term", "Eterm", "screen.xterm-256color"}) {
    EXPECT_TRUE(UsableName(name)) << name;
  }
}

// Entries made with tic: the wide format (a number past 32767), extended
// capabilities of each kind, cancelled ones, a name that starts with a digit,
// and broken files; each read by the library as well, from the same
// directory.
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
                             "\txenl, cols#81, cr=\\r, Xy=ab,\n"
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
    ASSERT_TRUE(Open(type));
    EXPECT_EQ(Differences(type), std::vector<std::string>());
    Close();
  }
  ASSERT_TRUE(Open("1wide"));
  EXPECT_EQ(Number("colors"), 0x1000000);
  EXPECT_TRUE(Flag("Tc"));
  EXPECT_EQ(String("Ss"), "\x1b[%p1%d q");
  EXPECT_TRUE(Flag("XT")) << "from its base";
  Close();
  ASSERT_TRUE(Open("cancelled"));
  EXPECT_FALSE(Flag("bce"));
  EXPECT_EQ(String("el"), "");
  EXPECT_EQ(String("cup"), "\x1b[%i%p1%d;%p2%dH");
  Close();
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
    ASSERT_EQ(Open("1broken"), library);
    if (library) {
      EXPECT_EQ(Differences("1broken"), std::vector<std::string>());
    } else {
      ++refused;
    }
    Close();
  }
  EXPECT_GT(refused, 10);
}

}  // namespace
}  // namespace morvel::terminfo
