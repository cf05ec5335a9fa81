#pragma once

// Real terminals beside the soak's libvterm: for each screen size a session
// starts at (its home size) one session of every emulator in kKinds that
// takes that size, started when the size is first used and kept for the
// whole soak, fed the bytes of each program whose TERM its users have, as
// they come, the way a terminal would see one program after another, and
// resized with the program's terminal.
//
// An emulator that fails (does not start, does not answer, crashes) is a
// harness error: it is handed back to the caller to report, and that
// emulator is left out until the next program of its home size starts, in a
// fresh one of its kind.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emulator_session.h"
#include "screenshot.h"

namespace morvel::soak {

class LiveEmulators {
 public:
  // Every real terminal the soak holds the program to, beside libvterm.
  static constexpr std::array<emulators::EmulatorKind, 6> kKinds = {
      emulators::EmulatorKind::Tmux,  emulators::EmulatorKind::Screen,
      emulators::EmulatorKind::Xterm, emulators::EmulatorKind::Vte,
      emulators::EmulatorKind::Kitty, emulators::EmulatorKind::LinuxConsole};

  using Size = std::pair<int, int>;  // rows, columns

  struct HarnessError {
    emulators::EmulatorKind kind;
    std::string what;
  };

  // A new program starts in the windows of that home size, shown by the
  // emulators in `watching` (those its TERM is for): emulators left out
  // start afresh, and the others sit this program out where they are.
  void NewProgram(Size home, std::vector<emulators::EmulatorKind> watching);
  // This program's emulators of kKinds, in the order given.
  const std::vector<emulators::EmulatorKind>& Watching() const { return watching_; }
  // Leaves out every emulator of that home size, until the next program:
  // a program given up on may leave them in any state.
  void LeaveOutAll(Size home);

  // Every watching emulator of that home size gets the bytes.
  std::vector<HarnessError> Feed(Size home, std::string_view bytes);
  // The watching emulators of that home size take the window size `to`; one whose
  // windows cannot have it is left out until the next program.
  std::vector<HarnessError> Resize(Size home, Size to);
  // What `kind` of that home size shows; nothing when it is left out, or
  // when it fails now (`errors` then tells).
  std::optional<emulators::Screenshot> Capture(emulators::EmulatorKind kind, Size home,
                                               std::vector<HarnessError>& errors);

  // Everything fed to that emulator since it started, for replay_screens,
  // and where it was resized on the way.
  std::string Fed(emulators::EmulatorKind kind, Size home) const;
  std::string ResizesOf(emulators::EmulatorKind kind, Size home) const;

 private:
  struct Live {
    std::unique_ptr<emulators::EmulatorSession> session;
    bool leftOut = false;
    std::string fed;
    std::string resizes;
  };
  // Runs `step` on the emulator, starting it first if need be; a harness
  // error leaves it out.
  template <typename Step>
  void Use(emulators::EmulatorKind kind, Size home, std::vector<HarnessError>& errors, Step step);
  const Live* Find(emulators::EmulatorKind kind, Size home) const;

  std::map<Size, std::map<emulators::EmulatorKind, Live>> live_;
  std::vector<emulators::EmulatorKind> watching_;
};

}  // namespace morvel::soak
