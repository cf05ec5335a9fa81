// A small program that drives the real terminal for the tests: it says what
// it found, then does what its argument asks, printing every input event.
//
//   keys    print each input event until "q" is read (then returns normally)
//           or the input ends
//   crash   read one event, then touch memory that is not there
//   flood   write to the display without end
//   streams write one line to the display and one to the output, then keys
//   burst   write 256 KiB of "x" in one write, then "done", then keys
//   exit    read one event, then leave by exit() without unwinding
//
// The restore sequence is set to "<restored>" so the tests can see it
// written on the way out.

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/terminal/terminal.h"
#include "terminfo/entry.h"

namespace {

using morvel::console::InputEvent;
using morvel::console::Terminal;

void Say(Terminal& terminal, std::string_view text) {
  if (terminal.HasDisplay()) {
    terminal.WriteDisplay(text);
  } else {
    terminal.WriteOutput(text);
  }
}

std::string Hex(std::string_view bytes) {
  std::string text;
  char digits[4];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x ", byte);
    text += digits;
  }
  return text;
}

// Returns when "q" is read or the input ends.
void EchoEvents(Terminal& terminal) {
  for (;;) {
    const InputEvent event = terminal.Read(std::nullopt);
    switch (event.kind) {
      case InputEvent::Kind::Bytes:
        Say(terminal, "bytes " + Hex(event.bytes) + "\r\n");
        if (event.bytes.find('q') != std::string::npos) return;
        break;
      case InputEvent::Kind::Break:
        Say(terminal, "break\r\n");
        break;
      case InputEvent::Kind::Timeout:
        Say(terminal, "timeout\r\n");
        break;
      case InputEvent::Kind::EndOfInput:
        Say(terminal, "eof\r\n");
        return;
      case InputEvent::Kind::Resized: {
        const morvel::console::ScreenSize size = terminal.Size();
        Say(terminal,
            "resized " + std::to_string(size.rows) + "x" + std::to_string(size.columns) + "\r\n");
        break;
      }
      case InputEvent::Kind::Resumed:
        Say(terminal, "resumed\r\n");
        break;
    }
  }
}

[[noreturn]] void Crash() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
  __builtin_trap();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "keys";
  const char* type = std::getenv("TERM");
  Terminal terminal(morvel::terminfo::Entry::Load(type != nullptr ? type : ""));
  terminal.SetRestoreSequence("<restored>");
  const auto size = terminal.Size();
  Say(terminal, "keyboard=" + std::to_string(terminal.KeyboardIsTerminal()) +
                    " output=" + std::to_string(terminal.OutputIsTerminal()) +
                    " display=" + std::to_string(terminal.HasDisplay()) +
                    " size=" + std::to_string(size.rows) + "x" + std::to_string(size.columns) +
                    " type=" + terminal.TerminalEntry().Name() + "\r\nready\r\n");
  if (mode == "crash") {
    terminal.Read(std::nullopt);
    Crash();
  }
  if (mode == "flood") {
    const std::string block(1024, 'x');
    for (;;) terminal.WriteDisplay(block);
  }
  if (mode == "exit") {
    terminal.Read(std::nullopt);
    std::exit(3);
  }
  if (mode == "burst") {
    terminal.WriteDisplay(std::string(256 * 1024, 'x'));
    terminal.WriteDisplay("done\r\n");
  }
  if (mode == "streams") {
    terminal.WriteDisplay("on-display\r\n");
    terminal.WriteOutput("on-output\r\n");
  }
  EchoEvents(terminal);
  return 0;
}
