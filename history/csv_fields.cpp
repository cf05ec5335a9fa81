#include "history/csv_fields.h"

#include "messages/visible_text.h"

namespace morvel::history {

std::string Shown(std::string_view field) { return "\"" + messages::Shortened(field) + "\""; }

}  // namespace morvel::history
