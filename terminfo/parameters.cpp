#include "terminfo/parameters.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace morvel::terminfo {
namespace {

constexpr std::size_t kStackDepth = 20;

// The stack holds numbers; a string pushed would only come from a string
// parameter, which these controls never get.
class Stack {
 public:
  void Push(int value) {
    if (size_ < kStackDepth) values_[size_++] = value;
  }
  // 0 from an empty stack.
  int Pop() { return size_ > 0 ? values_[--size_] : 0; }

 private:
  int values_[kStackDepth];  // only those below size_ are ever read
  std::size_t size_ = 0;
};

// The expansion as it is written: in place while it is short, as nearly every
// control is, and made a string once at the end.
class Output {
 public:
  // Inline even where the code is optimised for size: it is called for
  // every byte of every control.
  [[gnu::always_inline]] void Add(char c) {
    if (size_ < sizeof text_) {
      text_[size_++] = c;
    } else {
      long_ += c;
    }
  }
  void Add(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) Add(text[i]);
  }
  // It ends at a NUL, as a C string would.
  std::string Result() const {
    std::string out(text_, size_);
    out += long_;
    if (const std::size_t nul = out.find('\0'); nul != std::string::npos) out.resize(nul);
    return out;
  }

 private:
  char text_[64];
  std::size_t size_ = 0;
  std::string long_;  // what did not fit
};

// Skips past the matching "%;" of the conditional being read, or, with
// `orElse`, past its "%e" at the same depth if that comes first.
std::size_t SkipConditional(std::string_view s, std::size_t at, bool orElse) {
  int depth = 0;
  while (at < s.size()) {
    if (s[at] != '%' || at + 1 >= s.size()) {
      ++at;
      continue;
    }
    const char c = s[at + 1];
    at += 2;
    if (c == '?') {
      ++depth;
    } else if (c == ';') {
      if (depth == 0) return at;
      --depth;
    } else if (c == 'e' && orElse && depth == 0) {
      return at;
    }
  }
  return at;
}

// A printf conversion of a number, "%[[:]flags][width[.precision]]d" and the
// like: the part between the '%' and the conversion, read from `at` into
// `directive` after its '%'. The flags are '#', ' ', and '-' after a ':'; a '+'
// is the addition even after a ':', as ncurses reads it.
struct Format {
  char directive[24] = "%";
  std::size_t length = 1;
  std::size_t end = 0;

  bool Plain() const { return length == 1; }
  void Add(char c) {
    if (length + 2 < sizeof directive) directive[length++] = c;
  }
};

// Whether a format may start here: most controls have none, and go straight
// to the operation after the '%'.
bool StartsFormat(char c) {
  return c == ':' || c == '#' || c == ' ' || c == '.' || (c >= '0' && c <= '9');
}

Format ReadFormat(std::string_view s, std::size_t at) {
  // Gathered, then written in printf's own order (flags, width, precision),
  // however the control orders them.
  char flagsSeen[5] = {};
  std::size_t flagCount = 0;
  int width = -1;
  int precision = -1;
  bool minusAllowed = false;
  bool dot = false;
  std::size_t i = at;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ':') {
      minusAllowed = true;
      ++i;
    } else if (c == '#' || c == ' ' || (minusAllowed && c == '-')) {
      if (flagCount < sizeof flagsSeen &&
          std::string_view(flagsSeen, flagCount).find(c) == std::string_view::npos) {
        flagsSeen[flagCount++] = c;
      }
      ++i;
    } else if (c == '.' && !dot) {
      dot = true;
      precision = 0;
      ++i;
    } else if (c >= '0' && c <= '9') {
      // A width that starts with 0 pads with zeros.
      if (c == '0' && !dot && width < 0 && flagCount < sizeof flagsSeen &&
          std::string_view(flagsSeen, flagCount).find('0') == std::string_view::npos) {
        flagsSeen[flagCount++] = '0';
      }
      int number = 0;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        number = std::min(number * 10 + (s[i++] - '0'), 999);
      }
      (dot ? precision : width) = number;
    } else {
      break;
    }
  }
  Format format;
  for (std::size_t f = 0; f < flagCount; ++f) format.Add(flagsSeen[f]);
  char digits[8];
  if (width >= 0) {
    const auto end = std::to_chars(digits, digits + sizeof digits, width).ptr;
    for (const char* d = digits; d != end; ++d) format.Add(*d);
  }
  if (precision >= 0) {
    format.Add('.');
    const auto end = std::to_chars(digits, digits + sizeof digits, precision).ptr;
    for (const char* d = digits; d != end; ++d) format.Add(*d);
  }
  format.end = i;
  return format;
}

bool NamesAParameter(std::string_view s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] == '%' && s[i + 1] == 'p') return true;
  }
  return false;
}

int staticVariables[26] = {};

}  // namespace

void ForgetStaticVariables() {
  for (int& variable : staticVariables) variable = 0;
}

std::string ExpandParameters(std::string_view s, const int* given, std::size_t count) {
  int dynamicVariables[26];
  unsigned dynamicSet = 0;  // a variable not set reads 0
  int parameters[kParameterCount] = {};
  for (std::size_t i = 0; i < count && i < kParameterCount; ++i) parameters[i] = given[i];
  Stack stack;
  bool incremented = false;
  Output out;
  Format format;
  // A control that names no parameter (as termcap's did) takes them in
  // order, one for each conversion, as if each had been pushed.
  if (!NamesAParameter(s)) {
    std::size_t conversions = 0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      if (s[i] != '%') continue;
      const std::size_t end = ReadFormat(s, i + 1).end;
      if (end < s.size() && std::string_view("doxXsc").find(s[end]) != std::string_view::npos) {
        ++conversions;
      }
      i = end;
    }
    for (std::size_t i = std::min(conversions, kParameterCount); i > 0; --i) {
      stack.Push(parameters[i - 1]);
    }
  }

  std::size_t at = 0;
  while (at < s.size()) {
    if (s[at] != '%') {
      out.Add(s[at++]);
      continue;
    }
    ++at;
    if (at >= s.size()) break;
    // A number's printf form first, which may begin with a flag or a digit.
    format.length = 1;
    if (StartsFormat(s[at])) {
      format = ReadFormat(s, at);
      at = format.end;
    }
    if (at >= s.size()) break;
    const char c = s[at++];
    switch (c) {
      case '%':
        out.Add('%');
        break;
      case 'd':
      case 'o':
      case 'x':
      case 'X': {
        char text[64];
        if (c == 'd' && format.Plain()) {
          // The common "%d", without printf's machinery.
          const auto result = std::to_chars(text, text + sizeof text, stack.Pop());
          out.Add(text, static_cast<std::size_t>(result.ptr - text));
          break;
        }
        format.directive[format.length] = c;
        format.directive[format.length + 1] = '\0';
        const int n = std::snprintf(text, sizeof text, format.directive, stack.Pop());
        if (n > 0) out.Add(text, std::min(static_cast<std::size_t>(n), sizeof text - 1));
        break;
      }
      case 's':
        stack.Pop();  // a number: no string to write
        break;
      case 'c': {
        const int value = stack.Pop();
        out.Add(value == 0 ? '\200' : static_cast<char>(value));
        break;
      }
      case 'l':
        stack.Pop();
        stack.Push(0);
        break;
      case 'p':
        if (at < s.size() && s[at] >= '1' && s[at] <= '9') stack.Push(parameters[s[at] - '1']);
        if (at < s.size()) ++at;
        break;
      case 'P':
      case 'g':
        if (at < s.size()) {
          const char name = s[at++];
          if (name >= 'a' && name <= 'z') {
            const unsigned bit = 1u << (name - 'a');
            if (c == 'P') {
              dynamicVariables[name - 'a'] = stack.Pop();
              dynamicSet |= bit;
            } else {
              stack.Push((dynamicSet & bit) != 0 ? dynamicVariables[name - 'a'] : 0);
            }
          } else if (name >= 'A' && name <= 'Z') {
            if (c == 'P') {
              staticVariables[name - 'A'] = stack.Pop();
            } else {
              stack.Push(staticVariables[name - 'A']);
            }
          }
        }
        break;
      case '\'':
        if (at < s.size()) {
          stack.Push(static_cast<unsigned char>(s[at]));
          at += 1;
          if (at < s.size() && s[at] == '\'') ++at;
        }
        break;
      case '{': {
        // Arithmetic wraps around, here and below, as the int of a C
        // library would in practice: a control may be anyone's.
        unsigned number = 0;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) != 0) {
          number = number * 10 + static_cast<unsigned>(s[at++] - '0');
        }
        stack.Push(static_cast<int>(number));
        if (at < s.size() && s[at] == '}') ++at;
        break;
      }
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '&':
      case '|':
      case '^':
      case '=':
      case '<':
      case '>':
      case 'A':
      case 'O': {
        const int y = stack.Pop();
        const int x = stack.Pop();
        int result = 0;
        switch (c) {
          case '+':
            result = static_cast<int>(static_cast<unsigned>(x) + static_cast<unsigned>(y));
            break;
          case '-':
            result = static_cast<int>(static_cast<unsigned>(x) - static_cast<unsigned>(y));
            break;
          case '*':
            result = static_cast<int>(static_cast<unsigned>(x) * static_cast<unsigned>(y));
            break;
          case '/':
            // By 0 nothing; by -1 a negation, which wraps for the least int.
            result = y == 0 ? 0 : y == -1 ? static_cast<int>(0u - static_cast<unsigned>(x)) : x / y;
            break;
          case 'm':
            result = y == 0 || y == -1 ? 0 : x % y;
            break;
          case '&':
            result = x & y;
            break;
          case '|':
            result = x | y;
            break;
          case '^':
            result = x ^ y;
            break;
          case '=':
            result = x == y;
            break;
          case '<':
            result = x < y;
            break;
          case '>':
            result = x > y;
            break;
          case 'A':
            result = x != 0 && y != 0;
            break;
          case 'O':
            result = x != 0 || y != 0;
            break;
        }
        stack.Push(result);
        break;
      }
      case '!':
        stack.Push(stack.Pop() == 0);
        break;
      case '~':
        stack.Push(~stack.Pop());
        break;
      case 'i':
        // Once, however often it is written (vt100-s has "%i%i").
        if (!incremented) {
          for (int* parameter : {&parameters[0], &parameters[1]}) {
            *parameter = static_cast<int>(static_cast<unsigned>(*parameter) + 1u);
          }
          incremented = true;
        }
        break;
      case '?':
        break;
      case 't':
        if (stack.Pop() == 0) at = SkipConditional(s, at, true);
        break;
      case 'e':
        // Reached after the part that was taken: the rest is skipped.
        at = SkipConditional(s, at, false);
        break;
      case ';':
        break;
      default:
        break;
    }
  }
  // A %c of a number whose low byte is 0 wrote a NUL: the control ends there.
  return out.Result();
}

}  // namespace morvel::terminfo
