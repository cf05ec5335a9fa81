/*
 * Replays the bytes a live session recorded into fresh terminals of several kinds and compares
 * each resulting screen with the session's own. EmulatorsAgree lets the output settle, takes the
 * transcript and the live screen, then narrows the kinds by TERM, by the sizes the session went
 * through and by MORVEL_REPLAY_INTO. ReplayAll returns its screenshots in the order of that list,
 * so one index names both a kind and its shot. An EmulatorError while choosing or replaying
 * becomes a failed assertion.
 */
#include "emulators_agree.h"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <string_view>
#include <utility>

#include "needs_emulators.h"
#include "terminfo.h"

namespace morvel::e2e {
namespace {

using emulators::EmulatorKind;
using emulators::Screenshot;

// Long enough for the program's last bytes, after the wait that led here.
constexpr Millis kQuiet{100};

Screenshot LiveScreen(const PtySession& session) {
  Screenshot shot(session.Rows(), session.Columns());
  const std::vector<CellLook> cells = session.Cells();
  // Copied index by index, so the session and the Screenshot must order their cells alike.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    shot.cells[i] = {cells[i].ch, cells[i].foreground, cells[i].background, cells[i].reverse};
  }
  const CursorPos cursor = session.Cursor();
  shot.cursorRow = cursor.row;
  shot.cursorColumn = cursor.col;
  shot.cursorVisible = session.CursorVisible();
  return shot;
}

// The transcript fed to a fresh `kind` of terminal, resized where the
// session was.
Screenshot ReplayWithResizes(EmulatorKind kind, const std::string& transcript,
                             const std::vector<PtySession::ResizeMark>& resizes) {
  // Starts at the size before the first resize; the session's present size is the one after the
  // last.
  emulators::EmulatorSession terminal(kind, resizes.front().fromRows, resizes.front().fromColumns);
  std::size_t fed = 0;
  for (const PtySession::ResizeMark& mark : resizes) {
    // Offsets count from the start of the transcript and must not decrease. With marks at 100 and
    // 250 in 400 bytes, the pieces are 0-99, 100-249 and, after the loop, 250-399. Two marks at
    // one offset feed an empty piece between the resizes.
    terminal.Feed(std::string_view(transcript).substr(fed, mark.offset - fed));
    fed = mark.offset;
    terminal.Resize(mark.rows, mark.columns);
  }
  terminal.Feed(std::string_view(transcript).substr(fed));
  return terminal.Capture();
}

std::vector<Screenshot> ReplayAll(const std::vector<EmulatorKind>& kinds, const PtySession& session,
                                  const std::string& transcript) {
  const std::vector<PtySession::ResizeMark> resizes = session.Resizes();
  if (resizes.empty()) {
    return emulators::ReplayEach(kinds, session.Rows(), session.Columns(), transcript);
  }
  std::vector<std::future<Screenshot>> replays;
  for (EmulatorKind kind : kinds) {
    // `kind` is copied because the loop variable changes under the running thread. The references
    // stay valid: the futures are destroyed before `resizes`, and each waits for its thread, even
    // when a get() below throws.
    replays.push_back(std::async(std::launch::async, [kind, &transcript, &resizes] {
      return ReplayWithResizes(kind, transcript, resizes);
    }));
  }
  std::vector<Screenshot> shots;
  for (auto& replay : replays) shots.push_back(replay.get());
  return shots;
}

// MORVEL_REPLAY_INTO=libvterm, as the label e2e runs the tests: a fresh
// libvterm alone, which needs nothing but the build; =terminals, as the label
// terminals runs them: the real terminals alone; unset: both.
void KeepThoseReplayedInto(std::vector<EmulatorKind>& kinds) {
  const char* into = std::getenv("MORVEL_REPLAY_INTO");
  // A null pointer must not reach string_view. Values other than the two below filter nothing.
  const std::string_view chosen = into != nullptr ? into : "";
  if (chosen == "libvterm") {
    std::erase_if(kinds, [](EmulatorKind kind) { return kind != EmulatorKind::Libvterm; });
  } else if (chosen == "terminals") {
    std::erase_if(kinds, [](EmulatorKind kind) { return kind == EmulatorKind::Libvterm; });
  }
}

}  // namespace

::testing::AssertionResult EmulatorsAgree(PtySession& session) {
  // Output arriving between the two reads below would put the live screen ahead of the transcript.
  session.WaitQuiet(kQuiet);
  const std::string transcript = session.Transcript();
  if (transcript.empty()) {
    return ::testing::AssertionFailure()
           << "no transcript: the session must keep it from the start";
  }
  const Screenshot live = LiveScreen(session);
  const std::string term = session.TerminalType();
  std::vector<EmulatorKind> kinds;
  try {
    kinds = emulators::EmulatorsHonouring(term);
  } catch (const emulators::EmulatorError& error) {
    return ::testing::AssertionFailure() << error.what();
  }
  // A terminal whose window cannot have a size the session had cannot show
  // the recording: no user of it sees that.
  const std::vector<PtySession::ResizeMark> resizes = session.Resizes();
  const std::pair<int, int> first =
      resizes.empty() ? std::pair{session.Rows(), session.Columns()}
                      : std::pair{resizes.front().fromRows, resizes.front().fromColumns};
  // One refused size drops the kind. For 25x80 resized to 30x100, it must take 25x80 as a starting
  // size and 30x100 as a resize.
  std::erase_if(kinds, [&](EmulatorKind kind) {
    if (!emulators::TakesSize(kind, first.first, first.second)) return true;
    return std::any_of(resizes.begin(), resizes.end(), [&](const PtySession::ResizeMark& mark) {
      return !emulators::TakesResizeTo(kind, mark.rows, mark.columns);
    });
  });
  // Done before the search for missing terminals, so that a kind not chosen for this run cannot
  // fail or skip the test.
  KeepThoseReplayedInto(kinds);
  if (const std::string missing = emulators::MissingFrom(kinds); !missing.empty()) {
    if (!emulators::MissingTerminalsSkip()) return ::testing::AssertionFailure() << missing;
    emulators::SkipTest(missing);
    // Success here only keeps the caller from adding a failure to the skip.
    return ::testing::AssertionSuccess();
  }
  std::vector<Screenshot> shots;
  try {
    shots = ReplayAll(kinds, session, transcript);
  } catch (const emulators::EmulatorError& error) {
    return ::testing::AssertionFailure() << error.what();
  }
  // Gathered over all kinds, so one failure reports every terminal that differs.
  std::string disagreements;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const Screenshot meant = emulators::AsShownBy(kinds[i], live);
    const std::string diff = Diff(meant, shots[i], "live libvterm", EmulatorName(kinds[i]));
    if (!diff.empty()) {
      disagreements += std::string(EmulatorName(kinds[i])) +
                       " shows another screen than the live libvterm:\n" + diff;
    }
  }
  if (disagreements.empty()) return ::testing::AssertionSuccess();
  emulators::LookLegend legend;
  // Picture must get the legend before Describe is called; << evaluates its operands from left to
  // right.
  return ::testing::AssertionFailure()
         << "recorded under TERM=" << term << ", " << transcript.size() << " bytes\n"
         << disagreements << "the live screen:\n"
         << Picture(live, legend) << legend.Describe();
}

}  // namespace morvel::e2e
