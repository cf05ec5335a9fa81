// Holds the expansion of controls to ncurses' own (libtinfo's tiparm), byte
// for byte, on arbitrary controls and parameters: what a TERMINFO directory
// holds may be anyone's, and the program must send what every other program
// would. The controls of one input are expanded in turn with one set of
// static variables, as the controls of one terminal are.
//
// Input: nine parameters of two bytes each (little-endian, signed; 0x7FFF
// and 0x8000 stand for the largest and the least int), then the controls,
// separated by NUL bytes. Controls with string operations (any 's' or 'l')
// are left out: tiparm would read a string argument for them.

#include <setjmp.h>
#include <signal.h>
#include <term.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "terminfo/parameters.h"

namespace {

using morvel::terminfo::kParameterCount;

constexpr std::size_t kParameterBytes = 2 * kParameterCount;

sigjmp_buf divisionTrapped;

void OnDivisionTrap(int) { siglongjmp(divisionTrapped, 1); }

int Parameter(const std::uint8_t* at) {
  const auto value = static_cast<std::int16_t>(at[0] | (at[1] << 8));
  if (value == INT16_MAX) return INT_MAX;
  if (value == INT16_MIN) return INT_MIN;
  return value;
}

// The library's expansion; false when it trapped: ncurses divides the least
// int by -1 as the processor does, with SIGFPE, where the program negates.
bool LibraryExpansion(std::string_view control, const int (&p)[kParameterCount],
                      std::string& expanded) {
  // Room past the terminating NUL: on a control that ends in "%'" ncurses
  // reads a byte beyond it.
  std::vector<char> text(control.begin(), control.end());
  text.resize(text.size() + 4, '\0');
  struct sigaction trap {};
  trap.sa_handler = OnDivisionTrap;
  sigemptyset(&trap.sa_mask);
  struct sigaction before {};
  sigaction(SIGFPE, &trap, &before);
  bool expandedWhole = false;
  if (sigsetjmp(divisionTrapped, 1) == 0) {
    const char* result = tiparm(text.data(), long{p[0]}, long{p[1]}, long{p[2]}, long{p[3]},
                                long{p[4]}, long{p[5]}, long{p[6]}, long{p[7]}, long{p[8]});
    if (result == nullptr) std::abort();  // no control makes tiparm give up
    expanded = result;
    expandedWhole = true;
  }
  sigaction(SIGFPE, &before, nullptr);
  return expandedWhole;
}

// The library has no call to set its static variables to 0: a control does.
void ForgetLibraryStaticVariables() {
  static const std::string kForget = [] {
    std::string control;
    for (char name = 'A'; name <= 'Z'; ++name) control += std::string("%{0}%P") + name;
    return control;
  }();
  std::string ignored;
  LibraryExpansion(kForget, {}, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kParameterBytes) return 0;
  int parameters[kParameterCount];
  for (std::size_t i = 0; i < kParameterCount; ++i) parameters[i] = Parameter(data + 2 * i);
  const std::string_view controls(reinterpret_cast<const char*>(data) + kParameterBytes,
                                  size - kParameterBytes);
  if (controls.find_first_of("sl") != std::string_view::npos) return 0;

  ForgetLibraryStaticVariables();
  morvel::terminfo::StaticVariables statics{};
  std::size_t from = 0;
  while (from <= controls.size()) {
    const std::size_t nul = std::min(controls.find('\0', from), controls.size());
    const std::string_view control = controls.substr(from, nul - from);
    from = nul + 1;
    std::string library;
    // After a trap the library's static variables are past knowing.
    if (!LibraryExpansion(control, parameters, library)) return 0;
    const std::string ours = morvel::terminfo::ExpandParameters(control, parameters, statics);
    if (ours != library) {
      std::fprintf(stderr, "control \"%.*s\": ours \"%s\", the library's \"%s\"\n",
                   static_cast<int>(control.size()), control.data(), ours.c_str(), library.c_str());
      std::abort();
    }
  }
  return 0;
}
