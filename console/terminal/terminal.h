#pragma once

// The real terminal behind the console: standard input and output, raw mode
// for the keyboard, the break key (SIGINT), the terminating signals, and the
// restoration of everything on every way out.

#include <memory>

#include "console/terminal/device.h"

namespace morvel::console {

class Terminal final : public Device {
 public:
  // Finds out what the streams are, takes the keyboard into raw mode when it
  // is a terminal, and installs the signal handlers. `entry` is the
  // terminal's, as TERM names it: its size stands in for one the terminal
  // does not tell, and a terminal it does not know is said so.
  explicit Terminal(terminfo::Entry entry);
  // Puts the terminal back exactly as it was.
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool KeyboardIsTerminal() const override;
  bool OutputIsTerminal() const override;
  bool HasDisplay() const override;
  ScreenSize Size() const override;
  const terminfo::Entry& TerminalEntry() const override;
  void WriteDisplay(std::string_view bytes) override;
  void WriteOutput(std::string_view bytes) override;
  InputEvent Read(std::optional<std::chrono::milliseconds> timeout) override;
  bool TakeBreak() override;
  void SetRestoreSequence(std::string_view bytes) override;
  void Pause(std::chrono::milliseconds length) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvel::console
