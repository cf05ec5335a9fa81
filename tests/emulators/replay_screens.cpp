// replay_screens ROWS COLUMNS (FILE | --text BYTES) [--emulator NAME]...
//                [--resizes 'to COLSxROWS at byte N; ...']
//
// Replays the bytes of FILE ("-" for standard input), or BYTES written with
// backslash escapes (\e \r \n \t \a \b \\ \xHH \NNN), into each emulator
// named (all of them by default) at ROWS x COLUMNS, and prints what each shows:
// its rows, under a row whose looks are not all the default a line of keys
// (one per cell, explained by the legend at the end), the cursor; then how
// each differs from the first one. For probing what terminals share:
//
//   replay_screens 3 12 --text '\e[2J\e[Habcdefghij\e[1;3H\e[7@'
//
// --resizes takes the window sizes a soak failure lists, in its words: each
// emulator takes that size once it has been fed the first N bytes.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "emulator_session.h"

namespace morvel::emulators {
namespace {

[[noreturn]] void Usage(const std::string& why) {
  std::cerr << "replay_screens: " << why << "\n"
            << "usage: replay_screens ROWS COLUMNS (FILE | --text BYTES) [--emulator NAME]...\n"
            << "                      [--resizes 'to COLSxROWS at byte N; ...']\n"
            << "  NAME: libvterm, tmux, screen, xterm, vte, kitty, linux-console (all of them\n"
            << "  when none is named)\n";
  std::exit(2);
}

std::string Unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 'e':
        bytes += '\x1b';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'a':
        bytes += '\a';
        break;
      case 'b':
        bytes += '\b';
        break;
      case 'x': {
        std::size_t used = 0;
        const std::string hex(text.substr(i + 1, 2));
        const unsigned long value = std::stoul(hex, &used, 16);
        bytes += static_cast<char>(value);
        i += used;
        break;
      }
      default:
        if (c >= '0' && c <= '7') {
          std::size_t used = 0;
          const std::string octal(text.substr(i, 3));
          bytes += static_cast<char>(std::stoul(octal, &used, 8));
          i += used - 1;
        } else {
          bytes += c;
        }
    }
  }
  return bytes;
}

std::string ReadAll(const std::string& path) {
  if (path == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
  std::ifstream in(path, std::ios::binary);
  if (!in) Usage("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Resize {
  std::size_t atByte;
  int rows;
  int columns;
};

// "to 132x44 at byte 6301; to 188x24 at byte 33562;"
std::vector<Resize> ParseResizes(const std::string& text) {
  std::vector<Resize> resizes;
  std::istringstream in(text);
  std::string step;
  while (std::getline(in, step, ';')) {
    if (step.find_first_not_of(' ') == std::string::npos) continue;
    Resize resize{};
    char by = 0;
    std::istringstream words(step);
    std::string to, at, byte;
    if (!(words >> to >> resize.columns >> by >> resize.rows >> at >> byte >> resize.atByte) ||
        to != "to" || by != 'x' || at != "at" || byte != "byte" || resize.rows < 1 ||
        resize.columns < 1 || (!resizes.empty() && resize.atByte < resizes.back().atByte)) {
      Usage("--resizes: cannot read \"" + step + "\"");
    }
    resizes.push_back(resize);
  }
  return resizes;
}

Screenshot ReplayResized(EmulatorKind kind, int rows, int columns, std::string_view bytes,
                         const std::vector<Resize>& resizes) {
  EmulatorSession session(kind, rows, columns);
  std::size_t fed = 0;
  for (const Resize& resize : resizes) {
    const std::size_t upTo = std::min(resize.atByte, bytes.size());
    session.Feed(bytes.substr(fed, upTo - fed));
    fed = upTo;
    session.Resize(resize.rows, resize.columns);
  }
  session.Feed(bytes.substr(fed));
  return session.Capture();
}

int Main(int argc, char** argv) {
  if (argc < 4) Usage("too few arguments");
  int rows = 0;
  int columns = 0;
  try {
    rows = std::stoi(argv[1]);
    columns = std::stoi(argv[2]);
  } catch (const std::logic_error&) {
    Usage("ROWS and COLUMNS are numbers");
  }
  if (rows < 1 || columns < 1) Usage("ROWS and COLUMNS are at least 1");
  std::optional<std::string> bytes;
  std::vector<EmulatorKind> kinds;
  std::vector<Resize> resizes;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--emulator" || arg == "--text" || arg == "--resizes") {
      if (i + 1 == argc) Usage(arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--resizes") {
        resizes = ParseResizes(value);
      } else if (arg == "--text") {
        bytes = Unescaped(value);
      } else if (auto kind = EmulatorNamed(value)) {
        kinds.push_back(*kind);
      } else {
        Usage("no emulator " + value);
      }
    } else if (!bytes) {
      bytes = ReadAll(arg);
    } else {
      Usage("one input only");
    }
  }
  if (!bytes) Usage("no input");
  if (kinds.empty()) kinds.assign(kAllEmulators.begin(), kAllEmulators.end());

  std::vector<Screenshot> shots;
  for (EmulatorKind kind : kinds) {
    shots.push_back(ReplayResized(kind, rows, columns, *bytes, resizes));
  }
  LookLegend legend;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    std::cout << "== " << EmulatorName(kinds[i]) << "\n" << Picture(shots[i], legend);
  }
  if (const std::string keys = legend.Describe(); !keys.empty())
    std::cout << "looks: " << keys << "\n";
  for (std::size_t i = 1; i < kinds.size(); ++i) {
    // Both in the terms that both can show.
    const auto common = [&](const Screenshot& shot) {
      return AsShownBy(kinds[0], AsShownBy(kinds[i], shot));
    };
    const std::string diff =
        Diff(common(shots[0]), common(shots[i]), EmulatorName(kinds[0]), EmulatorName(kinds[i]));
    std::cout << "== " << EmulatorName(kinds[0]) << " vs " << EmulatorName(kinds[i]) << ": "
              << (diff.empty() ? "the same\n" : "\n" + diff);
  }
  return 0;
}

}  // namespace
}  // namespace morvel::emulators

int main(int argc, char** argv) {
  try {
    return morvel::emulators::Main(argc, argv);
  } catch (const morvel::emulators::EmulatorError& error) {
    std::cerr << "replay_screens: " << error.what() << "\n";
    return 1;
  }
}
