#pragma once

// What is wrong with the input, as the user is told it: the file, the line
// when one line is to blame, and what is wrong there.

#include <cstddef>
#include <stdexcept>
#include <string>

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
  static std::string Compose(const std::string& file, std::size_t line,
                             const std::string& message) {
    if (file.empty()) return message;
    if (line == 0) return file + ": " + message;
    return file + ":" + std::to_string(line) + ": " + message;
  }

  std::string file_;
  std::size_t line_;
};

}  // namespace morvel::history
