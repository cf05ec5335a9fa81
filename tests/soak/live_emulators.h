#pragma once

// Real terminals beside the soak's libvterm: for each screen size a session
// starts at (its home size) a tmux, a GNU screen, an xterm, a VTE and a
// kitty session,
// started when the size is first used and kept for the whole soak, fed the
// program's bytes as they come, the way a terminal would see one program
// after another, and resized with the program's terminal.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emulator_session.h"
#include "model_snapshot.h"

namespace morvel::soak {

class LiveEmulators {
 public:
  static constexpr std::array<emulators::EmulatorKind, 5> kKinds = {
      emulators::EmulatorKind::Tmux, emulators::EmulatorKind::Screen,
      emulators::EmulatorKind::Xterm, emulators::EmulatorKind::Vte, emulators::EmulatorKind::Kitty};

  using Size = std::pair<int, int>;  // rows, columns

  // Every emulator of that home size gets the bytes.
  void Feed(Size home, std::string_view bytes);
  // The emulators of that home size take the window size `to`.
  void Resize(Size home, Size to);
  // What `kind` of that home size shows differs from `model` in, if it does.
  std::optional<std::string> Difference(emulators::EmulatorKind kind, Size home,
                                        const ModelSnapshot& model);
  // Everything fed to the emulators of that home size, for replay_screens,
  // and where they were resized on the way.
  const std::string& Fed(Size home) { return fed_[home]; }
  std::string ResizesOf(Size home) const;

 private:
  std::vector<std::unique_ptr<emulators::EmulatorSession>>& SessionsOf(Size size);

  std::map<Size, std::vector<std::unique_ptr<emulators::EmulatorSession>>> sessions_;
  std::map<Size, std::string> fed_;
  std::map<Size, std::string> resizes_;
};

}  // namespace morvel::soak
