/*
 * Chooses the concrete display by asking first whether standard output is a terminal, then one
 * further question on either side.
 */
#include "console/display/display.h"

#include "console/display/full_screen_display.h"
#include "console/display/line_display.h"
#include "console/display/redirected_display.h"

namespace morvel::console {

std::unique_ptr<Display> MakeDisplay(Device& device, const TerminalCapabilities& caps) {
  if (device.OutputIsTerminal()) {
    if (caps.Addressable()) return std::make_unique<FullScreenDisplay>(device, caps);
    return std::make_unique<LineDisplay>(device, caps);
  }
  // Standard output is redirected from here on, so cursor addressing no longer affects the choice.
  if (device.HasDisplay()) return std::make_unique<RedirectedWithAnswerLine>(device, caps);
  return std::make_unique<RedirectedDisplay>(device, caps);
}

}  // namespace morvel::console
