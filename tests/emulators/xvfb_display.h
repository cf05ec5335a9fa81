#pragma once

// An X display of one xterm's own: an Xvfb on a display number it picks
// itself (-displayfd), so that parallel tests never meet, whose framebuffer
// it keeps in a file (-fbdir) that we read the pixels from. One xterm to a
// display, so that no window ever covers another's cells.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace morvel::emulators {

class XvfbDisplay {
 public:
  // Starts the server; throws EmulatorError when it cannot.
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // ":<n>".
  const std::string& Name() const { return name_; }
  pid_t Pid() const { return pid_; }
  // The colour of the pixel at (x, y) of the screen, 0xRRGGBB, as the
  // server has drawn it so far.
  unsigned PixelAt(int x, int y) const;
  // Waiting for requests: it has drawn everything it was sent.
  bool Idle() const;
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void MapFramebuffer();

  pid_t pid_ = -1;
  std::string name_;
  std::string directory_;
  const unsigned char* map_ = nullptr;
  std::size_t mapSize_ = 0;
  std::size_t pixelsAt_ = 0;
  int width_ = 0;
  int height_ = 0;
  int bytesPerLine_ = 0;
  int bytesPerPixel_ = 0;
  bool bigEndianPixels_ = false;
};

// One display for the process's windows whose pixels are not read from
// the server (kitty, the VTE host's offscreen window): started at first use,
// ended with the process.
XvfbDisplay& SharedXvfbDisplay();

}  // namespace morvel::emulators
