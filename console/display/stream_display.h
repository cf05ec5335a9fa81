#pragma once

// What the displays that write the dialogue as a stream of text share, rather
// than draw a screen: each item is fit-checked by the screen model, which
// follows the column, and goes out as its bytes, with CR LF for a line end.

#include <string>
#include <string_view>

#include "console/display/display.h"

namespace morvel::console {

class StreamDisplay : public Display {
 public:
  void Put(std::string_view text, bool checked) override;
  void LineEnd() override;

 protected:
  using Display::Display;
  // Where the stream's bytes go.
  virtual void Emit(std::string_view bytes) = 0;
};

}  // namespace morvel::console
