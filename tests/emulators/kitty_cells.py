# A kitten that kitty runs in its own process, through its remote control,
# for the harness (kitty_backend.cpp): it answers with the screen of the
# window it runs over, every cell's glyph, colours and reverse video and the
# cursor, as the one line screen_dump.h describes. get-text leaves out the
# erased cells at a row's end; kitty's own screen holds them all.

from kittens.tui.handler import result_handler


def main(args):
    pass


def colour(value):
    # kitty keeps a colour's kind in its low byte: 0 the default, 1 a palette
    # entry (in the bytes above), 2 a colour given by value.
    kind = value & 0xFF
    if kind == 0:
        return -1
    if kind == 1:
        return value >> 8
    return -2


@result_handler(no_ui=True)
def handle_result(args, answer, target_window_id, boss):
    screen = boss.window_id_map[target_window_id].screen
    rows, columns = screen.lines, screen.columns
    # While a wrap is pending the cursor stands one past the last column.
    words = ['screen', str(rows), str(columns), str(screen.cursor.y),
             str(min(screen.cursor.x, columns - 1)), '1' if screen.cursor_visible else '0']
    for y in range(rows):
        line = screen.line(y)
        for x in range(columns):
            text = line[x]
            glyph = ord(text[0]) if text and text[0] != '\0' else 0x20
            cell = line.cursor_from(x)
            words.append('%x,%d,%d,%d' % (glyph, colour(cell.fg), colour(cell.bg),
                                          1 if cell.reverse else 0))
    return ' '.join(words)
