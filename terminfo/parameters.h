#pragma once

// The parameters of a terminfo control: the small stack language of
// terminfo(5) ("%p1%d", "%i", "%?...%t...%e...%;", arithmetic, variables)
// expanded with numbers, as ncurses' tiparm expands it.

#include <cstddef>
#include <string>
#include <string_view>

namespace morvel::terminfo {

inline constexpr std::size_t kParameterCount = 9;

// `control` with its parameters expanded: %p1 is parameters[0], and so on,
// those not given 0. "%s" and "%l" take strings, which a number is not: they
// give nothing and 0. A %c of 0 gives the byte 0200, as in ncurses, since a
// NUL would end the control. The static variables (%PA...%PZ) keep their
// values from one expansion to the next, as they do for one terminal in
// ncurses; ForgetStaticVariables starts them afresh for another. The result
// ends at a NUL byte, as a C string would.
std::string ExpandParameters(std::string_view control, const int* parameters, std::size_t count);
void ForgetStaticVariables();

}  // namespace morvel::terminfo
