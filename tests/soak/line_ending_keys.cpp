#include "line_ending_keys.h"

#include <cstddef>
#include <cstdint>

namespace morvel::soak {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kEnter = 0x0D;
constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;
// The lead byte of U+0080 to U+00BF in UTF-8: the C1 controls among them.
constexpr unsigned char kC1Lead = 0xC2;

// A number of a sequence's parameter, with the default; capped, so that a
// long run of digits stays a large number.
std::uint64_t Number(std::string_view digits, std::uint64_t empty) {
  if (digits.empty()) return empty;
  std::uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;  // not a number: no key the soak knows
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n > 1'000'000) return n;
  }
  return n;
}

// The main value of each parameter (before any ':'), after a private marker.
std::vector<std::uint64_t> Parameters(std::string_view text) {
  while (!text.empty() && text.front() >= '<' && text.front() <= '?') text.remove_prefix(1);
  std::vector<std::uint64_t> values;
  for (;;) {
    const std::size_t semicolon = text.find(';');
    std::string_view field = text.substr(0, semicolon);
    field = field.substr(0, field.find(':'));
    values.push_back(Number(field, 1));
    if (semicolon == std::string_view::npos) return values;
    text.remove_prefix(semicolon + 1);
  }
}

// A key reported by its code point with xterm's modifier number (1 + Shift 1
// + Alt 2 + Ctrl 4 + ...): Enter and Ctrl+M end the line, Ctrl+C breaks it.
// Only Ctrl+Enter (nothing) and Alt+Enter (the bell) are sure not to.
bool CodeMayEnd(std::uint64_t code, std::uint64_t modifiers) {
  if (code == 13) return modifiers != 3 && modifiers != 5;
  if (code == 3 || code == 10) return true;
  if (code == 'c' || code == 'C' || code == 'm' || code == 'M') {
    return modifiers == 0 || ((modifiers - 1) & 4) != 0;
  }
  return false;
}

bool CsiMayEnd(std::string_view parameters, char final) {
  const std::vector<std::uint64_t> p = Parameters(parameters);
  if (final == 'u') return CodeMayEnd(p[0], p.size() > 1 ? p[1] : 1);
  // modifyOtherKeys: CSI 27 ; modifiers ; code ~
  if (final == '~' && p[0] == 27 && p.size() >= 3) return CodeMayEnd(p[2], p[1]);
  return false;
}

class KeyReader {
 public:
  void Bytes(std::string_view bytes) {
    for (char c : bytes) Byte(static_cast<unsigned char>(c));
  }
  // The keyboard quiet for `ms`: past the escape wait, what was left
  // unfinished is decided.
  void Pause(int ms) {
    if (ms < kEscapeWaitMs) return;
    switch (state_) {
      case State::Csi:
      case State::Ss3:
        // Its rest is dropped whenever it comes.
        state_ = State::Dropping;
        break;
      case State::Dropping:
        break;
      default:
        // A lone Esc is the Esc key; an open reply ends; a lone lead byte
        // is no character.
        state_ = State::Ground;
        break;
    }
  }
  bool mayEnd() const { return mayEnd_; }

 private:
  enum class State { Ground, Escape, C1, Csi, Ss3, Text, TextEscape, TextC1, Dropping };

  void Byte(unsigned char b) {
    switch (state_) {
      case State::Ground:
        Ground(b);
        break;
      case State::Escape:
        Escape(b);
        break;
      case State::C1:
        C1(b);
        break;
      case State::Csi:
      case State::Ss3:
        Sequence(b);
        break;
      case State::Text:
        Text(b);
        break;
      case State::TextEscape:
        // ST ends the reply; any other Esc inside one is a form the soak
        // never sends, and unsure.
        if (b != '\\') mayEnd_ = true;
        state_ = State::Ground;
        break;
      case State::TextC1:
        if (b == 0x9C) {
          state_ = State::Ground;  // C1 ST
        } else {
          state_ = State::Text;
          Text(b);
        }
        break;
      case State::Dropping:
        if (b >= 0x20 && b <= 0x7E) {
          if (b >= 0x40) state_ = State::Ground;  // the byte that ends it
        } else {
          state_ = State::Ground;
          Ground(b);
        }
        break;
    }
  }

  void Ground(unsigned char b) {
    if (b == kEnter || b == kCtrlC) mayEnd_ = true;
    if (b == kEsc) state_ = State::Escape;
    if (b == kC1Lead) state_ = State::C1;
  }

  void Escape(unsigned char b) {
    state_ = State::Ground;
    switch (b) {
      case '[':
        Begin(State::Csi);
        return;
      case 'O':
        Begin(State::Ss3);
        return;
      case ']':
      case 'P':
      case '_':
      case '^':
      case 'X':
        state_ = State::Text;
        return;
      case kEsc:
        // The first is the Esc key or Alt: either way what follows is read
        // afresh.
        state_ = State::Escape;
        return;
      case kEnter:
      case kCtrlC:
        // Alt with Enter or Ctrl+C, or the Esc key and then the key.
        mayEnd_ = true;
        return;
      case kC1Lead:
        state_ = State::C1;
        return;
      default:
        return;  // Alt with a key that ends nothing
    }
  }

  void C1(unsigned char b) {
    state_ = State::Ground;
    switch (b) {
      case 0x9B:  // CSI
        Begin(State::Csi);
        return;
      case 0x8F:  // SS3
        Begin(State::Ss3);
        return;
      case 0x90:  // DCS
      case 0x98:  // SOS
      case 0x9D:  // OSC
      case 0x9E:  // PM
      case 0x9F:  // APC
        state_ = State::Text;
        return;
      case 0x85:  // NEL, a line end to some
        mayEnd_ = true;
        return;
      default:
        // A character of Latin-1 or another C1 control; a byte that
        // continues no character is read afresh.
        if (b < 0x80 || b >= 0xC0) Ground(b);
        return;
    }
  }

  void Begin(State sequence) {
    state_ = sequence;
    parameters_.clear();
  }

  void Sequence(unsigned char b) {
    if (b >= 0x20 && b <= 0x3F) {
      parameters_ += static_cast<char>(b);
      return;
    }
    const bool csi = state_ == State::Csi;
    state_ = State::Ground;
    if (b >= 0x40 && b <= 0x7E) {
      // SS3 M is the keypad's Enter, with modifiers or without.
      if (csi ? CsiMayEnd(parameters_, static_cast<char>(b)) : b == 'M') mayEnd_ = true;
      return;
    }
    // A byte that cannot belong to the sequence cuts it, and is read afresh.
    Ground(b);
  }

  void Text(unsigned char b) {
    if (b == kBel || b == kCan || b == kSub) {
      state_ = State::Ground;
    } else if (b == kEsc) {
      state_ = State::TextEscape;
    } else if (b == kC1Lead) {
      state_ = State::TextC1;
    } else if (b == kEnter || b == kCtrlC) {
      // Whether a reply takes these in is not said: unsure.
      mayEnd_ = true;
    }
  }

  State state_ = State::Ground;
  std::string parameters_;
  bool mayEnd_ = false;
};

}  // namespace

bool MayEndAnswerLine(const std::vector<std::string>& writes, const std::vector<int>& pausesMs) {
  KeyReader reader;
  for (std::size_t w = 0; w < writes.size(); ++w) {
    reader.Bytes(writes[w]);
    reader.Pause(w < pausesMs.size() ? pausesMs[w] : 0);
  }
  reader.Pause(kEscapeWaitMs);
  return reader.mayEnd();
}

bool MayEndAnswerLine(std::string_view bytes) {
  return MayEndAnswerLine({std::string(bytes)}, {kEscapeWaitMs});
}

}  // namespace morvel::soak
