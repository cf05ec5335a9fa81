#pragma once

// The one X display of a test process: an Xvfb on a display number it picks
// itself (-displayfd), so that parallel tests never meet. Started at first
// use, ended when the process ends.

#include <sys/types.h>

#include <string>

namespace morvel::emulators {

class XvfbDisplay {
 public:
  static XvfbDisplay& Get();
  // ":<n>".
  const std::string& Name() const { return name_; }

  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

 private:
  XvfbDisplay();
  ~XvfbDisplay();

  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace morvel::emulators
