/*
 * Fills the session options with the path of the built binary, the arguments, the window size and
 * any added environment entries, then returns a pseudo-terminal session that the caller owns and
 * must keep while reading its screen.
 */
#pragma once

// Running morvel-history in a pseudo-terminal, as the chart's user does.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pty_session.h"

namespace morvel::history::testing {

inline std::unique_ptr<e2e::PtySession> StartHistory(
    std::vector<std::string> arguments, int rows, int columns,
    std::vector<std::pair<std::string, std::string>> environment = {}) {
  e2e::SessionOptions options;
  options.program = MORVEL_HISTORY_BINARY_PATH;
  options.arguments = std::move(arguments);
  options.rows = rows;
  options.columns = columns;
  options.environment = std::move(environment);
  options.keepTranscript = true;
  return std::make_unique<e2e::PtySession>(std::move(options));
}

}  // namespace morvel::history::testing
