#pragma once

// Reading an answer line: "? ", the line edited in place, and its item; a line
// whose item is not alone on it is asked again after "Redo from start".

#include <string>

#include "console/console.h"

namespace morvel::dialogue {

// The item of the first acceptable line typed (empty for the empty item).
std::string ReadItem(console::Console& console);

}  // namespace morvel::dialogue
