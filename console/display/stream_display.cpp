/*
 * Mirrors each write in screen_ and hands its bytes to the subclass through Emit.
 */
#include "console/display/stream_display.h"

#include "console/screen/glyphs.h"

namespace morvel::console {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void StreamDisplay::Put(std::string_view text, bool checked) {
  std::string bytes;
  // The model and the stream both get the line end before an item that does not fit.
  if (checked && !screen_.Fits(text.size())) {
    screen_.LineEnd();
    bytes += kLineEnd;
  }
  screen_.Write(text);
  AppendGlyphs(bytes, text);
  Emit(bytes);
}

void StreamDisplay::LineEnd() {
  screen_.LineEnd();
  Emit(kLineEnd);
}

}  // namespace morvel::console
