/*
 * Counts failures in one tally per check name and writes them to the stream handed over at
 * construction. Record does both: the first failure of a check gets a full report and its dump
 * files, later ones at most a short line. Failed, Total and Summary read the same tallies and
 * change nothing.
 */
#include "failure_log.h"

#include <fstream>
#include <sstream>

#include "output_vocabulary.h"

namespace morvel::soak {
namespace {

// Takes rows first but prints columns first: SizeName(24, 80) gives "80x24".
std::string SizeName(int rows, int columns) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

}  // namespace

// Record raises records_ before asking for a name, so with seed 7 the first report's files are
// "soak-failure-7-1.log" and "soak-failure-7-1-drawn.log". Both calls within one report must see
// the same records_.
std::string FailureLog::FileName(const std::string& what) const {
  return "soak-failure-" + std::to_string(seed_) + "-" + std::to_string(records_) + what + ".log";
}

void FailureLog::Record(const std::string& check, const std::string& what,
                        const std::string& screen, const FailurePlace& place) {
  Tally& tally = tallies_[check];
  // Runs for the first failure too, so the screen named in the full report is not announced again
  // as a further one.
  const bool newScreen = !screen.empty() && tally.screens.insert(screen).second;
  if (tally.count++ > 0) {
    if (newScreen) {
      out_ << "soak FAILED: " << check << " also on " << screen << ", session " << place.session
           << ", burst " << place.burst << std::endl;
    }
    return;
  }
  ++records_;
  std::ostringstream report;
  report << "soak FAILED: " << check << (screen.empty() ? "" : " (on " + screen + ")") << ": "
         << what << "\n"
         << "  seed " << seed_ << ", size " << SizeName(place.homeRows, place.homeColumns);
  if (place.rows != place.homeRows || place.columns != place.homeColumns) {
    report << " (the window " << SizeName(place.rows, place.columns) << " now)";
  }
  report << ", TERM=" << place.term << ", session " << place.session << ", burst "
         << (place.burst < 0 ? std::string("(ending)") : std::to_string(place.burst))
         << " of the session, " << place.burstsBefore << " bursts before it\n";
  if (place.sent) {
    const std::string sentName = FileName("");
    std::ofstream log(sentName);
    for (const std::string& write : *place.sent) log << Escaped(write) << "\n";
    // back() needs a non-empty vector; with no writes the log file is still created, but empty.
    if (!place.sent->empty())
      report << "  last bytes sent: " << Escaped(place.sent->back()) << "\n";
    report << "  every write of this session, one per line: " << sentName << "\n";
  }
  if (place.drawn) {
    const std::string drawnName = FileName("-drawn");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // report naming it goes out.
    std::ofstream(drawnName, std::ios::binary) << *place.drawn;
    report << "  what the program drew in it: " << drawnName << "; replay: replay_screens "
           << place.homeRows << " " << place.homeColumns << " " << drawnName;
    // Drops the leading space that LiveEmulators::Resize puts before each entry.
    if (!place.resizes.empty()) report << " --resizes '" << place.resizes.substr(1) << "'";
    report << "\n";
  }
  report << "  replay: morvel_soak --seed " << seed_ << "\n" << place.screen;
  out_ << report.str() << std::flush;
}

bool FailureLog::Failed(const std::string& check) const {
  const auto found = tallies_.find(check);
  // find, unlike operator[], adds no empty tally for a check that was merely asked about.
  return found != tallies_.end() && found->second.count > 0;
}

long FailureLog::Total() const {
  long total = 0;
  for (const auto& [check, tally] : tallies_) total += tally.count;
  return total;
}

void FailureLog::Summary(std::ostream& out) const {
  if (Total() == 0) return;
  out << "\n  failures:";
  for (const auto& [check, tally] : tallies_) {
    out << "\n    " << check << ": " << tally.count;
    // Opens the bracket before the first screen, then turns into a comma: "cursor: 3 (on kitty,
    // xterm)".
    const char* separator = " (on ";
    for (const std::string& screen : tally.screens) {
      out << separator << screen;
      separator = ", ";
    }
    if (!tally.screens.empty()) out << ")";
  }
}

}  // namespace morvel::soak
