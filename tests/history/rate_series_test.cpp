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

// By default the bytes go in as one piece: adding npos to 0 ends the loop after the first round.
// Empty input is never fed at all, only finished. A piece of 0 would loop for ever.
RateSeries Read(const std::string& bytes, std::size_t piece = std::string::npos) {
  // The name is only there for the fault messages, and no such file is opened.
  SeriesReader reader("bill.csv");
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
  return reader.Finish();
}

// The message of the fault reading `bytes` raises; empty when it reads.
std::string FaultOf(const std::string& bytes, std::size_t piece = std::string::npos) {
  try {
    Read(bytes, piece);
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
  // Values are held as whole billionths of a percent, so 4.55 is 4'550'000'000. The tenth decimal
  // rounds: 0.0000000005 goes up to 1 and 0.00000000049 down to 0. A lone point or a blank field
  // is a day without an observation, not a rate of zero.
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
  // What is no number raises invalid_argument, and a number too large raises out_of_range below.
  // Neither type derives from the other, so the two lists cannot pass for each other.
  for (const char* field :
       {"abc", "4.5.5", "1e2", "4,5", "--1", "+", "-.", "4.5%", "N/A", "#N/A"}) {
    EXPECT_THROW(ParseValue(field), std::invalid_argument) << field;
  }
  // The limit holds after rounding: 999.99999999951 rounds up to 1000 and is refused, whereas
  // 999.9999999994 above rounds down and is taken. The 21 digits would not fit in 64 bits and must
  // be refused, not wrapped round.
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
  // Of the four lines in this week, the one with "." and the one with an empty field add nothing,
  // so the sum is 5.10 + 5.20 = 10.30 over a count of 2.
  EXPECT_EQ(series.weeks[1].count, 2);
  EXPECT_EQ(series.weeks[1].sum, 10'300'000'000);
  EXPECT_EQ(series.first, Date("2024-01-05"));
  EXPECT_EQ(series.last, Date("2024-01-12"));
  // The header and the lines without an observation count as lines too, which keeps the numbers in
  // the fault messages true to the file.
  EXPECT_EQ(series.lines, 6u);
  EXPECT_EQ(series.observations, 3u);
}

TEST(SeriesReader, ReadsTheFileAlikeInAnyPieces) {
  const std::string bytes =
      "\xEF\xBB\xBFobservation_date,DGS10\r\n1999-12-31,6.45\r\n\r\n2000-01-03,6.58\r\n"
      "2000-01-04,6.49";  // no line feed at the end
  const RateSeries whole = Read(bytes);
  // Single bytes split the byte order mark, every date and each CR from its LF, so the reader has
  // to carry its state from one Feed to the next.
  for (std::size_t piece : {1u, 2u, 7u}) {
    const RateSeries pieces = Read(bytes, piece);
    ASSERT_EQ(pieces.weeks.size(), whole.weeks.size()) << piece;
    for (std::size_t i = 0; i < whole.weeks.size(); ++i) {
      EXPECT_EQ(pieces.weeks[i].sum, whole.weeks[i].sum) << piece;
      EXPECT_EQ(pieces.weeks[i].count, whole.weeks[i].count) << piece;
    }
  }
  EXPECT_EQ(whole.observations, 3u);
  // The last line has no line feed, so its date is seen only if Finish takes in what is still
  // pending.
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
      {"DATE,V\n2024/01/05,5\n", "bill.csv:2: \"2024/01/05\" is not a date (YYYY-MM-DD)"},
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

// What a spreadsheet makes of a download when it saves it again, and a file
// whose lines end in a carriage return alone: each is told for what it is,
// at the first line that shows it.
TEST(SeriesReader, SaysWhatFormItSawWhereADownloadWasSavedAgain) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  const std::string tooLong = "DATE,V\r" + std::string(5000, '7') + "\r";
  const Case cases[] = {
      {"observation_date,DTB3\n1/4/2016,0.22\n",
       "bill.csv:2: \"1/4/2016\" is not a date (YYYY-MM-DD): it is written M/D/YYYY, as a "
       "spreadsheet saves dates"},
      {"DATE,V\r\n12/31/99,5\r\n",
       "bill.csv:2: \"12/31/99\" is not a date (YYYY-MM-DD): it is written M/D/YY, as a "
       "spreadsheet saves dates"},
      {"DATE,V\n25/12/2016,5\n",
       "bill.csv:2: \"25/12/2016\" is not a date (YYYY-MM-DD): it is written D/M/YYYY, as a "
       "spreadsheet saves dates"},
      {"observation_date;DTB3\n2016-01-04;0,22\n",
       "bill.csv:2: \"2016-01-04;0,22\" is not a date,value line: its fields are separated by "
       "\";\" with a decimal comma, as a spreadsheet saves CSV"},
      {"DATE;V\r\n04/01/2016;\r\n",
       "bill.csv:2: \"04/01/2016;\" is not a date,value line: its fields are separated by \";\", "
       "as a spreadsheet saves CSV"},
      {"observation_date,DTB3\r2016-01-04,0.22\r2016-01-05,0.20\r",
       "bill.csv:1: the lines end with a carriage return alone (CR): a rate series ends each line "
       "with a line feed (LF or CR LF)"},
      {tooLong,
       "bill.csv:1: the lines end with a carriage return alone (CR): a rate series ends each line "
       "with a line feed (LF or CR LF)"},
      {"DATE,V\n2024-01-05,5\r\r\n",
       "bill.csv:2: the lines end with a carriage return alone (CR): a rate series ends each line "
       "with a line feed (LF or CR LF)"},
      // A semicolon after the value is a bad value, not another separator.
      {"DATE,V\n2024-01-05,5;\n", "bill.csv:2: \"5;\" is not a number"},
      {"DATE,V\n1/4/2016/7,5\n", "bill.csv:2: \"1/4/2016/7\" is not a date (YYYY-MM-DD)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FaultOf(c.bytes), c.message) << c.bytes;
    // Fed a byte at a time, as from a slow pipe, the fault is the same.
    EXPECT_EQ(FaultOf(c.bytes, 1), c.message) << c.bytes;
  }
}

// The usual line of a download is read by a path of its own, and fed a
// byte at a time every line takes the general path: the two must agree on
// every line, whatever it holds, in the series or in the fault.
TEST(SeriesReader, ReadsEveryLineAlikeWholeAndAByteAtATime) {
  const char* const values[] = {"5",
                                "4.55",
                                "-0",
                                "-.5",
                                "+5",
                                "0004.5",
                                "999.999999999",
                                "1.0000000005",
                                "999.9999999995",
                                ".",
                                "",
                                "-",
                                "-.",
                                "5.",
                                ".25",
                                " 5",
                                "5 ",
                                "5\t",
                                "1000",
                                "-999.5",
                                "12.3456789012",
                                "4..5",
                                "4.5.",
                                "0x10",
                                "1e2",
                                "4,5",
                                "123456789012345678901234567890",
                                "9.999999999"};
  const char* const dates[] = {"2024-01-31", "2024-02-29", "2023-02-29", "2024-02-30",
                               "2024-13-01", "2024-00-10", "2024-01-00", "0000-03-01",
                               "9999-12-31", "2024-1-05",  "2024-01-5x", "20240105"};
  for (const char* ending : {"\n", "\r\n"}) {
    for (const char* value : values) {
      for (const char* date : dates) {
        const std::string bytes = std::string("DATE,V") + ending + "2024-01-30,1" + ending + date +
                                  "," + value + ending + "2025-01-01,2" + ending;
        std::string whole;
        std::string pieces;
        RateSeries wholeSeries;
        RateSeries piecesSeries;
        try {
          wholeSeries = Read(bytes);
        } catch (const InputError& error) {
          whole = error.what();
        }
        try {
          piecesSeries = Read(bytes, 1);
        } catch (const InputError& error) {
          pieces = error.what();
        }
        ASSERT_EQ(whole, pieces) << bytes;
        ASSERT_EQ(wholeSeries.lines, piecesSeries.lines) << bytes;
        ASSERT_EQ(wholeSeries.observations, piecesSeries.observations) << bytes;
        ASSERT_EQ(wholeSeries.first, piecesSeries.first) << bytes;
        ASSERT_EQ(wholeSeries.last, piecesSeries.last) << bytes;
        ASSERT_EQ(wholeSeries.weeks.size(), piecesSeries.weeks.size()) << bytes;
        for (std::size_t i = 0; i < wholeSeries.weeks.size(); ++i) {
          ASSERT_EQ(wholeSeries.weeks[i].week, piecesSeries.weeks[i].week) << bytes;
          ASSERT_EQ(wholeSeries.weeks[i].count, piecesSeries.weeks[i].count) << bytes;
          ASSERT_EQ(wholeSeries.weeks[i].sum, piecesSeries.weeks[i].sum) << bytes;
        }
      }
    }
  }
}

// A byte-order mark that comes in pieces, as a pipe may give it, is still
// one: a first line of data behind it is data, not a header.
TEST(SeriesReader, KnowsAByteOrderMarkThatComesInPieces) {
  const std::string bytes =
      "\xEF\xBB\xBF"
      "2024-01-05,9\n2024-01-08,5\n";
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::string::npos}) {
    const RateSeries series = Read(bytes, piece);
    EXPECT_EQ(series.observations, 2u) << piece;
    EXPECT_EQ(series.first, Date("2024-01-05")) << piece;
  }
  // Bytes that only begin like one are the text they are.
  for (const char* start : {"\xEF", "\xEF\xBB", "\xEF\xBB\xBF",
                            "\xEF\xBB"
                            "2024-01-05,9\n"}) {
    EXPECT_EQ(FaultOf(start, 1), "bill.csv: no observation in the file") << start;
  }
}

TEST(SeriesReader, RefusesALineLongerThanAnyRateSeriesHas) {
  // One byte over the limit and no line feed after it, so the length is refused without waiting
  // for the line to end.
  const std::string junk(kLongestLine + 1, 'x');
  EXPECT_EQ(FaultOf("DATE,V\n2024-01-08,5\n" + junk),
            "bill.csv:3: the line is longer than 4096 bytes: this is no rate series");
}

TEST(ReadSeriesFile, SaysWhyAFileCannotBeRead) {
  const testing::ScratchDirectory scratch;
  try {
    ReadSeriesFile(scratch.Path("missing.csv"));
    // Reached only when nothing was thrown, as the test would otherwise pass without any fault.
    ADD_FAILURE() << "read a missing file";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              scratch.Path("missing.csv") + ": cannot read: No such file or directory");
  }
  try {
    // On Linux a directory can be opened for reading and fails only at the first read, so this
    // checks that a failed read is reported and not taken for an empty file.
    ReadSeriesFile(scratch.Path(""));
    ADD_FAILURE() << "read a directory";
  } catch (const InputError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot read: Is a directory"), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace morvel::history
