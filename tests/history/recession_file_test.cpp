// A recession file: the monthly 0/1 series as downloaded, however its bytes
// arrive, and every way it can be no such series, named by file and line.

#include "history/recession_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/input_error.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::ScratchDirectory;

Chronology Read(const std::string& bytes, std::size_t piece = std::string::npos) {
  RecessionSeriesReader reader("USREC.csv");
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
  return reader.Finish();
}

std::string FaultOf(const std::string& bytes) {
  try {
    Read(bytes);
  } catch (const InputError& error) {
    return error.what();
  }
  return {};
}

const std::string kUsrec =
    "\xEF\xBB\xBFobservation_date,USREC\r\n"
    "2020-01-01,0\r\n"
    "2020-02-01,0\r\n"
    "\r\n"
    "2020-03-01,1\r\n"
    "2020-04-01,1.0\r\n"
    "2020-05-01, 0\r\n";

TEST(RecessionSeriesReader, ReadsTheMonthsAsDownloadedInAnyPieces) {
  // One byte at a time splits the byte-order mark and every CR LF.
  for (const std::size_t piece : {std::string::npos, std::size_t{1}, std::size_t{2}}) {
    const Chronology chronology = Read(kUsrec, piece);
    EXPECT_EQ(chronology.first(), MonthNumber(2020, 1)) << piece;
    EXPECT_EQ(chronology.last(), MonthNumber(2020, 5)) << piece;
    EXPECT_EQ(Peaks(chronology), (std::vector<Month>{MonthNumber(2020, 2)})) << piece;
    EXPECT_TRUE(chronology.InRecession(MonthNumber(2020, 4))) << piece;
    EXPECT_FALSE(chronology.InRecession(MonthNumber(2020, 5))) << piece;
  }
  // Without a header, and without the last line's end.
  EXPECT_EQ(Read("1990-07-01,0\n1990-08-01,1").last(), MonthNumber(1990, 8));
}

TEST(RecessionSeriesReader, NamesTheLineOfWhatIsNoMonthlyZeroOneSeries) {
  const std::string head = "DATE,USREC\n2020-01-01,0\n2020-02-01,0\n";  // lines 1 to 3
  struct Case {
    std::string line4;
    const char* message;
  };
  const Case cases[] = {
      {"2020-03-01,0.5",
       "USREC.csv:4: \"0.5\" is not 0 or 1: a recession series has 1 for a "
       "month of recession and 0 for any other"},
      {"2020-03-01,.",
       "USREC.csv:4: \".\" is not 0 or 1: a recession series has 1 for a month "
       "of recession and 0 for any other"},
      {"2020-03-01,yes",
       "USREC.csv:4: \"yes\" is not 0 or 1: a recession series has 1 for a "
       "month of recession and 0 for any other"},
      {"2020-03-15,1",
       "USREC.csv:4: 2020-03-15 is not the first day of a month: a recession "
       "series is monthly, each month dated on its first day"},
      {"2020-04-01,1",
       "USREC.csv:4: 2020-04-01 leaves out 2020-03: a recession series has every "
       "month"},
      {"2020-02-01,1", "USREC.csv:4: 2020-02-01 is repeated (line 3)"},
      {"2020-01-01,1", "USREC.csv:4: 2020-01-01 is out of order: it follows 2020-02-01 (line 3)"},
      {"2020-02-30,1", "USREC.csv:4: \"2020-02-30\" is not a date (YYYY-MM-DD)"},
      {"2020-03-01,1,2", "USREC.csv:4: expected two fields, date,value; found 3"},
      {"2020-03-01 1", "USREC.csv:4: \"2020-03-01 1\" is not a date,value line"},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultOf(head + c.line4 + "\n2020-05-01,0\n"), c.message);
  EXPECT_EQ(FaultOf("observation_date,USREC\n\n"), "USREC.csv: no month in the file");
  EXPECT_EQ(FaultOf(std::string(5000, 'x')),
            "USREC.csv:1: the line is longer than 4096 bytes: this is no recession series");
  // Lines ended by a carriage return alone make one line of the whole file,
  // short or past the longest: told for what they are, as in a rate file.
  std::string crOnly = "observation_date,USREC\r";
  while (crOnly.size() <= 4096) crOnly += "2020-01-01,0\r";
  const char* const kCarriageReturns =
      "USREC.csv:1: the lines end with a carriage return alone (CR): a recession series ends "
      "each line with a line feed (LF or CR LF)";
  EXPECT_EQ(FaultOf(crOnly.substr(0, 50)), kCarriageReturns);
  EXPECT_EQ(FaultOf(crOnly), kCarriageReturns);
}

TEST(ReadRecessionFile, ReadsTheFileOrSaysWhyNot) {
  const ScratchDirectory scratch;
  EXPECT_EQ(ReadRecessionFile(scratch.Write("USREC.csv", kUsrec)).last(), MonthNumber(2020, 5));
  const std::string missing = scratch.Path("missing.csv");
  try {
    ReadRecessionFile(missing);
    ADD_FAILURE() << "read a missing file";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()), missing + ": cannot read: No such file or directory");
  }
}

}  // namespace
}  // namespace morvel::history
