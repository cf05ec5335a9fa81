// The point of the table: typing a week's printed averages into the
// calculator gives the week's two figures. A few weeks of wandering rates,
// inverted curve and all, each typed into the real calculator in a
// pseudo-terminal, whose report must show what the CSV says.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::DailyCsv;
using testing::Date;
using testing::ScratchDirectory;

// A rate that swings around `base` by `swing` over two years, with a
// little noise from `seed` and a day missing now and then: rates as the
// download has them, with two decimals, so that the averages have four
// decimals of their own.
std::string SwingingCsv(std::uint32_t seed, double base, double swing, Day first, Day last) {
  std::uint32_t state = seed;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  return DailyCsv(first, last, [&](Day day) -> std::optional<std::string> {
    const double phase = 2.0 * std::acos(-1.0) * (day - first) / 730.0;
    const double noise = static_cast<double>(static_cast<int>(next() % 21) - 10) / 100.0;
    if (next() % 40 == 0) return ".";
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", base + swing * std::sin(phase) + noise);
    return std::string(text);
  });
}

// The CSV the command writes for the three files.
std::string HistoryCsv(const ScratchDirectory& scratch, const std::vector<std::string>& files) {
  const std::string out = scratch.Path("table.csv");
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    execl(MORVEL_HISTORY_BINARY_PATH, MORVEL_HISTORY_BINARY_PATH, files[0].c_str(),
          files[1].c_str(), files[2].c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(out);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

std::string Padded(const std::string& figure) {
  return std::string(figure.size() < 6 ? 6 - figure.size() : 0, ' ') + figure;
}

TEST(CalculatorAgrees, OnTheFiguresOfTheAveragesItIsGiven) {
  const ScratchDirectory scratch;
  const Day first = Date("2005-01-03");
  const Day last = Date("2008-12-31");
  const std::vector<std::string> files = {
      scratch.Write("bill.csv", SwingingCsv(11, 3.0, 2.5, first, last)),
      scratch.Write("bond.csv", SwingingCsv(23, 4.3, 0.3, first, last)),
      scratch.Write("funds.csv", SwingingCsv(37, 3.2, 2.5, first, last))};
  std::istringstream table(HistoryCsv(scratch, files));
  std::vector<std::string> rows;
  for (std::string line; std::getline(table, line);) rows.push_back(line);
  ASSERT_GT(rows.size(), 100u);

  // Seven weeks spread over the table, and the weeks of the highest and the
  // lowest model A figure: an inverted curve and a steep one.
  std::vector<std::size_t> sampled;
  for (std::size_t i = 1; i < rows.size(); i += rows.size() / 7) sampled.push_back(i);
  std::size_t highest = 1;
  std::size_t lowest = 1;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double a = std::stod(Fields(rows[i])[4]);
    if (a > std::stod(Fields(rows[highest])[4])) highest = i;
    if (a < std::stod(Fields(rows[lowest])[4])) lowest = i;
  }
  sampled.push_back(highest);
  sampled.push_back(lowest);
  EXPECT_GT(std::stod(Fields(rows[highest])[4]), 80.0) << "no inverted curve in the fixture";
  EXPECT_LT(std::stod(Fields(rows[lowest])[4]), 5.0) << "no steep curve in the fixture";

  for (const std::size_t i : sampled) {
    const std::vector<std::string> fields = Fields(rows[i]);
    ASSERT_EQ(fields.size(), 6u) << rows[i];
    auto session = e2e::StartMorvel();
    ASSERT_TRUE(e2e::FirstPass(*session, fields[1], fields[2], fields[3])) << rows[i];
    const std::vector<std::string> screen = session->Screen();
    EXPECT_NE(std::find(screen.begin(), screen.end(), e2e::ReportA(Padded(fields[4]))),
              screen.end())
        << rows[i] << "\n"
        << session->Dump();
    EXPECT_NE(std::find(screen.begin(), screen.end(), e2e::ReportB(Padded(fields[5]))),
              screen.end())
        << rows[i] << "\n"
        << session->Dump();
    session->Type("n<enter>");
    const auto status = session->WaitExit();
    EXPECT_TRUE(status && status->ExitedWith(0)) << session->Dump();
  }
}

}  // namespace
}  // namespace morvel::history
