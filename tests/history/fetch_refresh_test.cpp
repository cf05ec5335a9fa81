// The rules of a refresh, over a transport and a report of the test's own:
// which copies are asked for, which are replaced, what a failure leaves and
// what the user is told; and the progress line's bytes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "history/fetch/progress_line.h"
#include "history/fetch/series_refresh.h"
#include "history/input_error.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using std::chrono::hours;
using testing::ScratchDirectory;

constexpr char kSource[] = "https://fred.example/graph/fredgraph.csv";

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string SeriesCsv(const std::string& series, const std::string& value) {
  return "observation_date," + series + "\n2024-06-24," + value + "\n2024-06-25," + value + "\n";
}

// Answers from a table by address; an address not in it is refused.
class TableTransport : public Transport {
 public:
  std::map<std::string, Answer> answers;
  std::vector<std::string> asked;

  Answer Get(const std::string& address,
             const std::function<void(std::size_t)>& received) override {
    asked.push_back(address);
    const auto found = answers.find(address);
    if (found == answers.end()) {
      Answer refused;
      refused.failure = "no connection: Connection refused";
      return refused;
    }
    received(found->second.body.size() / 2);
    received(found->second.body.size());
    return found->second;
  }
};

class RecordedReport : public RefreshReport {
 public:
  std::vector<std::string> events;
  void Receiving(std::string_view series, std::size_t bytes) override {
    events.push_back(std::string(series) + " " + std::to_string(bytes));
  }
  void Received() override { events.push_back("done"); }
  void Warn(const std::string& warning) override { events.push_back("warning: " + warning); }
};

Answer Csv(std::string body) {
  Answer answer;
  answer.status = 200;
  answer.contentType = "text/csv";
  answer.body = std::move(body);
  return answer;
}

class Refresh : public ::testing::Test {
 protected:
  Refresh() : cache_(scratch_.Path("cache")) {
    for (const char* series : {"DTB3", "DGS10", "DFF"}) {
      served_[series] = SeriesCsv(series, "5");
      transport_.answers[std::string(kSource) + "?id=" + series] = Csv(served_[series]);
    }
  }

  std::array<std::string, 3> Run(bool refresh = false,
                                 SeriesSource source = SeriesSource::Csv(kSource)) {
    const RefreshPlan plan{{"DTB3", "DGS10", "DFF"}, std::move(source), refresh};
    return BringUpToDate(plan, cache_, transport_, report_, now_);
  }

  // A copy written `age` before now.
  void Keep(const std::string& series, const std::string& bytes, std::chrono::seconds age) {
    cache_.Replace(series, bytes);
    const timespec written[2] = {{0, UTIME_OMIT}, {WallClock::to_time_t(now_ - age), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, cache_.PathOf(series).c_str(), written, 0), 0);
  }

  ScratchDirectory scratch_;
  SeriesCache cache_;
  TableTransport transport_;
  RecordedReport report_;
  std::map<std::string, std::string> served_;
  WallClock::time_point now_ = WallClock::now();
};

TEST_F(Refresh, FetchesEverySeriesWithoutACopyAndKeepsItAsServed) {
  const std::array<std::string, 3> paths = Run();
  EXPECT_EQ(paths, (std::array<std::string, 3>{cache_.PathOf("DTB3").string(),
                                               cache_.PathOf("DGS10").string(),
                                               cache_.PathOf("DFF").string()}));
  EXPECT_EQ(transport_.asked, (std::vector<std::string>{std::string(kSource) + "?id=DTB3",
                                                        std::string(kSource) + "?id=DGS10",
                                                        std::string(kSource) + "?id=DFF"}));
  for (const char* series : {"DTB3", "DGS10", "DFF"}) {
    EXPECT_EQ(Slurp(cache_.PathOf(series)), served_[series]);
  }
  std::vector<std::string> events;
  for (const char* series : {"DTB3", "DGS10", "DFF"}) {
    const std::size_t size = served_[series].size();
    events.push_back(std::string(series) + " " + std::to_string(size / 2));
    events.push_back(std::string(series) + " " + std::to_string(size));
    events.push_back("done");
  }
  EXPECT_EQ(report_.events, events);
}

TEST_F(Refresh, AsksForAFreshCopyOnlyWhenARefreshIsAskedFor) {
  Keep("DTB3", SeriesCsv("DTB3", "4"), hours(11));
  Keep("DGS10", SeriesCsv("DGS10", "4"), hours(13));
  Keep("DFF", SeriesCsv("DFF", "4"), std::chrono::seconds(-60));  // dated after now
  Run();
  EXPECT_EQ(transport_.asked, (std::vector<std::string>{std::string(kSource) + "?id=DGS10",
                                                        std::string(kSource) + "?id=DFF"}));
  EXPECT_EQ(Slurp(cache_.PathOf("DTB3")), SeriesCsv("DTB3", "4"));
  EXPECT_EQ(Slurp(cache_.PathOf("DGS10")), served_["DGS10"]);

  transport_.asked.clear();
  Run(true);
  EXPECT_EQ(transport_.asked.size(), 3u);
  EXPECT_EQ(Slurp(cache_.PathOf("DTB3")), served_["DTB3"]);
}

TEST_F(Refresh, GoesOnWithTheCopyAsItWasWhenARefreshFails) {
  const std::string kept = SeriesCsv("DGS10", "4.25");
  Keep("DGS10", kept, hours(50));
  transport_.answers[std::string(kSource) + "?id=DGS10"] = Csv(SeriesCsv("DGS10", "x"));
  const std::array<std::string, 3> paths = Run();
  EXPECT_EQ(paths[1], cache_.PathOf("DGS10").string());
  EXPECT_EQ(Slurp(cache_.PathOf("DGS10")), kept);
  const std::vector<std::string> warnings = {
      "warning: DGS10: cannot refresh (line 2: \"x\" is not a number); using the copy from 2 "
      "days ago"};
  std::vector<std::string> seen;
  for (const std::string& event : report_.events) {
    if (event.starts_with("warning: ")) seen.push_back(event);
  }
  EXPECT_EQ(seen, warnings);
  EXPECT_EQ(Slurp(cache_.PathOf("DFF")), served_["DFF"]);
}

TEST_F(Refresh, EndsTheRunNamingTheAddressWhenThereIsNoCopy) {
  transport_.answers.erase(std::string(kSource) + "?id=DGS10");
  try {
    Run();
    ADD_FAILURE() << "no failure";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              std::string(kSource) + "?id=DGS10: no connection: Connection refused");
  }
  EXPECT_FALSE(std::filesystem::exists(cache_.PathOf("DGS10")));
  // The series after it are not asked for.
  EXPECT_EQ(transport_.asked.size(), 2u);
}

TEST_F(Refresh, ShowsTheKeyNowhere) {
  const std::string key = "0123456789abcdef0123456789abcdef";
  const std::string api = "https://api.example/fred/series/observations";
  Answer echoed;
  echoed.status = 400;
  echoed.body = R"({"error_message":"api_key )" + key + R"( is not registered."})";
  for (const char* series : {"DTB3", "DGS10", "DFF"}) {
    transport_.answers[api + "?series_id=" + series + "&api_key=" + key + "&file_type=json"] =
        echoed;
  }
  Keep("DTB3", SeriesCsv("DTB3", "4"), hours(20));
  try {
    Run(false, SeriesSource::Api(api, key));
    ADD_FAILURE() << "no failure";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              api +
                  "?series_id=DGS10&api_key=REDACTED&file_type=json: HTTP 400: api_key "
                  "REDACTED is not registered.");
  }
  ASSERT_FALSE(report_.events.empty());
  for (const std::string& event : report_.events) {
    EXPECT_EQ(event.find(key), std::string::npos) << event;
  }
  EXPECT_NE(std::find(report_.events.begin(), report_.events.end(),
                      "warning: DTB3: cannot refresh (HTTP 400: api_key REDACTED is not "
                      "registered.); using the copy from 20 hours ago"),
            report_.events.end());
}

TEST(ProgressLine, IsWrittenInPlaceAndBlankedAtTheEnd) {
  ProgressLine line(80);
  EXPECT_EQ(line.Erase(), "");
  EXPECT_EQ(line.Show("DTB3", 16384), "\rfetching DTB3: 16384 bytes");
  EXPECT_EQ(line.Show("DTB3", 16384), "");
  EXPECT_EQ(line.Show("DTB3", 41032), "\rfetching DTB3: 41032 bytes");
  EXPECT_EQ(line.Show("DTB3", 9), "\rfetching DTB3: 9 bytes    ");
  EXPECT_EQ(line.Erase(), "\r" + std::string(22, ' ') + "\r");
  EXPECT_EQ(line.Erase(), "");
}

TEST(ProgressLine, NeverReachesTheLastColumn) {
  ProgressLine line(20);
  EXPECT_EQ(line.Show("DGS10", 1234567), "\rfetching DGS10: 123");
  EXPECT_EQ(line.Erase(), "\r" + std::string(19, ' ') + "\r");
  ProgressLine none(1);
  EXPECT_EQ(none.Show("DGS10", 1), "");
  EXPECT_EQ(none.Erase(), "");
}

}  // namespace
}  // namespace morvel::history
