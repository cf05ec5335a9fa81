#include "terminfo/parameters.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace morvel::terminfo {
namespace {

constexpr std::size_t kStackDepth = 20;
// A width or a precision above this voids a number's printf form.
constexpr int kWidestField = 10000;
// termcap's controls take their parameters in order, two at the most.
constexpr int kMostTakenInOrder = 2;

// The stack holds numbers; a string pushed would only come from a string
// parameter, which these controls never get. A push onto a full stack is
// lost, and a pop from an empty one gives 0.
class Stack {
 public:
  void Push(int value) {
    if (size_ < kStackDepth) values_[size_++] = value;
  }
  int Pop() { return size_ > 0 ? values_[--size_] : 0; }
  // A value written into a place of the stack, wherever its top is.
  void Overwrite(std::size_t place, int value) { values_[place] = value; }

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

// The printf form of a number, between a '%' and its conversion, read as
// ncurses reads it: the flags '#' and ' ', the digits of a width, a '.' and
// those of a precision, in any order, handed to printf as they are written
// (printf writes a form it cannot read as text, as it does any unknown
// conversion). A ':' lets '-' be a flag too (elsewhere it is the subtraction)
// and is left out; '+' is always the addition. A second '.', or a width or a
// precision above kWidestField, voids the form: the number is then written
// plainly.
struct NumberForm {
  std::size_t from = 0;  // its bytes in the control, the ':' among them
  std::size_t to = 0;
  bool flagged = false;  // it has something besides ':'
  bool voided = false;

  bool Plain() const { return !flagged || voided; }
};

bool StartsNumberForm(char c) {
  return c == ':' || c == '#' || c == ' ' || c == '.' || (c >= '0' && c <= '9');
}

// Inline even where the code is optimised for size: it is read for every
// directive.
[[gnu::always_inline]] inline NumberForm ReadNumberForm(std::string_view s, std::size_t at) {
  NumberForm form{at, at};
  // Most directives have none, and go straight to their operation.
  if (at >= s.size() || !StartsNumberForm(s[at])) return form;
  bool minusIsAFlag = false;
  bool dot = false;
  int field = 0;  // the width, then the precision
  std::size_t i = at;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ':') {
      minusIsAFlag = true;
      continue;
    }
    if (c == '.') {
      form.voided |= dot;
      dot = true;
      field = 0;
    } else if (c >= '0' && c <= '9') {
      if (field <= kWidestField) field = field * 10 + (c - '0');
      form.voided |= field > kWidestField;
    } else if (c != '#' && c != ' ' && !(c == '-' && minusIsAFlag)) {
      break;
    }
    form.flagged = true;
  }
  form.to = i;
  return form;
}

// `value` as printf writes it in `form` with `conversion` (d, o, x or X).
void AddNumber(Output& out, const NumberForm& form, std::string_view s, char conversion,
               int value) {
  char text[64];
  if (form.Plain() && conversion == 'd') {
    // The common "%d", without printf's machinery.
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.Add(text, static_cast<std::size_t>(result.ptr - text));
    return;
  }
  std::string directive = "%";
  if (!form.Plain()) {
    for (std::size_t i = form.from; i < form.to; ++i) {
      if (s[i] != ':') directive += s[i];
    }
  }
  directive += conversion;
  const int length = std::snprintf(text, sizeof text, directive.c_str(), value);
  if (length <= 0) return;
  if (static_cast<std::size_t>(length) < sizeof text) {
    out.Add(text, static_cast<std::size_t>(length));
    return;
  }
  // A wide field: as wide as it says.
  std::string wide(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(wide.data(), wide.size(), directive.c_str(), value);
  out.Add(wide.data(), static_cast<std::size_t>(length));
}

// What an operation takes from the bytes after it, read from `at` and
// moving it on: %p, %P and %g one byte, %' one byte and %{ its digits. After
// a quoted byte and after a constant's digits, the byte where '\'' or '}'
// belongs is passed over, whatever it is, as ncurses passes it over.
[[gnu::always_inline]] inline char TakeByte(std::string_view s, std::size_t& at) {
  return at < s.size() ? s[at++] : '\0';  // '\0' past the end
}

[[gnu::always_inline]] inline char TakeQuoted(std::string_view s, std::size_t& at) {
  const char quoted = TakeByte(s, at);
  if (at < s.size()) ++at;
  return quoted;
}

// Wraps around, as the int of a C library would in practice.
[[gnu::always_inline]] inline unsigned TakeConstant(std::string_view s, std::size_t& at) {
  unsigned constant = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
    constant = constant * 10 + static_cast<unsigned>(s[at++] - '0');
  }
  if (at < s.size()) ++at;
  return constant;
}

// A '%' directive, read from the byte after its '%' as the expansion reads
// it: its operation ('\0' where the control ends inside it), its operand
// (%p, %P, %g and %' have one), and where what follows it starts.
struct Directive {
  char operation = '\0';
  char operand = '\0';
  std::size_t next = 0;
};

[[gnu::always_inline]] inline Directive ReadDirective(std::string_view s, std::size_t at) {
  Directive d;
  at = ReadNumberForm(s, at).to;
  d.operation = TakeByte(s, at);
  switch (d.operation) {
    case 'p':
    case 'P':
    case 'g':
      d.operand = TakeByte(s, at);
      break;
    case '\'':
      d.operand = TakeQuoted(s, at);
      break;
    case '{':
      TakeConstant(s, at);
      break;
    default:
      break;
  }
  d.next = at;
  return d;
}

// Calls `visit` with each directive of the control, one after the other
// from its start, while it returns true.
template <class Visit>
[[gnu::always_inline]] inline void ForEachDirective(std::string_view s, Visit visit) {
  std::size_t at = 0;
  while (at < s.size()) {
    if (s[at] != '%') {
      ++at;
      continue;
    }
    const Directive d = ReadDirective(s, at + 1);
    at = d.next;
    if (!visit(d)) return;
  }
}

bool IsBinaryOperation(char c) {
  return std::string_view("+-*/m&|^=<>AO").find(c) != std::string_view::npos;
}

// Whether the control names a parameter (%p1 to %p9) in any of its
// directives, read one after the other from its start. tiparm reads as many
// parameters as the highest it names, and takes the others as 0; but the
// expansion only ever reads directives that this reading reads too (a
// conditional's skip lands where one of them ends), so no parameter past
// the highest can be pushed, and those given can all be passed on.
bool NamesAParameter(std::string_view s) {
  bool named = false;
  ForEachDirective(s, [&](const Directive& d) {
    named = d.operation == 'p' && d.operand >= '1' && d.operand <= '9';
    return !named;
  });
  return named;
}

// For a control that names no parameter, as termcap's did not, how many it
// takes in order, as tiparm works it out: one for each directive that would
// pop a stack still empty, two at the most. They are pushed before the
// expansion starts.
int TakenInOrder(std::string_view s) {
  int taken = 0;
  int depth = -1;  // what the stack holds, less one
  const auto popsAnEmptyStack = [&] {
    if (depth < 0 && taken < kMostTakenInOrder) ++taken;
  };
  ForEachDirective(s, [&](const Directive& d) {
    const char c = d.operation;
    if (c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 'c' || IsBinaryOperation(c)) {
      popsAnEmptyStack();
      --depth;
    } else if (c == 's' || c == 'l' || c == '!' || c == '~') {
      popsAnEmptyStack();
    } else if ((c == 'p' && d.operand == '0') || c == 'g' || c == '{' || c == '\'') {
      // "%p0" names no parameter, but counts as a push, as in tiparm.
      ++depth;
    }
    return true;
  });
  return taken;
}

// Skips past the matching "%;" of the conditional being read, or, with
// `orElse`, past its "%e" at the same depth if that comes first. Only the
// byte after each '%' is looked at: no number form is read here.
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

int Wrapped(unsigned value) { return static_cast<int>(value); }

int Arithmetic(char operation, int x, int y) {
  const auto ux = static_cast<unsigned>(x);
  const auto uy = static_cast<unsigned>(y);
  switch (operation) {
    // Arithmetic wraps around, as the int of a C library would in practice.
    case '+':
      return Wrapped(ux + uy);
    case '-':
      return Wrapped(ux - uy);
    case '*':
      return Wrapped(ux * uy);
    case '/':
      // By 0 nothing; by -1 a negation, which wraps for the least int.
      return y == 0 ? 0 : y == -1 ? Wrapped(0u - ux) : x / y;
    case 'm':
      return y == 0 || y == -1 ? 0 : x % y;
    case '&':
      return x & y;
    case '|':
      return x | y;
    case '^':
      return x ^ y;
    case '=':
      return x == y;
    case '<':
      return x < y;
    case '>':
      return x > y;
    case 'A':
      return x != 0 && y != 0;
    case 'O':
      return x != 0 || y != 0;
    default:
      return 0;
  }
}

}  // namespace

std::string ExpandParameters(std::string_view control, std::span<const int> given,
                             StaticVariables& statics) {
  // A NUL ends the control, as it ends a C string.
  const std::string_view s = control.substr(0, control.find('\0'));
  const bool inOrder = !NamesAParameter(s);
  const std::size_t count =
      std::min({inOrder ? static_cast<std::size_t>(TakenInOrder(s)) : kParameterCount, given.size(),
                kParameterCount});
  int parameters[kParameterCount] = {};
  std::copy_n(given.begin(), count, parameters);
  Stack stack;
  for (std::size_t i = count; inOrder && i > 0; --i) stack.Push(parameters[i - 1]);
  int dynamicVariables[26];
  unsigned dynamicSet = 0;  // a variable not set reads 0
  bool incremented = false;
  Output out;

  std::size_t at = 0;
  while (at < s.size()) {
    if (s[at] != '%') {
      out.Add(s[at++]);
      continue;
    }
    const NumberForm form = ReadNumberForm(s, at + 1);
    at = form.to;
    const char c = TakeByte(s, at);
    switch (c) {
      case '%':
        out.Add('%');
        break;
      case 'd':
      case 'o':
      case 'x':
      case 'X':
        AddNumber(out, form, s, c, stack.Pop());
        break;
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
        if (const char n = TakeByte(s, at); n >= '1' && n <= '9') stack.Push(parameters[n - '1']);
        break;
      case 'P':
      case 'g': {
        const char name = TakeByte(s, at);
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
            statics[name - 'A'] = stack.Pop();
          } else {
            stack.Push(statics[name - 'A']);
          }
        }
        break;
      }
      case '\'':
        stack.Push(static_cast<unsigned char>(TakeQuoted(s, at)));
        break;
      case '{':
        stack.Push(Wrapped(TakeConstant(s, at)));
        break;
      case '!':
        stack.Push(stack.Pop() == 0);
        break;
      case '~':
        stack.Push(~stack.Pop());
        break;
      case 'i':
        // Once, however often it is written (vt100-s has "%i%i"). Where the
        // parameters were pushed in order, ncurses writes them, incremented,
        // into the stack's two lowest places as well, whatever those hold by
        // then.
        if (!incremented) {
          incremented = true;
          for (std::size_t i = 0; i < 2; ++i) {
            parameters[i] = Wrapped(static_cast<unsigned>(parameters[i]) + 1u);
            if (inOrder) stack.Overwrite(i, parameters[i]);
          }
        }
        break;
      case 't':
        if (stack.Pop() == 0) at = SkipConditional(s, at, true);
        break;
      case 'e':
        // Reached after the part that was taken: the rest is skipped.
        at = SkipConditional(s, at, false);
        break;
      default:
        if (IsBinaryOperation(c)) {
          const int y = stack.Pop();
          const int x = stack.Pop();
          stack.Push(Arithmetic(c, x, y));
        }
        // '?' and ';' mark a conditional's bounds; anything else is nothing.
        break;
    }
  }
  // A %c of a number whose low byte is 0 wrote a NUL: the control ends there.
  return out.Result();
}

std::string Expand(std::string_view control, int first) {
  if (control.empty()) return {};
  StaticVariables statics{};
  const int parameters[] = {first};
  return ExpandParameters(control, parameters, statics);
}

std::string Expand(std::string_view control, int first, int second) {
  if (control.empty()) return {};
  StaticVariables statics{};
  const int parameters[] = {first, second};
  return ExpandParameters(control, parameters, statics);
}

}  // namespace morvel::terminfo
