/*
 * Builds a Screenshot of the model's size by visiting each cell in turn: the byte gives the glyph,
 * the label style flag picks one of the two looks, and the cursor is copied last.
 */
#include "model_screenshot.h"

#include "console/screen/glyphs.h"

namespace morvel::emulators {

Screenshot ScreenshotOfModel(const soak::ModelSnapshot& model, const StyleLooks& looks) {
  Screenshot shot(model.rows, model.columns);
  for (int r = 0; r < model.rows; ++r) {
    for (int c = 0; c < model.columns; ++c) {
      const StyleLook& style = model.LabelStyleAt(r, c) ? looks.label : looks.text;
      shot.At(r, c) =
          Look{console::GlyphCodePoint(model.At(r, c)), style.fg, style.bg, style.reverse};
    }
  }
  shot.cursorRow = model.cursorRow;
  shot.cursorColumn = model.ShownCursorColumn();
  shot.cursorVisible = true;
  return shot;
}

}  // namespace morvel::emulators
