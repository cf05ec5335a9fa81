#!/usr/bin/env python3
"""Counts what a program does from exec to its first wait for a key.

    bench/start_counts.py TOOL PROGRAM [ARGUMENTS...]

TOOL is one of
    instructions  user-space instructions (valgrind's callgrind), up to the
                  wait: the first dumps of --dump-before on the waiting call
    syscalls      system calls from execve to the wait (strace), one a line
    faults        page faults of the program alone (perf stat)

The program runs in a pseudo-terminal of 80 x 25 with TERM=xterm-256color,
as the bench runs it; once it sleeps in poll, pselect6 or read with its first
question on the screen, it is killed with SIGKILL, so that nothing after the
ready point is counted. Needs valgrind, strace and linux-perf (Debian), which
the tests do not. The figures in bench/README.md were taken with it.
"""

import fcntl
import glob
import os
import pty
import select
import signal
import struct
import sys
import tempfile
import termios
import time

# poll, read, pselect6, ppoll, select: the calls a program waits for keys in.
WAITS = {"7", "0", "270", "271", "23"}


def descendants(pid):
    found, stack = [], [pid]
    while stack:
        p = stack.pop()
        for task in glob.glob(f"/proc/{p}/task/*/children"):
            try:
                kids = [int(k) for k in open(task).read().split()]
            except OSError:
                continue
            found += kids
            stack += kids
    return found


def waiting(pid):
    try:
        stat = open(f"/proc/{pid}/stat").read()
        call = open(f"/proc/{pid}/syscall").read().split()
    except OSError:
        return False
    return stat[stat.rfind(")") + 2] == "S" and call and call[0] in WAITS


def run_to_first_wait(command, program):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.environ.pop("NO_COLOR", None)
        os.execvp(command[0], command)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    shown, deadline = b"", time.time() + 60
    target = os.path.realpath(program)
    while time.time() < deadline:
        if select.select([fd], [], [], 0.002)[0]:
            try:
                shown += os.read(fd, 65536)
            except OSError:
                break
        if b"? " not in shown:
            continue
        # Under valgrind the program is the process itself; under strace and
        # perf, their child.
        for p in [pid] + descendants(pid):
            try:
                is_program = os.path.realpath(f"/proc/{p}/exe") == target
            except OSError:
                is_program = False
            if (is_program or (command[0] == "valgrind" and p == pid)) and waiting(p):
                time.sleep(0.05)
                os.kill(p, signal.SIGKILL)
                deadline = 0
                break
    while select.select([fd], [], [], 1)[0]:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    os.waitpid(pid, 0)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("instructions", "syscalls", "faults"):
        sys.exit(__doc__)
    tool, program = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as work:
        if tool == "instructions":
            out = os.path.join(work, "callgrind.out")
            run_to_first_wait(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                               "--dump-before=*poll*", "--dump-before=*pselect*",
                               "--dump-before=el_wgetc"] + program, program[0])
            # One dump at each wait (the program's look for keys typed ahead,
            # then the wait itself); the program is killed in the last.
            total = 0
            for dump in glob.glob(out + ".*"):
                for line in open(dump):
                    if line.startswith("summary:"):
                        total += int(line.split()[1])
            print(f"instructions to the first wait: {total}")
        elif tool == "syscalls":
            out = os.path.join(work, "strace.out")
            run_to_first_wait(["strace", "-o", out] + program, program[0])
            calls = [l for l in open(out) if not l.startswith("+++")]
            sys.stdout.writelines(calls)
            print(f"system calls, execve to the wait: {len(calls)}")
        else:
            out = os.path.join(work, "perf.out")
            run_to_first_wait(["perf", "stat", "-x,", "-e", "minor-faults,major-faults", "-o", out]
                              + program, program[0])
            for line in open(out):
                fields = line.strip().split(",")
                if len(fields) > 2 and "faults" in fields[2]:
                    print(f"{fields[2]}: {fields[0]}")


if __name__ == "__main__":
    main()
