// The expansion of parameterised controls against ncurses' own: the controls
// of every entry the system has, and the language's corners, malformed
// controls among them, since a TERMINFO directory may be anyone's.
// fuzz/fuzz_terminfo_parameters.cpp compares the two on random controls.

#include "terminfo/parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/terminfo/library.h"

namespace morvel::terminfo {
namespace {

using testing::ForgetLibraryStaticVariables;
using testing::LibraryEntry;
using testing::LibraryExpansion;
using testing::Parameters;

std::string Shown(const std::string& text) {
  std::string shown;
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      shown += escaped;
    }
  }
  return shown;
}

// The controls with parameters that the program expands, and others, with
// arguments at the edges of what a screen asks for, expanded by us and by the
// library. The static variables are the entry's, as the library keeps them:
// one set for all its controls, from 0. The program expands each control on
// its own (Expand), which must come to the same: no control it sends sets a
// static variable that another reads.
TEST(TerminfoParameters, ExpandAsTheLibraryDoesInEveryEntry) {
  const char* const controls[] = {"cup",   "hpa",  "vpa",  "cuu", "cud", "cuf",  "cub",
                                  "csr",   "ich",  "dch",  "il",  "dl",  "ech",  "setaf",
                                  "setab", "setf", "setb", "sgr", "Ss",  "indn", "rin"};
  const std::vector<std::string> sent = {"cup", "hpa", "cuu", "cud",   "cuf",   "cub",
                                         "csr", "ich", "dch", "setaf", "setab", "Ss"};
  const int arguments[][2] = {{0, 0},   {1, 2},    {7, 0},   {8, 15}, {23, 79},
                              {24, 80}, {99, 199}, {255, 7}, {-1, 3}, {1000, 32}};
  int compared = 0;
  std::vector<std::string> differences;
  const auto note = [&](const std::string& what) {
    if (differences.size() < 20) differences.push_back(what);
  };
  const std::vector<std::string> types = testing::SystemEntryNames();
  ASSERT_GE(types.size(), testing::kFewestSystemEntries) << "install ncurses-term";
  for (const std::string& type : types) {
    if (!LibraryEntry::Open(type)) continue;
    StaticVariables statics{};
    for (const std::string control : controls) {
      const std::optional<std::string> text = LibraryEntry::String(control.c_str());
      // String parameters are no business of the program's.
      if (!text || text->find("%s") != std::string::npos || text->find("%l") != std::string::npos) {
        continue;
      }
      for (const auto& args : arguments) {
        const Parameters all = {args[0], args[1]};
        const std::optional<std::string> library = LibraryExpansion(*text, all);
        const std::string ours = ExpandParameters(*text, all, statics);
        ++compared;
        const std::string call = type + " " + control + "(" + std::to_string(args[0]) + "," +
                                 std::to_string(args[1]) + "): ";
        if (library != ours) {
          note(call + "ours \"" + Shown(ours) + "\", the library's \"" +
               (library ? Shown(*library) : "(null)") + "\"");
        }
        if (std::find(sent.begin(), sent.end(), control) != sent.end() &&
            Expand(*text, args[0], args[1]) != ours) {
          note(call + "on its own \"" + Shown(Expand(*text, args[0], args[1])) + "\"");
        }
      }
    }
  }
  EXPECT_GT(compared, 100000);
  std::string shown;
  for (const std::string& d : differences) shown += d + "\n";
  EXPECT_TRUE(differences.empty()) << shown;
}

// The stack language's corners, each against the library, each expansion on
// its own (the library's static variables at 0 first, as ours are).
TEST(TerminfoParameters, TheLanguagesCornersAsTheLibraryHasThem) {
  const char* const cases[] = {
      // Number forms, and fields of any width.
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
      "%p1%.d",
      "%p1%5:d",
      "%p1%##d",
      "%p1%100d",
      "%p1%:-100d|",
      "%p1%.200x",
      "%p1%10000d",
      "%p1%10001d",
      "%p1%.10001d",
      "%p1%00005d",
      // Forms printf cannot read, which it writes out as text; forms voided.
      "%p1%5#d",
      "%p1%5 d",
      "%p1%5.#d",
      "%p1%:5-d",
      "%p1%:.-5d",
      "%p1%5.3.2d",
      "%p1%1.2.3x",
      "%p1%5",
      "%p1%5#",
      // Characters.
      "%p1%c",
      "%p1%{48}%+%c",
      "%'A'%c",
      "%{256}%cafter",
      "%p1%5c",
      // Arithmetic and logic.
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
      "%p1%{0}%/%d",
      "%p1%{0}%m%d",
      "%{2147483647}%{1}%+%d",
      "%{99999999999}%d",
      "%p1%p2%p3%p4%p5%p6%p7%p8%p9%p1%p2%p3%p4%p5%p6%p7%p8%p9%p1%p2%p3%p4%p5"
      "%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d",
      // Increments and variables.
      "%i%p1%d;%p2%d",
      "%i%i%p1%d",
      "%p1%Pa%ga%ga%+%d",
      "%p1%PZ%gZ%d",
      "%ga%gZ%d%d",
      "%p1%P5%g5%d",
      // Conditionals, whole and broken.
      "%?%p1%t1%e0%;",
      "%?%p1%{8}%<%t%p1%d%e%p1%{8}%-%d%;",
      "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%ethree%;",
      "%?%p1%t%?%p2%tA%eB%;%eC%;",
      "%?%p1%t%d%;",
      "%t%d",
      "%e%d",
      "%;%d",
      "%p1%t%%e%d",
      "%p2%5e%d",
      // Constants and quotes left open or closed by something else.
      "%{-5}",
      "%{12",
      "%{12%d",
      "%{-1}%d",
      "%'a",
      "%'ab%d",
      "%'",
      "%'%'%c",
      // Parameters that do not exist.
      "%p0%d",
      "%pa%d",
      "%p:%d",
      "%p",
      "%p9%d",
      // Controls that name no parameter take theirs in order, as termcap's
      // did: two at the most, as many as the directives that would find the
      // stack empty.
      "%d",
      "%d;%d",
      "%d%d%d",
      "%x%c%%",
      "%d%+%d",
      "%+%d",
      "%!%d%d",
      "%{1}%{2}%d%d%d",
      "%i%d%d",
      "%d%i%d%d",
      "%{5}%i%d%d",
      "%{5}%{6}%i%d%d",
      "%p1%{5}%{6}%i%d%d",
      // Text, and directives that are nothing.
      "%%",
      "%5%",
      "plain",
      "x%",
      "%-d",
      "%:+d",
      "%z%u%?%;",
      "%p1%p2%p1%p2%+%+%+%d",
      "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
  };
  const int arguments[][2] = {{0, 0}, {1, 2}, {7, 8}, {8, 1}, {16, 3}, {255, 254}, {-5, 2}};
  for (const std::string text : cases) {
    for (const auto& args : arguments) {
      const Parameters all = {args[0], args[1], 3, 4, 5, 6, 7, 8, 9};
      ForgetLibraryStaticVariables();
      const std::optional<std::string> library = LibraryExpansion(text, all);
      ASSERT_TRUE(library) << text;
      StaticVariables statics{};
      EXPECT_EQ(Shown(ExpandParameters(text, all, statics)), Shown(*library))
          << text << " with " << args[0] << ", " << args[1];
    }
  }
}

// A static variable keeps its value from one expansion to the next, for the
// controls of one terminal; a dynamic one lasts one expansion. Expand starts
// each expansion afresh.
TEST(TerminfoParameters, StaticVariablesLastFromOneExpansionToTheNext) {
  const char* const steps[] = {"%p1%PA%p2%Pa", "%gA%d,%ga%d", "%gA%p1%+%PA", "%gA%d"};
  ForgetLibraryStaticVariables();
  StaticVariables statics{};
  const Parameters all = {5, 7};
  for (const std::string step : steps) {
    EXPECT_EQ(ExpandParameters(step, all, statics), LibraryExpansion(step, all)) << step;
  }
  EXPECT_EQ(statics[0], 10);
  EXPECT_EQ(Expand("%gA%d", 1), "0");
  EXPECT_EQ(Expand("", 1), "");
}

}  // namespace
}  // namespace morvel::terminfo
