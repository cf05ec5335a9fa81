#include "bench/keystroke_meter.h"

#include <chrono>
#include <thread>

#include "bench/proc_counters.h"

namespace morvel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// How often the program's state is looked at. Short enough not to blur a
// keystroke, long enough not to crowd the program off the processor.
constexpr auto kPollInterval = std::chrono::microseconds(200);
// Consecutive looks that must find the program idle and silent. Its writes
// reach the master side through the kernel's work queue a moment after the
// call returns, which the byte comparison below covers; the repeat covers a
// program that wakes again at once.
constexpr int kIdleLooksNeeded = 5;
// When the program's byte count and the terminal's cannot be matched (a
// terminal that expands line ends, say), silence this long will do.
constexpr auto kQuietFallback = std::chrono::milliseconds(150);

}  // namespace

bool WaitSettled(e2e::PtySession& session, std::uint64_t readAtLeast, e2e::Millis deadline,
                 std::uint64_t wroteAtLeast) {
  const pid_t pid = session.Pid();
  const auto giveUp = Clock::now() + deadline;
  int idleLooks = 0;
  std::uint64_t lastWchar = ~std::uint64_t{0};
  std::size_t lastReceived = session.BytesReceived();
  auto lastChange = Clock::now();
  while (Clock::now() < giveUp) {
    const auto io = ReadIo(pid);
    if (!io) return false;  // gone
    const std::size_t received = session.BytesReceived();
    if (received != lastReceived || io->wchar != lastWchar) lastChange = Clock::now();
    const bool readAll = io->rchar >= readAtLeast && io->wchar >= wroteAtLeast;
    const bool drawn = received >= io->wchar || Clock::now() - lastChange >= kQuietFallback;
    const bool idle = readAll && drawn && io->wchar == lastWchar && received == lastReceived &&
                      WaitingForInput(pid);
    idleLooks = idle ? idleLooks + 1 : 0;
    if (idleLooks >= kIdleLooksNeeded) return true;
    lastWchar = io->wchar;
    lastReceived = received;
    std::this_thread::sleep_for(kPollInterval);
  }
  return false;
}

KeystrokeMeter::KeystrokeMeter(e2e::PtySession& session) : session_(session) {
  session_.KeepTranscript(true);
}

KeyCost KeystrokeMeter::Send(std::string_view bytes) {
  return Measure([&] { session_.Write(bytes); }, bytes.size(), 0);
}

KeyCost KeystrokeMeter::Resize(const std::vector<e2e::CursorPos>& sizes) {
  // The repaint comes once the size has settled: wait for it to be written.
  return Measure(
      [&] {
        for (const e2e::CursorPos& size : sizes) session_.Resize(size.row, size.col);
      },
      0, 1);
}

KeyCost KeystrokeMeter::Measure(const std::function<void()>& act, std::uint64_t toRead,
                                std::uint64_t toWrite) {
  KeyCost cost;
  if (stuck_) return cost;
  const pid_t pid = session_.Pid();
  const auto before = ReadIo(pid);
  const auto cpuBefore = ReadSched(pid);
  if (!before || !cpuBefore) {
    stuck_ = true;
    return cost;
  }
  const std::size_t receivedBefore = session_.BytesReceived();
  session_.TakeTranscript();  // what came before this
  act();
  cost.settled = WaitSettled(session_, before->rchar + toRead, kDeadline, before->wchar + toWrite);
  const auto after = ReadIo(pid);
  const auto cpuAfter = ReadSched(pid);
  if (!after || !cpuAfter) {
    cost.settled = false;
    stuck_ = true;
    return cost;
  }
  cost.bytes = after->wchar - before->wchar;
  cost.writes = after->syscw - before->syscw;
  cost.received = session_.BytesReceived() - receivedBefore;
  cost.cpuNanoseconds = cpuAfter->onCpuNanoseconds - cpuBefore->onCpuNanoseconds;
  cost.seen = session_.TakeTranscript();
  stuck_ = !cost.settled;
  return cost;
}

}  // namespace morvel::bench
