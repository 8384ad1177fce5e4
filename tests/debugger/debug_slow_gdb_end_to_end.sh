#!/usr/bin/env bash
# The example's session under Xvfb with a gdb whose answers can be held
# back: the project's gdb is a script that runs gdb-multiarch with its
# output through a filter that passes nothing while a file exists. gdb runs
# and takes commands, but the program hears nothing of it: a gdb busy on a
# server of another machine looks the same. With the memory window open,
# a read asked then does not hold the window (the View menu opens; how soon
# is printed, with the load) and the page shows nothing it did not read;
# once gdb's answers pass again, the page shows them, without a key. F10
# and Esc likewise. Pictures slowgdb-*.png in <build>/gallery/debugger.
#   debug_slow_gdb_end_to_end.sh <build> <source> <screen_grab>
# Exit 77 (skipped) without Xvfb, xdotool, gdb-multiarch, qemu-system-arm or perl.
set -euo pipefail
build=$(cd "$1" && pwd); src=$2; grab=$3
debug_work=pm2slowgdb debug_gallery=debugger fail_shot=slowgdb-failed shot_prefix=slowgdb-
. "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/debug_e2e.sh"
e2e_need perl

blinky="$work/blinky"
held="$work/held"
# The project's gdb: gdb's lines pass one by one, none while $held exists.
cat > "$blinky/gdbx" <<SCRIPT
#!/bin/sh
gdb-multiarch "\$@" | perl -e '\$| = 1; while (my \$l = <STDIN>) { select(undef, undef, undef, 0.02) while -e "$held"; print \$l; }'
SCRIPT
chmod +x "$blinky/gdbx"
build_example
example='OPTDBG 44029,0,(GDBDRV.DLL)(-sim)()()()(GDBDRV.DLL)(-remote localhost:3333)()()()'
opt=$(cat "$blinky/Blinky.Opt")
case "$opt" in *"$example"*) ;; *) fail "the example's debug options changed" ;; esac
printf '%s\n' "${opt/"$example"/"OPTDBG 44029,0,(GDBDRV.DLL)(-sim -gdb ./gdbx)()()()(GDBDRV.DLL)(-remote localhost:3333)()()()"}" \
  > "$blinky/Blinky.Opt"
open_example

box_line() { sed -n 's/^box: //p' "$work/windows.txt" 2>/dev/null | head -1; }
box_open() { [ -n "$(box_line)" ]; }
# Ctrl+F5: the program asks before it runs the project's gdb; Yes.
n=$(dbg_heard "execution stopped ")
focus_main
xdotool key ctrl+F5
e2e_wait "the question before the project's gdb runs" "$e2e_wait_bound" box_open
case "$(box_line)" in *gdbx*) ;; *) fail "the question does not name the project's gdb: $(box_line)" ;; esac
w=$(xdotool search --onlyvisible --pid "$pid" --name '^Pelmora2$' 2>/dev/null | tail -1)
[ -n "$w" ] || fail "no window for the question"
e2e_focus "$w"
xdotool key y
e2e_wait "the session's stop at main (a stop on the event interface)" "$e2e_wait_bound" dbg_heard_more "execution stopped " "$n"
dbg_settle

# The memory window at the RAM, read while gdb answers.
dbg_open_menu "the View menu" key alt+v
xdotool key m
dbg_wait_dump "memory-page: " "the memory window open"
dbg_settle
xdotool type --delay 30 "0x40000000"
xdotool key Return
dbg_wait_dump "memory: 0x40000000: [0-9A-F][0-9A-F] " "the memory window reading 0x40000000"
dbg_shot 00-memory-read

# gdb's answers held: the page at another address asks gdb, which answers
# nothing the program hears.
touch "$held"
memory_rows() { grep "^memory: " "$work/windows.txt" 2>/dev/null || true; }
# The address field still has the keyboard.
xdotool key ctrl+a
xdotool type --delay 30 "0x40000100"
xdotool key Return
dbg_wait_dump "memory-page: 0x40000100 " "the memory page taking the address while gdb's answers are held"
dbg_time_view_menu "while gdb's answers are held"
echo "the window answered while gdb's answers were held: the View menu opened in $view_menu_ms ms (load $(cut -d' ' -f1 /proc/loadavg))"
dbg_shot 01-memory-while-gdb-is-held
memory_rows | grep -q "^memory: 0x40000100: [0-9A-F][0-9A-F] " &&
  fail "the memory page shows bytes gdb has not answered: $(memory_rows | head -2)"

# gdb's answers pass again: the page shows what gdb answered, without a key.
rm -f "$held"
dbg_wait_dump "memory: 0x40000100: [0-9A-F][0-9A-F] " "the memory page reading 0x40000100 once gdb's answers pass"
dbg_shot 02-memory-after-gdb-answers

# F10 while gdb's answers are held: the window answers; the step's stop is
# shown once they pass.
touch "$held"
n=$(dbg_heard "execution stopped ")
focus_main
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove "$((X + 400))" "$((Y + 300))" click 1
dbg_settle
xdotool key F10
dbg_settle
dbg_time_view_menu "after F10 while gdb's answers are held"
echo "the window answered after F10 while gdb's answers were held: the View menu opened in $view_menu_ms ms (load $(cut -d' ' -f1 /proc/loadavg))"
rm -f "$held"
e2e_wait "the step's stop once gdb's answers pass (a stop on the event interface)" "$e2e_wait_bound" \
  dbg_heard_more "execution stopped " "$n"
dbg_settle
box_open && fail "a box came: $(box_line)"
dbg_shot 03-after-the-step

dbg_end_session
dbg_quit
wait_children 0
echo "pictures in $gallery"
