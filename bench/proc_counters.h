#pragma once

// What the kernel counts for a process, read from /proc: the bytes and calls
// of its reads and writes, its CPU time, its scheduling state and the system
// call it is blocked in. The parsers are plain functions over the files' text
// so that they can be checked without a process.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvel::bench {

// /proc/<pid>/io: every read and write system call, whatever the descriptor.
struct IoCounters {
  std::uint64_t rchar = 0;  // bytes returned by reads
  std::uint64_t wchar = 0;  // bytes passed to writes
  std::uint64_t syscr = 0;  // read calls
  std::uint64_t syscw = 0;  // write calls
};

// The fields of /proc/<pid>/stat that the bench uses.
struct StatFields {
  char state = '?';               // R running, S sleeping, Z zombie, ...
  std::uint64_t utime = 0;        // clock ticks in user mode
  std::uint64_t stime = 0;        // clock ticks in kernel mode
  std::uint64_t minorFaults = 0;  // page faults served without reading a disk
  std::uint64_t majorFaults = 0;  // page faults that had to read one
  std::uint64_t ticks() const { return utime + stime; }
};

// The resident set of a status file, in KiB, and its two parts: the pages of
// files mapped (the program's and the libraries' code and constants) and the
// anonymous ones (heap, stack, written data).
struct ResidentFigures {
  std::uint64_t total = 0;  // VmRSS
  std::uint64_t anon = 0;   // RssAnon
  std::uint64_t file = 0;   // RssFile
};

// Scheduler figures finer than clock ticks: /proc/<pid>/schedstat and the
// context switches of /proc/<pid>/status.
struct SchedFigures {
  std::uint64_t onCpuNanoseconds = 0;
  std::uint64_t voluntarySwitches = 0;    // the process went to sleep
  std::uint64_t involuntarySwitches = 0;  // the process was preempted
};

std::optional<IoCounters> ParseIo(std::string_view text);
// The command name in the second field may hold blanks and parentheses; the
// fields after it are found from the last ')'.
std::optional<StatFields> ParseStat(std::string_view text);
// The number of the system call a stopped or sleeping task is in, from
// /proc/<pid>/syscall; nothing when it is running or the file says no more.
std::optional<long> ParseSyscallNumber(std::string_view text);
std::optional<std::uint64_t> ParseOnCpuNanoseconds(std::string_view schedstat);
// "voluntary_ctxt_switches" and "nonvoluntary_ctxt_switches" of a status file.
std::optional<SchedFigures> ParseSwitches(std::string_view status);
// The resident set of a status file ("VmRSS:"), in KiB: every page the
// process has touched and still holds, its own and the libraries' alike.
std::optional<std::uint64_t> ParseResidentKiB(std::string_view status);
std::optional<ResidentFigures> ParseResident(std::string_view status);

// Whether a system call number is one in which a program waits for its
// keyboard: poll, ppoll, select, pselect6, epoll_wait, epoll_pwait, read.
bool IsInputWait(long syscallNumber);

// Readers; nothing when the process is gone or the file cannot be read.
std::optional<std::string> ReadProcFile(pid_t pid, std::string_view name);
std::optional<IoCounters> ReadIo(pid_t pid);
std::optional<StatFields> ReadStat(pid_t pid);
std::optional<SchedFigures> ReadSched(pid_t pid);
std::optional<std::uint64_t> ReadResidentKiB(pid_t pid);
std::optional<ResidentFigures> ReadResident(pid_t pid);
// Whether the process is asleep in a wait for input right now.
bool WaitingForInput(pid_t pid);

}  // namespace morvel::bench
