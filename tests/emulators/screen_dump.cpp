/*
 * Writes a screen as one line of numbers and reads it back. Reading runs left to right through a
 * Reader that holds the unread rest of the line: the header comes first because its size decides
 * how many cells are then taken, and text left over is an error. The overload with a size reads
 * the same way, then checks it.
 */
#include "screen_dump.h"

#include <charconv>

#include "emulator_error.h"

namespace morvel::emulators {
namespace {

class Reader {
 public:
  Reader(std::string_view text, std::string_view emulator) : text_(text), emulator_(emulator) {}

  // The next number, written in `base`, then the separator after it.
  long Next(int base, char separator) {
    long value = 0;
    const char* end = text_.data() + text_.size();
    const auto [after, error] = std::from_chars(text_.data(), end, value, base);
    // Overflowing numbers, empty text and a wrong separator all fail here, so a line cut short is
    // caught by the next read. The last number needs no separator after it.
    if (error != std::errc() || (after != end && *after != separator)) Fail();
    // From "41,7,0,0" with base 16 and ',' this leaves "7,0,0", and 65 is returned.
    text_.remove_prefix(static_cast<std::size_t>(after - text_.data()) + (after != end ? 1 : 0));
    return value;
  }
  int Int(int base, char separator) { return static_cast<int>(Next(base, separator)); }
  bool AtEnd() const { return text_.empty(); }
  [[noreturn]] void Fail() const {
    throw EmulatorError(std::string(emulator_) + ": a screen dump that cannot be read, near \"" +
                        std::string(text_.substr(0, 40)) + "\"");
  }

 private:
  std::string_view text_;
  std::string_view emulator_;
};

}  // namespace

std::string WriteScreenDump(const Screenshot& shot) {
  std::string line = "screen " + std::to_string(shot.rows) + " " + std::to_string(shot.columns) +
                     " " + std::to_string(shot.cursorRow) + " " +
                     std::to_string(shot.cursorColumn) + " " + (shot.cursorVisible ? "1" : "0");
  char hex[16];
  for (const Look& look : shot.cells) {
    const auto [end, error] =
        std::to_chars(hex, hex + sizeof hex, static_cast<unsigned long>(look.ch), 16);
    line += " ";
    line.append(hex, end);
    line += "," + std::to_string(look.fg) + "," + std::to_string(look.bg) + "," +
            (look.reverse ? "1" : "0");
  }
  return line;
}

Screenshot ReadScreenDump(std::string_view line, std::string_view emulator) {
  constexpr std::string_view kWord = "screen ";
  // The reader is made before the check so that Fail can quote the line.
  Reader reader(line.substr(line.starts_with(kWord) ? kWord.size() : 0), emulator);
  if (!line.starts_with(kWord)) reader.Fail();
  const int rows = reader.Int(10, ' ');
  const int columns = reader.Int(10, ' ');
  constexpr int kMostCells = 1 << 20;
  // Bounds the allocation before the cells are made. Dividing avoids an overflow of rows *
  // columns: for 2000 by 1000, 1048576 / 1000 is 1048, and 2000 exceeds it.
  if (rows < 1 || columns < 1 || rows > kMostCells / columns) reader.Fail();
  Screenshot shot(rows, columns);
  shot.cursorRow = reader.Int(10, ' ');
  shot.cursorColumn = reader.Int(10, ' ');
  shot.cursorVisible = reader.Int(10, ' ') != 0;
  for (Look& look : shot.cells) {
    look.ch = static_cast<char32_t>(reader.Next(16, ','));
    look.fg = reader.Int(10, ',');
    look.bg = reader.Int(10, ',');
    look.reverse = reader.Int(10, ' ') != 0;
  }
  if (!reader.AtEnd()) reader.Fail();
  return shot;
}

Screenshot ReadScreenDump(std::string_view line, std::string_view emulator, int rows, int columns) {
  Screenshot shot = ReadScreenDump(line, emulator);
  if (shot.rows != rows || shot.columns != columns) {
    throw EmulatorError(std::string(emulator) + ": the screen read has " +
                        std::to_string(shot.columns) + "x" + std::to_string(shot.rows) +
                        " cells, not " + std::to_string(columns) + "x" + std::to_string(rows));
  }
  return shot;
}

}  // namespace morvel::emulators
