#pragma once

// What is wrong with the input, as the user is told it: the file, the line
// when one line is to blame, and what is wrong there.

#include <cstddef>
#include <stdexcept>
#include <string>

#include "messages/visible_text.h"

namespace morvel::history {

class InputError : public std::runtime_error {
 public:
  // "FILE:LINE: MESSAGE", or "FILE: MESSAGE" when `line` is 0, or the
  // message alone when `file` is empty too.
  InputError(std::string file, std::size_t line, const std::string& message)
      : std::runtime_error(Compose(file, line, message)), file_(std::move(file)), line_(line) {}

  const std::string& file() const { return file_; }
  std::size_t line() const { return line_; }

 private:
  // A file's name is as the user gave it, of any length: shortened as every
  // value a message shows, and shown unquoted, as a compiler names a file.
  static std::string Compose(const std::string& file, std::size_t line,
                             const std::string& message) {
    if (file.empty()) return message;
    const std::string name = messages::Shortened(file);
    if (line == 0) return name + ": " + message;
    return name + ":" + std::to_string(line) + ": " + message;
  }

  std::string file_;
  std::size_t line_;
};

}  // namespace morvel::history
