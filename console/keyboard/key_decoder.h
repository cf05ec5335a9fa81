#pragma once

// Turns the bytes a terminal sends into keys. A pure state machine: bytes are
// fed in as they are read, complete keys come out, and a sequence that has
// begun but not ended is held until more bytes come or until the keyboard has
// been idle long enough to tell a lone Esc from the start of a sequence (the
// escape wait, ESCDELAY: escape_wait.h). What a terminal sends on its own
// (replies, reports, mouse and focus events, control strings) is dropped
// whole and gives no key at all.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/keyboard/escape_wait.h"
#include "console/keyboard/key.h"

namespace morvel::console {

// The longest escape sequence taken as one; a longer one is refused as one
// Unknown key, so the decoder never holds more bytes than this.
inline constexpr std::size_t kMaxSequenceLength = 32;

class KeyDecoder {
 public:
  // `escapeWait`: how long the keyboard must be idle before a held
  // incomplete sequence is decoded as what it is so far.
  explicit KeyDecoder(std::chrono::milliseconds escapeWait = kDefaultEscapeWait)
      : escapeWait_(escapeWait) {}

  std::chrono::milliseconds escapeWait() const { return escapeWait_; }

  // Adds bytes just read.
  void Feed(std::string_view bytes);
  // Tells the decoder the keyboard has been idle this long since the last
  // byte: from escapeWait() on, a held incomplete sequence is decoded as what
  // it is so far (a lone Esc is the Esc key).
  void Idle(std::chrono::milliseconds sinceLastByte);
  // The next complete key, if any.
  std::optional<Key> Take();
  // Whether an incomplete sequence or control string is held (the caller
  // must then keep telling the decoder how long the keyboard has been idle).
  bool HoldsPartial() const;
  // How many bytes of an incomplete sequence are held (below
  // kMaxSequenceLength once Feed has returned).
  std::size_t HeldBytes() const;
  // Forgets everything: held bytes, decoded keys not yet taken, and the
  // rest of a late sequence still to be dropped.
  void Clear();

  // What is left of a sequence whose first bytes came before the escape wait
  // ran out and whose rest is late: that rest is dropped whenever it comes.
  enum class LateRest : std::uint8_t { None, Csi, Ss3 };

 private:
  // Decodes what is held; with `timedOut`, an incomplete tail is decoded as
  // what it is so far instead of being held.
  void Decode(bool timedOut);
  // Drops the bytes of the open control string from `at` on, up to and with
  // its terminator; returns where decoding goes on. Stops early at a byte
  // that may begin a terminator when the next byte has not come yet.
  std::size_t DropString(std::string_view in, std::size_t at);
  void EndString();
  // Drops the byte at `at` when it belongs to the late rest; returns where
  // decoding goes on.
  std::size_t DropLateRest(std::string_view in, std::size_t at);

  std::chrono::milliseconds escapeWait_;
  std::string pending_;
  std::deque<Key> keys_;
  // Set after an over-long sequence: the rest of it is dropped up to its
  // final byte, so that it does not come out as typed characters.
  bool discarding_ = false;
  LateRest late_ = LateRest::None;
  // Inside a control string: its bytes are dropped as they come, however
  // many, none held but a possible terminator's first byte.
  bool inString_ = false;
  // What the introducer alone is, when the keyboard goes idle right after it
  // (ESC ] is Alt+] then); empty once a byte has followed it.
  std::optional<Key> stringAlone_;
};

}  // namespace morvel::console
