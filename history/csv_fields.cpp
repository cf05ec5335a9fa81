/*
 * Words the shared messages about a field's text and a line's faulty ending or length, which the
 * code reading the files can report.
 */
#include "history/csv_fields.h"

#include "messages/visible_text.h"

namespace morvel::history {

std::string Shown(std::string_view field) { return "\"" + messages::Shortened(field) + "\""; }

std::string CarriageReturnsAloneFault(std::string_view series) {
  return "the lines end with a carriage return alone (CR): a " + std::string(series) +
         " ends each line with a line feed (LF or CR LF)";
}

std::string LongLineFault(std::string_view line, std::string_view series) {
  // Needs at least one byte, since removing from an empty view is undefined.
  line.remove_suffix(1);
  if (line.find('\r') != std::string_view::npos) return CarriageReturnsAloneFault(series);
  return "the line is longer than " + std::to_string(kLongestLine) + " bytes: this is no " +
         std::string(series);
}

}  // namespace morvel::history
