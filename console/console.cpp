#include "console/console.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "console/glyphs.h"
#include "console/inline_renderer.h"
#include "console/key_decoder.h"
#include "console/renderer.h"
#include "console/screen.h"

namespace morvel::console {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds kNoWait{0};
// The pause before "Hit any key", so that a key still held down from the
// moment of the fault does not answer it.
constexpr milliseconds kEndingPause{300};

std::string CodePositionText(CodePosition where) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(where.segment),
                static_cast<unsigned>(where.offset));
  return text;
}

}  // namespace

struct Console::Impl {
  explicit Impl(Device& d)
      : device(d),
        fullScreen(d.OutputIsTerminal()),
        inlineDisplay(!d.OutputIsTerminal() && d.HasDisplay()),
        screen(d.Size()),
        renderer(screen.rows(), screen.columns(), d.TerminalType()),
        inlineLine(screen.columns(), d.TerminalType()) {}

  Device& device;
  // Standard output is the terminal: everything is drawn from the model.
  const bool fullScreen;
  // Standard output is redirected, but a terminal shows the answer line.
  const bool inlineDisplay;
  // With a redirected output the model still follows the column, for the
  // fit check; it is never drawn then.
  Screen screen;
  Renderer renderer;
  InlineRenderer inlineLine;
  std::string inlineBytes;
  KeyDecoder decoder;
  Clock::time_point lastBytes{};
  bool bell = false;
  bool restored = false;
  std::function<void(const Screen&)> observer;

  void ActOnBreak() {
    if (device.TakeBreak()) throw Break{};
  }

  void Put(std::string_view text, bool checked) {
    if (fullScreen) {
      if (checked) {
        screen.WriteItem(text);
      } else {
        screen.Write(text);
      }
      return;
    }
    std::string bytes;
    if (checked && !screen.Fits(text.size())) {
      screen.LineEnd();
      bytes += "\r\n";
    }
    screen.Write(text);
    AppendGlyphs(bytes, text);
    if (!bytes.empty()) device.WriteOutput(bytes);
  }

  void End() {
    screen.LineEnd();
    if (!fullScreen) device.WriteOutput("\r\n");
  }

  void Flush() {
    if (fullScreen) {
      std::string bytes = renderer.Update(screen, bell);
      bell = false;
      if (bytes.empty()) return;
      device.WriteDisplay(bytes);
      device.SetRestoreSequence(renderer.RestoreSequence());
      if (observer) observer(screen);
    } else if (inlineDisplay) {
      if (bell) inlineBytes += '\a';
      bell = false;
      if (inlineBytes.empty()) return;
      device.WriteDisplay(inlineBytes);
      inlineBytes.clear();
      device.SetRestoreSequence(inlineLine.RestoreSequence());
    } else {
      bell = false;
    }
  }

  void Restore() {
    if (restored) return;
    restored = true;
    if (fullScreen) {
      device.WriteDisplay(renderer.RestoreSequence());
    } else if (inlineDisplay) {
      device.WriteDisplay(inlineLine.RestoreSequence());
    }
  }

  // Reads and drops what has been typed ahead. Returns whether the break key
  // was among it; throws EndOfInput when a redirected keyboard ran out.
  bool Discard() {
    decoder.Clear();
    const bool fromFile = !device.KeyboardIsTerminal();
    bool broke = false;
    for (;;) {
      const InputEvent event =
          device.Read(fromFile ? std::nullopt : std::optional<milliseconds>(kNoWait));
      switch (event.kind) {
        case InputEvent::Kind::Bytes:
          continue;
        case InputEvent::Kind::Break:
          broke = true;
          continue;
        case InputEvent::Kind::EndOfInput:
          if (broke) throw Break{};
          throw EndOfInput{};
        case InputEvent::Kind::Timeout:
          break;
      }
      break;
    }
    return broke || device.TakeBreak();
  }

  std::optional<milliseconds> EscapeWait() const {
    if (!decoder.HoldsPartial()) return std::nullopt;
    const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - lastBytes);
    return waited >= kEscapeTimeout ? kNoWait : kEscapeTimeout - waited;
  }

  void Feed(const std::string& bytes) {
    decoder.Feed(bytes);
    lastBytes = Clock::now();
  }

  Key WaitKey() {
    Flush();
    for (;;) {
      ActOnBreak();
      if (std::optional<Key> key = decoder.Take()) return *key;
      const InputEvent event = device.Read(EscapeWait());
      switch (event.kind) {
        case InputEvent::Kind::Bytes:
          Feed(event.bytes);
          break;
        case InputEvent::Kind::Timeout:
          if (decoder.HoldsPartial()) decoder.Idle(kEscapeTimeout);
          break;
        case InputEvent::Kind::Break:
          throw Break{};
        case InputEvent::Kind::EndOfInput:
          throw EndOfInput{};
      }
    }
  }

  std::optional<Key> PollKey() {
    ActOnBreak();
    for (;;) {
      if (std::optional<Key> key = decoder.Take()) return key;
      const std::optional<milliseconds> wait = EscapeWait();
      const InputEvent event = device.Read(wait ? *wait : kNoWait);
      switch (event.kind) {
        case InputEvent::Kind::Bytes:
          Feed(event.bytes);
          continue;
        case InputEvent::Kind::Timeout:
          if (!decoder.HoldsPartial()) return std::nullopt;
          decoder.Idle(kEscapeTimeout);
          if (std::optional<Key> key = decoder.Take()) return key;
          return std::nullopt;
        case InputEvent::Kind::Break:
          throw Break{};
        case InputEvent::Kind::EndOfInput:
          return decoder.Take();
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
      const InputEvent event = device.Read(std::nullopt);
      if (event.kind == InputEvent::Kind::Timeout) continue;
      if (event.kind == InputEvent::Kind::Bytes) {
        // The rest of a key's sequence comes with it or right behind it.
        decoder.Feed(event.bytes);
        if (decoder.HoldsPartial() && !decoder.Take()) device.Read(kEscapeTimeout);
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
  impl_->screen.Clear();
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

void Console::Beep() { impl_->bell = true; }

void Console::DiscardPendingKeys() {
  impl_->ActOnBreak();
  if (impl_->Discard()) throw Break{};
}

Key Console::WaitKey() { return impl_->WaitKey(); }

std::optional<Key> Console::PollKey() { return impl_->PollKey(); }

void Console::BeginAnswerLine() {
  if (impl_->fullScreen) {
    impl_->screen.BeginAnswerLine();
  } else if (impl_->inlineDisplay) {
    impl_->inlineLine.Begin(impl_->inlineBytes);
  }
}

void Console::ShowAnswerLine(std::string_view line, std::size_t cursor, CursorShape shape) {
  if (impl_->fullScreen) {
    impl_->screen.ShowAnswerLine(line, cursor, shape);
  } else if (impl_->inlineDisplay) {
    impl_->inlineLine.Show(line, cursor, shape, impl_->inlineBytes);
  }
}

void Console::EndAnswerLine(std::string_view line) {
  if (impl_->fullScreen) {
    impl_->screen.EndAnswerLine();
    return;
  }
  if (impl_->inlineDisplay) impl_->inlineLine.End(impl_->inlineBytes);
  impl_->Put(line, false);
  impl_->End();
}

void Console::ToggleLabelRow() {
  if (impl_->fullScreen) impl_->screen.ToggleLabelRow();
}

void Console::SetUpdateObserver(std::function<void(const Screen&)> observer) {
  impl_->observer = std::move(observer);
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
