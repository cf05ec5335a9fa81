#pragma once

// What the harness and the agent inside each emulator say to each other.
//
// The agent runs as the terminal's program inside tmux, GNU screen, xterm or
// kitty; the VTE host (vte_host.cpp), which holds VTE's widget itself, speaks
// the same. It reads commands from a FIFO, writes the bytes it is given to its own
// terminal untouched (raw mode, no output processing, so a line feed stays a
// line feed), and answers on a second FIFO, one line per answer:
//
//   ready <rows> <columns> <window id>   once, when it has started
//   sync <row> <column> <visible>        the cursor from 0, visible 1, 0 or -1
//                                        when the sync did not ask
//   size <rows> <columns>                once its terminal has that size
//
// A command is one byte, then its data:
//   kData       a 4-byte little-endian length, then the bytes to write
//   kSync       one byte, kSyncPlain, kSyncThroughScreen, kSyncXterm or
//               kSyncScreen
//   kAwaitSize  rows and columns, 2 bytes each, little-endian
//   kResize     the same
//   kQuit
//
// A sync asks the terminal a question and waits for the answer: the terminal
// answers in order, so once the answer is back it has drawn every byte
// written before. The agent ends when the harness closes the command FIFO,
// so that an emulator never outlives the test that started it.

#include <cstdint>

namespace morvel::emulators::agent {

constexpr char kData = 'D';
constexpr char kSync = 'S';
constexpr char kAwaitSize = 'W';
constexpr char kQuit = 'Q';
// For a terminal the agent holds itself (the VTE host): rows and columns,
// 2 bytes each, little-endian; answered "size <rows> <columns>".
constexpr char kResize = 'Z';

// A cursor position report (DSR 6).
constexpr char kSyncPlain = 'p';
// The same question passed by GNU screen to the terminal it runs in (a DCS
// string), so that the answer also waits for what screen has drawn there.
constexpr char kSyncThroughScreen = 's';
// For xterm: the cursor, its visibility (DECRQM 25), a print of the screen
// with its attributes to the printer command, and a status report last,
// answered once the print has been written.
constexpr char kSyncXterm = 'x';
// For the VTE host: the sync line, then the whole screen (screen_dump.h).
constexpr char kSyncScreen = 'd';

}  // namespace morvel::emulators::agent
