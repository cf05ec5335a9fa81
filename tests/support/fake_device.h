#pragma once

// A scripted Device for tests: the input is a queue of events handed out one
// per Read, the three stream questions and the size are plain fields, and
// everything written is kept for inspection.
//
// When the queue is empty, a Read that would wait forever gets EndOfInput
// (the script has run out: a test must not hang), and a Read with a timeout
// gets Timeout.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/terminal/device.h"
#include "terminfo/entry.h"

namespace morvel::testing {

class FakeDevice : public console::Device {
 public:
  using Event = console::InputEvent;

  // The streams and the display.
  bool keyboardIsTerminal = true;
  bool outputIsTerminal = true;
  bool hasDisplay = true;
  console::ScreenSize size{25, 80};
  std::string terminalType = "xterm-256color";

  // The script.
  std::deque<Event> input;
  // A break noticed outside any Read (what the signal handler would set).
  bool breakPending = false;

  // What the program did.
  std::string display;  // every display write, concatenated
  std::vector<std::string> displayWrites;
  std::string output;  // bytes for the redirected standard output
  std::string restore;
  int restoreUpdates = 0;
  std::vector<std::optional<std::chrono::milliseconds>> readTimeouts;
  std::vector<std::chrono::milliseconds> pauses;

  // Scripting helpers.
  FakeDevice& Type(std::string bytes) {
    input.push_back(Event{Event::Kind::Bytes, std::move(bytes)});
    return *this;
  }
  FakeDevice& Wait() {
    input.push_back(Event{Event::Kind::Timeout, {}});
    return *this;
  }
  FakeDevice& PressBreak() {
    input.push_back(Event{Event::Kind::Break, {}});
    return *this;
  }
  FakeDevice& EndInput() {
    input.push_back(Event{Event::Kind::EndOfInput, {}});
    return *this;
  }
  // The window takes `to` as the resize event is read.
  FakeDevice& Resize(console::ScreenSize to) {
    input.push_back(Event{Event::Kind::Resized, {}});
    resizes.push_back(to);
    return *this;
  }
  FakeDevice& Continue() {
    input.push_back(Event{Event::Kind::Resumed, {}});
    return *this;
  }
  // The display bytes written since the last call.
  std::string TakeDisplay() {
    std::string taken = display.substr(taken_);
    taken_ = display.size();
    return taken;
  }

  bool KeyboardIsTerminal() const override { return keyboardIsTerminal; }
  bool OutputIsTerminal() const override { return outputIsTerminal; }
  bool HasDisplay() const override { return hasDisplay; }
  console::ScreenSize Size() const override { return size; }
  // The entry of terminalType, read again when the test changes that.
  const terminfo::Entry& TerminalEntry() const override {
    if (!entry_ || entry_->Name() != terminalType) entry_ = terminfo::Entry::Load(terminalType);
    return *entry_;
  }

  void WriteDisplay(std::string_view bytes) override {
    if (!hasDisplay) return;
    display += bytes;
    displayWrites.emplace_back(bytes);
  }
  void WriteOutput(std::string_view bytes) override { output += bytes; }

  Event Read(std::optional<std::chrono::milliseconds> timeout) override {
    readTimeouts.push_back(timeout);
    if (input.empty()) return Event{timeout ? Event::Kind::Timeout : Event::Kind::EndOfInput, {}};
    Event event = std::move(input.front());
    input.pop_front();
    if (event.kind == Event::Kind::Resized && !resizes.empty()) {
      size = resizes.front();
      resizes.pop_front();
    }
    return event;
  }
  bool TakeBreak() override { return std::exchange(breakPending, false); }

  void SetRestoreSequence(std::string_view bytes) override {
    restore = bytes;
    ++restoreUpdates;
  }
  void Pause(std::chrono::milliseconds length) override { pauses.push_back(length); }

 private:
  std::deque<console::ScreenSize> resizes;
  mutable std::optional<terminfo::Entry> entry_;
  std::size_t taken_ = 0;
};

}  // namespace morvel::testing
