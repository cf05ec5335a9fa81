// The options of --fetch as the command line takes them, the addresses they
// make, and what the environment adds: the key, the authorities trusted, the
// shorter timeouts and the cache folder.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "history/command_line.h"
#include "history/fetch/fetch_environment.h"
#include "history/fetch/series_address.h"
#include "history/input_error.h"

namespace morvel::history {
namespace {

using Action = ParsedCommandLine::Action;
using std::chrono::milliseconds;

TEST(FetchOptions, AreTakenAnywhereWithTheOtherOptions) {
  const ParsedCommandLine parsed =
      ParseCommandLine({"--plot", "--series", "DGS3MO,DGS10,DFF", "--fetch", "--to", "2024-06-28",
                        "--source=http://127.0.0.1:8080/graph/fredgraph.csv", "--refresh"});
  ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
  const FetchOptions& fetch = parsed.options.fetch;
  EXPECT_TRUE(fetch.wanted);
  EXPECT_TRUE(fetch.refresh);
  EXPECT_TRUE(parsed.options.plot);
  EXPECT_EQ(fetch.series, (std::array<std::string, 3>{"DGS3MO", "DGS10", "DFF"}));
  EXPECT_EQ(fetch.source, "http://127.0.0.1:8080/graph/fredgraph.csv");
  EXPECT_EQ(fetch.api, "");
}

TEST(FetchOptions, DefaultToThePublicSeries) {
  const ParsedCommandLine parsed = ParseCommandLine({"--fetch"});
  ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
  EXPECT_EQ(parsed.options.fetch.series, (std::array<std::string, 3>{"DTB3", "DGS10", "DFF"}));
  EXPECT_FALSE(parsed.options.fetch.refresh);
  EXPECT_FALSE(ParseCommandLine({"a", "b", "c"}).options.fetch.wanted);
}

TEST(FetchOptions, RefuseWithTheReason) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"--fetch", "a.csv", "b.csv", "c.csv"},
       "--fetch takes no files: it fetches the series; got 3"},
      {{"--fetch", "--", "--plot"}, "--fetch takes no files: it fetches the series; got 1"},
      {{"--refresh", "a", "b", "c"}, "option '--refresh' goes with --fetch"},
      {{"a", "--source", "https://example.org/x", "b", "c"}, "option '--source' goes with --fetch"},
      {{"--fetch=yes"}, "option '--fetch' takes no value"},
      {{"--fetch", "--series"}, "option '--series' needs a value"},
      {{"--fetch", "--series", "DTB3,DGS10"},
       "--series takes three series ids, bill, bond and funds"},
      {{"--fetch", "--series=DTB3,DGS10,DFF,DFF"},
       "--series takes three series ids, bill, bond and funds"},
      // An id goes into the address: nothing that could add to the query.
      {{"--fetch", "--series", "DTB3,DGS10&api_key=x,DFF"},
       "--series takes three series ids (letters, digits and _), bill, bond and funds, as "
       "BILL,BOND,FUNDS"},
      {{"--fetch", "--series", "DTB3,,DFF"},
       "--series takes three series ids (letters, digits and _), bill, bond and funds, as "
       "BILL,BOND,FUNDS"},
      {{"--fetch", "--source", "file:///etc/passwd"},
       "--source: the address is not an http:// or https:// address"},
      {{"--fetch", "--source", "https://example.org/x?a=b"},
       "--source: the address has a query or a fragment of its own; the series id is appended "
       "to it"},
      {{"--fetch", "--source", "https://example.org/a b"},
       "--source: the address holds a space or a control byte"},
      {{"--fetch", "--source", "https://example.org/\x1b[2J"},
       "--source: the address holds a space or a control byte"},
      {{"--fetch", "--source", "https:///x"}, "--source: the address names no host"},
      {{"--fetch", "--source", "https://me:secret@example.org/x"},
       "--source: the address holds a user name or password"},
      {{"--fetch", "--api", "http://127.0.0.1/fred/series/observations"},
       "--api: the address is not https://: the key goes only over a verified connection"},
      {{"--fetch", "--source", "https://a.example/x", "--api", "https://b.example/y"},
       "--source and --api name two places to fetch from; give one"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, Action::UsageError) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(SeriesSource, AppendsTheSeriesAndShowsNoKey) {
  const SeriesSource csv = SeriesSource::Csv("https://fred.example/graph/fredgraph.csv");
  EXPECT_EQ(csv.Address("DTB3"), "https://fred.example/graph/fredgraph.csv?id=DTB3");
  EXPECT_EQ(csv.ShownAddress("DTB3"), csv.Address("DTB3"));

  const SeriesSource api = SeriesSource::Api("https://api.example/observations", "abc123def");
  EXPECT_EQ(api.Address("DGS10"),
            "https://api.example/observations?series_id=DGS10&api_key=abc123def&file_type=json");
  EXPECT_EQ(api.ShownAddress("DGS10"),
            "https://api.example/observations?series_id=DGS10&api_key=REDACTED&file_type=json");
  EXPECT_EQ(api.Redacted("bad key abc123def, twice:abc123defabc123def"),
            "bad key REDACTED, twice:REDACTEDREDACTED");
  EXPECT_EQ(csv.Redacted("abc123def"), "abc123def");
}

using Variables = std::map<std::string, std::string>;

// The environment as a table; every other variable is unset.
class Environment {
 public:
  explicit Environment(Variables values) : values_(std::move(values)) {}
  FetchEnvironment Read(const FetchOptions& options = {}) const {
    return ReadFetchEnvironment(options, [this](const char* name) -> const char* {
      const auto found = values_.find(name);
      return found == values_.end() ? nullptr : found->second.c_str();
    });
  }
  std::string Refusal(const FetchOptions& options = {}) const {
    try {
      Read(options);
    } catch (const InputError& error) {
      return error.what();
    }
    return "(none)";
  }

 private:
  std::map<std::string, std::string> values_;
};

TEST(FetchEnvironment, WithoutVariablesAsksThePublicDownload) {
  const FetchEnvironment environment = Environment(Variables{{"HOME", "/home/user"}}).Read();
  EXPECT_EQ(environment.source.Address("DFF"),
            "https://fred.stlouisfed.org/graph/fredgraph.csv?id=DFF");
  EXPECT_EQ(environment.cacheFolder, "/home/user/.cache/morvel-history");
  EXPECT_EQ(environment.authorities, std::nullopt);
  EXPECT_EQ(environment.timeouts.connect, milliseconds(15'000));
  EXPECT_EQ(environment.timeouts.stall, milliseconds(30'000));
}

TEST(FetchEnvironment, TakesTheApiWithAKeyButNeverToANamedDownload) {
  const Environment keyed({{"HOME", "/h"}, {"FRED_API_KEY", "0123abcd"}});
  EXPECT_EQ(keyed.Read().source.Address("DFF"),
            "https://api.stlouisfed.org/fred/series/observations?series_id=DFF&api_key=0123abcd"
            "&file_type=json");
  FetchOptions mirror;
  mirror.api = "https://mirror.example/obs";
  EXPECT_EQ(keyed.Read(mirror).source.Address("DFF"),
            "https://mirror.example/obs?series_id=DFF&api_key=0123abcd&file_type=json");
  FetchOptions download;
  download.source = "https://mirror.example/fredgraph.csv";
  EXPECT_EQ(keyed.Read(download).source.Address("DFF"),
            "https://mirror.example/fredgraph.csv?id=DFF");

  EXPECT_EQ(Environment(Variables{{"HOME", "/h"}}).Refusal(mirror),
            "--api needs the key in FRED_API_KEY");
  const std::string refusal =
      Environment(Variables{{"HOME", "/h"}, {"FRED_API_KEY", "secret&x=1"}}).Refusal();
  EXPECT_EQ(refusal, "FRED_API_KEY is not a key: a key has letters and digits alone");
}

TEST(FetchEnvironment, TrustsTheNamedAuthoritiesAsTheCurlToolDoes) {
  EXPECT_EQ(Environment(Variables{{"HOME", "/h"}, {"SSL_CERT_FILE", "/b.pem"}}).Read().authorities,
            "/b.pem");
  EXPECT_EQ(
      Environment(
          Variables{{"HOME", "/h"}, {"SSL_CERT_FILE", "/b.pem"}, {"CURL_CA_BUNDLE", "/a.pem"}})
          .Read()
          .authorities,
      "/a.pem");
  EXPECT_EQ(Environment(Variables{{"HOME", "/h"}, {"CURL_CA_BUNDLE", ""}}).Read().authorities,
            std::nullopt);
}

TEST(FetchEnvironment, LetsTheTimeoutVariableOnlyShortenTheTimeouts) {
  struct Case {
    const char* value;
    long long connect;
    long long stall;
  };
  for (const Case& c : {Case{"0.3", 300, 300}, Case{"20", 15'000, 20'000},
                        Case{"3600", 15'000, 30'000}, Case{".25", 250, 250}, Case{"2.", 2000, 2000},
                        Case{"99999999999999999999", 15'000, 30'000}}) {
    const FetchEnvironment environment =
        Environment(Variables{{"HOME", "/h"}, {"MORVEL_HISTORY_TIMEOUT", c.value}}).Read();
    EXPECT_EQ(environment.timeouts.connect, milliseconds(c.connect)) << c.value;
    EXPECT_EQ(environment.timeouts.stall, milliseconds(c.stall)) << c.value;
  }
  for (const char* bad : {"0", "0.0001", "-1", "1e3", ".", "abc", "1.5s", "1 "}) {
    EXPECT_EQ(Environment(Variables{{"HOME", "/h"}, {"MORVEL_HISTORY_TIMEOUT", bad}}).Refusal(),
              std::string("MORVEL_HISTORY_TIMEOUT=") + bad +
                  " is not a number of seconds above 0 (such as 2 or 0.5)");
  }
  EXPECT_EQ(Seconds(milliseconds(1250)), "1.25 s");
  EXPECT_EQ(Seconds(milliseconds(30'000)), "30 s");
}

TEST(FetchEnvironment, KeepsTheCopiesInTheUsersCacheFolder) {
  EXPECT_EQ(
      Environment(Variables{{"HOME", "/h"}, {"XDG_CACHE_HOME", "/var/cache/u"}}).Read().cacheFolder,
      "/var/cache/u/morvel-history");
  // A relative XDG_CACHE_HOME is no folder to trust.
  EXPECT_EQ(Environment(Variables{{"HOME", "/h"}, {"XDG_CACHE_HOME", "cache"}}).Read().cacheFolder,
            "/h/.cache/morvel-history");
  EXPECT_EQ(Environment(Variables{}).Refusal(),
            "no folder to keep the series in: neither XDG_CACHE_HOME nor HOME is set");
}

}  // namespace
}  // namespace morvel::history
