// morvel: the probability of a recession within twelve months, from three
// interest rates typed at the console. Arguments are ignored.

#include "console/console.h"
#include "console/terminal/terminal.h"
#include "dialogue/program.h"

int main() {
  // The terminal is put back as it was when these go out of scope.
  morvel::console::Terminal terminal;
  morvel::console::Console console(terminal);
  return morvel::dialogue::RunProgram(console);
}
