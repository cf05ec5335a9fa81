// morvel-history --fetch as a user runs it, against servers the tests start
// on 127.0.0.1: the fetched run is the run on the same files named on the
// command line, byte for byte, as CSV and as a chart; a fresh copy is used
// without asking; every fault of the source (an HTTP error, an HTML page, a
// body cut short, a stall, a refused connection, a redirect, another
// series, a bad line, an answer too large) leaves the kept copy byte for
// byte as it was, with one warning, or ends the run naming the address when
// there is none; the proxy variables are taken; and over TLS, the API's
// answer, a server that cannot be verified refused, the key shown nowhere.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "history_run.h"
#include "loopback_server.h"
#include "series_fixture.h"
#include "test_authority.h"

// POSIX leaves this declaration to the program. Environment and PtyEnvironment walk the array up
// to its closing null pointer.
extern char** environ;

namespace morvel::history {
namespace {

using testing::LoopbackServer;
using testing::RefusingPort;
using testing::Reply;
using testing::ScratchDirectory;
using testing::TestAuthority;
using Variables = std::map<std::string, std::string>;

constexpr char kDownloadPath[] = "/graph/fredgraph.csv";
constexpr char kApiPath[] = "/fred/series/observations";
// Sent as api_key in the runs against the API, then searched for in the kept copies and in
// standard error, where it must not turn up.
constexpr char kKey[] = "0123456789abcdef0123456789abcdef";

// A missing file reads as an empty string, so comparing the result with "" does not show that the
// file exists.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The same files are the server's answers and the arguments of the runs compared with it, so any
// difference in output comes from the fetching.
std::string RatesPath(const std::string& series) {
  return std::string(MORVEL_RATES_DIR) + "/" + series + ".csv";
}
std::string Rates(const std::string& series) { return Slurp(RatesPath(series)); }

// Only the body is set here. The faults and the API answers start from this reply too, and then
// change its status, content type or kind.
Reply Csv(std::string body) {
  Reply reply;
  reply.body = std::move(body);
  return reply;
}

// The API's answer for the observations of a download, written out here by
// hand, with the members the API sends around them: "." for a day without
// an observation, as the API writes it.
std::string ApiJson(const std::string& csv) {
  // A row "2024-06-24,5.23" becomes a date and a value member, both strings; a row "2024-07-04,"
  // has nothing after its comma and gets the value ".".
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // the header
  std::string observations;
  std::size_t count = 0;
  while (std::getline(lines, line)) {
    const std::size_t comma = line.find(',');
    std::string value = line.substr(comma + 1);
    if (value.empty()) value = ".";
    // The counter does two jobs: it is 0 for the first row, which therefore gets no comma before
    // it, and after the loop it is the number of rows for the count member.
    observations += std::string(count++ == 0 ? "" : ",") +
                    "{\"realtime_start\":\"2025-12-08\",\"realtime_end\":\"2025-12-08\","
                    "\"date\":\"" +
                    line.substr(0, comma) + "\",\"value\":\"" + value + "\"}";
  }
  return "{\"realtime_start\":\"2025-12-08\",\"realtime_end\":\"2025-12-08\","
         "\"observation_start\":\"1600-01-01\",\"observation_end\":\"9999-12-31\","
         "\"units\":\"lin\",\"output_type\":1,\"file_type\":\"json\",\"order_by\":"
         "\"observation_date\",\"sort_order\":\"asc\",\"count\":" +
         std::to_string(count) + ",\"offset\":0,\"limit\":100000,\"observations\":[" +
         observations + "]}";
}

// A variable libcurl takes a proxy from (http_proxy, HTTPS_PROXY, ...).
bool IsProxyVariable(std::string name) {
  // Lower case first, so that HTTPS_PROXY and https_proxy are both caught; no_proxy ends the same
  // way and is caught as well.
  std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  return name.ends_with("_proxy");
}

std::string NameOf(const char* variable) {
  const std::string entry(variable);
  return entry.substr(0, entry.find('='));
}

// A status of -1 means that the program was never started. A program ended by a signal gives 128
// plus its number, 139 for signal 11, so a crash cannot pass for exit status 0 or 1.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// GoogleTest builds a new fixture, and so a new scratch folder, for each test: no copy passes from
// one test to the next. Runs within one test share the cache folder, which is how a later run
// finds the copies of an earlier one.
class FetchCommand : public ::testing::Test {
 protected:
  // The program with `arguments`, its input at end of file, its output in
  // files, in an environment of the test's: no proxy, nothing of the key or
  // the authorities but what `extra` gives, the copies kept in the scratch
  // folder.
  Outcome Run(const std::vector<std::string>& arguments, const Variables& extra = {}) const {
    std::vector<std::string> words{MORVEL_HISTORY_BINARY_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = Environment(extra);
    // argv and envp hold pointers into the strings of words and variables, so neither vector may
    // change between here and the spawn. Both arrays must end in a null pointer.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    // Each run truncates and reuses these two files. The outcome holds their contents and not
    // their paths, so an earlier outcome stays valid after the next run.
    const std::string out = scratch_.Path("stdout");
    const std::string err = scratch_.Path("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // Released before the result is looked at, so that the early return for a failed spawn leaks
    // nothing. posix_spawn returns its error number directly, and 0 stands for success.
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) return outcome;
    int status = 0;
    // The output files are complete only once the program has ended, so the wait comes before they
    // are read.
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = Slurp(out);
    outcome.err = Slurp(err);
    return outcome;
  }

  std::vector<std::string> Environment(const Variables& extra) const {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string name = NameOf(*entry);
      // A name that extra sets is dropped here as well; otherwise its inherited value would stand
      // in the environment beside the new one.
      const bool ours = IsProxyVariable(name) || name == "FRED_API_KEY" ||
                        name == "CURL_CA_BUNDLE" || name == "SSL_CERT_FILE" ||
                        name == "SSL_CERT_DIR" || name == "MORVEL_HISTORY_TIMEOUT" ||
                        name == "XDG_CACHE_HOME" || name == "HOME" || extra.contains(name);
      if (!ours) variables.emplace_back(*entry);
    }
    variables.push_back("HOME=" + scratch_.Path("home"));
    variables.push_back("XDG_CACHE_HOME=" + scratch_.Path("xdg"));
    for (const auto& [name, value] : extra) variables.push_back(name + "=" + value);
    return variables;
  }

  // The same environment for a run in a pseudo-terminal, which adds to ours.
  std::vector<std::pair<std::string, std::string>> PtyEnvironment() const {
    std::vector<std::pair<std::string, std::string>> variables;
    for (const std::string& variable : Environment({})) {
      // Split at the first equals sign, since a value may hold others.
      const std::size_t equals = variable.find('=');
      variables.emplace_back(variable.substr(0, equals), variable.substr(equals + 1));
    }
    // Leaving a variable out does not unset it in a session that adds to our environment. An empty
    // value does the work instead, since libcurl takes it for no proxy.
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (IsProxyVariable(NameOf(*entry))) variables.emplace_back(NameOf(*entry), "");
    }
    return variables;
  }

  // The options go before the files, and the files keep the order bill, bond, funds. This run
  // without --fetch is the yardstick for the tables of the fetched ones.
  Outcome RunOnFiles(const std::array<std::string, 3>& files,
                     std::vector<std::string> options = {}) const {
    options.insert(options.end(), files.begin(), files.end());
    return Run(options);
  }

  std::string CachePath(const std::string& series) const {
    return scratch_.Path("xdg") + "/morvel-history/" + series + ".csv";
  }

  // Every name in the cache folder, hidden ones too.
  std::vector<std::string> CacheNames() const {
    std::vector<std::string> names;
    // With an error code, a folder that does not exist gives an empty list where the plain
    // constructor would throw. The tests that expect no copies at all rely on this.
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(scratch_.Path("xdg") + "/morvel-history", error)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // A copy of `series` kept `age` ago.
  void Keep(const std::string& series, const std::string& bytes, std::chrono::hours age) const {
    std::filesystem::create_directories(scratch_.Path("xdg") + "/morvel-history");
    // The stream is a temporary, closed at the end of this statement. The time has to be set after
    // that, or the last write would move it back to now.
    std::ofstream(CachePath(series), std::ios::binary) << bytes;
    const timespec written[2] = {
        {0, UTIME_OMIT},
        {std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - age), 0}};
    // A failed ASSERT leaves only Keep, not the test that called it; the test is marked as failed
    // and goes on.
    ASSERT_EQ(utimensat(AT_FDCWD, CachePath(series).c_str(), written, 0), 0);
  }

  // One answer for each series, found by its path and query. A test that wants a fault leaves that
  // series out and registers its own answer for it.
  static void ServeDownloads(LoopbackServer& server,
                             const std::vector<std::string>& series = {"DTB3", "DGS10", "DFF"}) {
    for (const std::string& id : series) {
      server.Answer(std::string(kDownloadPath) + "?id=" + id, Csv(Rates(id)));
    }
  }

  static std::string Source(const LoopbackServer& server) {
    return server.Origin() + kDownloadPath;
  }

  ScratchDirectory scratch_;
  // The order matters: bill, bond, funds, the same in which the program fetches the series when
  // none are named.
  const std::array<std::string, 3> files_{RatesPath("DTB3"), RatesPath("DGS10"), RatesPath("DFF")};
};

TEST_F(FetchCommand, GivesTheTableOfTheSameFilesNamedOnTheCommandLine) {
  LoopbackServer server;
  ServeDownloads(server);
  const Outcome fetched = Run({"--fetch", "--source", Source(server)});
  const Outcome named = RunOnFiles(files_);
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(fetched.status, 0) << fetched.err;
  EXPECT_EQ(fetched.err, "");
  // Compared inside EXPECT_TRUE so that a mismatch prints the first 200 characters and not two
  // whole tables.
  EXPECT_TRUE(fetched.out == named.out) << fetched.out.substr(0, 200);
  EXPECT_EQ(CacheNames(), (std::vector<std::string>{"DFF.csv", "DGS10.csv", "DTB3.csv"}));
  for (const char* series : {"DTB3", "DGS10", "DFF"}) {
    EXPECT_TRUE(Slurp(CachePath(series)) == Rates(series)) << series;
  }
  // What is sent: the series id, and the program's name and version.
  const std::string host = server.Origin().substr(std::string("http://").size());
  std::vector<std::string> expected;
  for (const char* series : {"DTB3", "DGS10", "DFF"}) {
    // The whole request is spelled out, so one more header, a cookie for instance, fails the test.
    // Comparing the lists also fixes the order of the requests and that each series is asked for
    // once.
    expected.push_back(std::string("GET ") + kDownloadPath + "?id=" + series +
                       " HTTP/1.1\r\nHost: " + host +
                       "\r\nUser-Agent: morvel-history/1.4\r\nAccept: */*\r\n\r\n");
  }
  EXPECT_EQ(server.Requests(), expected);

  // The copies of the first run are minutes old at most, so this one cuts its range out of them.
  // It comes after the check of the requests, which counts those of the first run alone.
  const Outcome range =
      Run({"--fetch", "--source", Source(server), "--from", "2020-01-01", "--to", "2021-12-31"});
  EXPECT_EQ(range.status, 0) << range.err;
  EXPECT_TRUE(range.out == RunOnFiles(files_, {"--from", "2020-01-01", "--to", "2021-12-31"}).out);
}

TEST_F(FetchCommand, FetchesTheSeriesNamedAndMonthlyOnesAlike) {
  LoopbackServer server;
  // Only the three monthly series are served, so a run that asked for the default ones would not
  // get this table.
  ServeDownloads(server, {"TB3MS", "GS10", "FEDFUNDS"});
  const Outcome fetched =
      Run({"--fetch", "--series", "TB3MS,GS10,FEDFUNDS", "--source", Source(server)});
  const Outcome named = RunOnFiles({RatesPath("TB3MS"), RatesPath("GS10"), RatesPath("FEDFUNDS")});
  EXPECT_EQ(fetched.status, 0) << fetched.err;
  EXPECT_EQ(fetched.err, "");
  EXPECT_TRUE(fetched.out == named.out);
}

TEST_F(FetchCommand, UsesACopyYoungerThanTwelveHoursWithoutAsking) {
  LoopbackServer server;
  ServeDownloads(server);
  ASSERT_EQ(Run({"--fetch", "--source", Source(server)}).status, 0);
  const std::string table = RunOnFiles(files_).out;
  // From here on, asking cannot succeed: a run that tries it betrays itself by a warning, and one
  // that is silent has not asked.
  const RefusingPort nowhere;
  const std::string unreachable = nowhere.Origin() + kDownloadPath;

  const Outcome kept = Run({"--fetch", "--source", unreachable});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.err, "");
  EXPECT_TRUE(kept.out == table);

  // --refresh asks all the same, and goes on with the copies when it fails.
  const Outcome refreshed = Run({"--fetch", "--refresh", "--source", unreachable});
  EXPECT_EQ(refreshed.status, 0) << refreshed.err;
  EXPECT_TRUE(refreshed.out == table);
  std::istringstream warnings(refreshed.err);
  std::string warning;
  // One line for each series, in the order they are fetched. Only the two ends are compared,
  // because the words between them are libcurl's.
  for (const char* series : {"DTB3", "DGS10", "DFF"}) {
    ASSERT_TRUE(std::getline(warnings, warning)) << refreshed.err;
    EXPECT_TRUE(warning.starts_with(std::string("morvel-history: ") + series +
                                    ": cannot refresh (no connection: "))
        << warning;
    EXPECT_TRUE(warning.ends_with("); using the copy from less than a minute ago")) << warning;
  }
  // No fourth line may follow.
  EXPECT_FALSE(std::getline(warnings, warning)) << refreshed.err;

  // Older than twelve hours, a copy is asked for anew.
  Keep("DFF", Rates("DFF"), std::chrono::hours(12));
  const Outcome stale = Run({"--fetch", "--source", unreachable});
  EXPECT_EQ(stale.status, 0) << stale.err;
  EXPECT_TRUE(stale.err.starts_with("morvel-history: DFF: cannot refresh (no connection: "))
      << stale.err;
  EXPECT_TRUE(stale.err.ends_with("); using the copy from 12 hours ago\n")) << stale.err;
  // The three requests are those of the first run; the later runs were all given the unreachable
  // address.
  EXPECT_EQ(server.Requests().size(), 3u);
}

// A fault of the bond series' answer, the bill and funds series served
// whole.
struct Fault {
  // Also the last part of the test's name, where GoogleTest takes only letters, digits and
  // underscores.
  const char* name;
  // Called with the running server and not prepared beforehand, since the redirect needs the
  // server's own address, whose port differs from run to run.
  std::function<void(LoopbackServer&)> serve;
  std::string reason;            // what the user is told
  bool reasonIsAPrefix = false;  // the rest is libcurl's own account
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Fault.
// Without it, a failure would show the parameter as raw bytes.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

std::vector<Fault> Faults() {
  const std::string target = std::string(kDownloadPath) + "?id=DGS10";
  // Target and reply are captured by value: the functions returned are called long after the
  // locals of Faults are gone.
  const auto answer = [target](Reply reply) {
    return [target, reply](LoopbackServer& server) { server.Answer(target, reply); };
  };
  Reply error = Csv("Internal Server Error\n");
  error.status = 500;
  error.contentType = "text/plain";
  Reply page = Csv("<!DOCTYPE html>\n<html><body>Down for maintenance</body></html>\n");
  page.contentType = "text/html; charset=UTF-8";
  Reply cut = Csv(Rates("DGS10"));
  cut.kind = Reply::Kind::CutShort;
  Reply stall = Csv(Rates("DGS10"));
  stall.kind = Reply::Kind::Stall;
  Reply huge = Csv("");
  // The length declared is 64 MiB and one byte, 67108865, over an empty body: the limit is tested
  // by one byte without sending that much.
  huge.declaredLength = (std::size_t{64} << 20) + 1;
  std::string badLine = Rates("DGS10");
  badLine.replace(badLine.find("2016-01-05,2.25"), 15, "2016-01-05,2,25");
  return {
      {"http_error", answer(error), "HTTP 500"},
      {"html_page", answer(page), "an HTML page, not the CSV of DGS10"},
      {"cut_short", answer(cut), "the answer was cut short: ", true},
      {"stall", answer(stall), "nothing came for 0.3 s: the transfer stalled"},
      {"redirect",
       [target](LoopbackServer& server) {
         Reply redirect = Csv("");
         // The target is on the same server, so if the redirect were followed, the request would
         // be in the server's own list, where the second test looks for it.
         redirect.status = 302;
         redirect.headers = {"Location: " + server.Origin() + "/mirror.csv?id=DGS10"};
         server.Answer(target, redirect);
       },
       "HTTP 302, a redirect to {origin}/mirror.csv?id=DGS10, which is not followed"},
      {"another_series", answer(Csv(Rates("DTB3"))), "the header names DTB3, not DGS10"},
      {"bad_line", answer(Csv(badLine)), "line 3: expected two fields, date,value; found 3"},
      {"too_large", answer(huge), "the answer is over 64 MiB: this is no rate series"},
  };
}

std::string WithOrigin(std::string text, const std::string& origin) {
  if (const std::size_t at = text.find("{origin}"); at != std::string::npos) {
    // The 8 is the length of "{origin}". Only the first one is replaced, and a text without it
    // comes back unchanged.
    text.replace(at, 8, origin);
  }
  return text;
}

class FetchFault : public FetchCommand, public ::testing::WithParamInterface<Fault> {
 protected:
  // The shortened timeouts, so that the stall costs a third of a second.
  const Variables shortWaits_{{"MORVEL_HISTORY_TIMEOUT", "0.3"}};
};

TEST_P(FetchFault, LeavesTheKeptCopyAsItWasAndGoesOnWithIt) {
  const Fault& fault = GetParam();
  LoopbackServer server;
  ServeDownloads(server, {"DTB3", "DFF"});
  fault.serve(server);
  // An older download of the bond series, kept two days ago.
  const std::string older = Rates("DGS10").substr(0, Rates("DGS10").find("\n2024-01-02") + 1);
  const std::string olderFile = scratch_.Write("DGS10-older.csv", older);
  // 49 hours is past the twelve of a fresh copy, so the program has to ask, and past 48, so the
  // age is told in days: 49 / 24 gives the 2 of the warning.
  Keep("DGS10", older, std::chrono::hours(49));
  // A stale copy of one row, for a series that the server answers properly. It must be replaced by
  // the full one, which shows that the fault of one series does not hold back the others.
  Keep("DTB3", "observation_date,DTB3\n2016-01-04,0.22\n", std::chrono::hours(49));

  const Outcome outcome = Run({"--fetch", "--source", Source(server)}, shortWaits_);
  const std::string reason = WithOrigin(fault.reason, server.Origin());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string start = "morvel-history: DGS10: cannot refresh (" + reason;
  const std::string end = "); using the copy from 2 days ago\n";
  // The reason is compared in full unless its tail is libcurl's. Counting the newlines holds in
  // both cases that there is one warning and nothing after it.
  EXPECT_TRUE(outcome.err.starts_with(start) && outcome.err.ends_with(end) &&
              (fault.reasonIsAPrefix || outcome.err == start + end) &&
              std::count(outcome.err.begin(), outcome.err.end(), '\n') == 1)
      << outcome.err;
  EXPECT_TRUE(Slurp(CachePath("DGS10")) == older);
  EXPECT_TRUE(Slurp(CachePath("DTB3")) == Rates("DTB3"));
  EXPECT_EQ(CacheNames(), (std::vector<std::string>{"DFF.csv", "DGS10.csv", "DTB3.csv"}));
  // The table mixes what was fetched for the bill and funds series with the old copy of the bond
  // series, so the run it is compared with gets the same mixture.
  EXPECT_TRUE(outcome.out == RunOnFiles({RatesPath("DTB3"), olderFile, RatesPath("DFF")}).out);
}

TEST_P(FetchFault, EndsTheRunNamingTheAddressWhenNoCopyIsKept) {
  const Fault& fault = GetParam();
  LoopbackServer server;
  ServeDownloads(server, {"DTB3", "DFF"});
  fault.serve(server);
  const Outcome outcome = Run({"--fetch", "--source", Source(server)}, shortWaits_);
  EXPECT_EQ(outcome.status, 1);
  // The bill series had already arrived, yet no part of a table may be printed.
  EXPECT_EQ(outcome.out, "");
  const std::string start = "morvel-history: " + Source(server) +
                            "?id=DGS10: " + WithOrigin(fault.reason, server.Origin());
  EXPECT_TRUE(outcome.err.starts_with(start) &&
              (fault.reasonIsAPrefix || outcome.err == start + "\n") &&
              std::count(outcome.err.begin(), outcome.err.end(), '\n') == 1)
      << outcome.err;
  // The bill series came whole before it, and stays; nothing else is left.
  EXPECT_EQ(CacheNames(), std::vector<std::string>{"DTB3.csv"});
  // DFF.csv is absent from that list although the server has an answer for it: the run ends at the
  // bond series, before a copy of the third is made.
  EXPECT_TRUE(Slurp(CachePath("DTB3")) == Rates("DTB3"));
  for (const std::string& request : server.Requests()) {
    EXPECT_EQ(request.find("/mirror.csv"), std::string::npos) << "a redirect was followed";
  }
}

// Each of the two tests above runs once for each fault, 16 runs in all, named after the fault so
// that one can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Faults, FetchFault, ::testing::ValuesIn(Faults()),
                         [](const ::testing::TestParamInfo<Fault>& fault) {
                           return std::string(fault.param.name);
                         });

// The loopback server as the proxy: the name of the source is never looked
// up, the proxy is asked for the whole address.
TEST_F(FetchCommand, GoesThroughTheProxyThatHttpProxyNames) {
  LoopbackServer proxy;
  // The .invalid domain is reserved and does not resolve, so a run that tried to reach the source
  // by itself could not succeed.
  const std::string source = "http://series.invalid/graph/fredgraph.csv";
  for (const char* series : {"DTB3", "DGS10", "DFF"}) {
    // A client asks a plain HTTP proxy for the absolute address, so the answers are registered
    // under that and not under a path.
    proxy.Answer(source + "?id=" + series, Csv(Rates(series)));
  }
  // In lower case, the only spelling libcurl takes for http. Environment drops an inherited one
  // and then adds this.
  const Outcome fetched = Run({"--fetch", "--source", source}, {{"http_proxy", proxy.Origin()}});
  EXPECT_EQ(fetched.status, 0) << fetched.err;
  EXPECT_TRUE(fetched.out == RunOnFiles(files_).out);
  ASSERT_EQ(proxy.Requests().size(), 3u);
  EXPECT_TRUE(proxy.Requests()[0].starts_with("GET " + source + "?id=DTB3 HTTP/1.1\r\n"))
      << proxy.Requests()[0];
}

TEST_F(FetchCommand, SaysSoWhenTheSourceRefusesTheConnection) {
  const RefusingPort nowhere;
  const std::string source = nowhere.Origin() + kDownloadPath;
  const Outcome none = Run({"--fetch", "--source", source});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  // The first series is the one named, since with no copy to fall back on the run ends there. What
  // follows the prefix is libcurl's wording, so only the single line is checked.
  EXPECT_TRUE(none.err.starts_with("morvel-history: " + source + "?id=DTB3: no connection: ") &&
              std::count(none.err.begin(), none.err.end(), '\n') == 1)
      << none.err;
  EXPECT_EQ(CacheNames(), std::vector<std::string>{});
}

class FetchOverTls : public FetchCommand {
 protected:
  // The authority's files go into scratch_, a member of the base class and therefore already built
  // here. They are removed or kept along with it.
  FetchOverTls() : authority_(testing::MakeTestAuthority(scratch_.Path(""))) {}

  void ServeApi(LoopbackServer& server) const {
    for (const char* series : {"DTB3", "DGS10", "DFF"}) {
      Reply reply = Csv(ApiJson(Rates(series)));
      reply.contentType = "application/json; charset=UTF-8";
      // The key is part of the address an answer is found by, so a request with another key, or
      // with its parameters in another order, does not match.
      server.Answer(
          std::string(kApiPath) + "?series_id=" + series + "&api_key=" + kKey + "&file_type=json",
          reply);
    }
  }

  TestAuthority authority_;
};

TEST_F(FetchOverTls, TakesTheApisAnswerForTheSameTable) {
  LoopbackServer server(authority_.loopback);
  ServeApi(server);
  const Outcome fetched = Run({"--fetch", "--api", server.Origin() + kApiPath},
                              {{"FRED_API_KEY", kKey}, {"CURL_CA_BUNDLE", authority_.certificate}});
  EXPECT_EQ(fetched.status, 0) << fetched.err;
  EXPECT_EQ(fetched.err, "");
  EXPECT_TRUE(fetched.out == RunOnFiles(files_).out);
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(CacheNames(), (std::vector<std::string>{"DFF.csv", "DGS10.csv", "DTB3.csv"}));
  for (const char* series : {"DTB3", "DGS10", "DFF"}) {
    const std::string copy = Slurp(CachePath(series));
    // The copy is kept as CSV with the header of a download, not as the JSON that came, so a later
    // run can read it like any other copy.
    EXPECT_TRUE(copy.starts_with(std::string("observation_date,") + series + "\n")) << series;
    EXPECT_EQ(copy.find(kKey), std::string::npos) << series;
  }
}

// The download address is used here, so this also covers TLS without a key or the API.
TEST_F(FetchOverTls, TrustsTheAuthorityTheUsualVariableNames) {
  LoopbackServer server(authority_.loopback);
  ServeDownloads(server);
  const Outcome fetched =
      Run({"--fetch", "--source", Source(server)}, {{"SSL_CERT_FILE", authority_.certificate}});
  EXPECT_EQ(fetched.status, 0) << fetched.err;
  EXPECT_TRUE(fetched.out == RunOnFiles(files_).out);
}

TEST_F(FetchOverTls, RefusesAServerItCannotVerifyAndShowsNoKey) {
  struct Case {
    const char* name;
    testing::TlsIdentity identity;
    Variables trust;
    const char* reason;
  };
  // The second case gives the run the test's authority, so the signature holds and only the name
  // in the certificate is left to refuse it by.
  const Case cases[] = {
      // The system's authorities know nothing of the test's.
      {"unknown authority", authority_.loopback, {}, "the server's certificate is not trusted: "},
      {"another name",
       authority_.elsewhere,
       {{"CURL_CA_BUNDLE", authority_.certificate}},
       "the server's certificate is not trusted: "},
  };
  for (const Case& c : cases) {
    LoopbackServer server(c.identity);
    ServeApi(server);
    // A copy, since the cases are const and each run needs the key added to its own variables.
    Variables variables = c.trust;
    variables["FRED_API_KEY"] = kKey;
    const Outcome outcome = Run({"--fetch", "--api", server.Origin() + kApiPath}, variables);
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_EQ(outcome.out, "") << c.name;
    EXPECT_TRUE(
        outcome.err.starts_with("morvel-history: " + server.Origin() + kApiPath +
                                "?series_id=DTB3&api_key=REDACTED&file_type=json: " + c.reason))
        << c.name << ": " << outcome.err;
    EXPECT_EQ(outcome.err.find(kKey), std::string::npos) << c.name;
    // The key travels in the request itself, so an empty list shows that the connection was given
    // up before the key was sent.
    EXPECT_TRUE(server.Requests().empty()) << c.name;
    EXPECT_EQ(CacheNames(), std::vector<std::string>{}) << c.name;
  }
}

TEST_F(FetchCommand, DrawsTheSameChartByteForByte) {
  LoopbackServer server;
  ServeDownloads(server);
  const auto Chart = [&](std::vector<std::string> arguments) {
    // Standard error apart, so that only the chart's bytes are compared.
    const std::string errors = scratch_.Path("chart-errors");
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    e2e::SessionOptions options;
    options.program = MORVEL_HISTORY_BINARY_PATH;
    options.arguments = std::move(arguments);
    // Both runs get the same terminal size, without which a comparison byte by byte would mean
    // nothing.
    options.rows = 24;
    options.columns = 80;
    options.environment = PtyEnvironment();
    options.passedDescriptors = {{STDERR_FILENO, err}};
    options.keepTranscript = true;
    e2e::PtySession session(std::move(options));
    const std::optional<e2e::ExitStatus> status = session.WaitExit();
    close(err);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
    // string.
    EXPECT_TRUE(status && status->ExitedWith(0)) << session.Dump();
    EXPECT_EQ(Slurp(errors), "");
    return session.Transcript();
  };
  const std::string named = Chart({"--plot", files_[0], files_[1], files_[2]});
  // Standard error is a file in both runs, and Chart expects it to be empty: progress is not
  // written where there is no terminal.
  const std::string fetched = Chart({"--plot", "--fetch", "--source", Source(server)});
  // A chart has to be there at all, or two transcripts that were both empty would count as equal.
  EXPECT_NE(named.find("Week to 2025-12-05"), std::string::npos);
  EXPECT_TRUE(fetched == named) << fetched.size() << " bytes against " << named.size();
}

TEST_F(FetchCommand, ShowsProgressOnATerminalAndErasesIt) {
  LoopbackServer server;
  ServeDownloads(server);
  e2e::SessionOptions options;
  options.program = MORVEL_HISTORY_BINARY_PATH;
  options.arguments = {"--fetch", "--source", Source(server)};
  // With the table sent to a file, the terminal receives only what is written to standard error,
  // so the transcript holds the progress and nothing of the table.
  options.stdoutFile = scratch_.Path("table");
  options.environment = PtyEnvironment();
  options.keepTranscript = true;
  e2e::PtySession session(std::move(options));
  const std::optional<e2e::ExitStatus> status = session.WaitExit();
  ASSERT_TRUE(status && status->ExitedWith(0)) << session.Dump();
  const std::string shown = session.Transcript();
  for (const char* series : {"DTB3", "DGS10", "DFF"}) {
    // Only the final count, the full size of the series, is looked for; the counts before it
    // depend on how the bytes happen to arrive.
    const std::string whole =
        std::string("fetching ") + series + ": " + std::to_string(Rates(series).size()) + " bytes";
    EXPECT_NE(shown.find(whole), std::string::npos) << whole;
  }
  // The transcript holds everything that was ever written, the screen only what remains. Blank
  // rows with the cursor back at the top left mean that the progress was erased in place, with no
  // line left behind.
  for (const std::string& row : session.Screen()) EXPECT_EQ(row, "");
  EXPECT_EQ(session.Cursor(), (e2e::CursorPos{0, 0}));
  EXPECT_TRUE(Slurp(scratch_.Path("table")) == RunOnFiles(files_).out);
}

}  // namespace
}  // namespace morvel::history
