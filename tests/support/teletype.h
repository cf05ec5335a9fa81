#pragma once

// A dumb terminal, for tests of what the program sends one: it prints, returns
// the carriage, feeds lines (scrolling at the bottom), backspaces and rings,
// and wraps as soon as a row is full. An escape, or any other control, is
// not something such a terminal has: it is counted, and drawn as '?'.

#include <string>
#include <string_view>
#include <vector>

namespace morvel::testing {

class Teletype {
 public:
  Teletype(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows), Blank()) {}

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == '\r') {
        column_ = 0;
      } else if (b == '\n') {
        LineFeed();
      } else if (b == '\b') {
        if (column_ > 0) --column_;
      } else if (b == '\a') {
        ++bells;
      } else if (b < 0x20 || b == 0x7F) {
        ++controls;
        Print('?');
      } else if (b < 0x80) {
        Print(static_cast<char>(b));
      } else {
        // One character of UTF-8: its lead byte and continuation bytes.
        while (i + 1 < bytes.size() && (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80) {
          ++i;
        }
        Print('#');
      }
    }
  }

  std::string Row(int row) const {
    std::string text = cells_[static_cast<std::size_t>(row)];
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }

  int bells = 0;
  int controls = 0;  // escapes and other controls a dumb terminal does not have

 private:
  std::string Blank() const { return std::string(static_cast<std::size_t>(columns_), ' '); }
  void Print(char c) {
    cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = c;
    if (++column_ == columns_) {
      column_ = 0;
      LineFeed();
    }
  }
  void LineFeed() {
    if (row_ + 1 < rows_) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin());
    cells_.push_back(Blank());
  }

  int rows_;
  int columns_;
  std::vector<std::string> cells_;
  int row_ = 0;
  int column_ = 0;
};

}  // namespace morvel::testing
