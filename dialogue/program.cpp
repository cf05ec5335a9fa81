#include "dialogue/program.h"

#include "dialogue/calculator.h"
#include "fault/fault.h"

namespace morvel::dialogue {
namespace {

constexpr int kFaultStatus = 255;

}  // namespace

int RunProgram(console::Console& console) {
  try {
    RunCalculator(console);
  } catch (const Fault& fault) {
    console.ReportFault(fault);
    return kFaultStatus;
  } catch (const console::Break&) {
    console.ReportBreak();
    return 0;
  } catch (const console::EndOfInput&) {
    // Redirected input ran out before an answer: the normal end.
  }
  console.Finish();
  return 0;
}

}  // namespace morvel::dialogue
