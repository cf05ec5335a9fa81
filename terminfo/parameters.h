#pragma once

// The parameters of a terminfo control: the small stack language of
// terminfo(5) ("%p1%d", "%i", "%?...%t...%e...%;", arithmetic, variables)
// expanded with numbers, byte for byte as ncurses' tiparm expands it, the
// malformed controls included: a control may be anyone's.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace morvel::terminfo {

inline constexpr std::size_t kParameterCount = 9;

// The static variables, %PA to %PZ. ncurses keeps them for a terminal from
// one expansion to the next (a control may set one that another reads);
// the dynamic ones, %Pa to %Pz, last one expansion.
using StaticVariables = std::array<int, 26>;

// `control` with its parameters expanded: %p1 is parameters[0], and so on,
// those not given 0, and those the control does not name 0 as well (tiparm
// reads no more). "%s" and "%l" take strings, which a number is not: they
// give nothing and 0. A %c of 0 gives the byte 0200, as in ncurses, since a
// NUL would end the control. The result ends at a NUL byte, as a C string
// would.
std::string ExpandParameters(std::string_view control, std::span<const int> parameters,
                             StaticVariables& statics);

// `control` expanded with one or two numbers, each expansion on its own (the
// static variables at 0); empty when `control` is.
std::string Expand(std::string_view control, int first);
std::string Expand(std::string_view control, int first, int second);

}  // namespace morvel::terminfo
