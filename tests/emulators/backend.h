#pragma once

// What each emulator does for an EmulatorSession (emulator_session.h).

#include <memory>
#include <string_view>

#include "emulator_error.h"
#include "screenshot.h"

namespace morvel::emulators {

class Backend {
 public:
  virtual ~Backend() = default;
  // The bytes go to the terminal as they are.
  virtual void Write(std::string_view bytes, Deadline deadline) = 0;
  // The screen once everything written has been drawn.
  virtual Screenshot Capture(Deadline deadline) = 0;
  // The window takes a new size, as when a user drags its corner; returns
  // once the program in it has been told.
  virtual void Resize(int rows, int columns, Deadline deadline) = 0;
};

std::unique_ptr<Backend> StartLibvterm(int rows, int columns);
std::unique_ptr<Backend> StartTmux(int rows, int columns, Deadline deadline);
std::unique_ptr<Backend> StartScreen(int rows, int columns, Deadline deadline);
std::unique_ptr<Backend> StartXterm(int rows, int columns, Deadline deadline);
std::unique_ptr<Backend> StartVte(int rows, int columns, Deadline deadline);
std::unique_ptr<Backend> StartKitty(int rows, int columns, Deadline deadline);
std::unique_ptr<Backend> StartLinuxConsole(int rows, int columns, Deadline deadline);

}  // namespace morvel::emulators
