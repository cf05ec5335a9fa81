#pragma once

// The one way this program fails: a fault carries its message and the code
// position of the place that raised it, and ends the program. Nothing returns
// a status code; a raised fault unwinds to main, which has the console report
// it and exits with status 255.

#include <cstdint>
#include <string_view>

namespace morvel {

// A place in the program that can raise a fault. Each place has its own fixed
// value, shown in the report as two groups of four hexadecimal digits.
struct CodePosition {
  std::uint16_t segment;
  std::uint16_t offset;
  friend constexpr bool operator==(CodePosition, CodePosition) = default;
};

enum class FaultKind : std::uint8_t { Overflow, TypeMismatch };

constexpr std::string_view FaultMessage(FaultKind kind) {
  switch (kind) {
    case FaultKind::Overflow:
      return "Overflow";
    case FaultKind::TypeMismatch:
      return "Type mismatch";
  }
  return "Overflow";
}

class Fault {
 public:
  constexpr Fault(FaultKind kind, CodePosition where) : kind_(kind), where_(where) {}
  constexpr FaultKind kind() const { return kind_; }
  constexpr std::string_view message() const { return FaultMessage(kind_); }
  constexpr CodePosition position() const { return where_; }

 private:
  FaultKind kind_;
  CodePosition where_;
};

[[noreturn]] inline void RaiseFault(FaultKind kind, CodePosition where) {
  throw Fault(kind, where);
}

}  // namespace morvel
