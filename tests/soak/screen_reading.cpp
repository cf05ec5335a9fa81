#include "screen_reading.h"

#include <algorithm>

namespace morvel::soak {

TextToRead& TextToRead::Text(std::string_view text) {
  for (char c : text)
    tokens_.push_back(c == kAnyFigureCharacter ? kAnyFigure : static_cast<unsigned char>(c));
  return *this;
}

TextToRead& TextToRead::LineEnd() {
  tokens_.push_back(kLineEnd);
  return *this;
}

TextToRead& TextToRead::MaybeBlankRow() {
  tokens_.push_back(kMaybeBlankRow);
  return *this;
}

std::string TextToRead::Describe() const {
  std::string text = "  \"";
  for (int token : tokens_) {
    if (token == kLineEnd) {
      text += "\"\n  \"";
    } else if (token == kAnyFigure) {
      text += '#';
    } else if (token != kMaybeBlankRow) {
      text += static_cast<char>(token);
    }
  }
  return text + "\"\n";
}

namespace {

bool Blank(const emulators::Look& look) { return look.ch == U' ' || look.ch == 0; }

bool FigureCharacter(char c) { return c == ' ' || c == '.' || (c >= '0' && c <= '9'); }

}  // namespace

// The text as a set of places reached in it, advanced cell by cell over the
// screen; a row's blank end lets any of the text's blanks pass (at most as
// many as the row has left), and then a line end.
struct TextMatcher {
  const std::vector<int>& text;
  std::vector<int> states;
  std::vector<int> next;
  std::vector<unsigned> seen;
  unsigned epoch = 0;

  explicit TextMatcher(const TextToRead& t) : text(t.tokens_), seen(t.tokens_.size() + 1, 0) {}

  int Size() const { return static_cast<int>(text.size()); }
  void Add(int state) {
    if (seen[static_cast<std::size_t>(state)] == epoch) return;
    seen[static_cast<std::size_t>(state)] = epoch;
    next.push_back(state);
    // The blank row that may come need not.
    if (At(state, TextToRead::kMaybeBlankRow)) Add(state + 1);
  }
  void Begin() {
    ++epoch;
    next.clear();
  }
  // Swaps in the new places; whether the whole text has been read.
  bool Commit() {
    states.swap(next);
    const auto done = std::find(states.begin(), states.end(), Size());
    if (done == states.end()) return false;
    states.erase(done);
    return true;
  }
  bool At(int state, int token) const { return state < Size() && text[state] == token; }

  bool Character(char32_t ch) {
    Begin();
    for (int s : states) {
      if (ch < 0x80 && (At(s, static_cast<int>(ch)) || (At(s, TextToRead::kAnyFigure) &&
                                                        FigureCharacter(static_cast<char>(ch))))) {
        Add(s + 1);
      }
    }
    return Commit();
  }
  // The end of a row whose last `blankEnd` cells are blank; a row blank
  // from its start must stand for blanks of the text or a line end.
  bool RowEnd(int blankEnd, bool blankRow) {
    Begin();
    for (int s : states) {
      if (blankRow && At(s, TextToRead::kMaybeBlankRow)) Add(s + 1);
      for (int state = s, passed = 0;; ++state, ++passed) {
        // A line end is this row's end, or none.
        if (At(state, TextToRead::kLineEnd)) {
          Add(state + 1);
          break;
        }
        if (!blankRow || passed > 0) Add(state);
        if (passed == blankEnd || !(At(state, ' ') || At(state, TextToRead::kAnyFigure))) break;
      }
    }
    return Commit();
  }
  void StartHere() {
    if (Size() == 0) return;
    if (std::find(states.begin(), states.end(), 0) == states.end()) states.push_back(0);
  }
};

std::optional<ScreenPlace> LastReading(const emulators::Screenshot& shot, int rows,
                                       const TextToRead& text, bool fromRowStart) {
  if (text.Empty()) return std::nullopt;
  TextMatcher matcher(text);
  std::optional<ScreenPlace> last;
  rows = std::min(rows, shot.rows);
  for (int r = 0; r < rows; ++r) {
    int used = shot.columns;
    while (used > 0 && Blank(shot.At(r, used - 1))) --used;
    for (int c = 0; c < used; ++c) {
      if (c == 0 || !fromRowStart) matcher.StartHere();
      if (matcher.Character(shot.At(r, c).ch)) last = ScreenPlace{r, c + 1};
    }
    if (used == 0 || !fromRowStart) matcher.StartHere();
    if (matcher.RowEnd(shot.columns - used, used == 0)) last = ScreenPlace{r + 1, 0};
  }
  return last;
}

int CellsInUseAfter(const emulators::Screenshot& shot, int rows, ScreenPlace place) {
  rows = std::min(rows, shot.rows);
  int lastUsed = -1;
  for (int i = 0; i < rows * shot.columns; ++i) {
    if (!Blank(shot.At(i / shot.columns, i % shot.columns))) lastUsed = i;
  }
  return std::max(0, lastUsed + 1 - (place.row * shot.columns + place.column));
}

std::string RowsJoined(const emulators::Screenshot& shot, int rows) {
  std::string text;
  rows = std::min(rows, shot.rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < shot.columns; ++c) {
      const char32_t ch = shot.At(r, c).ch;
      text += ch == 0 ? ' ' : ch < 0x80 ? static_cast<char>(ch) : '?';
    }
  }
  return text;
}

std::string ScreenPicture(const emulators::Screenshot& shot) {
  // The text as it reads; the looks only where the label row's colours are.
  std::string picture;
  const std::string text = RowsJoined(shot, shot.rows);
  for (int r = 0; r < shot.rows; ++r) {
    std::string row = text.substr(static_cast<std::size_t>(r * shot.columns),
                                  static_cast<std::size_t>(shot.columns));
    row.erase(row.find_last_not_of(' ') + 1);
    int first = -1;
    int last = -1;
    for (int c = 0; c < shot.columns; ++c) {
      const emulators::Look& look = shot.At(r, c);
      if (look.bg == 7 || look.reverse) {
        if (first < 0) first = c;
        last = c;
      }
    }
    if (row.empty() && first < 0) continue;
    picture += (r < 10 ? " " : "") + std::to_string(r) + "|" + row + "|";
    if (first >= 0) {
      picture += " (the label row's colours from column " + std::to_string(first) + " to " +
                 std::to_string(last) + ")";
    }
    picture += "\n";
  }
  return picture + "cursor row " + std::to_string(shot.cursorRow) + " column " +
         std::to_string(shot.cursorColumn) + ", " + std::to_string(shot.columns) + "x" +
         std::to_string(shot.rows) + "\n";
}

}  // namespace morvel::soak
