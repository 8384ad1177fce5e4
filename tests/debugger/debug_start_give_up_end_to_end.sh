#!/usr/bin/env bash
# The example's session under Xvfb, its target side's GDB server one that
# takes gdb's connection and then says nothing: while gdb waits on it, the
# window answers (the View menu opens; how soon is printed) and the status
# line says how to give the start up; Esc gives it up at once, without a
# box, gdb gone and the build's layout back. Then Flash Download against
# the same server, given up the same way. Pictures giveup-*.png in
# <build>/gallery/debugger.
#   debug_start_give_up_end_to_end.sh <build> <source> <screen_grab>
# Exit 77 (skipped) without Xvfb, xdotool, gdb-multiarch, qemu-system-arm or perl.
set -euo pipefail
build=$(cd "$1" && pwd); src=$2; grab=$3
debug_work=pm2giveup debug_gallery=debugger fail_shot=giveup-failed shot_prefix=giveup-
. "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/debug_e2e.sh"
e2e_need perl

# The silent server: it writes its port, and a line for each connection it
# takes, then says nothing. It names the work folder, so it goes with it.
perl -MIO::Socket::INET -e '
  my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 4, ReuseAddr => 1) or die $!;
  open(my $p, ">", "$ARGV[0].port.tmp") or die; print $p $s->sockport; close $p;
  rename("$ARGV[0].port.tmp", "$ARGV[0].port");
  my @taken;
  while (my $c = $s->accept) { push @taken, $c; open(my $a, ">>", $ARGV[0]) or die; print $a "taken\n"; close $a; }
' "$work/server" > /dev/null 2>&1 &
e2e_wait "the silent server's port" 30 test -s "$work/server.port"
port=$(cat "$work/server.port")
taken() {
  local n
  n=$(grep -c taken "$work/server" 2>/dev/null) || true
  echo "${n:-0}"
}
more_taken() { [ "$(taken)" -gt "$1" ]; }
gdb_gone() { ! pgrep -f "gdb-multiarch.*$elf" > /dev/null; }
dump_line() { sed -n "s/^$1: //p" "$work/windows.txt" 2>/dev/null | head -1; }
no_box() { [ -z "$(dump_line box)" ]; }

build_example
# The target side's driver (flags 44028) with that server and a minute's
# bound on its answer: the start would wait that long.
example='OPTDBG 44029,0,(GDBDRV.DLL)(-sim)()()()(GDBDRV.DLL)(-remote localhost:3333)()()()'
opt=$(cat "$work/blinky/Blinky.Opt")
case "$opt" in *"$example"*) ;; *) fail "the example's debug options changed" ;; esac
printf '%s\n' "${opt/"$example"/"OPTDBG 44028,0,(GDBDRV.DLL)(-sim)()()()(GDBDRV.DLL)(-remote 127.0.0.1:$port -timeout 60)()()()"}" \
  > "$work/blinky/Blinky.Opt"
# Flash Download through the driver (it takes the target side's text).
grep -q '^ FLASH2 ()' "$work/blinky/Blinky.pm2" || fail "the example's flash options changed"
sed -i 's/^ FLASH2 ()/ FLASH2 (GDBDRV.DLL)/' "$work/blinky/Blinky.pm2"
open_example

start_session() { focus_main; xdotool key ctrl+F5; }
start_download() {
  focus_main
  dbg_open_menu "the Flash menu" key alt+l
  xdotool key d
}
# Gives the driver's work up once gdb waits on the server: the window
# answers meanwhile. what, the function that starts the work.
give_up_while_silent() {
  local what=$1 n lines
  n=$(taken)
  lines=$(dbg_command_lines)
  "$2"
  e2e_wait "gdb's connection to the silent server ($what)" "$e2e_wait_bound" more_taken "$n"
  dbg_settle
  dbg_time_view_menu "while the $what waits on the silent server"
  echo "the window answered while the $what waited on a silent server: the View menu opened in $view_menu_ms ms (load $(cut -d' ' -f1 /proc/loadavg))"
  pgrep -f "gdb-multiarch.*$elf" > /dev/null || fail "gdb ended before the $what was given up"
  dbg_shot "$shot_name"
  focus_main
  xdotool key Escape
  e2e_wait "gdb to go once the $what was given up" "$e2e_wait_bound" gdb_gone
  e2e_wait "the command page to say the $what was given up" "$e2e_wait_bound" dbg_more_lines "$lines"
  dbg_settle
  no_box || fail "the $what given up said: $(dump_line box)"
}

shot_name=00-start-waits-on-a-silent-server
give_up_while_silent "session's start" start_session
dbg_shot 01-start-given-up
# No session: Ctrl+F5 is offered again and the debug bar's commands not.
dbg_heard "debugger started" | grep -qx 0 || fail "a session started"

shot_name=02-download-waits-on-a-silent-server
give_up_while_silent "Flash Download" start_download
dbg_shot 03-download-given-up

dbg_quit
wait_children 0
echo "pictures in $gallery"
