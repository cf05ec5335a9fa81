#pragma once

// The cursor's two shapes while an answer line waits for a key: the normal
// one in overwrite mode, and a taller one in insert mode.

namespace morvel::console {

enum class CursorShape { Overwrite, Insert };

}  // namespace morvel::console
