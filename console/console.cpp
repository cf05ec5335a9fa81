#include "console/console.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "console/keyboard/key_decoder.h"
#include "console/screen/glyphs.h"
#include "console/screen/inline_renderer.h"
#include "console/screen/renderer.h"
#include "console/screen/screen.h"

namespace morvel::console {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds kNoWait{0};
// A line end away from the full screen.
constexpr std::string_view kLineEnd = "\r\n";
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

// Where the program's output goes and how it is drawn.
enum class Drawing {
  // Standard output is a terminal with cursor addressing: everything is
  // drawn from the screen model.
  FullScreen,
  // Standard output is a terminal that cannot address the cursor: the
  // output is written line by line, the answer line drawn where it stands.
  Lines,
  // Standard output is redirected, but a terminal shows the answer line.
  AnswerLineOnly,
  // Standard output is redirected and there is no terminal at all.
  Nothing,
};

Drawing DrawingFor(const Device& device, const TerminalCapabilities& caps) {
  if (device.OutputIsTerminal()) return caps.Addressable() ? Drawing::FullScreen : Drawing::Lines;
  return device.HasDisplay() ? Drawing::AnswerLineOnly : Drawing::Nothing;
}

}  // namespace

struct Console::Impl {
  explicit Impl(Device& d)
      : device(d),
        caps(TerminalCapabilities::Load(d.TerminalType())),
        drawing(DrawingFor(d, caps)),
        screen(d.Size()),
        renderer(screen.rows(), screen.columns(), caps),
        inlineLine(screen.columns(), caps) {}

  Device& device;
  const TerminalCapabilities caps;
  const Drawing drawing;
  // Away from the full screen the model still follows the column, for the
  // fit check and the row the answer line starts on; it is never drawn then.
  Screen screen;
  Renderer renderer;
  InlineRenderer inlineLine;
  // Bytes for the display not yet written, away from the full screen.
  std::string displayBytes;
  KeyDecoder decoder;
  Clock::time_point lastBytes{};
  int bells = 0;
  bool restored = false;
  std::function<void(const Screen&)> observer;

  // The answer line as last shown away from the full screen, to draw it
  // again after a resize or a stop.
  bool answering = false;
  std::string answerLine;
  std::size_t answerCursor = 0;
  CursorShape answerShape = CursorShape::Overwrite;

  // A resize or a return from a stop not yet drawn.
  std::optional<Clock::time_point> resizedAt;
  bool resumed = false;

  void ActOnBreak() {
    if (device.TakeBreak()) throw Break{};
  }

  // Written at the cursor; away from the full screen, as bytes in order.
  void Put(std::string_view text, bool checked) {
    if (drawing == Drawing::FullScreen) {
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
      bytes += kLineEnd;
    }
    screen.Write(text);
    AppendGlyphs(bytes, text);
    Emit(bytes);
  }

  void End() {
    screen.LineEnd();
    if (drawing != Drawing::FullScreen) Emit(kLineEnd);
  }

  // Output away from the full screen: to the terminal in order with the
  // answer line, or straight to the redirected standard output.
  void Emit(std::string_view bytes) {
    if (bytes.empty()) return;
    if (drawing == Drawing::Lines) {
      displayBytes += bytes;
    } else {
      device.WriteOutput(bytes);
    }
  }

  void Flush() {
    switch (drawing) {
      case Drawing::FullScreen: {
        std::string bytes = renderer.Update(screen, std::exchange(bells, 0));
        if (bytes.empty()) return;
        device.WriteDisplay(bytes);
        device.SetRestoreSequence(renderer.RestoreSequence());
        if (observer) observer(screen);
        return;
      }
      case Drawing::Lines:
      case Drawing::AnswerLineOnly:
        for (; bells > 0; --bells) displayBytes += caps.bell;
        if (displayBytes.empty()) return;
        device.WriteDisplay(displayBytes);
        displayBytes.clear();
        device.SetRestoreSequence(inlineLine.RestoreSequence());
        return;
      case Drawing::Nothing:
        bells = 0;
        return;
    }
  }

  void Restore() {
    if (restored) return;
    restored = true;
    EndOnARowStart();
    Flush();
    if (drawing == Drawing::FullScreen) {
      device.WriteDisplay(renderer.RestoreSequence());
    } else if (drawing != Drawing::Nothing) {
      device.WriteDisplay(inlineLine.RestoreSequence());
    }
  }

  // However the program ends, the shell's prompt that follows starts a row
  // of its own on the terminal: a line end when the cursor stands within one.
  void EndOnARowStart() {
    if (drawing == Drawing::AnswerLineOnly && answering) {
      // Broken off in the answer line: below its end, not in its middle.
      inlineLine.Show(answerLine, answerLine.size(), answerShape, displayBytes);
      inlineLine.End(displayBytes);
      answering = false;
    } else if ((drawing == Drawing::FullScreen || drawing == Drawing::Lines) &&
               screen.cursorColumn() != 0) {
      End();
    }
  }

  // Every read that may wait finds the screen up to date.
  InputEvent Read(std::optional<milliseconds> timeout) {
    if (!timeout || *timeout > kNoWait) Flush();
    return device.Read(timeout);
  }

  // --- Resizes and returns from a stop ------------------------------------

  bool RepaintDue() const { return resumed || resizedAt.has_value(); }
  bool Settled() const { return resumed || (resizedAt && Since(*resizedAt) >= kResizeSettle); }

  // Lays the screen out at the terminal's size now and draws all of it
  // again, or the answer line alone where nothing else is drawn.
  void Repaint() {
    const bool afterStop = std::exchange(resumed, false);
    resizedAt.reset();
    switch (drawing) {
      case Drawing::FullScreen:
        screen.Resize(device.Size());
        renderer.Reset(screen.rows(), screen.columns());
        break;
      case Drawing::Lines:
        // The output goes to this terminal: its width is the fit check's.
        screen.Resize(device.Size());
        [[fallthrough]];
      case Drawing::AnswerLineOnly:
        if (answering) {
          inlineLine.Restart(device.Size().columns, !afterStop, displayBytes);
          inlineLine.Show(answerLine, answerCursor, answerShape, displayBytes);
        }
        break;
      case Drawing::Nothing:
        break;
    }
    Flush();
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
          if (decoder.HoldsPartial()) decoder.Idle(kEscapeTimeout);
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

  std::optional<Key> PollKey() {
    ActOnBreak();
    std::optional<Key> key = TakePolled();
    if (key) RepaintBeforeAKey();
    return key;
  }

  std::optional<Key> TakePolled() {
    for (;;) {
      if (std::optional<Key> key = decoder.Take()) return key;
      const std::optional<milliseconds> wait = EscapeWait();
      const InputEvent event = NextEvent(wait ? *wait : kNoWait);
      switch (event.kind) {
        case InputEvent::Kind::Bytes:
          Feed(event.bytes);
          continue;
        case InputEvent::Kind::Timeout:
          if (!decoder.HoldsPartial()) return std::nullopt;
          decoder.Idle(kEscapeTimeout);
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
        if (decoder.HoldsPartial() && !decoder.Take()) NextEvent(kEscapeTimeout);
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
  if (impl_->drawing == Drawing::Lines) impl_->Emit(impl_->caps.clearScreen);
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

Key Console::WaitKey() { return impl_->WaitKey(); }

std::optional<Key> Console::PollKey() { return impl_->PollKey(); }

void Console::BeginAnswerLine() {
  Impl& c = *impl_;
  c.answering = true;
  c.answerLine.clear();
  c.answerCursor = 0;
  c.answerShape = CursorShape::Overwrite;
  switch (c.drawing) {
    case Drawing::FullScreen:
      c.screen.BeginAnswerLine();
      return;
    case Drawing::Lines: {
      // The line starts after what the current row shows.
      const Cell* row = c.screen.row(c.screen.cursorRow());
      std::string before;
      for (int i = 0; i < c.screen.cursorColumn(); ++i) before += static_cast<char>(row[i].ch);
      c.inlineLine.BeginAfter(before, c.displayBytes);
      return;
    }
    case Drawing::AnswerLineOnly:
      c.inlineLine.Begin(c.displayBytes);
      return;
    case Drawing::Nothing:
      return;
  }
}

void Console::ShowAnswerLine(std::string_view line, std::size_t cursor, CursorShape shape) {
  Impl& c = *impl_;
  if (c.drawing == Drawing::FullScreen) {
    c.screen.ShowAnswerLine(line, cursor, shape);
  } else if (c.drawing != Drawing::Nothing) {
    c.inlineLine.Show(line, cursor, shape, c.displayBytes);
    c.answerLine.assign(line);
    c.answerCursor = cursor;
    c.answerShape = shape;
  }
}

void Console::EndAnswerLine(std::string_view line) {
  Impl& c = *impl_;
  c.answering = false;
  switch (c.drawing) {
    case Drawing::FullScreen:
      c.screen.EndAnswerLine();
      return;
    case Drawing::Lines:
      // The line is on the terminal already; the model follows the column.
      c.inlineLine.End(c.displayBytes);
      c.screen.Write(line);
      c.screen.LineEnd();
      return;
    case Drawing::AnswerLineOnly:
      c.inlineLine.End(c.displayBytes);
      [[fallthrough]];
    case Drawing::Nothing:
      c.Put(line, false);
      c.End();
      return;
  }
}

void Console::ToggleLabelRow() {
  if (impl_->drawing == Drawing::FullScreen) impl_->screen.ToggleLabelRow();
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
