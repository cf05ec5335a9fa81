// The scan of the program's output must pass everything the renderers
// really send, and catch what a user's keys would do to a terminal if they
// got through.

#include "output_vocabulary.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen/inline_renderer.h"
#include "console/screen/renderer.h"
#include "console/screen/screen.h"

namespace morvel::soak {
namespace {

using console::CursorShape;

std::string EveryByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Real renderer output, on both families of terminal: every glyph, a clear, a
// scroll, a shift inside a row, the label row, both cursor shapes, a bell, and
// the restoring bytes.
TEST(OutputVocabulary, PassesWhatTheRenderersSend) {
  for (const char* type : {"xterm-256color", "linux", "screen", "vt100"}) {
    const console::TerminalCapabilities caps =
        console::TerminalCapabilities::From(terminfo::Entry::Load(type));
    console::Screen screen({6, 40});
    console::Renderer renderer(6, 40, caps);
    std::string out;
    screen.Clear();
    screen.Write(EveryByte());
    out += renderer.Update(screen, 1);
    screen.ToggleLabelRow();
    screen.LineEnd();
    screen.BeginAnswerLine();
    screen.ShowAnswerLine("abcdef", 6, CursorShape::Overwrite);
    out += renderer.Update(screen, 0);
    screen.ShowAnswerLine("abXcdef", 3, CursorShape::Insert);
    out += renderer.Update(screen, 1);
    screen.ShowAnswerLine("abef", 2, CursorShape::Insert);
    out += renderer.Update(screen, 0);
    screen.Clear();
    out += renderer.Update(screen, 0);
    out += renderer.RestoreSequence();

    console::InlineRenderer line(40, caps);
    line.Begin(out);
    line.Show(EveryByte(), 10, CursorShape::Insert, out);
    line.End(out);
    out += line.RestoreSequence(true);

    const auto foreign = FindForeignOutput(out);
    EXPECT_FALSE(foreign) << type << ": " << foreign->what;
  }
}

TEST(OutputVocabulary, CatchesWhatNoRendererSends) {
  const struct {
    const char* name;
    std::string output;
  } cases[] = {
      {"Ctrl+C", "ab\x03"},
      {"a raw Esc", "ab\x1b"},
      {"Esc and a letter",
       "\x1b"
       "c"},
      {"a title change", "\x1b]0;owned\x07"},
      {"a report request", "\x1b[6n"},
      {"the alternate screen", "\x1b[?1049h"},
      {"a CSI cut off", "\x1b[12;"},
      {"DEL", "a\x7f"},
      {"C1 CSI as a byte",
       "\x9b"
       "2J"},
      {"C1 CSI in UTF-8", "\xc2\x9b"},
      {"an overlong form", "\xc0\xaf"},
      {"a surrogate", "\xed\xa0\x80"},
      {"a character cut off", "ok\xe2\x82"},
      {"too many attributes", "\x1b[0;1;5;7m"},
  };
  for (const auto& c : cases) {
    const auto foreign = FindForeignOutput("fine " + c.output);
    ASSERT_TRUE(foreign) << c.name;
    EXPECT_GE(foreign->offset, 5u) << c.name;
  }
}

TEST(OutputVocabulary, SaysWhereTheForeignByteIs) {
  const auto foreign = FindForeignOutput("\x1b[0;37;40mabc\x1b[2J\x01");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->offset, 17u);
  EXPECT_EQ(Escaped("a\x01\\"), "a\\x01\\x5C");
}

}  // namespace
}  // namespace morvel::soak
