// Reading one series: the values as the download writes them, the header,
// the days without an observation, and every fault of a line, named by file
// and line.

#include "history/rate_series.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "history/input_error.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::Date;

RateSeries Read(const std::string& bytes, std::size_t piece = std::string::npos) {
  SeriesReader reader("bill.csv");
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
  return reader.Finish();
}

// The message of the fault reading `bytes` raises; empty when it reads.
std::string FaultOf(const std::string& bytes) {
  try {
    Read(bytes);
  } catch (const InputError& error) {
    return error.what();
  }
  return {};
}

TEST(ParseValue, TakesDecimalsExactly) {
  struct Case {
    const char* field;
    bool present;
    std::int64_t scaled;
  };
  for (const Case& c :
       {Case{"4.55", true, 4'550'000'000}, Case{" 5 ", true, 5'000'000'000},
        Case{"-0.25", true, -250'000'000}, Case{"+.5", true, 500'000'000},
        Case{"7.", true, 7'000'000'000}, Case{"0.0000000005", true, 1},
        Case{"0.00000000049", true, 0}, Case{"999.9999999994", true, 999'999'999'999},
        Case{"004.50", true, 4'500'000'000}, Case{".", false, 0}, Case{"", false, 0},
        Case{"  ", false, 0}}) {
    const FieldValue value = ParseValue(c.field);
    EXPECT_EQ(value.present, c.present) << '"' << c.field << '"';
    EXPECT_EQ(value.scaled, c.scaled) << '"' << c.field << '"';
  }
}

TEST(ParseValue, RefusesWhatIsNoRate) {
  for (const char* field :
       {"abc", "4.5.5", "1e2", "4,5", "--1", "+", "-.", "4.5%", "N/A", "#N/A"}) {
    EXPECT_THROW(ParseValue(field), std::invalid_argument) << field;
  }
  for (const char* field :
       {"1000", "-1000", "999.99999999951", "5000.25", "123456789012345678901"}) {
    EXPECT_THROW(ParseValue(field), std::out_of_range) << field;
  }
}

TEST(SeriesReader, KeepsWeeklyTotalsOfTheObservations) {
  // Friday 2024-01-05, then the week of Saturday 01-06 to Friday 01-12.
  const RateSeries series = Read(
      "DATE,DTB3\n2024-01-05,5.00\n2024-01-08,5.10\n2024-01-09,.\n2024-01-10,\n"
      "2024-01-12,5.20\n");
  ASSERT_EQ(series.weeks.size(), 2u);
  EXPECT_EQ(FridayOf(series.weeks[0].week), Date("2024-01-05"));
  EXPECT_EQ(series.weeks[0].count, 1);
  EXPECT_EQ(FridayOf(series.weeks[1].week), Date("2024-01-12"));
  EXPECT_EQ(series.weeks[1].count, 2);
  EXPECT_EQ(series.weeks[1].sum, 10'300'000'000);
  EXPECT_EQ(series.first, Date("2024-01-05"));
  EXPECT_EQ(series.last, Date("2024-01-12"));
  EXPECT_EQ(series.lines, 6u);
  EXPECT_EQ(series.observations, 3u);
}

TEST(SeriesReader, ReadsTheFileAlikeInAnyPieces) {
  const std::string bytes =
      "\xEF\xBB\xBFobservation_date,DGS10\r\n1999-12-31,6.45\r\n\r\n2000-01-03,6.58\r\n"
      "2000-01-04,6.49";  // no line feed at the end
  const RateSeries whole = Read(bytes);
  for (std::size_t piece : {1u, 2u, 7u}) {
    const RateSeries pieces = Read(bytes, piece);
    ASSERT_EQ(pieces.weeks.size(), whole.weeks.size()) << piece;
    for (std::size_t i = 0; i < whole.weeks.size(); ++i) {
      EXPECT_EQ(pieces.weeks[i].sum, whole.weeks[i].sum) << piece;
      EXPECT_EQ(pieces.weeks[i].count, whole.weeks[i].count) << piece;
    }
  }
  EXPECT_EQ(whole.observations, 3u);
  EXPECT_EQ(whole.last, Date("2000-01-04"));
}

TEST(SeriesReader, TakesAFirstLineOfDataForData) {
  EXPECT_EQ(Read("2024-01-05,5\n2024-01-08,6\n").observations, 2u);
}

TEST(SeriesReader, NamesTheFileAndTheLineOfEachFault) {
  struct Case {
    const char* bytes;
    const char* message;
  };
  const Case cases[] = {
      {"DATE,V\n2024-01-05,5\n2024-01-08,abc\n", "bill.csv:3: \"abc\" is not a number"},
      {"DATE,V\n2024-01-05,5,6\n", "bill.csv:2: expected two fields, date,value; found 3"},
      {"DATE,V\n2024-01-05 5\n", "bill.csv:2: \"2024-01-05 5\" is not a date,value line"},
      {"DATE,V\n2024-02-30,5\n", "bill.csv:2: \"2024-02-30\" is not a date (YYYY-MM-DD)"},
      {"DATE,V\n01/05/2024,5\n", "bill.csv:2: \"01/05/2024\" is not a date (YYYY-MM-DD)"},
      {"DATE,V\nDATE,V\n", "bill.csv:2: \"DATE\" is not a date (YYYY-MM-DD)"},
      {"DATE,V\n2024-01-08,5\n2024-01-05,5\n",
       "bill.csv:3: 2024-01-05 is out of order: it follows 2024-01-08 (line 2)"},
      {"DATE,V\n2024-01-08,5\n\n2024-01-08,.\n", "bill.csv:4: 2024-01-08 is repeated (line 2)"},
      {"DATE,V\n2024-01-08,1234.5\n",
       "bill.csv:2: \"1234.5\" is out of range: a rate in percent lies between -1000 and 1000"},
      {"DATE,V\n2024-01-08,.\n2024-01-09,\n", "bill.csv: no observation in the file"},
      {"", "bill.csv: no observation in the file"},
      // The field as it is: the command shows its message without a control.
      {"DATE,V\n2024-01-08,\x01\xff\n", "bill.csv:2: \"\x01\xff\" is not a number"},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultOf(c.bytes), c.message) << c.bytes;
}

TEST(SeriesReader, RefusesALineLongerThanAnyRateSeriesHas) {
  const std::string junk(kLongestLine + 1, 'x');
  EXPECT_EQ(FaultOf("DATE,V\n2024-01-08,5\n" + junk),
            "bill.csv:3: the line is longer than 4096 bytes: this is no rate series");
}

TEST(ReadSeriesFile, SaysWhyAFileCannotBeRead) {
  const testing::ScratchDirectory scratch;
  try {
    ReadSeriesFile(scratch.Path("missing.csv"));
    ADD_FAILURE() << "read a missing file";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              scratch.Path("missing.csv") + ": cannot read: No such file or directory");
  }
  try {
    ReadSeriesFile(scratch.Path(""));
    ADD_FAILURE() << "read a directory";
  } catch (const InputError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot read: Is a directory"), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace morvel::history
