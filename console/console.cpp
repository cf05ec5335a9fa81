#include "console/console.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "console/display/display.h"
#include "console/keyboard/escape_wait.h"
#include "console/keyboard/key_decoder.h"
#include "console/screen/capabilities.h"

namespace morvel::console {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds kNoWait{0};
// The pause before "Hit any key", so that a key still held down from the
// moment of the fault does not answer it.
constexpr milliseconds kEndingPause{300};
// How long the window's size must stay put before the screen is drawn at it:
// a window being dragged resizes dozens of times, and one repaint will do.
constexpr milliseconds kResizeSettle{40};

milliseconds Since(Clock::time_point then) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - then);
}

std::string CodePositionText(CodePosition where) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(where.segment),
                static_cast<unsigned>(where.offset));
  return text;
}

// A terminal without cursor addressing (a dumb terminal, an editor's shell
// buffer) sends a line feed for Return: there it is Enter.
Key AsTyped(Key key, const TerminalCapabilities& caps) {
  if (!caps.Addressable() && key == Key::Char(kLineFeed)) return Key::Char(kEnter);
  return key;
}

}  // namespace

struct Console::Impl {
  explicit Impl(Device& d)
      : device(d),
        caps(TerminalCapabilities::From(d.TerminalEntry())),
        display(MakeDisplay(d, caps)) {}

  Device& device;
  const TerminalCapabilities caps;
  const std::unique_ptr<Display> display;
  KeyDecoder decoder{EscapeWaitFromEnvironment()};
  Clock::time_point lastBytes{};
  int bells = 0;
  bool restored = false;

  // A resize or a return from a stop not yet drawn.
  std::optional<Clock::time_point> resizedAt;
  bool resumed = false;

  void ActOnBreak() {
    if (device.TakeBreak()) throw Break{};
  }

  void Put(std::string_view text, bool checked) { display->Put(text, checked); }
  void End() { display->LineEnd(); }
  void Flush() { display->Flush(std::exchange(bells, 0)); }

  void Restore() {
    if (restored) return;
    restored = true;
    EndOnARowStart();
    display->Restore();
  }

  // However the program ends on a terminal, the shell's prompt that follows
  // starts a row of its own: a line end first when the cursor stands within
  // one. (With the output redirected the model follows the output's column,
  // and the output wants no line end of ours.)
  void EndOnARowStart() {
    if (!device.OutputIsTerminal() || display->screen().cursorColumn() == 0) return;
    End();
    Flush();
  }

  // Every read that may wait finds the screen up to date.
  InputEvent Read(std::optional<milliseconds> timeout) {
    if (!timeout || *timeout > kNoWait) Flush();
    return device.Read(timeout);
  }

  // --- Resizes and returns from a stop ------------------------------------

  bool RepaintDue() const { return resumed || resizedAt.has_value(); }
  bool Settled() const { return resumed || (resizedAt && Since(*resizedAt) >= kResizeSettle); }

  // Lays the screen out at the terminal's size now and draws it again.
  void Repaint() {
    const bool afterStop = std::exchange(resumed, false);
    resizedAt.reset();
    display->Repaint(afterStop);
  }

  // The next keyboard event, waiting at most `wait` (for ever when absent);
  // a resize or a stop on the way is drawn once the size has settled.
  InputEvent NextEvent(std::optional<milliseconds> wait) {
    const bool bounded = wait.has_value();
    const Clock::time_point deadline = Clock::now() + wait.value_or(kNoWait);
    for (;;) {
      if (Settled()) Repaint();
      std::optional<milliseconds> left;
      if (bounded) {
        left = std::max(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()), kNoWait);
      }
      // Waiting for the size to settle, the wait may end early.
      bool settling = false;
      if (resizedAt) {
        const milliseconds settle = std::max(kResizeSettle - Since(*resizedAt), kNoWait);
        settling = !left || settle < *left;
        if (settling) left = settle;
      }
      const InputEvent event = Read(left);
      switch (event.kind) {
        case InputEvent::Kind::Resized:
          resizedAt = Clock::now();
          continue;
        case InputEvent::Kind::Resumed:
          resumed = true;
          continue;
        case InputEvent::Kind::Timeout:
          if (settling) continue;
          return event;
        default:
          return event;
      }
    }
  }

  // A key is about to be acted on: the screen is laid out at the size the
  // terminal has now.
  void RepaintBeforeAKey() {
    if (RepaintDue()) Repaint();
  }

  // Reads and drops what has been typed ahead. Returns whether the break key
  // was among it; throws EndOfInput when a redirected keyboard ran out.
  bool Discard() {
    decoder.Clear();
    const bool fromFile = !device.KeyboardIsTerminal();
    bool broke = false;
    for (;;) {
      const InputEvent event =
          NextEvent(fromFile ? std::nullopt : std::optional<milliseconds>(kNoWait));
      switch (event.kind) {
        case InputEvent::Kind::Bytes:
          continue;
        case InputEvent::Kind::Break:
          broke = true;
          continue;
        case InputEvent::Kind::EndOfInput:
          if (broke) throw Break{};
          throw EndOfInput{};
        default:
          break;
      }
      break;
    }
    return broke || device.TakeBreak();
  }

  std::optional<milliseconds> EscapeWait() const {
    if (!decoder.HoldsPartial()) return std::nullopt;
    const milliseconds waited = Since(lastBytes);
    const milliseconds wait = decoder.escapeWait();
    return waited >= wait ? kNoWait : wait - waited;
  }

  void Feed(const std::string& bytes) {
    decoder.Feed(bytes);
    lastBytes = Clock::now();
  }

  Key WaitKey() {
    Flush();
    for (;;) {
      ActOnBreak();
      if (std::optional<Key> key = decoder.Take()) {
        RepaintBeforeAKey();
        return *key;
      }
      const InputEvent event = NextEvent(EscapeWait());
      switch (event.kind) {
        case InputEvent::Kind::Bytes:
          Feed(event.bytes);
          break;
        case InputEvent::Kind::Timeout:
          if (decoder.HoldsPartial()) decoder.Idle(decoder.escapeWait());
          break;
        case InputEvent::Kind::Break:
          throw Break{};
        case InputEvent::Kind::EndOfInput:
          throw EndOfInput{};
        default:
          break;
      }
    }
  }

  std::optional<Key> PollKey(milliseconds within) {
    ActOnBreak();
    std::optional<Key> key = TakePolled(within);
    if (key) RepaintBeforeAKey();
    return key;
  }

  std::optional<Key> TakePolled(milliseconds within) {
    const Clock::time_point deadline = Clock::now() + within;
    for (;;) {
      if (std::optional<Key> key = decoder.Take()) return key;
      const std::optional<milliseconds> escape = EscapeWait();
      const milliseconds left =
          std::max(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()), kNoWait);
      const InputEvent event = NextEvent(escape ? *escape : left);
      switch (event.kind) {
        case InputEvent::Kind::Bytes:
          Feed(event.bytes);
          continue;
        case InputEvent::Kind::Timeout:
          if (!decoder.HoldsPartial()) return std::nullopt;
          decoder.Idle(decoder.escapeWait());
          return decoder.Take();
        case InputEvent::Kind::Break:
          throw Break{};
        case InputEvent::Kind::EndOfInput:
          return decoder.Take();
        default:
          continue;
      }
    }
  }

  // After a fault or a break, when a person sits at the terminal: wait for
  // one key before the program's screen gives way to the system.
  void HitAnyKey() {
    if (!device.KeyboardIsTerminal() || !device.OutputIsTerminal()) return;
    End();
    Put("Hit any key to return to system", true);
    Flush();
    device.Pause(kEndingPause);
    try {
      Discard();
    } catch (const EndOfInput&) {
      return;
    } catch (const Break&) {
    }
    for (;;) {
      const InputEvent event = NextEvent(std::nullopt);
      if (event.kind == InputEvent::Kind::Timeout) continue;
      if (event.kind == InputEvent::Kind::Bytes) {
        // The rest of a key's sequence comes with it or right behind it.
        decoder.Feed(event.bytes);
        if (decoder.HoldsPartial() && !decoder.Take()) NextEvent(decoder.escapeWait());
      }
      break;
    }
    decoder.Clear();
    End();
  }
};

Console::Console(Device& device) : impl_(std::make_unique<Impl>(device)) {}

Console::~Console() {
  try {
    impl_->Flush();
    impl_->Restore();
  } catch (...) {
    // Nothing more can be done for the display on the way out.
  }
}

void Console::ClearScreen() {
  impl_->ActOnBreak();
  impl_->display->Clear();
}

void Console::WriteItem(std::string_view text) {
  impl_->ActOnBreak();
  impl_->Put(text, true);
}

void Console::WriteLine(std::string_view text) {
  impl_->ActOnBreak();
  impl_->Put(text, true);
  impl_->End();
}

void Console::WriteUnchecked(std::string_view text) {
  impl_->ActOnBreak();
  impl_->Put(text, false);
}

void Console::LineEnd() {
  impl_->ActOnBreak();
  impl_->End();
}

void Console::CheckBreak() { impl_->ActOnBreak(); }

void Console::Beep() { ++impl_->bells; }

void Console::DiscardPendingKeys() {
  impl_->ActOnBreak();
  if (impl_->Discard()) throw Break{};
}

Key Console::WaitKey() { return AsTyped(impl_->WaitKey(), impl_->caps); }

std::optional<Key> Console::PollKey(milliseconds within) {
  std::optional<Key> key = impl_->PollKey(within);
  if (key) key = AsTyped(*key, impl_->caps);
  return key;
}

void Console::BeginAnswerLine() { impl_->display->BeginAnswerLine(); }

void Console::ShowAnswerLine(std::string_view line, std::size_t cursor, CursorShape shape) {
  impl_->display->ShowAnswerLine(line, cursor, shape);
}

void Console::EndAnswerLine(std::string_view line) { impl_->display->EndAnswerLine(line); }

void Console::ToggleLabelRow() { impl_->display->ToggleLabelRow(); }

void Console::SetUpdateObserver(std::function<void(const Screen&)> observer) {
  impl_->display->SetUpdateObserver(std::move(observer));
}

void Console::ReportFault(const Fault& fault) {
  Impl& c = *impl_;
  c.End();
  const std::string position = CodePositionText(fault.position());
  for (std::string_view piece : {fault.message(), std::string_view(" in "),
                                 std::string_view("line "), std::string_view("No line number in "),
                                 std::string_view("module "), std::string_view("MORVEL14"),
                                 std::string_view(" at address "), std::string_view(position)}) {
    c.Put(piece, true);
  }
  c.End();
  c.HitAnyKey();
  c.Flush();
}

void Console::ReportBreak() {
  Impl& c = *impl_;
  try {
    c.Discard();
  } catch (const EndOfInput&) {
  } catch (const Break&) {
  }
  c.Put("*Break*", false);
  c.HitAnyKey();
  c.Flush();
}

void Console::Finish() {
  impl_->Flush();
  impl_->Restore();
}

}  // namespace morvel::console
