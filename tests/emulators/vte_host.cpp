// morvel_vte_host COMMANDS ANSWERS ROWS COLUMNS: VTE's terminal widget, the
// one GNOME Terminal and its kin are made of, in an offscreen window on the
// X display named by DISPLAY, speaking the agent's protocol
// (agent_protocol.h) for the harness: the bytes of kData are fed to the
// widget as a program's output, kResize gives it a new size, and kSync with
// kSyncScreen answers the sync line and then the whole screen (screen_dump.h).
//
// VTE's text attributes tell each written cell's glyph and colours, but not
// reverse video, and nothing of the erased cells at a row's end. So the
// widget is also drawn into an image, and each cell's background is the
// colour most of its pixels have: where that is the cell's foreground, the
// cell is in reverse video; past the written cells it is the erased cell's
// background. So that a pixel names a palette entry, every entry, both
// default colours and the cursor's differ (xterm_capture.h's palette).

#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <vte/vte.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <string_view>

#include "agent_protocol.h"
#include "screen_dump.h"
#include "screenshot.h"
#include "xterm_capture.h"

namespace morvel::emulators::vte_host {
namespace {

// The cursor's own colours, which no cell has: its pixels are not counted.
constexpr unsigned kCursorRgb = 0x123456;
constexpr unsigned kCursorTextRgb = 0x654321;

[[noreturn]] void Leave() { std::_Exit(0); }

GdkRGBA Rgba(unsigned rgb) {
  return GdkRGBA{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                 1.0};
}

unsigned RgbOf(const PangoColor& colour) {
  return static_cast<unsigned>(colour.red >> 8) << 16 |
         static_cast<unsigned>(colour.green >> 8) << 8 | static_cast<unsigned>(colour.blue >> 8);
}

// One UTF-8 character from the front of `text`; the caller knows it whole.
char32_t TakeCodePoint(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length && i < text.size(); ++i) {
    code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  text.remove_prefix(std::min(length, text.size()));
  return code;
}

class Host {
 public:
  Host(int commands, int answers, int rows, int columns) : commands_(commands), answers_(answers) {
    window_ = gtk_offscreen_window_new();
    widget_ = vte_terminal_new();
    terminal_ = VTE_TERMINAL(widget_);
    gtk_container_add(GTK_CONTAINER(window_), widget_);
    GdkRGBA palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = Rgba(XtermRgbOf(i, true));
    const GdkRGBA foreground = Rgba(XtermRgbOf(kDefaultColour, true));
    const GdkRGBA background = Rgba(XtermRgbOf(kDefaultColour, false));
    vte_terminal_set_colors(terminal_, &foreground, &background, palette, 256);
    const GdkRGBA cursor = Rgba(kCursorRgb);
    const GdkRGBA cursorText = Rgba(kCursorTextRgb);
    vte_terminal_set_color_cursor(terminal_, &cursor);
    vte_terminal_set_color_cursor_foreground(terminal_, &cursorText);
    vte_terminal_set_cursor_blink_mode(terminal_, VTE_CURSOR_BLINK_OFF);
    g_signal_connect(widget_, "commit", G_CALLBACK(OnCommit), this);
    gtk_widget_show_all(window_);
    Resize(rows, columns);
  }

  void Run() {
    Answer("ready " + std::to_string(Rows()) + " " + std::to_string(Columns()) + " 0");
    for (;;) {
      switch (ReadByte()) {
        case agent::kData: {
          const std::size_t length = ReadU32();
          std::string bytes(length, '\0');
          Read(bytes.data(), length);
          vte_terminal_feed(terminal_, bytes.data(), static_cast<gssize>(length));
          break;
        }
        case agent::kSync:
          if (ReadByte() != agent::kSyncScreen) Fail("unknown sync");
          SyncScreen();
          break;
        case agent::kResize: {
          const int rows = ReadU16();
          const int columns = ReadU16();
          Resize(rows, columns);
          Answer("size " + std::to_string(Rows()) + " " + std::to_string(Columns()));
          break;
        }
        case agent::kQuit:
          Leave();
        default:
          Fail("unknown command");
      }
    }
  }

 private:
  static void OnCommit(VteTerminal*, gchar* text, guint size, gpointer self) {
    static_cast<Host*>(self)->replies_.append(text, size);
  }

  [[noreturn]] static void Fail(const char* why) {
    std::fprintf(stderr, "morvel_vte_host: %s\n", why);
    std::_Exit(2);
  }

  int Rows() const { return static_cast<int>(vte_terminal_get_row_count(terminal_)); }
  int Columns() const { return static_cast<int>(vte_terminal_get_column_count(terminal_)); }

  void Read(char* into, std::size_t length) {
    while (length > 0) {
      const ssize_t n = ::read(commands_, into, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Leave();
      into += n;
      length -= static_cast<std::size_t>(n);
    }
  }
  char ReadByte() {
    char c = 0;
    Read(&c, 1);
    return c;
  }
  int ReadU16() {
    unsigned char b[2];
    Read(reinterpret_cast<char*>(b), 2);
    return b[0] | (b[1] << 8);
  }
  std::size_t ReadU32() {
    unsigned char b[4];
    Read(reinterpret_cast<char*>(b), 4);
    return static_cast<std::size_t>(b[0]) | static_cast<std::size_t>(b[1]) << 8 |
           static_cast<std::size_t>(b[2]) << 16 | static_cast<std::size_t>(b[3]) << 24;
  }

  void Answer(const std::string& line) {
    const std::string whole = line + "\n";
    std::string_view rest = whole;
    while (!rest.empty()) {
      const ssize_t n = ::write(answers_, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Leave();
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // The widget takes the size a window of `rows` by `columns` cells has,
  // and the main loop runs until the terminal has laid itself out in it.
  void Resize(int rows, int columns) {
    vte_terminal_set_size(terminal_, columns, rows);
    GtkBorder padding{};
    gtk_style_context_get_padding(gtk_widget_get_style_context(widget_), GTK_STATE_FLAG_NORMAL,
                                  &padding);
    padding_ = padding;
    const auto width = static_cast<int>(vte_terminal_get_char_width(terminal_)) * columns +
                       padding.left + padding.right;
    const auto height = static_cast<int>(vte_terminal_get_char_height(terminal_)) * rows +
                        padding.top + padding.bottom;
    gtk_widget_set_size_request(widget_, width, height);
    for (;;) {
      GtkAllocation allocation{};
      gtk_widget_get_allocation(widget_, &allocation);
      if (allocation.width == width && allocation.height == height && Rows() == rows &&
          Columns() == columns) {
        break;
      }
      g_main_context_iteration(nullptr, TRUE);
    }
  }

  // Everything fed has been taken in once the answers to questions fed
  // after it are back: the cursor, its visibility, and a status report last.
  void SyncScreen() {
    static const std::regex kAnswers(
        "\x1b\\[([0-9]+);([0-9]+)R[\\s\\S]*\x1b\\[\\?25;([0-9])\\$y[\\s\\S]*\x1b\\[0n");
    replies_.clear();
    vte_terminal_feed(terminal_, "\x1b[6n\x1b[?25$p\x1b[5n", -1);
    std::smatch m;
    while (!std::regex_search(replies_, m, kAnswers)) g_main_context_iteration(nullptr, TRUE);
    // The screen's first row in VTE's count, which takes in the rows
    // scrolled away: the cursor's row there, less its row on the screen.
    glong column = 0;
    glong row = 0;
    vte_terminal_get_cursor_position(terminal_, &column, &row);
    Screenshot shot = Cells(row - (std::stoi(m[1]) - 1));
    shot.cursorRow = std::stoi(m[1]) - 1;
    shot.cursorColumn = std::stoi(m[2]) - 1;
    shot.cursorVisible = m[3] == "1";
    Answer("sync " + std::to_string(shot.cursorRow) + " " + std::to_string(shot.cursorColumn) +
           " " + (shot.cursorVisible ? "1" : "0"));
    Answer(WriteScreenDump(shot));
  }

  Screenshot Cells(glong top) {
    const int rows = Rows();
    const int columns = Columns();
    Screenshot shot(rows, columns);
    // The colours of each written cell as VTE gives them; none elsewhere.
    std::vector<std::pair<unsigned, unsigned>> written(shot.cells.size(), {0, 0});
    std::vector<bool> isWritten(shot.cells.size(), false);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GArray* attributes = g_array_new(FALSE, FALSE, sizeof(VteCharAttributes));
    for (int r = 0; r < rows; ++r) {
      char* text = vte_terminal_get_text_range(terminal_, top + r, 0, top + r, columns, nullptr,
                                               nullptr, attributes);
      std::string_view rest = text != nullptr ? text : "";
      const std::string_view all = rest;
      while (!rest.empty()) {
        const std::size_t at = all.size() - rest.size();
        const char32_t ch = TakeCodePoint(rest);
        if (at >= attributes->len || ch == U'\n') continue;
        const VteCharAttributes& cell = g_array_index(attributes, VteCharAttributes, at);
        if (cell.row != top + r || cell.column < 0 || cell.column >= columns) continue;
        Look& look = shot.At(r, static_cast<int>(cell.column));
        look.ch = ch;
        look.fg = ColourOfXtermRgb(RgbOf(cell.fore), true);
        look.bg = ColourOfXtermRgb(RgbOf(cell.back), false);
        const auto index = static_cast<std::size_t>(r * columns + cell.column);
        written[index] = {RgbOf(cell.fore), RgbOf(cell.back)};
        isWritten[index] = true;
      }
      g_free(text);
    }
    g_array_free(attributes, TRUE);
#pragma GCC diagnostic pop

    // The widget shows the screen, not rows scrolled away.
    gtk_adjustment_set_value(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(widget_)),
                             static_cast<double>(top));
    GtkAllocation allocation{};
    gtk_widget_get_allocation(widget_, &allocation);
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, allocation.width, allocation.height);
    cairo_t* cr = cairo_create(image);
    gtk_widget_draw(widget_, cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    const unsigned char* pixels = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const int width = static_cast<int>(vte_terminal_get_char_width(terminal_));
    const int height = static_cast<int>(vte_terminal_get_char_height(terminal_));
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        Look& look = shot.At(r, c);
        const unsigned drawn = MostCommonColour(pixels, stride, padding_.left + c * width,
                                                padding_.top + r * height, width, height);
        const auto index = static_cast<std::size_t>(r * columns + c);
        if (isWritten[index]) {
          const auto [fore, back] = written[index];
          look.reverse = fore != back && drawn == fore;
        } else {
          look.bg = ColourOfXtermRgb(drawn, false);
        }
      }
    }
    cairo_surface_destroy(image);
    return shot;
  }

  // The colour of most of a cell's pixels, leaving out the cursor's own
  // colours: a glyph, even U+FFFD's diamond, covers less than half its cell.
  static unsigned MostCommonColour(const unsigned char* pixels, int stride, int x, int y, int width,
                                   int height) {
    std::map<unsigned, int> counts;
    for (int dy = 0; dy < height; ++dy) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + (y + dy) * stride);
      for (int dx = 0; dx < width; ++dx) {
        const unsigned rgb = row[x + dx] & 0xFFFFFF;
        if (rgb != kCursorRgb && rgb != kCursorTextRgb) ++counts[rgb];
      }
    }
    unsigned most = 0;
    int count = -1;
    for (const auto& [rgb, n] : counts) {
      if (n > count) {
        most = rgb;
        count = n;
      }
    }
    return most;
  }

  int commands_;
  int answers_;
  GtkWidget* window_ = nullptr;
  GtkWidget* widget_ = nullptr;
  VteTerminal* terminal_ = nullptr;
  GtkBorder padding_{};
  std::string replies_;
};

}  // namespace
}  // namespace morvel::emulators::vte_host

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: morvel_vte_host COMMANDS ANSWERS ROWS COLUMNS\n", stderr);
    return 2;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fputs("morvel_vte_host: cannot open the display\n", stderr);
    return 1;
  }
  // Opened without waiting, as the agent opens them: with the harness gone
  // there is no one at the other ends.
  const int commands = ::open(argv[1], O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int answers = ::open(argv[2], O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (commands < 0 || answers < 0) {
    std::perror("morvel_vte_host");
    return 1;
  }
  ::fcntl(commands, F_SETFL, 0);
  ::fcntl(answers, F_SETFL, 0);
  morvel::emulators::vte_host::Host(commands, answers, std::atoi(argv[3]), std::atoi(argv[4]))
      .Run();
}
