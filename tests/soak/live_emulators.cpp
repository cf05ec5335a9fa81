/*
 * Keeps emulator sessions by home size and kind, and turns the exceptions they throw into returned
 * errors. NewProgram chooses the watched kinds and clears entries that were left out. Feed, Resize
 * and Capture then reach a session through Use, which starts it on first need and drops it when a
 * step throws. Once leftOut is set, an entry takes no more steps until NewProgram runs for its
 * home size.
 */
#include "live_emulators.h"

#include <algorithm>
#include <stdexcept>

namespace morvel::soak {

void LiveEmulators::NewProgram(Size home, std::vector<emulators::EmulatorKind> watching) {
  std::erase_if(watching, [](emulators::EmulatorKind kind) {
    return std::find(kKinds.begin(), kKinds.end(), kind) == kKinds.end();
  });
  watching_ = std::move(watching);
  for (auto& [kind, live] : live_[home]) {
    // Entries still in use keep their session, bytes and resizes across programs. A left-out one
    // loses all three together, so that fed and resizes describe the same session from its first
    // byte.
    if (!live.leftOut) continue;
    live.session.reset();
    live = Live{};
  }
}

void LiveEmulators::LeaveOutAll(Size home) {
  // Indexing creates missing entries, so kinds that were never started are marked too.
  for (emulators::EmulatorKind kind : kKinds) live_[home][kind].leftOut = true;
}

template <typename Step>
void LiveEmulators::Use(emulators::EmulatorKind kind, Size home, std::vector<HarnessError>& errors,
                        Step step) {
  Live& live = live_[home][kind];
  if (live.leftOut) return;
  // A window its users never have, such as a Linux console of 200 columns.
  if (!live.session && !emulators::TakesSize(kind, home.first, home.second)) {
    // Not reported as an error, unlike an exception below.
    live.leftOut = true;
    return;
  }
  try {
    if (!live.session) {
      live.session = std::make_unique<emulators::EmulatorSession>(kind, home.first, home.second);
    }
    step(live);
  } catch (const std::exception& error) {
    // An emulator error, or bytes it could not be asked about.
    errors.push_back({kind, error.what()});
    live.leftOut = true;
    // fed and resizes stay, so Fed and ResizesOf can still tell what the dropped session was
    // given.
    live.session.reset();
  }
}

std::vector<LiveEmulators::HarnessError> LiveEmulators::Feed(Size home, std::string_view bytes) {
  std::vector<HarnessError> errors;
  if (bytes.empty()) return errors;
  for (emulators::EmulatorKind kind : watching_) {
    Use(kind, home, errors, [&](Live& live) {
      live.session->Feed(bytes);
      live.fed.append(bytes);
    });
  }
  return errors;
}

std::vector<LiveEmulators::HarnessError> LiveEmulators::Resize(Size home, Size to) {
  std::vector<HarnessError> errors;
  for (emulators::EmulatorKind kind : watching_) {
    // A window its users never have: it sits out the rest of this program.
    if (!emulators::TakesResizeTo(kind, to.first, to.second)) {
      live_[home][kind].leftOut = true;
      continue;
    }
    Use(kind, home, errors, [&](Live& live) {
      // An unchanged size leaves no entry. Otherwise, going to 30 rows and 100 columns after 512
      // bytes adds " to 100x30 at byte 512;", an offset into fed.
      if (live.session->Rows() == to.first && live.session->Columns() == to.second) return;
      live.resizes += " to " + std::to_string(to.second) + "x" + std::to_string(to.first) +
                      " at byte " + std::to_string(live.fed.size()) + ";";
      live.session->Resize(to.first, to.second);
    });
  }
  return errors;
}

// An empty result with no new error means that the emulator is left out or does not take the home
// size.
std::optional<emulators::Screenshot> LiveEmulators::Capture(emulators::EmulatorKind kind, Size home,
                                                            std::vector<HarnessError>& errors) {
  std::optional<emulators::Screenshot> shot;
  Use(kind, home, errors, [&](Live& live) { shot = live.session->Capture(); });
  return shot;
}

// Looks up without indexing, so asking about an unused size or kind adds no entry and gives null.
const LiveEmulators::Live* LiveEmulators::Find(emulators::EmulatorKind kind, Size home) const {
  const auto size = live_.find(home);
  if (size == live_.end()) return nullptr;
  const auto live = size->second.find(kind);
  return live == size->second.end() ? nullptr : &live->second;
}

std::string LiveEmulators::Fed(emulators::EmulatorKind kind, Size home) const {
  const Live* live = Find(kind, home);
  return live ? live->fed : std::string();
}

std::string LiveEmulators::ResizesOf(emulators::EmulatorKind kind, Size home) const {
  const Live* live = Find(kind, home);
  return live ? live->resizes : std::string();
}

}  // namespace morvel::soak
