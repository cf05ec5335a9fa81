// libvterm in this process: what the pty harness draws with.

#include <vterm.h>

#include "backend.h"

namespace morvel::emulators {
namespace {

// Owns its VTerm, from which screen_ is obtained, so freeing vt_ ends both. libvterm keeps the
// addresses of callbacks_ and of this object, so the object must stay where it was built, and
// copying is deleted.
class LibvtermBackend : public Backend {
 public:
  LibvtermBackend(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    if (vt_ == nullptr) throw EmulatorError("vterm_new failed");
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) {
        static_cast<LibvtermBackend*>(user)->cursorVisible_ = value->boolean != 0;
      }
      return 1;
    };
    // Registered before the hard reset, which sets the terminal's properties anew, so that the
    // callback hears of the cursor's visibility from the start.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~LibvtermBackend() override { vterm_free(vt_); }
  LibvtermBackend(const LibvtermBackend&) = delete;
  LibvtermBackend& operator=(const LibvtermBackend&) = delete;

  // libvterm parses the bytes before this returns, so a Capture that follows sees them and the
  // deadline goes unused.
  void Write(std::string_view bytes, Deadline) override {
    vterm_input_write(vt_, bytes.data(), bytes.size());
  }

  Screenshot Capture(Deadline) override {
    const auto colour = [](const VTermColor& c, bool foreground) {
      // The default flag is tested first: a default colour in libvterm also carries an indexed or
      // RGB value and would otherwise be reported as that.
      if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) {
        return kDefaultColour;
      }
      return VTERM_COLOR_IS_INDEXED(&c) ? static_cast<int>(c.indexed.idx) : kDirectColour;
    };
    Screenshot shot(rows_, columns_);
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        // An empty cell holds 0 and becomes a space. Of a character with combining marks, the
        // first code point alone is kept.
        shot.At(r, c) =
            Look{cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]),
                 colour(cell.fg, true), colour(cell.bg, false), cell.attrs.reverse != 0};
      }
    }
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    shot.cursorRow = pos.row;
    shot.cursorColumn = std::min(pos.col, columns_ - 1);
    shot.cursorVisible = cursorVisible_;
    return shot;
  }

  void Resize(int rows, int columns, Deadline) override {
    vterm_set_size(vt_, rows, columns);
    rows_ = rows;
    columns_ = columns;
  }

 private:
  int rows_;
  int columns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
};

}  // namespace

std::unique_ptr<Backend> StartLibvterm(int rows, int columns) {
  return std::make_unique<LibvtermBackend>(rows, columns);
}

}  // namespace morvel::emulators
