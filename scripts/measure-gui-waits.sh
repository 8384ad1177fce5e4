#!/usr/bin/env bash
# Measures how long the program's GUI thread sleeps on another thread (a
# lock or a condition, not its event loop) during the debugger's moments a
# user meets, with the GDB driver on the example under qemu and a busy loop
# per core beside it: a session's start, an F5 stop at a breakpoint, a
# margin toggle while the target runs, a step into a call and Step Out
# back, at a stop a command and an assignment typed, a margin toggle, an
# Include of a file of commands (a line of the tool box's among them), the
# Breakpoints dialog opened right after a margin toggle, an instruction
# entered in the Inline Assembler, a Watch edit, a
# peer program's register write, breakpoint set and clear and memory
# write over the event interface and (in the last
# round) Reset CPU, and the session's end;
# `rounds` sessions (default 3).
# Prints, per moment, the longest such sleep and each one past 0.2 s
# (scripts/gui-thread-waits.py samples the thread in /proc).
#   [ROUNDS=n] [LOOPS=n] scripts/measure-gui-waits.sh [build]
# (the busy loops: nproc by default)
# Run it under `taskset -c ...` to keep it to some cores (nproc counts those).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-3}
loops_wanted=${LOOPS:-$(nproc)}
export ROUNDS=$rounds LOOPS=$loops_wanted
b=$(cd "${1:-$here/build}" && pwd)
set -- "$b" "$here" "$b/tests/shell/frame/screen_grab"
build=$1; src=$2; grab=$3
debug_work=pm2gui_waits debug_gallery=gui-waits fail_shot=gui-waits-failed shot_prefix=gui-waits-
export PM2_E2E_TIMEOUT=${PM2_E2E_TIMEOUT:-1800}
. "$here/tests/e2e_common.sh"
. "$here/tests/debugger/debug_e2e.sh"
e2e_wait_bound=120

phase="$work/phase"
say() { echo "$1" > "$phase"; }
say "opening"
# Watch #1 of the target holds pattern_step, as a session would leave it.
sed -i 's/^  OPTLC <>\(\r\?\)$/  OPTLC <>\1\n  OPTWA 0,1,(pattern_step)\1/' "$work/blinky/Blinky.Opt"
grep -q "OPTWA 0,1,(pattern_step)" "$work/blinky/Blinky.Opt" || fail "the options file has no OPTLC line"
build_example
open_example
loops=()
for _ in $(seq "$loops_wanted"); do (while :; do :; done) & loops+=($!); done
trap 'kill "${loops[@]}" 2>/dev/null; dbg_cleanup' EXIT
# What the sampler finds stays in the gallery folder, however the run ends.
waits="$gallery/waits.txt"
python3 "$here/scripts/gui-thread-waits.py" "$pid" "$phase" > "$waits" &
sampler=$!

# The margin's place of a line: Blinky.c's arrow at main's line (34)
# and the height of a line, from F10's move (as the session test finds them).
arrow_mid() {
  local x0 y0 x1 y1
  shot "$1"
  read -r x0 y0 x1 y1 <<< "$(python3 "$here/tests/debugger/png_find.py" "$gallery/gui-waits-$1.png" bbox 255 255 0 80 160 900 760)" || true
  [ -n "${y1:-}" ] || fail "no arrow in the margin ($1)"
  echo "$(( (y0 + y1) / 2 )) $x0"
}
margin_click() { xdotool mousemove "$((ax0 + 1))" "$1" click --repeat 2 --delay 80 1; dbg_settle; }
# View > Watch & Call Stack Window: the debug bar opens or closes.
watch_bar() {
  dbg_open_menu "the View menu" key alt+v
  dbg_close_menu "the View menu" key w
  dbg_settle
}

for round in $(seq "$rounds"); do
  say "session start"
  dbg_start_session
  e2e_wait_window "Blinky.c" > /dev/null
  if [ -z "${h:-}" ]; then
    say "screenshot"
    read -r mid0 ax0 <<< "$(arrow_mid at-main)"
    say "F10 step"
    dbg_run_to_stop "F10's stop" key F10
    say "screenshot"
    read -r mid1 _ <<< "$(arrow_mid stepped)"
    h=$(( mid1 - mid0 ))
  fi
  # F5 runs freely; a breakpoint toggled in the margin on LED_On's line
  # (42) while it runs stops it there.
  say "F5 run"
  xdotool key F5
  dbg_settle
  n=$(dbg_heard "execution stopped ")
  say "margin toggle while running"
  margin_click "$(( mid0 + 8 * h ))"
  say "F5 stop"
  e2e_wait "the stop at the margin's breakpoint" "$e2e_wait_bound" dbg_heard_more "execution stopped " "$n"
  dbg_settle
  # Into LED_On, which the stop's line calls, and Step Out back to main.
  say "F11 into a call"
  dbg_run_to_stop "F11's stop" key F11
  say "Step Out"
  dbg_run_to_stop "Step Out's stop" key ctrl+F11
  # A command typed at the stop (the command page's input line takes the
  # keys back from the editor: it lies below the output's list); the
  # breakpoint off again, and the session's end.
  read -r cx cy <<< "$(sed -n 's/^command-centre: //p' "$work/windows.txt" | head -1)"
  say "click on the command page"
  xdotool mousemove "$cx" "$((cy + 45))" click 1
  dbg_settle
  say "command typed at a stop"
  dbg_command "print pattern_step"
  say "assignment typed at a stop"
  dbg_command "pattern_step = 5"
  say "margin toggle at a stop"
  margin_click "$(( mid0 + 8 * h ))"
  # A file's lines (a tool-box button defined, a breakpoint set, listed and
  # killed again), typed on the command page again (the margin's click
  # took the keys).
  printf 'DEFINE BUTTON "Listed", "BL"\nBS LED_Off\nBL\nBK *\n' > "$work/commands.ini"
  say "click on the command page"
  xdotool mousemove "$cx" "$((cy + 45))" click 1
  dbg_settle
  say "Include typed at a stop"
  dbg_command "Include \"$work/commands.ini\""
  say "screenshot"
  shot "included"
  # The Breakpoints dialog at once after a margin toggle, closed with
  # Esc; the breakpoint off again.
  say "margin toggle, then the Breakpoints dialog"
  margin_click "$(( mid0 + 8 * h ))"
  dbg_open_menu "the Debug menu" key alt+d
  dbg_close_menu "the Debug menu" key b
  e2e_wait_focus "^Breakpoints$"
  dbg_settle
  say "close the Breakpoints dialog"
  xdotool key Escape
  e2e_wait_gone "^Breakpoints$"
  dbg_settle
  margin_click "$(( mid0 + 8 * h ))"
  # The Inline Assembler: an instruction entered at the Address it shows
  # (the program runs no more this round), and the dialog closed with Esc.
  say "open the Inline Assembler"
  dbg_open_menu "the Debug menu" key alt+d
  dbg_close_menu "the Debug menu" key y
  e2e_focus "^Inline Assembler$"
  dbg_settle
  say "Inline Assembler line at a stop"
  xdotool type --delay 40 "mov r0, r0"
  xdotool key Return
  dbg_settle
  say "close the Inline Assembler"
  xdotool key Escape
  e2e_wait_gone "^Inline Assembler$"
  focus_main
  dbg_settle
  # Watch #1's value edited in place (the bar's tab and first row where
  # the fresh layout puts them), and the bar closed again.
  say "open the watch bar"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  watch_bar
  xdotool mousemove "$((X + 112))" "$((Y + 854))" click 1
  dbg_settle
  xdotool mousemove "$((X + 233))" "$((Y + 778))" click --repeat 2 --delay 80 1
  dbg_settle
  say "Watch edit at a stop"
  xdotool type --delay 40 "7"
  xdotool key Return
  dbg_settle
  say "close the watch bar"
  watch_bar
  # A peer program's register write (the event interface) at the stop,
  # answered to the peer once gdb has made it.
  say "peer's register write at a stop"
  "$dbg_client" "$PM2_IPC_SUFFIX" "$XDG_RUNTIME_DIR" write:R1 > "$work/peer.txt" 2>&1 ||
    fail "the peer's register write was not answered: $(cat "$work/peer.txt")"
  dbg_settle
  # The peer sets a breakpoint and clears it again, and writes memory.
  say "peer's breakpoint set at a stop"
  "$dbg_client" "$PM2_IPC_SUFFIX" "$XDG_RUNTIME_DIR" breakpoints:LED_Off > "$work/peer.txt" 2>&1 ||
    fail "the peer's breakpoint was not answered: $(cat "$work/peer.txt")"
  dbg_settle
  say "peer's breakpoint clear at a stop"
  "$dbg_client" "$PM2_IPC_SUFFIX" "$XDG_RUNTIME_DIR" clear:LED_Off > "$work/peer.txt" 2>&1 ||
    fail "the peer's breakpoint clear was not answered: $(cat "$work/peer.txt")"
  grep -q "^cleared LED_Off 1" "$work/peer.txt" || fail "the peer's breakpoint was not cleared: $(cat "$work/peer.txt")"
  dbg_settle
  say "peer's memory write at a stop"
  "$dbg_client" "$PM2_IPC_SUFFIX" "$XDG_RUNTIME_DIR" poke:pattern_step > "$work/peer.txt" 2>&1 ||
    fail "the peer's memory write was not answered: $(cat "$work/peer.txt")"
  grep -q "^poked 0x[0-9A-F]* 4" "$work/peer.txt" || fail "the peer's memory write was cut: $(cat "$work/peer.txt")"
  dbg_settle
  # Peripherals > Reset CPU (two menus right of Debug), in the last round:
  # the target at the reset address has no source line, and the next
  # session would start with the disassembly window in front.
  if [ "$round" = "$rounds" ]; then
    say "open the Peripherals menu"
    dbg_open_menu "the Debug menu" key alt+d
    xdotool key Right Right
    dbg_settle
    say "Reset CPU at a stop"
    dbg_close_menu "the Peripherals menu" key r
    dbg_settle
  fi
  say "session end"
  dbg_end_session
  say "between sessions"
done
kill "$sampler"
wait "$sampler" || true
echo "== the GUI thread's sleeps on another thread (load $(cut -d' ' -f1-3 /proc/loadavg), $rounds rounds, $loops_wanted busy loops)"
cat "$waits"
