#pragma once

// Runs a piece of the dialogue over a scripted device and shows the result as
// a terminal emulator draws it.

#include <string>
#include <vector>

#include "console/console.h"
#include "console/vterm_view.h"
#include "support/fake_device.h"

namespace morvel::testing {

class DialogueFixture {
 public:
  explicit DialogueFixture(console::ScreenSize size = {25, 80}) : view_(size.rows, size.columns) {
    device.size = size;
  }

  // The screen's rows as the emulator shows them, trailing blanks removed.
  std::vector<std::string> Rows() {
    view_.Feed(device.TakeDisplay());
    std::vector<std::string> rows;
    for (int r = 0; r < device.size.rows; ++r) {
      std::string row = view_.Row(r);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }
  // The rows from the first that holds `text` on, up to the last non-empty one.
  std::vector<std::string> RowsFrom(const std::string& text) {
    std::vector<std::string> rows = Rows();
    auto first = rows.begin();
    while (first != rows.end() && first->find(text) == std::string::npos) ++first;
    auto last = rows.end();
    while (last != first && (last - 1)->empty()) --last;
    return {first, last};
  }
  int Bells() {
    view_.Feed(device.TakeDisplay());
    return view_.bells;
  }

  FakeDevice device;

 private:
  VtermView view_;
};

}  // namespace morvel::testing
