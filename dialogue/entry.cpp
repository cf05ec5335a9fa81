/*
 * Both routines follow one sequence: break check, key discard, default in brackets, then ReadItem,
 * which asks again until a line holds an acceptable item.
 */
#include "dialogue/entry.h"

#include "dialogue/answer_line.h"
#include "dialogue/number_conversion.h"
#include "dialogue/number_forms.h"

namespace morvel::dialogue {

void AskNumber(console::Console& console, float& value) {
  console.CheckBreak();
  console.DiscardPendingKeys();
  // The free number form brings its own blanks: " [ 4.55 ] ", "[-1.5 ] ".
  console.WriteItem(" [");
  console.WriteItem(FreeNumberForm(value));
  console.WriteItem("] ");
  const std::string item = ReadItem(console);
  if (item.empty()) return;
  console.CheckBreak();
  // Conversion finishes before the assignment, so an exception from it leaves the old value.
  value = StoreEntry(ConvertToNumber(item));
}

void AskText(console::Console& console, std::string& value) {
  console.CheckBreak();
  console.DiscardPendingKeys();
  console.WriteItem(" [ ");
  console.WriteItem(value);
  console.WriteItem(" ] ");
  const std::string item = ReadItem(console);
  // A typed pair of quotes with nothing between them also counts as empty and keeps the default.
  if (!item.empty()) value = item;
}

}  // namespace morvel::dialogue
