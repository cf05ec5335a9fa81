// morvel_probe: the calculator, built from the same libraries as morvel, with
// two additions for the tests that drive it in a pseudo-terminal:
//
//   --snapshots         after every update sent to the terminal, a snapshot of
//                       the screen model (model_snapshot.h) goes to descriptor 3
//   --crash SIGNAL      once the screen shows the trigger text, the program
//   --when TEXT         faults for real: SIGSEGV (a write through a null
//                       pointer), SIGBUS (a store past the end of a mapped
//                       empty file), SIGFPE (an integer division by zero),
//                       SIGILL (an invalid instruction), SIGABRT (abort()).
//                       TEXT is "boom" unless given.
//
// Nothing else differs from morvel: the same program runs, with the same
// endings.

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen/screen.h"
#include "console/terminal/terminal.h"
#include "dialogue/program.h"
#include "model_snapshot.h"
#include "terminfo/entry.h"

namespace {

constexpr int kSnapshotFd = 3;
constexpr int kUsageStatus = 2;

// The faults are real ones, so that the program's own fatal-signal path is
// what runs; the sanitizers must not turn them into reports of their own.
__attribute__((no_sanitize("undefined"))) [[noreturn]] void NullWrite() {
  volatile int* volatile target = nullptr;
  *target = 1;
  std::abort();  // not reached
}

__attribute__((no_sanitize("undefined"))) [[noreturn]] void DivideByZero() {
  volatile int dividend = 7;
  volatile int zero = 0;
  volatile int quotient = dividend / zero;
  (void)quotient;
  std::abort();
}

[[noreturn]] void StorePastMappedEnd() {
  const int fd = memfd_create("morvel-probe", MFD_CLOEXEC);  // an empty file
  void* page = fd < 0 ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (page != MAP_FAILED) *static_cast<volatile char*>(page) = 1;
  std::abort();
}

[[noreturn]] void InvalidInstruction() { __builtin_trap(); }

using Crash = void (*)();

Crash CrashNamed(std::string_view name) {
  if (name == "SIGSEGV") return NullWrite;
  if (name == "SIGBUS") return StorePastMappedEnd;
  if (name == "SIGFPE") return DivideByZero;
  if (name == "SIGILL") return InvalidInstruction;
  if (name == "SIGABRT") return std::abort;
  return nullptr;
}

bool ScreenShows(const morvel::console::Screen& screen, std::string_view text) {
  // Row by row and across row ends, since a typed line runs on.
  std::string all;
  for (int r = 0; r < screen.rows(); ++r) {
    for (int c = 0; c < screen.columns(); ++c) all += static_cast<char>(screen.at(r, c).ch);
  }
  return all.find(text) != std::string::npos;
}

void WriteSnapshot(const std::string& bytes) {
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const ssize_t n = write(kSnapshotFd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the reader has gone: the program goes on regardless
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool snapshots = false;
  Crash crash = nullptr;
  std::string trigger = "boom";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--snapshots") {
      snapshots = true;
    } else if (arg == "--crash" && i + 1 < argc) {
      crash = CrashNamed(argv[++i]);
      if (crash == nullptr) {
        std::fprintf(stderr, "morvel_probe: no such crash: %s\n", argv[i]);
        return kUsageStatus;
      }
    } else if (arg == "--when" && i + 1 < argc) {
      trigger = argv[++i];
    } else {
      std::fprintf(stderr, "usage: morvel_probe [--snapshots] [--crash SIGNAL [--when TEXT]]\n");
      return kUsageStatus;
    }
  }
  if (crash != nullptr) {
    // A crash on purpose leaves no core file behind.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }

  // Outlives the console, whose last update may come from its destructor.
  std::uint64_t sequence = 0;
  const char* type = std::getenv("TERM");
  morvel::console::Terminal terminal(morvel::terminfo::Entry::Load(type != nullptr ? type : ""));
  morvel::console::Console console(terminal);
  if (snapshots || crash != nullptr) {
    console.SetUpdateObserver([&](const morvel::console::Screen& screen) {
      if (snapshots) WriteSnapshot(morvel::soak::EncodeSnapshot(screen, ++sequence));
      if (crash != nullptr && ScreenShows(screen, trigger)) crash();
    });
  }
  return morvel::dialogue::RunProgram(console);
}
