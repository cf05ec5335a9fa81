#include "live_emulators.h"

#include "model_screenshot.h"

namespace morvel::soak {

std::vector<std::unique_ptr<emulators::EmulatorSession>>& LiveEmulators::SessionsOf(Size size) {
  auto& sessions = sessions_[size];
  if (sessions.empty()) {
    for (emulators::EmulatorKind kind : kKinds) {
      sessions.push_back(
          std::make_unique<emulators::EmulatorSession>(kind, size.first, size.second));
    }
  }
  return sessions;
}

void LiveEmulators::Feed(Size home, std::string_view bytes) {
  if (bytes.empty()) return;
  for (auto& session : SessionsOf(home)) session->Feed(bytes);
  fed_[home].append(bytes);
}

void LiveEmulators::Resize(Size home, Size to) {
  auto& sessions = SessionsOf(home);
  if (!sessions.empty() && sessions.front()->Rows() == to.first &&
      sessions.front()->Columns() == to.second) {
    return;
  }
  for (auto& session : sessions) session->Resize(to.first, to.second);
  resizes_[home] += " to " + std::to_string(to.second) + "x" + std::to_string(to.first) +
                    " at byte " + std::to_string(fed_[home].size()) + ";";
}

std::string LiveEmulators::ResizesOf(Size home) const {
  const auto found = resizes_.find(home);
  return found == resizes_.end() ? std::string() : found->second;
}

std::optional<std::string> LiveEmulators::Difference(emulators::EmulatorKind kind, Size home,
                                                     const ModelSnapshot& model) {
  for (auto& session : SessionsOf(home)) {
    if (session->Kind() != kind) continue;
    const emulators::Screenshot shown = session->Capture();
    const emulators::Screenshot meant = emulators::ScreenshotOfModel(model);
    const std::string diff = emulators::Diff(meant, shown, "model", emulators::EmulatorName(kind));
    if (diff.empty()) return std::nullopt;
    emulators::LookLegend legend;
    return diff + std::string(emulators::EmulatorName(kind)) + " shows:\n" +
           emulators::Picture(shown, legend) + legend.Describe() + "\n";
  }
  return std::nullopt;
}

}  // namespace morvel::soak
