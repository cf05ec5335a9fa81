/*
 * Follows terminal output byte by byte through a small state machine, keeping its state between
 * calls so that a sequence or character may be split anywhere. Text counts the UTF-8 bytes still
 * due; ESC leads into the sequence states, which return to Ground at their final byte.
 */
#include "sequence_boundary.h"

namespace morvel::emulators {

void SequenceBoundary::Feed(std::string_view bytes) {
  for (const char signedByte : bytes) {
    const auto byte = static_cast<unsigned char>(signedByte);
    switch (state_) {
      case State::Ground:
        if (byte == 0x1B) {
          state_ = State::Escape;
          utf8Left_ = 0;
        } else if (utf8Left_ > 0 && (byte & 0xC0) == 0x80) {
          --utf8Left_;
        } else {
          // The lead byte tells how many bytes follow: 0xE2 >> 4 is 0xE, so 2. ASCII gives 0.
          utf8Left_ = (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xE ? 2 : (byte >> 3) == 0x1E ? 3 : 0;
        }
        break;
      case State::Escape:
        if (byte == '[') {
          state_ = State::Csi;
        } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
          state_ = State::String;  // OSC, DCS, APC, PM, SOS
        } else if (byte < 0x20 || (byte >= 0x20 && byte <= 0x2F)) {
          // Controls and intermediates: the sequence goes on.
        } else {
          state_ = State::Ground;
        }
        break;
      case State::Csi:
        if (byte >= 0x40 && byte <= 0x7E) state_ = State::Ground;
        if (byte == 0x1B) state_ = State::Escape;
        break;
      case State::String:
        if (byte == 0x07) state_ = State::Ground;  // BEL ends an OSC
        if (byte == 0x1B) state_ = State::StringEscape;
        break;
      case State::StringEscape:
        // Only ESC and a backslash end the string here.
        state_ = byte == '\\' ? State::Ground : State::String;
        break;
    }
  }
}

}  // namespace morvel::emulators
