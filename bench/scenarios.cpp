#include "bench/scenarios.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "bench/first_screen.h"
#include "bench/key_cost.h"
#include "bench/keystroke_meter.h"
#include "bench/proc_counters.h"
#include "key_names.h"
#include "pty_session.h"

namespace morvel::bench {
namespace {

// Text to type: words of seven letters with a blank between, so
// that the word moves have words to move over. `alphabet` tells one run of
// text from another on the screen.
std::string SampleText(std::size_t length, std::string_view alphabet = "abcdefghijklmnopqrstu") {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += i % 8 == 7 ? ' ' : alphabet[i % alphabet.size()];
  }
  return text;
}

constexpr std::string_view kCapitals = "ABCDEFGHIJKLMNOPQRSTU";

// The window the scenarios run in: 80 x 25, or the size given to
// RunScenarios, to see what a key costs in a large window.
e2e::CursorPos windowSize{25, 80};

// One scenario's session: the program at its first answer line, keys sent
// one at a time, the screen checked at the end so that a figure is never
// taken from keys that did something else.
class Run {
 public:
  Run(const std::string& program, std::string scenario, Report& report)
      : scenario_(std::move(scenario)), report_(report) {
    try {
      session_ =
          std::make_unique<e2e::PtySession>(BenchOptions(program, windowSize.row, windowSize.col));
      if (!WaitFirstAnswerLine(*session_, std::chrono::steady_clock::now())) {
        Fail("the first answer line did not come:\n" + session_->Dump());
        return;
      }
      start_ = session_->Cursor();
      geometry_ = LineGeometry{start_.col, session_->Columns()};
      bellsAtStart_ = session_->Bells();
      ioAtStart_ = ReadIo(session_->Pid());
      receivedAtStart_ = session_->BytesReceived();
      meter_.emplace(*session_);
    } catch (const std::exception& error) {
      Fail(std::string("could not start the program: ") + error.what());
    }
  }

  bool ready() const { return meter_.has_value(); }
  const LineGeometry& geometry() const { return geometry_; }

  // One key, written as key_names.h spells it ("<home>", "x").
  KeyCost Key(std::string_view name) { return meter_->Send(e2e::KeyBytes(name)); }

  // The characters of `text`, one key each, sorted into those typed away
  // from a row edge and those at one; the line holds `position` characters
  // before the first and the cursor stands behind the last one typed.
  void Type(std::string_view text, std::size_t position, std::vector<KeyCost>& plain,
            std::vector<KeyCost>& atEdge) {
    for (char c : text) {
      const KeyCost cost = meter_->Send(std::string_view(&c, 1));
      (geometry_.AtRowEdge(position, position + 1, position) ? atEdge : plain).push_back(cost);
      ++position;
    }
  }

  // Every key of `text`, in one write.
  KeyCost Burst(std::string_view text) { return meter_->Send(text); }

  // The window resized to each of `sizes` in turn.
  KeyCost Resize(const std::vector<e2e::CursorPos>& sizes) { return meter_->Resize(sizes); }

  // A figure of one measurement against a target, when there is one.
  void Figure(std::string figure, const KeyCost& cost, std::string measured,
              std::optional<bool> met, std::string target) {
    TableRow row;
    row.scenario = scenario_;
    row.figure = std::move(figure);
    row.measured = std::move(measured);
    row.writes = std::to_string(cost.writes);
    row.received = std::to_string(cost.received);
    row.target = std::move(target);
    row.verdict = !cost.settled ? Verdict::NoFigure
                  : !met        ? Verdict::Info
                  : *met        ? Verdict::Pass
                                : Verdict::Fail;
    if (row.verdict == Verdict::Fail) Explain(row.figure, cost.seen);
    report_.rows.push_back(std::move(row));
  }

  // Compares the answer line on the screen, the cursor and the bells with
  // what the keys should have left, and adds a row that says whether they
  // did. A cursor of nothing is not checked.
  void CheckLine(std::string_view expected, std::optional<std::size_t> cursor) {
    AddTotals();
    std::string shown;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const int row = start_.row + geometry_.RowOf(i);
      if (row >= session_->Rows()) break;
      const std::string cells = session_->RawRow(row);
      const auto column = static_cast<std::size_t>(geometry_.ColumnOf(i));
      shown += column < cells.size() ? cells[column] : ' ';
    }
    std::string problem;
    if (shown != expected) problem = "the line on the screen is not the typed one";
    if (cursor) {
      const e2e::CursorPos want{start_.row + geometry_.RowOf(*cursor), geometry_.ColumnOf(*cursor)};
      const e2e::CursorPos got = session_->Cursor();
      if (got != want && problem.empty()) {
        problem = "the cursor is at row " + std::to_string(got.row) + " column " +
                  std::to_string(got.col) + ", not row " + std::to_string(want.row) + " column " +
                  std::to_string(want.col);
      }
    }
    const int bells = session_->Bells() - bellsAtStart_;
    if (bells != 0 && problem.empty()) problem = std::to_string(bells) + " bell(s) rang";
    TableRow row;
    row.scenario = scenario_;
    row.figure = "screen after the keys";
    row.measured = problem.empty() ? "as expected" : "WRONG";
    row.verdict = problem.empty() ? Verdict::Info : Verdict::Fail;
    report_.rows.push_back(row);
    if (!problem.empty()) {
      report_.notes.push_back(scenario_ + ": " + problem + "\n" + session_->Dump());
    }
  }

  void Row(std::string figure, const std::vector<KeyCost>& costs,
           std::optional<std::uint64_t> target) {
    const CostSummary summary = Summarize(costs);
    TableRow row = KeyCostRow(scenario_, figure, summary, target);
    if (row.verdict == Verdict::Fail) Explain(figure, summary.costliestSeen);
    report_.rows.push_back(std::move(row));
    // What the same keys cost the program on the CPU, which grows with the
    // window where the bytes do not.
    std::vector<double> cpu;
    double most = 0;
    for (const KeyCost& cost : costs) {
      cpu.push_back(static_cast<double>(cost.cpuNanoseconds) / 1000.0);
      most = std::max(most, cpu.back());
    }
    if (const std::optional<double> median = Median(cpu)) {
      TableRow time;
      time.scenario = scenario_;
      time.figure = figure.starts_with("bytes per ") ? "CPU per " + figure.substr(10)
                                                     : figure + ", CPU per key";
      time.measured = std::to_string(static_cast<long>(*median)) + " us median, " +
                      std::to_string(static_cast<long>(most)) + " us most";
      time.verdict = Verdict::Info;
      report_.rows.push_back(std::move(time));
    }
  }

  // Says what a key that missed its target drew.
  void Explain(const std::string& figure, std::string_view seen) {
    report_.notes.push_back(scenario_ + ", " + figure + ": the costliest drew \"" + Readable(seen) +
                            "\"");
  }

 private:
  // The whole scenario from the first answer line on, keys and all.
  void AddTotals() {
    const auto io = ReadIo(session_->Pid());
    TableRow row;
    row.scenario = scenario_;
    row.figure = "whole scenario";
    if (!io || !ioAtStart_) {
      row.measured = "not measured";
      row.verdict = Verdict::NoFigure;
    } else {
      row.measured = std::to_string(io->wchar - ioAtStart_->wchar);
      row.writes = std::to_string(io->syscw - ioAtStart_->syscw);
      row.received = std::to_string(session_->BytesReceived() - receivedAtStart_);
    }
    report_.rows.push_back(row);
  }

  void Fail(std::string problem) {
    TableRow row;
    row.scenario = scenario_;
    row.figure = "start";
    row.measured = "did not start";
    row.verdict = Verdict::NoFigure;
    report_.rows.push_back(row);
    report_.notes.push_back(scenario_ + ": " + std::move(problem));
  }

  std::string scenario_;
  Report& report_;
  std::unique_ptr<e2e::PtySession> session_;
  std::optional<KeystrokeMeter> meter_;
  e2e::CursorPos start_;
  LineGeometry geometry_;
  int bellsAtStart_ = 0;
  std::optional<IoCounters> ioAtStart_;
  std::size_t receivedAtStart_ = 0;
};

// The targets, in bytes written per key.
constexpr std::uint64_t kAppend = 1;
constexpr std::uint64_t kAppendAtEdge = 4;
constexpr std::uint64_t kBackspace = 6;
constexpr std::uint64_t kBackspaceAtEdge = 16;
constexpr std::uint64_t kPasteBytes = 260;
constexpr std::uint64_t kPasteWrites = 15;
constexpr std::uint64_t kInsert = 6;
constexpr std::uint64_t kDeleteInside = 6;
constexpr std::uint64_t kMove = 10;

// `count` presses of `key`, the cursor going from `position` by `step` each
// time and `cell` (relative to the cursor before) entered or removed when
// given; sorted into plain and at a row edge.
void Repeat(Run& run, std::string_view key, int count, std::size_t position, int step,
            std::optional<int> cell, std::vector<KeyCost>& plain, std::vector<KeyCost>& atEdge) {
  for (int i = 0; i < count; ++i) {
    const KeyCost cost = run.Key(key);
    const std::size_t next = static_cast<std::size_t>(static_cast<long>(position) + step);
    std::optional<std::size_t> at;
    if (cell) at = static_cast<std::size_t>(static_cast<long>(position) + *cell);
    (run.geometry().AtRowEdge(position, next, at) ? atEdge : plain).push_back(cost);
    position = next;
  }
}

}  // namespace

void TypingAtTheEnd(const std::string& program, Report& report) {
  Run run(program, "1 type 40 at the end", report);
  if (!run.ready()) return;
  const std::string text = SampleText(40);
  std::vector<KeyCost> plain, atEdge;
  run.Type(text, 0, plain, atEdge);
  run.Row("bytes per append", plain, kAppend);
  run.Row("append at a row edge", atEdge, kAppendAtEdge);
  run.CheckLine(text, text.size());
}

void WrappingAndBackspace(const std::string& program, Report& report) {
  Run run(program, "2 type 200, 20 Backspace", report);
  if (!run.ready()) return;
  const std::string text = SampleText(200);
  std::vector<KeyCost> plain, atEdge;
  run.Type(text, 0, plain, atEdge);
  run.Row("bytes per append", plain, kAppend);
  run.Row("append at a row edge", atEdge, kAppendAtEdge);
  std::vector<KeyCost> back, backAtEdge;
  Repeat(run, "<bs>", 20, text.size(), -1, -1, back, backAtEdge);
  run.Row("bytes per Backspace at the end", back, kBackspace);
  run.Row("Backspace at a row edge", backAtEdge, kBackspaceAtEdge);
  run.CheckLine(text.substr(0, text.size() - 20), text.size() - 20);
}

void Paste(const std::string& program, Report& report) {
  Run run(program, "3 paste 200", report);
  if (!run.ready()) return;
  const std::string text = SampleText(200);
  const KeyCost cost = run.Burst(text);
  TableRow bytes;
  bytes.scenario = "3 paste 200";
  bytes.figure = "bytes for the paste";
  bytes.measured = std::to_string(cost.bytes);
  bytes.writes = std::to_string(cost.writes);
  bytes.received = std::to_string(cost.received);
  bytes.target = "<= " + std::to_string(kPasteBytes) + " bytes";
  bytes.verdict = !cost.settled               ? Verdict::NoFigure
                  : cost.bytes <= kPasteBytes ? Verdict::Pass
                                              : Verdict::Fail;
  TableRow writes = bytes;
  writes.figure = "write calls for the paste";
  writes.measured = std::to_string(cost.writes);
  writes.target = "<= " + std::to_string(kPasteWrites) + " writes";
  writes.verdict = !cost.settled                 ? Verdict::NoFigure
                   : cost.writes <= kPasteWrites ? Verdict::Pass
                                                 : Verdict::Fail;
  report.rows.push_back(bytes);
  report.rows.push_back(writes);
  if (bytes.verdict == Verdict::Fail || writes.verdict == Verdict::Fail) {
    run.Explain("the paste", cost.seen);
  }
  run.CheckLine(text, text.size());
}

namespace {

// `base` characters, Home, Ins, then `inserted` characters at the start.
void InsertRun(const std::string& program, std::string name, std::size_t base, std::size_t inserted,
               Report& report) {
  Run run(program, std::move(name), report);
  if (!run.ready()) return;
  const std::string text = SampleText(base);
  std::vector<KeyCost> ignored;
  run.Type(text, 0, ignored, ignored);
  std::vector<KeyCost> home{run.Key("<home>")};
  std::vector<KeyCost> ins{run.Key("<ins>")};
  const std::string front = SampleText(inserted, kCapitals);
  std::vector<KeyCost> inserts;
  for (char c : front) inserts.push_back(run.Key(std::string_view(&c, 1)));
  run.Row("bytes per insert", inserts, kInsert);
  run.Row("Home", home, kMove);
  run.Row("Ins", ins, std::nullopt);
  run.CheckLine(front + text, front.size());
}

// `base` characters, `lefts` Left, `backs` Backspace, `dels` Del.
void DeleteRun(const std::string& program, std::string name, std::size_t base, int lefts, int backs,
               int dels, Report& report) {
  Run run(program, std::move(name), report);
  if (!run.ready()) return;
  const std::string text = SampleText(base);
  std::vector<KeyCost> ignored;
  run.Type(text, 0, ignored, ignored);
  std::vector<KeyCost> left;
  for (int i = 0; i < lefts; ++i) left.push_back(run.Key("<left>"));
  std::vector<KeyCost> back;
  for (int i = 0; i < backs; ++i) back.push_back(run.Key("<bs>"));
  std::vector<KeyCost> del;
  for (int i = 0; i < dels; ++i) del.push_back(run.Key("<del>"));
  run.Row("bytes per Left", left, std::nullopt);
  run.Row("bytes per Backspace in the middle", back, kDeleteInside);
  run.Row("bytes per Del in the middle", del, kDeleteInside);
  const std::size_t cursor = base - static_cast<std::size_t>(lefts + backs);
  const std::string left_part = text.substr(0, cursor);
  const std::string right_part =
      text.substr(base - static_cast<std::size_t>(lefts) + static_cast<std::size_t>(dels));
  run.CheckLine(left_part + right_part, cursor);
}

}  // namespace

void InsertAtTheStart(const std::string& program, Report& report) {
  // At 80 columns the first answer line has 31 columns left on its row, so
  // 60 characters already run on to a second row: the one-row case is
  // measured beside it.
  InsertRun(program, "4 60, Home, Ins, 20 at start", 60, 20, report);
  InsertRun(program, "4b one row: 10, Home, Ins, 20", 10, 20, report);
}

void DeleteInTheMiddle(const std::string& program, Report& report) {
  DeleteRun(program, "5 60, 30 Left, 20 Backspace", 60, 30, 20, 10, report);
  DeleteRun(program, "5b one row: 30, 15 Left, 5 BS", 30, 15, 5, 5, report);
}

void MovesOnAWrappedLine(const std::string& program, Report& report) {
  Run run(program, "6 moves on 200", report);
  if (!run.ready()) return;
  const std::string text = SampleText(200);
  std::vector<KeyCost> ignored;
  run.Type(text, 0, ignored, ignored);
  std::vector<KeyCost> home, end, wordLeft, wordRight;
  for (int i = 0; i < 2; ++i) {
    home.push_back(run.Key("<home>"));
    end.push_back(run.Key("<end>"));
  }
  // Twelve words of eight cells take the cursor across at least one row.
  for (int i = 0; i < 12; ++i) wordLeft.push_back(run.Key("<c-left>"));
  for (int i = 0; i < 12; ++i) wordRight.push_back(run.Key("<c-right>"));
  run.Row("bytes per Home", home, kMove);
  run.Row("bytes per End", end, kMove);
  run.Row("bytes per Ctrl+Left", wordLeft, kMove);
  run.Row("bytes per Ctrl+Right", wordRight, kMove);
  run.CheckLine(text, std::nullopt);
}

void Resizes(const std::string& program, Report& report) {
  Run run(program, "7 resize, 100 on the line", report);
  if (!run.ready()) return;
  const std::string text = SampleText(100);
  run.Burst(text);
  run.Key("<c-t>");
  // A repaint costs at most about one full screen of the new size.
  const auto screenful = [](int rows, int columns) {
    return static_cast<std::uint64_t>(rows * columns) * 11 / 10;
  };
  const KeyCost smaller = run.Resize({{20, 60}});
  run.Figure("bytes to redraw at 60 x 20", smaller, std::to_string(smaller.bytes),
             smaller.bytes <= screenful(20, 60),
             "<= " + std::to_string(screenful(20, 60)) + " bytes");
  const KeyCost back = run.Resize({{25, 80}});
  run.Figure("bytes to redraw at 80 x 25 again", back, std::to_string(back.bytes),
             back.bytes <= screenful(25, 80), "<= " + std::to_string(screenful(25, 80)) + " bytes");
  // A window dragged: a hundred sizes in a row, ending where it began.
  std::vector<e2e::CursorPos> drag;
  for (int i = 0; i < 99; ++i) drag.push_back({25 - i % 7, 80 - i % 23});
  drag.push_back({25, 80});
  const KeyCost burst = run.Resize(drag);
  // Each resize also costs the program a one-byte write to wake itself, so
  // the terminal's side tells the repaints: one screen clear each.
  std::size_t repaints = 0;
  for (std::size_t at = burst.seen.find("\x1b[2J"); at != std::string::npos;
       at = burst.seen.find("\x1b[2J", at + 1)) {
    ++repaints;
  }
  run.Figure("repaints for a burst of 100", burst, std::to_string(repaints), repaints == 1,
             "1 repaint");
  run.Figure("bytes drawn for a burst of 100", burst, std::to_string(burst.received),
             burst.received <= screenful(25, 80),
             "<= " + std::to_string(screenful(25, 80)) + " bytes");
  run.Figure("CPU for a burst of 100", burst, std::to_string(burst.cpuNanoseconds / 1000) + " us",
             std::nullopt, "");
  run.CheckLine(text, text.size());
}

void RunScenarios(const std::string& program, Report& report, e2e::CursorPos size) {
  windowSize = size;
  TypingAtTheEnd(program, report);
  WrappingAndBackspace(program, report);
  Paste(program, report);
  InsertAtTheStart(program, report);
  DeleteInTheMiddle(program, report);
  MovesOnAWrappedLine(program, report);
  // The resizes are to and from 80 x 25.
  if (size == e2e::CursorPos{25, 80}) Resizes(program, report);
}

}  // namespace morvel::bench
