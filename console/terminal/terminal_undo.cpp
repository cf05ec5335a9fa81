#include "console/terminal/terminal_undo.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace morvel::console {

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);

namespace {

constexpr char kEscape = '\x1b';

// Built at compile time, so a handler never meets a half-made record.
constinit TerminalUndo the_undo;

}  // namespace

std::size_t FittingPrefix(std::string_view bytes, std::size_t capacity) {
  if (bytes.size() <= capacity) return bytes.size();
  // The byte right after the cut may start a new sequence, in which case
  // everything kept is whole; otherwise cut before the last escape kept.
  if (bytes[capacity] == kEscape) return capacity;
  const std::size_t last_escape = bytes.substr(0, capacity).rfind(kEscape);
  return last_escape == std::string_view::npos ? capacity : last_escape;
}

void RestoreSequenceSlot::Store(std::string_view bytes) {
  const int next = 1 - current_.load();
  const std::size_t length = FittingPrefix(bytes, kCapacity);
  if (length > 0) std::memcpy(buffers_[next].data(), bytes.data(), length);
  lengths_[next] = length;
  current_.store(next);
}

std::string_view RestoreSequenceSlot::Current() const {
  const int index = current_.load();
  return {buffers_[index].data(), lengths_[index]};
}

bool WriteAllSignalSafe(int fd, std::string_view bytes, const std::atomic<bool>* hurry) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) {
      if (hurry != nullptr && hurry->load()) return false;
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      const int ready = poll(&out, 1, -1);
      if (ready < 0 && errno == EINTR) {
        if (hurry != nullptr && hurry->load()) return false;
        continue;
      }
      if (ready < 0 || (out.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
      continue;
    }
    return false;  // a hard error, or a write that took nothing
  }
  return true;
}

bool TerminalUndo::ChangeModes(int fd, const termios& changed) {
  const std::size_t count = mode_count_.load();
  if (count == kMaxModes) return false;
  ModesChange& change = modes_[count];
  if (tcgetattr(fd, &change.saved) != 0) return false;
  change.fd = fd;
  change.changed = changed;
  // Counted before the change is made: a signal in between restores modes
  // that are still the saved ones, which does no harm.
  change.active.store(true);
  mode_count_.store(count + 1);
  finished_.store(false);
  // A background job is stopped (SIGTTOU) in the middle of this; the call is
  // interrupted then and made again once we are back in the foreground.
  int result;
  do {
    result = tcsetattr(fd, TCSANOW, &changed);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    change.active.store(false);
    mode_count_.store(count);
    tcsetattr(fd, TCSANOW, &change.saved);
    return false;
  }
  return true;
}

void TerminalUndo::SetDisplay(int fd) { display_fd_.store(fd); }

void TerminalUndo::SetRestoreSequence(std::string_view bytes) { sequence_.Store(bytes); }

void TerminalUndo::Hurry(bool hurry) { hurry_.store(hurry); }

void TerminalUndo::UndoAll(bool final) {
  const int saved_errno = errno;
  if (final) finished_.store(true);
  const int display = display_fd_.load();
  if (display >= 0) {
    // Written again on a later way out; the bytes only put things back.
    WriteAllSignalSafe(display, sequence_.Current(), &hurry_);
  }
  for (std::size_t i = mode_count_.load(); i-- > 0;) {
    ModesChange& change = modes_[i];
    if (!change.active.exchange(false)) continue;
    if (hurry_.load() || tcsetattr(change.fd, TCSADRAIN, &change.saved) != 0) {
      // Stuck draining, or interrupted by the watchdog: set them now.
      tcsetattr(change.fd, TCSANOW, &change.saved);
    }
  }
  errno = saved_errno;
}

void TerminalUndo::Redo() {
  const int saved_errno = errno;
  if (!finished_.load()) {
    const std::size_t count = mode_count_.load();
    for (std::size_t i = 0; i < count; ++i) {
      ModesChange& change = modes_[i];
      if (change.active.load()) continue;
      // Taking the modes from the background would stop us again at once;
      // they are taken when the shell brings us back (another SIGCONT).
      if (tcgetpgrp(change.fd) != getpgrp()) continue;
      if (tcsetattr(change.fd, TCSANOW, &change.changed) == 0) change.active.store(true);
    }
  }
  errno = saved_errno;
}

bool TerminalUndo::ModesActive() const {
  const std::size_t count = mode_count_.load();
  for (std::size_t i = 0; i < count; ++i) {
    if (modes_[i].active.load()) return true;
  }
  return false;
}

void TerminalUndo::Clear() {
  mode_count_.store(0);
  display_fd_.store(-1);
  sequence_.Store({});
  hurry_.store(false);
}

TerminalUndo& TerminalUndo::Instance() { return the_undo; }

}  // namespace morvel::console
