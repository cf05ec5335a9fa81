// Feeds the key decoder arbitrary keyboard input in arbitrary reads with
// arbitrary pauses between them. Checked: no crash or sanitizer report; the
// decoder holds fewer than kMaxSequenceLength bytes after each read and
// nothing after a pause of the escape wait; it never makes more keys than it
// was given bytes; and when no pause reached the timeout, the reads decode
// exactly as the same bytes read at once.
//
// Input: a run of records, each a control byte followed by the read's bytes.
// The control byte's low five bits are the read's length less one; its top
// three bits pick the pause after the read. The control byte 0xFF instead
// clears the decoder, as discarding typed-ahead keys does. The control byte
// 0xFE instead reads a control string as a terminal sends it: the next byte
// picks its introducer and terminator, the next two its length (up to 65535,
// since a string of any length is dropped whole), and the bytes after those, less any that would
// end it early, are its text; it must give no key at all.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard/key_decoder.h"

namespace {

using morvel::console::Key;
using morvel::console::KeyDecoder;
using std::chrono::milliseconds;

// Around the escape wait the decoder is built with.
constexpr milliseconds kWait{50};
constexpr std::array<milliseconds, 8> kPauses = {
    milliseconds(0), milliseconds(1),         milliseconds(20),  kWait - milliseconds(1),
    kWait,           kWait + milliseconds(1), milliseconds(200), milliseconds(0)};

void Check(bool condition) {
  if (!condition) std::abort();
}

// The control string a 0xFE record stands for, and how many input bytes it
// took.
struct TerminalString {
  std::string bytes;
  std::size_t consumed = 0;
};

TerminalString MakeTerminalString(std::string_view input) {
  static constexpr std::array<std::string_view, 10> kIntroducers = {
      "\x1b]",    "\x1bP",    "\x1b_",    "\x1b^",    "\x1bX",
      "\xc2\x9d", "\xc2\x90", "\xc2\x9f", "\xc2\x9e", "\xc2\x98"};
  static constexpr std::array<std::string_view, 3> kTerminators = {"\x07", "\x1b\\", "\xc2\x9c"};
  TerminalString out;
  if (input.size() < 2) {
    out.consumed = input.size();
    return out;
  }
  const auto kind = static_cast<std::uint8_t>(input[0]);
  const std::size_t wanted =
      static_cast<std::uint8_t>(input[1]) |
      (input.size() > 2 ? static_cast<std::size_t>(static_cast<std::uint8_t>(input[2])) << 8 : 0);
  const std::size_t header = std::min<std::size_t>(input.size(), 3);
  const std::string_view text = input.substr(header, wanted);
  out.consumed = header + text.size();
  out.bytes = kIntroducers[kind % kIntroducers.size()];
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    // What would end the string before its terminator: BEL, Ctrl+C, CAN,
    // SUB, ESC, and the lead byte of C1 ST.
    if (b == 0x07 || b == 0x03 || b == 0x18 || b == 0x1A || b == 0x1B || b == 0xC2) continue;
    out.bytes += c;
  }
  out.bytes += kTerminators[(kind / kIntroducers.size()) % kTerminators.size()];
  return out;
}

void TakeInto(KeyDecoder& decoder, std::vector<Key>& keys) {
  while (auto key = decoder.Take()) {
    // A key is well formed: a character carries no modifiers, Alt with a
    // character carries Alt alone.
    if (!key->extended) Check(key->modifiers == 0);
    if (key->extended && key->ext == morvel::console::ExtendedKey::Alt) {
      Check(key->modifiers == morvel::console::kAlt);
    }
    keys.push_back(*key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  KeyDecoder decoder(kWait);
  std::vector<Key> keys;
  std::string fed;  // every byte read, for the one-read comparison
  std::size_t bytesSinceClear = 0;
  std::size_t keysSinceClear = 0;
  bool timedOutOrCleared = false;

  std::size_t at = 0;
  while (at < input.size()) {
    const auto control = static_cast<std::uint8_t>(input[at++]);
    if (control == 0xFF) {
      decoder.Clear();
      Check(!decoder.HoldsPartial());
      Check(!decoder.Take().has_value());
      timedOutOrCleared = true;
      bytesSinceClear = 0;
      keysSinceClear = 0;
      continue;
    }
    if (control == 0xFE) {
      const TerminalString string = MakeTerminalString(input.substr(at));
      at += string.consumed;
      // Held bytes could make its introducer part of something else.
      const bool clean = !decoder.HoldsPartial();
      decoder.Feed(string.bytes);
      fed.append(string.bytes);
      bytesSinceClear += string.bytes.size();
      Check(decoder.HeldBytes() < morvel::console::kMaxSequenceLength);
      if (clean) {
        Check(!decoder.HoldsPartial());
        Check(!decoder.Take().has_value());
      }
      const std::size_t before = keys.size();
      TakeInto(decoder, keys);
      keysSinceClear += keys.size() - before;
      Check(keysSinceClear <= bytesSinceClear);
      continue;
    }
    const std::size_t length = (control & 0x1Fu) + 1;
    const std::string_view read = input.substr(at, length);
    at += read.size();
    decoder.Feed(read);
    fed.append(read);
    bytesSinceClear += read.size();
    Check(decoder.HeldBytes() < morvel::console::kMaxSequenceLength);

    const milliseconds pause = kPauses[control >> 5];
    decoder.Idle(pause);
    if (pause >= decoder.escapeWait()) {
      Check(!decoder.HoldsPartial());
      Check(decoder.HeldBytes() == 0);
      timedOutOrCleared = true;
    }
    const std::size_t before = keys.size();
    TakeInto(decoder, keys);
    keysSinceClear += keys.size() - before;
    Check(keysSinceClear <= bytesSinceClear);
  }
  decoder.Idle(decoder.escapeWait());
  Check(!decoder.HoldsPartial());
  const std::size_t before = keys.size();
  TakeInto(decoder, keys);
  keysSinceClear += keys.size() - before;
  Check(keysSinceClear <= bytesSinceClear);

  if (!timedOutOrCleared) {
    KeyDecoder whole(kWait);
    whole.Feed(fed);
    whole.Idle(whole.escapeWait());
    std::vector<Key> wholeKeys;
    TakeInto(whole, wholeKeys);
    Check(wholeKeys == keys);
  }
  return 0;
}
