// The least a program can do to show the calculator's first screen: clear the
// screen and write the banner and the first question in one write, take the
// keyboard into raw mode, wait for one key in poll, and put the terminal back.
// The bench times its own first answer line against this one.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "dialogue/banner.h"

namespace {

constexpr std::string_view kQuestion = "ENTER 3 MONTH TREASURY BILL YIELD (%) [ 4.55 ] ? ";

bool WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

int main() {
  std::string screen = "\x1b[H\x1b[2J";
  for (std::string_view line : morvel::dialogue::kBanner) {
    screen += line;
    screen += "\r\n";
  }
  screen += "\r\n";  // the empty line before the first question
  screen += kQuestion;
  if (!WriteAll(screen)) return 1;

  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | BRKINT | INPCK | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  pollfd keyboard{STDIN_FILENO, POLLIN, 0};
  if (poll(&keyboard, 1, -1) > 0) {
    char key = 0;
    if (read(STDIN_FILENO, &key, 1) < 0) key = 0;
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return 0;
}
