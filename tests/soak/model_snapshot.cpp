/*
 * Writes a console screen as text and reads a stream of such texts back into ModelSnapshot values.
 * Feed collects bytes until an end marker closes a snapshot, then ParseOne checks it against its
 * own header and stores it. The first error stops the stream for good, while the last good
 * snapshot stays available. Encoder and parser share the row layout, so a change to one needs the
 * same change in the other.
 */
#include "model_snapshot.h"

#include <sstream>

#include "console/screen/screen.h"

namespace morvel::soak {
namespace {

constexpr std::string_view kEnd = "end\n";
constexpr char kHex[] = "0123456789abcdef";

// Takes lower-case digits alone, as kHex writes them; -1 marks anything else.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string ModelSnapshot::TextBeforeCursor() const {
  std::string text;
  for (int r = 0; r < cursorRow && r < rows - 1; ++r) {
    for (int c = 0; c < columns; ++c) text += static_cast<char>(At(r, c));
  }
  // With a wrap pending cursorColumn equals columns, so the whole row is taken and At never runs
  // on into the next row.
  for (int c = 0; c < cursorColumn && c < columns; ++c) {
    text += static_cast<char>(At(cursorRow, c));
  }
  return text;
}

std::string EncodeSnapshot(const console::Screen& screen, std::uint64_t sequence) {
  std::string out =
      "snapshot " + std::to_string(sequence) + " " + std::to_string(screen.rows()) + " " +
      std::to_string(screen.columns()) + " " + std::to_string(screen.cursorRow()) + " " +
      std::to_string(screen.cursorColumn()) + " " + (screen.labelRowShown() ? "1" : "0") + " " +
      (screen.cursorShape() == console::CursorShape::Insert ? "1" : "0") + "\n";
  const auto columns = static_cast<std::size_t>(screen.columns());
  // A row takes three characters per cell plus the blank and the newline: 62 bytes at 20 columns.
  out.reserve(out.size() + static_cast<std::size_t>(screen.rows()) * (columns * 3 + 2) +
              kEnd.size());
  for (int r = 0; r < screen.rows(); ++r) {
    const console::Cell* row = screen.row(r);
    for (std::size_t c = 0; c < columns; ++c) {
      out += kHex[row[c].ch >> 4];
      out += kHex[row[c].ch & 0xF];
    }
    out += ' ';
    for (std::size_t c = 0; c < columns; ++c) {
      out += row[c].style == console::CellStyle::Label ? '1' : '0';
    }
    out += '\n';
  }
  out += kEnd;
  return out;
}

void SnapshotStream::Feed(std::string_view bytes) {
  if (!error_.empty()) return;
  buffer_.append(bytes);
  std::size_t start = 0;
  for (;;) {
    // The marker cannot occur inside a well-formed row, since 'n' is not a hex digit.
    const std::size_t end = buffer_.find(kEnd, start);
    if (end == std::string::npos) break;
    const std::size_t next = end + kEnd.size();
    // "end" must stand at the start of a line.
    if (end != start && buffer_[end - 1] != '\n') {
      error_ = "\"end\" inside a line";
      return;
    }
    // The text handed over stops before the marker but keeps the newline of the last row, which
    // ParseOne needs to find that row's end.
    if (!ParseOne(std::string_view(buffer_).substr(start, end - start))) return;
    start = next;
  }
  // Keeps the unfinished tail for the next call. The search then starts at the tail's beginning,
  // so a marker cut in two between pieces is still found.
  buffer_.erase(0, start);
}

bool SnapshotStream::ParseOne(std::string_view text) {
  const std::size_t headerEnd = text.find('\n');
  if (headerEnd == std::string::npos) {
    error_ = "snapshot without a header line";
    return false;
  }
  // Filled as a local, so a failure halfway leaves latest_ and count_ as they were.
  ModelSnapshot s;
  std::istringstream header{std::string(text.substr(0, headerEnd))};
  std::string word;
  int label = 0;
  int shape = 0;
  // The cursor's row must lie below rows, but its column may equal columns, which is how a pending
  // wrap is written.
  if (!(header >> word >> s.sequence >> s.rows >> s.columns >> s.cursorRow >> s.cursorColumn >>
        label >> shape) ||
      word != "snapshot" || s.rows < 1 || s.columns < 1 || s.cursorRow < 0 ||
      s.cursorRow >= s.rows || s.cursorColumn < 0 || s.cursorColumn > s.columns) {
    error_ = "bad snapshot header: " + std::string(text.substr(0, headerEnd));
    return false;
  }
  s.labelRow = label != 0;
  s.insertShape = shape != 0;
  const auto columns = static_cast<std::size_t>(s.columns);
  s.cells.reserve(static_cast<std::size_t>(s.rows) * columns);
  s.styles.reserve(static_cast<std::size_t>(s.rows) * columns);
  std::string_view rest = text.substr(headerEnd + 1);
  for (int r = 0; r < s.rows; ++r) {
    const std::size_t lineEnd = rest.find('\n');
    const std::string_view line = rest.substr(0, lineEnd);
    // The length is tested before the blank is looked up, so the index stays inside the line. For
    // two columns a row such as "0000 00" has 7 characters with the blank at index 4.
    if (lineEnd == std::string::npos || line.size() != columns * 3 + 1 ||
        line[columns * 2] != ' ') {
      error_ = "bad snapshot row " + std::to_string(r);
      return false;
    }
    for (std::size_t c = 0; c < columns; ++c) {
      const int high = HexValue(line[2 * c]);
      const int low = HexValue(line[2 * c + 1]);
      const char style = line[columns * 2 + 1 + c];
      if (high < 0 || low < 0 || (style != '0' && style != '1')) {
        error_ = "bad cell in snapshot row " + std::to_string(r);
        return false;
      }
      // The digits '4' and '1' give 4 * 16 + 1 = 65, the byte for 'A'.
      s.cells.push_back(static_cast<std::uint8_t>(high * 16 + low));
      s.styles.push_back(style == '1' ? 1 : 0);
    }
    rest.remove_prefix(lineEnd + 1);
  }
  // Too few rows already failed in the loop, where no newline was found; this catches too many.
  if (!rest.empty()) {
    error_ = "snapshot has more rows than its header says";
    return false;
  }
  latest_ = std::move(s);
  ++count_;
  return true;
}

}  // namespace morvel::soak
