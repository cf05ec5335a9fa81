#pragma once

// Turns the bytes a terminal sends into keys. A pure state machine: bytes are
// fed in as they are read, complete keys come out, and a sequence that has
// begun but not ended is held until more bytes come or until the keyboard has
// been idle long enough to tell a lone Esc from the start of a sequence.
// What a terminal sends on its own (replies, reports, mouse and focus events,
// control strings) is dropped whole and gives no key at all.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/keyboard/key.h"

namespace morvel::console {

// How long an Esc waits for the rest of a sequence before it is a key.
inline constexpr std::chrono::milliseconds kEscapeTimeout{50};
// The longest escape sequence taken as one; a longer one is refused as one
// Unknown key, so the decoder never holds more bytes than this.
inline constexpr std::size_t kMaxSequenceLength = 32;
// The most bytes a control string (OSC, DCS, APC, PM, SOS) may run to after
// its introducer before it is taken as ended: one whose terminator never comes
// swallows no more keys than this, however fast they come.
inline constexpr std::size_t kMaxStringLength = 256;

class KeyDecoder {
 public:
  // Adds bytes just read.
  void Feed(std::string_view bytes);
  // Tells the decoder the keyboard has been idle this long since the last
  // byte: from kEscapeTimeout on, a held incomplete sequence is decoded as
  // what it is so far (a lone Esc is the Esc key).
  void Idle(std::chrono::milliseconds sinceLastByte);
  // The next complete key, if any.
  std::optional<Key> Take();
  // Whether an incomplete sequence or control string is held (the caller
  // must then keep telling the decoder how long the keyboard has been idle).
  bool HoldsPartial() const;
  // How many bytes of an incomplete sequence are held (below
  // kMaxSequenceLength once Feed has returned).
  std::size_t HeldBytes() const;
  // Forgets everything: held bytes and decoded keys not yet taken.
  void Clear();

 private:
  // Decodes what is held; with `timedOut`, an incomplete tail is decoded as
  // what it is so far instead of being held.
  void Decode(bool timedOut);
  // Drops the bytes of the open control string from `at` on, up to and with
  // its terminator; returns where decoding goes on. Stops early at a byte
  // that may begin a terminator when the next byte has not come yet.
  std::size_t DropString(std::string_view in, std::size_t at);
  void EndString();

  std::string pending_;
  std::deque<Key> keys_;
  // Set after an over-long sequence: the rest of it is dropped up to its
  // final byte, so that it does not come out as typed characters.
  bool discarding_ = false;
  // Inside a control string: its bytes are dropped as they come, none held
  // but a possible terminator's first byte.
  bool inString_ = false;
  std::size_t stringLength_ = 0;
  // What the introducer alone is, when the keyboard goes idle right after it
  // (ESC ] is Alt+] then); empty once a byte has followed it.
  std::optional<Key> stringAlone_;
};

}  // namespace morvel::console
