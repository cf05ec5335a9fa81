#pragma once

// Real terminals beside the soak's libvterm: for each screen size a tmux, a
// GNU screen and an xterm session, started when the size is first used and
// kept for the whole soak, fed the program's bytes as they come, the way a
// terminal would see one program after another.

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
  static constexpr std::array<emulators::EmulatorKind, 3> kKinds = {emulators::EmulatorKind::Tmux,
                                                                    emulators::EmulatorKind::Screen,
                                                                    emulators::EmulatorKind::Xterm};

  // Every emulator of that size gets the bytes.
  void Feed(int rows, int columns, std::string_view bytes);
  // What `kind` shows of that size differs from `model` in, if it does.
  std::optional<std::string> Difference(emulators::EmulatorKind kind, const ModelSnapshot& model);
  // Everything fed to the emulators of that size, for replay_screens.
  const std::string& Fed(int rows, int columns) { return fed_[{rows, columns}]; }

 private:
  using Size = std::pair<int, int>;
  std::vector<std::unique_ptr<emulators::EmulatorSession>>& SessionsOf(Size size);

  std::map<Size, std::vector<std::unique_ptr<emulators::EmulatorSession>>> sessions_;
  std::map<Size, std::string> fed_;
};

}  // namespace morvel::soak
