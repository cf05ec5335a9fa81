#pragma once

// The dialogue writes numbers in the calculator's two forms, which live in
// numbers/ so that other commands write them exactly alike.

#include "numbers/number_forms.h"

namespace morvel::dialogue {

using numbers::FixedField;
using numbers::FreeNumberForm;

}  // namespace morvel::dialogue
