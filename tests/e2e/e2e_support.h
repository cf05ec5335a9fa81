#pragma once

// What the end-to-end tests share: starting the calculator, the texts it
// shows, and the few steps that every test takes (waiting for a question,
// getting past "Hit any key").

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "pty_session.h"
#include "support/calculator_texts.h"

namespace morvel::e2e {

inline constexpr int kAddressRow = testing::kBannerAddressRow;
// The banner with its address line empty: that line is matched by kAddressLine.
inline const std::vector<std::string> kBannerExceptAddress = [] {
  std::vector<std::string> banner = testing::kExpectedBanner;
  banner[kAddressRow].clear();
  return banner;
}();
// An upper-case web address, and nothing after it.
inline const std::regex kAddressLine(
    R"( GET 13 WEEK MOVING AVERAGES AT [A-Z0-9-]+(\.[A-Z0-9-]+)+)");

inline constexpr char kBillQuestion[] = "ENTER 3 MONTH TREASURY BILL YIELD (%)";
inline constexpr char kBondQuestion[] = "ENTER 10 YEAR TREASURY BOND YIELD (%)";
inline constexpr char kFundsQuestion[] = "ENTER FEDERAL FUND RATE (%)";
inline constexpr char kAgainQuestion[] = "DO AGAIN (Y/N) [ Y ] ? ";
inline constexpr char kHitAnyKey[] = "Hit any key to return to system";
// The fault report's line; the code position is the program's choice.
inline std::regex FaultLine(const std::string& message) {
  return std::regex(
      message + " in line No line number in module MORVEL14 at address [0-9A-F]{4}:[0-9A-F]{4}");
}

// "ENTER 3 MONTH TREASURY BILL YIELD (%) [ 4.55 ] ? " and the like.
inline std::string Question(const std::string& text, const std::string& shownDefault) {
  return text + " [ " + shownDefault + " ] ? ";
}

inline std::string ReportA(const std::string& field) {
  return "PROBABILITY OF RECESSION" + field + " %, MODEL A";
}
inline std::string ReportB(const std::string& field) {
  return "PROBABILITY OF RECESSION" + field + " %, MODEL B, (BETTER THAN MODEL A)";
}

inline std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The sessions keep their transcripts, so that any test can replay what it
// recorded into other terminals (emulators_agree.h).
inline std::unique_ptr<PtySession> StartMorvel(SessionOptions options = {}) {
  options.program = MorvelBinary();
  options.keepTranscript = true;
  return std::make_unique<PtySession>(std::move(options));
}

#ifdef MORVEL_JOB_SHELL_PATH
// The program as a job shell's foreground job, so that a stop really stops it.
inline std::unique_ptr<PtySession> StartMorvelAsAJob() {
  SessionOptions options;
  options.program = MORVEL_JOB_SHELL_PATH;
  options.arguments = {MorvelBinary()};
  options.keepTranscript = true;
  return std::make_unique<PtySession>(std::move(options));
}
#endif

inline std::unique_ptr<PtySession> StartMorvel(int rows, int columns) {
  SessionOptions options;
  options.rows = rows;
  options.columns = columns;
  return StartMorvel(std::move(options));
}

// The terminal types the tests record under: one whose terminfo claims
// background colour erase, which the program may then rely on, and one that
// does not, whose recordings GNU screen can show too.
inline const std::vector<std::string> kRecordingTerms = {"xterm-256color", "screen-256color"};
// The TERMs of the terminals whose users have one of their own: kitty's,
// and the Linux console's. Some tests record under these too.
inline const std::vector<std::string> kTermsOfTheirOwn = {"xterm-kitty", "linux"};
inline std::vector<std::string> AllRecordingTerms() {
  std::vector<std::string> terms = kRecordingTerms;
  terms.insert(terms.end(), kTermsOfTheirOwn.begin(), kTermsOfTheirOwn.end());
  return terms;
}

inline std::unique_ptr<PtySession> StartMorvelUnder(const std::string& term, int rows = 25,
                                                    int columns = 80) {
  SessionOptions options;
  options.rows = rows;
  options.columns = columns;
  options.environment = {{"TERM", term}};
  return StartMorvel(std::move(options));
}

// Waits until `row` shows `prompt` (which ends with "? ") and the cursor
// stands right after it: only then does a typed key answer this question,
// since keys typed before it are thrown away.
inline ::testing::AssertionResult AwaitPrompt(PtySession& session, int row,
                                              const std::string& prompt) {
  const CursorPos after{row, static_cast<int>(prompt.size())};
  if (session.WaitFor(
          [&] { return session.Row(row) == Trimmed(prompt) && session.Cursor() == after; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "no prompt \"" << prompt << "\" on row " << row << " with the cursor after it\n"
         << session.Dump();
}

// The first question of a fresh 80x25 session.
inline ::testing::AssertionResult AwaitFirstQuestion(PtySession& session) {
  return AwaitPrompt(session, 13, Question(kBillQuestion, "4.55"));
}

// Waits for "Hit any key to return to system", then presses a key until the
// program ends: the program throws away keys typed during its short pause, so
// one key may not be enough. Returns the exit status, if it ended.
inline std::optional<ExitStatus> HitAnyKey(PtySession& session) {
  if (!session.WaitForText(kHitAnyKey)) return session.Ended();
  for (int attempt = 0; attempt < 20; ++attempt) {
    session.Write("k");
    if (auto status = session.WaitExit(Millis(400))) return status;
  }
  return std::nullopt;
}

}  // namespace morvel::e2e

namespace morvel::e2e {

// The twelve banner lines on the first twelve rows of an 80-column screen.
inline void ExpectBanner(const PtySession& session) {
  std::vector<std::string> rows = session.RowRange(0, 11);
  EXPECT_TRUE(std::regex_match(rows[kAddressRow], kAddressLine)) << rows[kAddressRow];
  rows[kAddressRow].clear();
  EXPECT_EQ(rows, kBannerExceptAddress);
}

// The first pass of an 80x25 session, each question answered once it is
// shown (an empty answer keeps the start value), up to the again-question on
// row 21.
inline ::testing::AssertionResult FirstPass(PtySession& session, const std::string& bill = "",
                                            const std::string& bond = "",
                                            const std::string& funds = "") {
  if (auto r = AwaitFirstQuestion(session); !r) return r;
  session.Type(bill + "<enter>");
  if (auto r = AwaitPrompt(session, 14, Question(kBondQuestion, "4.95")); !r) return r;
  session.Type(bond + "<enter>");
  if (auto r = AwaitPrompt(session, 15, Question(kFundsQuestion, "5")); !r) return r;
  session.Type(funds + "<enter>");
  return AwaitPrompt(session, 21, kAgainQuestion);
}

// The first pass with the start values accepted by Enter.
inline ::testing::AssertionResult FirstPassWithDefaults(PtySession& session) {
  return FirstPass(session);
}

}  // namespace morvel::e2e
