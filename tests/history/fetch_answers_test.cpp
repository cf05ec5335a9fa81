// The checks an answer passes before it may replace a kept copy, for the CSV
// download and for the API, with the reason a user is told when it fails.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "history/fetch/api_answer.h"
#include "history/fetch/csv_answer.h"

namespace morvel::history {
namespace {

// Opened in binary so that line endings arrive as they are stored, which a byte for byte
// comparison needs. A file that cannot be opened gives an empty string, not an error, so the
// caller has to check for that.
std::string RatesFile(const std::string& name) {
  std::ifstream in(std::string(MORVEL_RATES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The defaults describe a successful CSV download, so a case names just what it changes. The
// failure and the redirect's location keep their initial values; a test that needs them sets them
// on the answer itself.
Answer Served(std::string body, std::string contentType = "text/csv", long status = 200) {
  Answer answer;
  answer.status = status;
  answer.contentType = std::move(contentType);
  answer.body = std::move(body);
  return answer;
}

TEST(CsvAnswer, KeepsTheSeriesByteForByte) {
  for (const char* series : {"DTB3", "DGS10", "DFF", "TB3MS"}) {
    const std::string served = RatesFile(std::string(series) + ".csv");
    // Stops here when the stored file is missing, before an empty body is put down to the check
    // under test.
    ASSERT_FALSE(served.empty()) << series;
    const CheckedSeries checked = CheckCsvAnswer(Served(served), series);
    EXPECT_EQ(checked.problem, "") << series;
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole series; the name of the
    // series is enough to find it.
    EXPECT_TRUE(checked.csv == served) << series;
  }
  // The older form of the download, and an id typed in lower case.
  const std::string older = "DATE,DTB3\r\n2024-06-24,5.23\r\n2024-06-25,.\r\n";
  // Four differences pass together: the DATE header, lines ended by CR LF, a "." for a day without
  // a value, and an id whose case differs from the header's.
  EXPECT_EQ(CheckCsvAnswer(Served(older), "dtb3").problem, "");
}

TEST(CsvAnswer, TellsWhyAnAnswerIsNoSeries) {
  // A valid body, used where the status alone must cause the refusal. Its last line has an empty
  // value, which is allowed. Cutting four characters off removes "25," and the newline, so the
  // text ends in "2024-06-", and what is reported is the missing line end, not the broken date.
  const std::string good = "observation_date,DTB3\n2024-06-24,5.23\n2024-06-25,\n";
  // With no reply from a server there is just the failure text, which must come back unchanged as
  // the problem.
  Answer failed;
  failed.failure = "no connection: Connection refused";
  Answer redirect = Served("", "text/html", 301);
  redirect.location = "https://elsewhere.example/x";
  struct Case {
    Answer answer;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {failed, "no connection: Connection refused"},
      {Served(good, "text/csv", 500), "HTTP 500"},
      {Served(good, "text/csv", 404), "HTTP 404"},
      {redirect, "HTTP 301, a redirect to https://elsewhere.example/x, which is not followed"},
      {Served("<!DOCTYPE html><p>Down for maintenance</p>\n", "text/html; charset=UTF-8"),
       "an HTML page, not the CSV of DTB3"},
      {Served("<!DOCTYPE html>\n<p>Down</p>\n", "text/plain"),
       "not the CSV of DTB3: its first line is \"<!DOCTYPE html>\""},
      {Served("\x1b]0;owned\x07\n"), "not the CSV of DTB3: its first line is \"?]0;owned?\""},
      {Served("2024-06-24,5.23\n"), "not the CSV of DTB3: its first line is \"2024-06-24,5.23\""},
      {Served("observation_date,DGS10\n2024-06-24,4.25\n"), "the header names DGS10, not DTB3"},
      {Served(""), "an empty answer"},
      {Served(good.substr(0, good.size() - 4)),
       "the last line is not ended: the answer was cut short"},
      {Served("observation_date,DTB3\n2024-06-24,5.23\n2024-06-25,five\n"),
       "line 3: \"five\" is not a number"},
      {Served("observation_date,DTB3\n2024-06-25,5.23\n2024-06-24,5.22\n"),
       "line 3: 2024-06-24 is out of order: it follows 2024-06-25 (line 2)"},
      {Served("observation_date,DTB3\n"), "no observation in the file"},
  };
  for (const Case& c : cases) {
    const CheckedSeries checked = CheckCsvAnswer(c.answer, "DTB3");
    EXPECT_EQ(checked.problem, c.problem);
    // A refused answer hands back no CSV at all, not even the rows before the bad one, so nothing
    // is left that could replace a kept copy.
    EXPECT_EQ(checked.csv, "") << c.problem;
  }
}

TEST(ApiAnswer, BecomesTheCsvOfTheDownload) {
  // The third observation lacks the realtime fields, which shows that just the date and the value
  // are needed. The count agrees with the three listed; a count that does not is refused in the
  // next test.
  const std::string json = R"({"realtime_start":"2025-12-08","count":3,"offset":0,
    "observations":[
      {"realtime_start":"2025-12-08","realtime_end":"2025-12-08","date":"2024-06-24","value":"5.23"},
      {"realtime_start":"2025-12-08","realtime_end":"2025-12-08","date":"2024-06-25","value":"."},
      {"date":"2024-06-26","value":"5.22"}]})";
  const CheckedSeries checked = CheckApiAnswer(Served(json, "application/json"), "DTB3");
  EXPECT_EQ(checked.problem, "");
  // The header is built from the id asked for, since the JSON does not name the series, and the
  // "." of a missing day is carried over as it is.
  EXPECT_EQ(checked.csv, "observation_date,DTB3\n2024-06-24,5.23\n2024-06-25,.\n2024-06-26,5.22\n");
}

TEST(ApiAnswer, TellsWhyAnAnswerIsNoSeries) {
  struct Case {
    Answer answer;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {Served(R"({"error_code":400,"error_message":"Bad Request.  The series does not exist."})",
              "application/json", 400),
       "HTTP 400: Bad Request.  The series does not exist."},
      {Served("<html>Bad gateway</html>", "text/html", 502), "HTTP 502"},
      {Served("observation_date,DTB3\n2024-06-24,5.23\n", "text/csv"),
       "the API's answer is not JSON"},
      {Served(R"({"observations":[{"date":"2024-06-24","value":"5.23"})"),
       "the API's answer is not JSON"},
      {Served(R"({"error":"none"})"), "the API's answer has no list of observations"},
      {Served(R"([{"date":"2024-06-24","value":"5.23"}])"),
       "the API's answer has no list of observations"},
      {Served(R"({"count":5,"observations":[{"date":"2024-06-24","value":"5.23"}]})"),
       "the API's answer holds 1 of 5 observations"},
      {Served(R"({"observations":[{"date":"2024-06-24","value":"5.23"},{"date":"2024-06-25"}]})"),
       "observation 2: no date or no value"},
      {Served(R"({"observations":[{"date":"2024-06-24","value":5.23}]})"),
       "observation 1: no date or no value"},
      {Served(R"({"observations":[7]})"), "observation 1: not an object"},
      {Served(R"({"observations":[{"date":"2024-13-01","value":"5.23"}]})"),
       "observation 1: \"2024-13-01\" is not a date (YYYY-MM-DD)"},
      // No text of the answer may make a line of its own in the copy.
      {Served(R"({"observations":[{"date":"2024-06-24","value":"5\n2024-06-25,99"}]})"),
       "observation 1: \"5\n2024-06-25,99\" is not a number"},
      {Served(R"({"observations":[{"date":"2024-06-25","value":"5"},)"
              R"({"date":"2024-06-24","value":"5"}]})"),
       "observation 2: 2024-06-24 is out of order: it follows 2024-06-25 (line 2)"},
      {Served(R"({"observations":[{"date":"2024-06-24","value":"."}]})"),
       "no observation in the file"},
  };
  for (const Case& c : cases) {
    const CheckedSeries checked = CheckApiAnswer(c.answer, "DTB3");
    EXPECT_EQ(checked.problem, c.problem);
    EXPECT_EQ(checked.csv, "") << c.problem;
  }
}

}  // namespace
}  // namespace morvel::history
