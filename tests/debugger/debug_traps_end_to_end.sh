#!/usr/bin/env bash
# A debug session of the example with the GDB driver under Xvfb whose qemu
# is stopped (SIGSTOP): a step then waits for qemu, said on the command page
# and the status line, and goes once qemu goes on, to the next line; Esc
# gives up a step that waits, and Ctrl+F5 ends the session with gdb and qemu; in a second session qemu is stopped while the
# program runs, Esc's stop request gets no answer, and File > Exit (Alt+F4)
# ends the session and the program with nothing left running. Pictures
# traps-*.png in <build>/gallery/debugger.
#   debug_traps_end_to_end.sh <build> <source> <screen_grab>
# Exit 77 (skipped) without Xvfb, xdotool, gdb-multiarch or qemu-system-arm.
set -euo pipefail
build=$(cd "$1" && pwd); src=$2; grab=$3
debug_work=pm2traps debug_gallery=debugger fail_shot=traps-failed shot_prefix=traps-
. "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/debug_e2e.sh"

qemu_pid() { pgrep -f "qemu-system-arm.*$elf" | head -1; }
# The key (F10, Escape) with qemu stopped, then a click on the View menu:
# the window answers while the request stands. How long the menu took, and
# whether the request's bound had ended by then, is printed (the figure a
# user meets; a loaded machine may take longer, which the driver's tests
# bound, not this script). Sets $lines to the command page's count before.
answer_while_standing() {  # key, what stands
  local key=$1 what=$2 began answered when
  lines=$(dbg_command_lines)
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool key "$key"
  began=$(date +%s%N)
  dbg_click_menu "the View menu while the $what stands (qemu stopped)" "$((X + 80))" "$((Y + 10))"
  answered=$(( ($(date +%s%N) - began) / 1000000 ))
  if [ "$(dbg_command_lines)" = "$lines" ]; then when="before"; else when="after"; fi
  echo "the window answered $key on a stopped qemu: the View menu opened in $answered ms, $when the $what's message (load $(cut -d' ' -f1 /proc/loadavg))"
  dbg_close_menu "the View menu" key Escape
}
# The windows read the target again once a request's outcome is said:
# with qemu still stopped, the window answers then as well.
answer_after() {  # what was said
  dbg_time_view_menu "after $1 (qemu stopped)"
  echo "the window answered after $1 on a stopped qemu: the View menu opened in $view_menu_ms ms (load $(cut -d' ' -f1 /proc/loadavg))"
}
# A killed qemu whose parent (gdb) went first is reaped by the system's
# first process when it gets to it; until then it is a zombie, which
# counts as gone (e2e_gone_process).

build_example
open_example

# The driver gives up on a stop request after its own bound and says so;
# each wait below fails only when the window never comes back (how long
# the bound is stays the driver tests' and the benches' business).
# 1: a session at main; qemu stopped; F10 says that the step waits for qemu,
# and once qemu goes on the step ends on the next line; qemu stopped again,
# F10 waits again and Esc gives it up; Ctrl+F5 then ends the session with
# gdb and qemu.
dbg_start_session
dbg_command "BS main"
dbg_run_to_stop "F5's stop at main" key F5
e2e_wait_window "Blinky.c" > /dev/null
# Breakpoints are kept over sessions: this one would stop the second
# session's run at main, which is to run freely.
dbg_command "BK *"
qemu=$(qemu_pid)
[ -n "$qemu" ] || fail "no qemu"
# The memory window at the RAM; an address typed while qemu is stopped
# cannot be read then, and is read once qemu goes on (no stop comes
# meanwhile to refresh the window).
dbg_open_menu "the View menu" key alt+v
xdotool key m
dbg_wait_dump "memory-page: " "the memory window open"
xdotool type --delay 30 "0x40000000"
xdotool key Return
dbg_wait_dump "memory: 0x40000000: [0-9A-F]" "the memory page reading 0x40000000"
kill -STOP "$qemu"
xdotool key ctrl+a
xdotool type --delay 30 "0x40000010"
xdotool key Return
dbg_wait_dump "memory-page: 0x40000010 " "the memory page taking the address typed (qemu stopped)"
rows=$(grep -m1 "^memory: " "$work/windows.txt" || true)
echo "the memory page while qemu is stopped: ${rows:-no rows}"
dbg_shot 00-memory-typed-while-qemu-stopped
kill -CONT "$qemu"
dbg_wait_dump "memory: 0x40000010: [0-9A-F]" "the memory page read again once qemu went on"
kill -STOP "$qemu"
focus_main
stops=$(dbg_heard "execution stopped ")
at_main=$(dbg_stops_at_main)
answer_while_standing F10 step
e2e_wait "the step's message on the command page (qemu stopped)" 60 dbg_more_lines "$lines"
answer_after "the step's message"
dbg_shot 01-step-waits-for-qemu
kill -CONT "$qemu"
e2e_wait "the step's stop once qemu went on" "$e2e_wait_bound" dbg_heard_more "execution stopped " "$stops"
[ "$(dbg_stops_at_main)" = "$at_main" ] || fail "the step that waited for qemu ended at main, where it began"
dbg_settle
dbg_shot 02-step-ended-once-qemu-went-on
# The step stands on the driver's own thread: the window answers
# meanwhile, and Esc gives it up. A click in the source first: the menus
# opened above leave the menu bar holding the keyboard (as Escape out of
# an open menu does), which would take the Escape.
kill -STOP "$qemu"
focus_main
xdotool mousemove 640 500 click 1
lines=$(dbg_command_lines)
xdotool key F10
e2e_wait "the second step's message on the command page (qemu stopped)" 60 dbg_more_lines "$lines"
lines=$(dbg_command_lines)
xdotool key Escape
e2e_wait "Esc's giving up of the step on the command page" 60 dbg_more_lines "$lines"
dbg_shot 03-step-given-up
dbg_end_session
e2e_wait "the stopped qemu to go" 60 e2e_gone_process "$qemu"
dbg_shot 04-session-ended

# 2: a second session runs freely; qemu stopped; Esc asks for a stop that
# gets no answer, and the message says so; File > Exit ends it all.
at_main=$(dbg_stops_at_main)
dbg_start_session
dbg_wait_at_main "$at_main"
runs=$(dbg_heard "execution started")
xdotool key F5
e2e_wait "F5's run (on the event interface)" 60 dbg_heard_more "execution started" "$runs"
qemu=$(qemu_pid)
[ -n "$qemu" ] || fail "no qemu"
kill -STOP "$qemu"
focus_main
answer_while_standing Escape "stop request"
e2e_wait "the stop request's message on the command page (qemu stopped while running)" 60 dbg_more_lines "$lines"
answer_after "the stop request's message"
dbg_shot 05-running-stop-request-no-answer
dbg_quit
wait_children 0
e2e_wait "the stopped qemu to go" 60 e2e_gone_process "$qemu"
echo "pictures in $gallery"
