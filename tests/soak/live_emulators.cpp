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

void LiveEmulators::Feed(int rows, int columns, std::string_view bytes) {
  if (bytes.empty()) return;
  for (auto& session : SessionsOf({rows, columns})) session->Feed(bytes);
  fed_[{rows, columns}].append(bytes);
}

std::optional<std::string> LiveEmulators::Difference(emulators::EmulatorKind kind,
                                                     const ModelSnapshot& model) {
  for (auto& session : SessionsOf({model.rows, model.columns})) {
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
