#pragma once

// The terminal as libvterm draws it, held to the program's screen model.

#include <optional>
#include <string>

#include "model_snapshot.h"
#include "pty_session.h"
#include "screenshot.h"

namespace morvel::soak {

// The model's rows that hold anything, its cursor and its label row.
std::string DumpModel(const ModelSnapshot& model);

// Where the terminal differs from the model, if it does: every cell, its
// colours, the cursor and its shape. `shapes`: the TERM's entry has a
// cursor-style control, so the cursor's shape follows the mode; otherwise
// the terminal keeps its own.
std::optional<std::string> Difference(const e2e::PtySession& pty, const ModelSnapshot& model,
                                      bool shapes);

// What libvterm shows, as any emulator's screen is pictured.
emulators::Screenshot ShotOf(const e2e::PtySession& pty);

}  // namespace morvel::soak
