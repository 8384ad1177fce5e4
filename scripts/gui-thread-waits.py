#!/usr/bin/env python3
"""Samples a program's GUI thread (its main thread) and tells how long it
slept on another thread: a stretch of samples in which the thread sleeps in
a futex call (a lock or condition) without waking between them (its count
of voluntary context switches unchanged). The thread's event loop sleeps
in poll, which is no such wait.
  gui-thread-waits.py <pid> <phase-file> [every-ms]
The phase file holds the name of what the driving script does now; each
stretch is charged to the phase it started in. Runs until the process
ends or SIGTERM; then prints, per phase, the longest stretch and each
stretch past 0.2 s (each one also as it ends)."""
import os
import signal
import sys
import time

FUTEX = {"202", "98"}  # futex on x86-64 and aarch64

def sample(pid):
    base = "/proc/%d/task/%d/" % (pid, pid)
    with open(base + "stat") as f:
        state = f.read().rsplit(")", 1)[1].split()[0]
    with open(base + "syscall") as f:
        call = f.read().split()[0]
    with open(base + "status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                switches = int(line.split()[1])
    return state, call, switches

def main():
    pid, phase_file = int(sys.argv[1]), sys.argv[2]
    every = float(sys.argv[3]) / 1000 if len(sys.argv) > 3 else 0.005
    stretches = []  # (phase, seconds)
    running = [True]
    signal.signal(signal.SIGTERM, lambda *_: running.__setitem__(0, False))
    start = None  # (time, switches, phase) of the stretch under way
    last = 0.0
    while running[0]:
        try:
            state, call, switches = sample(pid)
            with open(phase_file) as f:
                phase = f.read().strip() or "-"
        except (OSError, IndexError, ValueError):
            break
        now = time.monotonic()
        waiting = state in ("S", "D") and call in FUTEX
        if start and (not waiting or switches != start[1]):
            stretches.append((start[2], last - start[0]))
            if last - start[0] > 0.2:
                print("%s: %.2f s" % (start[2], last - start[0]), flush=True)
            start = None
        if waiting and not start:
            start = (now, switches, phase)
        last = now
        time.sleep(every)
    if start:
        stretches.append((start[2], last - start[0]))
    phases = {}
    for phase, seconds in stretches:
        phases.setdefault(phase, []).append(seconds)
    for phase, times in phases.items():
        long_ones = sorted((t for t in times if t > 0.2), reverse=True)
        print("%-28s longest %.2f s; past 0.2 s: %s" % (phase, max(times), " ".join("%.2f" % t for t in long_ones) or "none"))

main()
