#pragma once

// The bytes terminals send for the keys the answer line knows, in every form
// the program reads: xterm's CSI and SS3 forms with each modifier, the vt
// "~" numbers, rxvt's Shift and Ctrl forms, the Linux console's function
// keys, kitty's and xterm's code-point forms, Alt as an Esc prefix, and the
// control characters. Enter and Ctrl+C are left out in every spelling: they
// end the answer line, which a soak does on purpose only.

#include <string>
#include <vector>

namespace morvel::soak {

const std::vector<std::string>& KeySpellings();

}  // namespace morvel::soak
