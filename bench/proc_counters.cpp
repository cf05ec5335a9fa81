/*
 * Turns the text of a process's /proc files into figures: the readers fetch a file by pid and hand
 * its text to a parser, and ReadSched joins two files. Parsers find a value by its name at the
 * start of a line or by its place among blank-separated fields, and give nothing, not a partial
 * result, when a needed one is absent. WaitingForInput combines the state letter with the blocking
 * system call or, failing that, the kernel function slept in.
 */
#include "bench/proc_counters.h"

#include <sys/syscall.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace morvel::bench {
namespace {

// Reads the leading digits and ignores what follows, so "5124 kB" gives 5124. A leading blank, a
// minus sign or a value beyond 64 bits gives nothing.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// The number after "name:" on the line that begins with it.
std::optional<std::uint64_t> FieldAfterName(std::string_view text, std::string_view name) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // The colon must follow at once, so a longer name with the same start does not match. As the
    // name must open the line, "voluntary_ctxt_switches" is not found inside
    // "nonvoluntary_ctxt_switches".
    if (line.size() > name.size() && line.substr(0, name.size()) == name &&
        line[name.size()] == ':') {
      line.remove_prefix(name.size() + 1);
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      return ParseNumber(line);
    }
    at = end + 1;
  }
  return std::nullopt;
}

// Runs of blanks give no empty fields. The views point into the caller's text, which must outlive
// them.
std::vector<std::string_view> SplitBlanks(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n')) ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    if (end > at) fields.push_back(text.substr(at, end - at));
    at = end;
  }
  return fields;
}

}  // namespace

std::optional<IoCounters> ParseIo(std::string_view text) {
  const auto rchar = FieldAfterName(text, "rchar");
  const auto wchar = FieldAfterName(text, "wchar");
  const auto syscr = FieldAfterName(text, "syscr");
  const auto syscw = FieldAfterName(text, "syscw");
  if (!rchar || !wchar || !syscr || !syscw) return std::nullopt;
  return IoCounters{*rchar, *wchar, *syscr, *syscw};
}

std::optional<StatFields> ParseStat(std::string_view text) {
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  // After the name: state (field 3), ..., minflt (10), majflt (12), utime
  // (14), stime (15).
  const std::vector<std::string_view> rest = SplitBlanks(text.substr(close + 1));
  // Field n of the file lands at index n - 3, since the pid and the name are cut off and fields
  // count from 1: minflt, field 10, is at 7.
  constexpr std::size_t kState = 0, kMinflt = 7, kMajflt = 9, kUtime = 11, kStime = 12;
  // stime has the highest index, so this one size check covers every access below.
  if (rest.size() <= kStime || rest[kState].size() != 1) return std::nullopt;
  const auto minflt = ParseNumber(rest[kMinflt]);
  const auto majflt = ParseNumber(rest[kMajflt]);
  const auto utime = ParseNumber(rest[kUtime]);
  const auto stime = ParseNumber(rest[kStime]);
  if (!minflt || !majflt || !utime || !stime) return std::nullopt;
  // Filled by position in the order StatFields declares, times before faults, which is not the
  // order of the file.
  return StatFields{rest[kState][0], *utime, *stime, *minflt, *majflt};
}

std::optional<long> ParseSyscallNumber(std::string_view text) {
  const std::vector<std::string_view> fields = SplitBlanks(text);
  if (fields.empty() || fields[0] == "running") return std::nullopt;
  const std::string_view first = fields[0];
  if (first.front() == '-') return std::nullopt;  // "-1": blocked, but not in a system call
  const auto number = ParseNumber(first);
  if (!number) return std::nullopt;
  return static_cast<long>(*number);
}

std::optional<std::uint64_t> ParseOnCpuNanoseconds(std::string_view schedstat) {
  const std::vector<std::string_view> fields = SplitBlanks(schedstat);
  if (fields.empty()) return std::nullopt;
  return ParseNumber(fields[0]);
}

std::optional<SchedFigures> ParseSwitches(std::string_view status) {
  const auto voluntary = FieldAfterName(status, "voluntary_ctxt_switches");
  const auto involuntary = FieldAfterName(status, "nonvoluntary_ctxt_switches");
  if (!voluntary || !involuntary) return std::nullopt;
  // The CPU time is not in this file; the 0 stands until ReadSched fills it in.
  return SchedFigures{0, *voluntary, *involuntary};
}

std::optional<std::uint64_t> ParseResidentKiB(std::string_view status) {
  // The kernel writes the figure in kB, which are KiB.
  return FieldAfterName(status, "VmRSS");
}

std::optional<ResidentFigures> ParseResident(std::string_view status) {
  const auto total = FieldAfterName(status, "VmRSS");
  const auto anon = FieldAfterName(status, "RssAnon");
  const auto file = FieldAfterName(status, "RssFile");
  // All three or nothing: a status file without the split fails here, though ParseResidentKiB
  // would still read its total.
  if (!total || !anon || !file) return std::nullopt;
  return ResidentFigures{*total, *anon, *file};
}

bool IsInputWait(long number) {
  switch (number) {
    case SYS_poll:
    case SYS_ppoll:
    case SYS_select:
    case SYS_pselect6:
    case SYS_epoll_wait:
    case SYS_epoll_pwait:
    case SYS_read:
      return true;
    default:
      return false;
  }
}

std::optional<std::string> ReadProcFile(pid_t pid, std::string_view name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + std::string(name));
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  // An empty file gives an empty string, not nothing; WaitingForInput tests for both.
  return text.str();
}

std::optional<IoCounters> ReadIo(pid_t pid) {
  const auto text = ReadProcFile(pid, "io");
  return text ? ParseIo(*text) : std::nullopt;
}

std::optional<StatFields> ReadStat(pid_t pid) {
  const auto text = ReadProcFile(pid, "stat");
  return text ? ParseStat(*text) : std::nullopt;
}

std::optional<SchedFigures> ReadSched(pid_t pid) {
  // The two files are read one after the other, so the switches and the CPU time may be from
  // slightly different moments.
  const auto status = ReadProcFile(pid, "status");
  const auto schedstat = ReadProcFile(pid, "schedstat");
  if (!status || !schedstat) return std::nullopt;
  auto figures = ParseSwitches(*status);
  const auto onCpu = ParseOnCpuNanoseconds(*schedstat);
  if (!figures || !onCpu) return std::nullopt;
  figures->onCpuNanoseconds = *onCpu;
  return figures;
}

std::optional<std::uint64_t> ReadResidentKiB(pid_t pid) {
  const auto status = ReadProcFile(pid, "status");
  return status ? ParseResidentKiB(*status) : std::nullopt;
}

std::optional<ResidentFigures> ReadResident(pid_t pid) {
  const auto status = ReadProcFile(pid, "status");
  return status ? ParseResident(*status) : std::nullopt;
}

bool WaitingForInput(pid_t pid) {
  const auto stat = ReadStat(pid);
  // A task that is running, or in uninterruptible sleep (D), is not waiting for a key.
  if (!stat || stat->state != 'S') return false;
  if (const auto text = ReadProcFile(pid, "syscall"); text && !text->empty()) {
    const auto number = ParseSyscallNumber(*text);
    // Text in the syscall file settles the answer: "running" or some other call gives false
    // without a look at wchan.
    return number && IsInputWait(*number);
  }
  // Without the syscall file, the kernel function it sleeps in says as much.
  const auto wchan = ReadProcFile(pid, "wchan");
  // A blocking read from a terminal sleeps in wait_woken, hence that name beside poll and select.
  return wchan &&
         (wchan->find("poll") != std::string::npos || wchan->find("select") != std::string::npos ||
          wchan->find("wait_woken") != std::string::npos);
}

}  // namespace morvel::bench
