// morvel: the probability of a recession within twelve months, from three
// interest rates typed at the console. Arguments are ignored.

#include "console/console.h"
#include "console/terminal.h"
#include "dialogue/calculator.h"
#include "fault/fault.h"

namespace {

constexpr int kFaultStatus = 255;

int Run(morvel::console::Console& console) {
  try {
    morvel::dialogue::RunCalculator(console);
  } catch (const morvel::Fault& fault) {
    console.ReportFault(fault);
    return kFaultStatus;
  } catch (const morvel::console::Break&) {
    console.ReportBreak();
    return 0;
  } catch (const morvel::console::EndOfInput&) {
    // Redirected input ran out before an answer: the normal end.
  }
  console.Finish();
  return 0;
}

}  // namespace

int main() {
  // The terminal is put back as it was when these go out of scope.
  morvel::console::Terminal terminal;
  morvel::console::Console console(terminal);
  return Run(console);
}
