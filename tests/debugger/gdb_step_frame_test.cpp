// The example built and debugged in the real main frame with the GDB
// driver, gdb-multiarch and qemu, as a user meets it: the session runs to
// main by itself; the editor's context menu on a line with code offers the
// debugger's entries; Step Out in main says why it does nothing; F10 with
// the disassembly window in front steps one instruction (over the call it
// stands on), not a whole source line.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QPointer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "debugger/dialogs/breakpoints_check_list.h"
#include "debugger/dialogs/breakpoints_dialog.h"
#include "debugger/dialogs/debug_dialogs.h"
#include "debugger/dialogs/func_editor_dialog.h"
#include "debugger/dialogs/inline_asm_dialog.h"
#include "debugger/dialogs/tool_box.h"
#include "debugger/session/session_breakpoints.h"
#include "debugger/ui/debug_bar_commands.h"
#include "driver_abi/debug_records.h"
#include "debugger/ui/debug_commands.h"
#include "debugger/ui/debug_windows.h"
#include "debugger/windows/command_window.h"
#include "debugger/windows/disassembly_window.h"
#include "editor/ide/editor_view.h"
#include "editor/ide/margin_view.h"
#include "platform/ipc_namespace.h"
#include "shell/frame/command_table.h"
#include "shell/frame/editor_windows.h"
#include "shell/frame/frame_fixture.h"
#include "shell/windows/qt_user_dialogs.h"
#include "gdb_frame_fixture.h"
#include "toolkit/controls/progress_ctrl.h"
#include "toolkit/frames/mdi_child.h"
#include "toolkit/frames/status_bar.h"

namespace pm2 {
namespace {

class GdbStepFrameTest : public test::GdbExampleFrameTest {
 protected:
  EditorView* Blinky() { return View("Blinky.c"); }
  // F10 until a step runs on past the driver's bound (a line that loops
  // on itself). F10 returns at once: each step either stops, or the
  // driver's status line says that it runs on.
  bool StepUntilItRunsOn(int tries) {
    DebugSession& s = f->Debugger()->Session();
    for (int i = 0; i < tries; ++i) {
      s.App().m_szDriverStatus.clear();
      if (!f->ExecuteCommand(32795)) return false;
      if (!test::WaitFor([&] { return !s.TargetExecuting() || s.App().m_szDriverStatus == "Step: runs on"; }))
        return false;
      if (s.TargetExecuting()) return true;
    }
    return false;
  }
};

// Right-click on LED_Init in main during the session: after the engine's
// entries, the debugger's, in their order.
TEST_F(GdbStepFrameTest, TheEditorsContextMenuOnACodeLineInASession) {
  ASSERT_TRUE(StartAtMain());
  EditorView* v = Blinky();
  v->Engine().GotoLine(36, 4);
  const CEditLine* line = v->Engine().State().pCaretLine;
  ASSERT_TRUE(line->m_nFlags & kLineHasCode);
  QMenu menu;
  ASSERT_TRUE(v->BuildContextMenu(menu));
  std::vector<std::string> entries;
  bool afterEngine = false;
  for (QAction* a : menu.actions()) {
    const std::string text = a->text().toStdString();
    if (!afterEngine) {
      afterEngine = text == "Toggle &Bookmark";
      continue;
    }
    if (text.rfind("Insert '#include", 0) == 0) continue;  // the device's register header
    entries.push_back(a->isSeparator() ? "-" : text + (a->isEnabled() ? "" : " (grey)"));
  }
  char show[48];
  std::snprintf(show, sizeof show, "Show Disassembly at 0x%X", unsigned(line->m_nCodeAddress));
  const std::vector<std::string> expected = {show,
                                             "Set Program Counter",
                                             "-",
                                             "Run to Cursor line",
                                             "-",
                                             "Go To Line",
                                             "Insert/Remove Breakpoint",
                                             "Enable/Disable Breakpoint (grey)",
                                             "Clear complete Code Coverage Info",
                                             "-",
                                             "Add \"LED_Init\" to Watch Window..."};
  EXPECT_EQ(entries, expected);
}

// F10 with the disassembly window in front: one instruction, the call at
// main's first line stepped over; in the editor the step is a line's.
TEST_F(GdbStepFrameTest, F10WithTheDisassemblyWindowInFrontStepsOneInstruction) {
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  ASSERT_TRUE(f->ExecuteCommand(32752));  // View > Disassembly Window
  ASSERT_TRUE(f->Debugger()->Windows().DisassemblyInFront());
  const uint32_t before = s.Record()->pc;
  ASSERT_TRUE(f->ExecuteCommand(32795));
  ASSERT_TRUE(test::WaitFor([&] { return !s.TargetExecuting(); }));
  EXPECT_EQ(s.Record()->pc, before + 4);
  // The editor in front again: F10 goes on to the next line.
  EditorView* v = Blinky();
  const uint32_t line = v->Margin().PcLine();
  f->MdiClient()->setActiveSubWindow(f->Editors().SheetOf(&v->Document()));
  ASSERT_FALSE(f->Debugger()->Windows().DisassemblyInFront());
  ASSERT_TRUE(f->ExecuteCommand(32795));
  EXPECT_TRUE(test::WaitFor([&] { return !s.TargetExecuting() && v->Margin().PcLine() == line + 1; }))
      << v->Margin().PcLine();
}

// Step Out (Ctrl+F11) in main, which nothing called (gdb's outermost
// frame): the key beeps and the status line says why, and nothing runs;
// gdb's own "finish" typed there is refused in gdb's words.
TEST_F(GdbStepFrameTest, StepOutInMainSaysWhyAndNothingRuns) {
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  const uint32_t pc = s.Record()->pc;
  const uint64_t stops = s.Stops();
  EXPECT_FALSE(f->QueryCommand(32741).enabled);
  QTest::keyClick(f, Qt::Key_F11, Qt::ControlModifier);
  EXPECT_EQ(f->Status()->GetWindowText(), "Cannot StepOut: no function called the one the program stopped in");
  EXPECT_FALSE(s.TargetExecuting());
  EXPECT_EQ(s.Stops(), stops);
  EXPECT_EQ(s.Record()->pc, pc);
  CommandWindow* page = f->Debugger()->CommandPage();
  page->Input()->setText("finish");
  QTest::keyClick(page->Input(), Qt::Key_Return);
  EXPECT_TRUE(test::WaitFor([&] {
    return Commands().find("*** error: \"finish\" not meaningful in the outermost frame.") != std::string::npos;
  })) << Commands();
  EXPECT_FALSE(s.TargetExecuting());
  EXPECT_EQ(s.Record()->pc, pc);
}

// A program that loops for ever on one line: F10 runs on past the driver's
// bound (its status text posted from the driver's reader), Stop Running,
// then Ctrl+F5 at once, before the GUI thread handles what the driver
// posted: the session ends at the stop. The session's end unloads the
// driver; what it said stays on the command page, and the next session
// starts.
TEST_F(GdbStepFrameTest, TheSessionEndsRightAfterStopRunningAndWhatTheDriverPostedStaysReadable) {
  std::ofstream(dir + "Blinky.c") << "int counter;\nint main(void) {\n  for (;;) {\n    counter++;\n  }\n}\n";
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  ASSERT_TRUE(StepUntilItRunsOn(2)) << f->Debugger()->CommandPage()->Text().toStdString();
  ASSERT_TRUE(f->ExecuteCommand(32797));  // Debug > Stop Running
  // Ctrl+F5, with nothing handled in between: the stop request stands, and
  // the session ends at its stop.
  ASSERT_TRUE(f->ExecuteCommand(32802));
  ASSERT_TRUE(test::WaitFor([&] { return !s.SessionActive(); })) << f->Debugger()->CommandPage()->Text().toStdString();
  const std::string library = root + "PM2/GdbDrv.so";
  void* still = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (still) dlclose(still);
  ASSERT_EQ(still, nullptr) << "the session's end left the driver loaded";
  QCoreApplication::processEvents();
  // The driver's words are the window's own: the step's, and the stop's
  // place (the stop request was answered).
  const std::string page = f->Debugger()->CommandPage()->Text().toStdString();
  EXPECT_NE(page.find("the step did not end within 3 s: the target runs on"), std::string::npos) << page;
  EXPECT_EQ(page.find("stop request"), std::string::npos) << page;
  ASSERT_TRUE(f->ExecuteCommand(32802));
  // The new session stands in main, its arrow shown: the start's own stop
  // at the reset address comes first and is not the end of the start.
  EXPECT_TRUE(test::WaitFor([&] {
    EditorView* v = Blinky();
    return s.SessionActive() && !s.TargetExecuting() && v && v->Margin().PcLine() != 0;
  })) << f->Debugger()->CommandPage()->Text().toStdString();
}

// gdb-multiarch first on PATH: the real one behind a filter that answers
// the first `lose` stop requests itself and passes them on no further, as
// a request is lost that meets the target standing between two of gdb's
// own steps. Each one lost or passed on is a line of `record`.
std::string LosingGdb(const std::string& record, int lose) {
  return R"(#!/usr/bin/perl
use strict; use warnings; use IPC::Open2; use IO::Select;
my $lose = )" + std::to_string(lose) + R"(;
my $pid = open2(my $from, my $to, '/usr/bin/gdb-multiarch', @ARGV);
open(my $record, '>>', ')" + record + R"(') or die;
$record->autoflush(1); $to->autoflush(1); STDOUT->autoflush(1);
my $select = IO::Select->new(\*STDIN, $from);
my ($asked, $told, $owed) = ('', '', '');
while ($select->count) {
  for my $in ($select->can_read) {
    my $n = sysread($in, my $chunk, 65536);
    if (!$n) { $select->remove($in); close($to) if $in == \*STDIN; next; }
    if ($in == $from) {
      $told .= $chunk;
      my $end = rindex($told, "\n");
      next if $end < 0;
      print STDOUT substr($told, 0, $end + 1);
      $told = substr($told, $end + 1);
    } else {
      $asked .= $chunk;
      while ($asked =~ s/^([^\n]*\n)//) {
        my $line = $1;
        if ($line =~ /^(\d+)-exec-interrupt\s*$/) {
          if ($lose > 0) { $lose--; $owed .= "$1^done\n(gdb) \n"; print $record "lost $1\n"; next; }
          print $record "passed $1\n";
        }
        print $to $line;
      }
    }
  }
  if ($told eq '' && $owed ne '') { print STDOUT $owed; $owed = ''; }
}
waitpid($pid, 0);
exit($? >> 8);
)";
}

// Stop requests that gdb takes but that never reach the target come one
// after the other until one does: with the first twelve lost, the run
// that Stop Running stops ends within the driver's bound, on gdb's own
// stop text, with no word of a target that does not answer.
TEST_F(GdbStepFrameTest, LostStopRequestsGoAgainUntilOneStopsTheTarget) {
  if (access("/usr/bin/perl", X_OK) != 0) GTEST_SKIP() << "perl is not installed";
  const std::string bin = dir + "bin/";
  std::filesystem::create_directories(bin);
  const std::string record = dir + "requests.txt";
  std::ofstream(bin + "gdb-multiarch") << LosingGdb(record, 12);
  ASSERT_EQ(::chmod((bin + "gdb-multiarch").c_str(), 0755), 0);
  test::FirstOnPath path(bin);
  std::ofstream(dir + "Blinky.c") << "int counter;\nint main(void) {\n  for (;;) {\n    counter++;\n  }\n}\n";
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  const uint64_t stops = s.Stops();
  ASSERT_TRUE(f->ExecuteCommand(32791));  // F5
  ASSERT_TRUE(test::WaitFor([&] { return s.TargetExecuting(); })) << Commands();
  ASSERT_TRUE(f->ExecuteCommand(32797));  // Debug > Stop Running
  ASSERT_TRUE(test::WaitFor([&] { return !s.TargetExecuting() && s.Stops() > stops; })) << Commands();
  const std::string page = Commands();
  EXPECT_NE(page.find("Program received signal SIGINT"), std::string::npos) << page;
  EXPECT_EQ(page.find("stop request"), std::string::npos) << page;
  std::ifstream in(record);
  int lost = 0, passed = 0;
  for (std::string line; std::getline(in, line);) (line.rfind("lost ", 0) == 0 ? lost : passed)++;
  EXPECT_EQ(lost, 12);
  EXPECT_GE(passed, 1);
}

// gdb-multiarch first on PATH: the real one behind a filter that, while the
// file `hold` exists, holds back a stop of gdb's by a signal (or the line
// `startsHold` names, a condition on $line and %tokens, the tokens of the
// commands sent that hold `asked`), and all gdb says after it, until the
// file goes, as a busy machine delays it. `record` gets a line "held",
// "released", and "continue" for each run sent to gdb.
std::string HoldingGdb(const std::string& hold, const std::string& record,
                       const std::string& startsHold = R"($line =~ /^\*stopped,reason="signal-received"/)",
                       const std::string& asked = "-") {
  return R"(#!/usr/bin/perl
use strict; use warnings; use IPC::Open2; use IO::Select;
my ($hold, $record, $wanted, %tokens) = (')" + hold + "', '" + record + "', '" + asked + R"(');
my $pid = open2(my $from, my $to, '/usr/bin/gdb-multiarch', @ARGV);
open(my $rec, '>>', $record) or die;
$rec->autoflush(1); $to->autoflush(1); STDOUT->autoflush(1);
my $select = IO::Select->new(\*STDIN, $from);
my ($asked, $told, $kept, $holding) = ('', '', '', 0);
while ($select->count) {
  for my $in ($select->can_read(0.05)) {
    my $n = sysread($in, my $chunk, 65536);
    if (!$n) { $select->remove($in); close($to) if $in == \*STDIN; next; }
    if ($in == $from) {
      $told .= $chunk;
      while ($told =~ s/^([^\n]*\n)//) {
        my $line = $1;
        if (!$holding && -e $hold && ()" + startsHold + R"()) {
          $holding = 1; print $rec "held\n";
        }
        if ($holding) { $kept .= $line; } else { print STDOUT $line; }
      }
    } else {
      $asked .= $chunk;
      while ($asked =~ s/^([^\n]*\n)//) {
        my $line = $1;
        print $rec "continue\n" if $line =~ /-exec-continue/;
        $tokens{$1} = 1 if $line =~ /^(\d+)(.*)$/ && index($2, $wanted) >= 0;
        print $to $line;
      }
    }
  }
  if ($holding && !-e $hold) { print STDOUT $kept; $kept = ''; $holding = 0; print $rec "released\n"; }
}
waitpid($pid, 0);
exit($? >> 8);
)";
}

// A breakpoint toggled while the program runs is made in a stop of the
// driver's own, on the driver's request thread: the toggle returns at once,
// the window's loop turns while the change waits for gdb, and the margin
// shows the change asked for until it is made or given up. When that stop
// comes only after the toggle was given up (gdb took the stop request, and
// its stop came late, as on a busy machine), the run goes on from it: the
// IDE never hears of a stop that nobody asked for (it stood the target, and
// the margin's next clicks met a window that had scrolled to the stop).
TEST_F(GdbStepFrameTest, AStopThatComesAfterAToggleGaveUpLetsTheRunGoOn) {
  if (access("/usr/bin/perl", X_OK) != 0) GTEST_SKIP() << "perl is not installed";
  const std::string bin = dir + "bin/", hold = dir + "hold", record = dir + "record.txt";
  std::filesystem::create_directories(bin);
  std::ofstream(bin + "gdb-multiarch") << HoldingGdb(hold, record);
  ASSERT_EQ(::chmod((bin + "gdb-multiarch").c_str(), 0755), 0);
  test::FirstOnPath path(bin);
  std::ofstream(dir + "Blinky.c") << "int counter;\nint main(void) {\n  for (;;) {\n    counter++;\n  }\n}\n";
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  DebugInterface* r = s.Record();
  const uint32_t at = r->pc;
  const bool set = r->DbgBreakpoint(at, 1) != 0;
  const auto recorded = [&] {
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  ASSERT_TRUE(f->ExecuteCommand(32791));  // F5
  ASSERT_TRUE(test::WaitFor([&] { return s.TargetExecuting(); })) << Commands();
  const uint64_t stops = s.Stops();
  // The driver's stop for the change is held back, and the change is given
  // up at the driver's bound.
  std::ofstream(hold) << "";
  int shownWhenTheLoopTurned = -1;
  QTimer::singleShot(0, [&] { shownWhenTheLoopTurned = int(r->DbgBreakpoint(at, 1)); });
  ASSERT_EQ(r->DbgBreakpoint(at, 3), 0u) << Commands();
  ASSERT_TRUE(test::WaitFor([&] { return shownWhenTheLoopTurned >= 0; }));
  EXPECT_EQ(shownWhenTheLoopTurned != 0, !set) << "the margin shows the change asked for while it waits";
  ASSERT_TRUE(test::WaitFor([&] { return s.App().m_szDriverStatus == "Breakpoint: not changed"; })) << Commands();
  const auto lines = recorded();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "held"), lines.end()) << Commands();
  EXPECT_EQ(r->DbgBreakpoint(at, 1) != 0, set);
  EXPECT_NE(Commands().find("was not made"), std::string::npos) << Commands();
  std::filesystem::remove(hold);
  // The held stop reaches the driver: either it says so to the IDE, or the
  // run goes on from it.
  ASSERT_TRUE(test::WaitFor([&] {
    const auto lines = recorded();
    const auto released = std::find(lines.begin(), lines.end(), "released");
    return !s.TargetExecuting() || std::find(released, lines.end(), "continue") != lines.end();
  })) << Commands();
  EXPECT_TRUE(s.TargetExecuting()) << Commands();
  EXPECT_EQ(s.Stops(), stops) << Commands();
  ASSERT_TRUE(f->ExecuteCommand(32797));  // Debug > Stop Running
  ASSERT_TRUE(test::WaitFor([&] { return !s.TargetExecuting(); })) << Commands();
  ASSERT_TRUE(f->ExecuteCommand(32802));
  EXPECT_TRUE(test::WaitFor([&] { return !s.SessionActive(); })) << Commands();
}

// F5 and Esc pressed one right after the other, before the window takes up
// what the run's start told (a user's two keys on a busy machine): each Esc
// stops the run its F5 started, round after round, and the session then
// ends. The Esc was lost when it came before gdb's report that the target
// runs had been read: the target ran on, and the session's end was refused.
TEST_F(GdbStepFrameTest, EscRightAfterF5StopsTheRunItStarted) {
  std::ofstream(dir + "Blinky.c") << "int counter;\nint main(void) {\n  for (;;) {\n    counter++;\n  }\n}\n";
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  for (int round = 1; round <= 30; ++round) {
    const uint64_t stops = s.Stops();
    ASSERT_TRUE(f->ExecuteCommand(32791));  // F5
    ASSERT_TRUE(f->ExecuteCommand(32797));  // Esc, with nothing handled in between
    ASSERT_TRUE(test::WaitFor([&] { return !s.TargetExecuting() && s.Stops() > stops; }))
        << "round " << round << ": the run went on\n" << Commands();
  }
  ASSERT_TRUE(f->ExecuteCommand(32802));
  EXPECT_TRUE(test::WaitFor([&] { return !s.SessionActive(); })) << Commands();
}

// A program that writes its UART without end: most of its time it stands in
// the driver's own stops at the UART stand-in's watchpoint (a step of its
// line always). Each stop request, wherever it meets the program, ends with
// a stop text on the command page (gdb's, or the driver's when the request
// met its own stop).
TEST_F(GdbStepFrameTest, EveryStopMadeWithEscPrintsItsStopText) {
  std::ofstream(dir + "Blinky.c") << "#include \"LPC2138.h\"\nint main(void) {\n  for (;;) {\n    U0THR = 'x';\n  }\n}\n";
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  auto stopTexts = [&] {
    const std::string text = f->Debugger()->CommandPage()->Text().toStdString();
    int n = 0;
    for (const char* said : {"Program received signal SIGINT", "Program stopped."})
      for (std::size_t at = 0; (at = text.find(said, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // F10 until its step runs on (the line loops on itself, and the step goes
  // on through the stand-in's stops), then Esc.
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(StepUntilItRunsOn(3)) << f->Debugger()->CommandPage()->Text().toStdString();
    const int before = stopTexts();
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(test::WaitFor([&] { return !s.TargetExecuting(); })) << round;
    EXPECT_TRUE(test::WaitFor([&] { return stopTexts() > before; }))
        << "stop " << round << ":\n" << f->Debugger()->CommandPage()->Text().toStdString();
  }
}

// A call typed on the command page that runs on (the example's timer is not
// started at main: the delay never ends) is stopped with Esc, as often as
// the user types one: each time the page says where the target stopped,
// and the session goes on with its target (gdb once took the second stop
// for the user's giving up the target, and left it). F5 after them runs,
// and Esc stops it too.
TEST_F(GdbStepFrameTest, EscStopsEveryTypedCallThatRunsOnAndTheSessionGoesOn) {
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  CommandWindow* page = f->Debugger()->CommandPage();
  auto text = [&] { return page->Text().toStdString(); };
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("typed call " + std::to_string(round));
    const std::size_t before = text().size();
    page->Input()->setText("print Timer_Delay(0xFFFFFFFF)");
    QTest::keyClick(page->Input(), Qt::Key_Return);
    ASSERT_TRUE(test::WaitFor([&] { return s.TargetExecuting(); })) << text().substr(before);
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(test::WaitFor([&] { return !s.TargetExecuting(); })) << text().substr(before);
    EXPECT_TRUE(test::WaitFor([&] {
      return text().find("Program received signal SIGINT", before) != std::string::npos;
    })) << text().substr(before);
    const std::string said = text().substr(before);
    EXPECT_EQ(said.find("Disconnected"), std::string::npos) << said;
    EXPECT_EQ(said.find("stop request"), std::string::npos) << said;
    ASSERT_TRUE(s.SessionActive()) << said;
    // The target answers: its program counter stands in the called code.
    uint64_t pc = 0;
    ASSERT_EQ(s.Record()->DbgEvalExpression(1, "$pc", &pc), 0) << said;
    uint64_t delay = 0, ticks = 0;
    ASSERT_EQ(s.Record()->DbgEvalExpression(1, "&Timer_Delay", &delay), 0);
    ASSERT_EQ(s.Record()->DbgEvalExpression(1, "&Timer_Ticks", &ticks), 0);
    EXPECT_TRUE((pc >= delay && pc < delay + 0x80) || (pc >= ticks && pc < ticks + 0x80))
        << std::hex << pc << "\n" << said;
  }
  const std::size_t before = text().size();
  ASSERT_TRUE(f->ExecuteCommand(32791));  // F5
  ASSERT_TRUE(test::WaitFor([&] { return s.TargetExecuting(); })) << text().substr(before);
  QTest::keyClick(f, Qt::Key_Escape);
  ASSERT_TRUE(test::WaitFor([&] { return !s.TargetExecuting(); })) << text().substr(before);
  EXPECT_TRUE(s.SessionActive()) << text().substr(before);
  EXPECT_EQ(text().find("Disconnected"), std::string::npos) << text();
}

// Typed on the command page: "BS Blinky.c:43", F5, then "next" over the
// line whose call writes the UART: the step ends on the next line, as F10
// ends there, with the serial window's text on the way (the UART stand-in's
// stops once made it a run that only Esc stopped).
TEST_F(GdbStepFrameTest, ATypedNextOverALineThatWritesTheUartEndsOnTheNextLine) {
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  CommandWindow* page = f->Debugger()->CommandPage();
  int from = 0;
  {
    std::ifstream in(dir + "Blinky.c");
    std::string line;
    for (int n = 1; std::getline(in, line) && from == 0; ++n)
      if (line.find("Serial_PutString(\"LED \");") != std::string::npos) from = n;
  }
  ASSERT_NE(from, 0);
  auto type = [&](const std::string& line) {
    page->Input()->setText(QString::fromStdString(line));
    QTest::keyClick(page->Input(), Qt::Key_Return);
  };
  type("BS Blinky.c:" + std::to_string(from));
  ASSERT_TRUE(f->ExecuteCommand(32791));  // F5
  ASSERT_TRUE(test::WaitFor([&] { return !s.TargetExecuting() && Blinky()->Margin().PcLine() == unsigned(from); }))
      << Commands();
  const uint64_t stops = s.Stops();
  type("next");
  EXPECT_TRUE(test::WaitFor([&] { return !s.TargetExecuting() && s.Stops() > stops; })) << Commands();
  if (s.TargetExecuting()) QTest::keyClick(f, Qt::Key_Escape);
  EXPECT_TRUE(test::WaitFor([&] { return Blinky()->Margin().PcLine() == unsigned(from + 1); }))
      << Blinky()->Margin().PcLine() << "\n" << Commands();
}

// Ctrl+F5 and the frame's close while the target runs wait for it: the
// command page and the status line say why and what to do, and once the
// target has stopped (Esc) the session ends, or the program closes, as
// they said.
struct OnceStoppedRow {
  const char* name;
  bool closeFrame;  // Alt+F4 (the frame's close); else Ctrl+F5
  const char* said;
};

class GdbOnceStopped : public GdbStepFrameTest, public ::testing::WithParamInterface<OnceStoppedRow> {};

TEST_P(GdbOnceStopped, ARefusedEndWhileTheTargetRunsIsDoneOnceItHasStopped) {
  const OnceStoppedRow& row = GetParam();
  std::ofstream(dir + "Blinky.c") << "int counter;\nint main(void) {\n  for (;;) {\n    counter++;\n  }\n}\n";
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  ASSERT_TRUE(f->ExecuteCommand(32791));  // F5
  ASSERT_TRUE(test::WaitFor([&] { return s.TargetExecuting(); }));
  if (row.closeFrame)
    EXPECT_FALSE(f->close());  // Alt+F4
  else
    ASSERT_TRUE(f->ExecuteCommand(32802));  // Ctrl+F5
  EXPECT_TRUE(s.SessionActive());
  EXPECT_TRUE(f->isVisible());
  const std::string page = Commands();
  EXPECT_NE(page.find(std::string("*** the target runs: ") + row.said +
                      " once it has stopped (Esc or Debug > Stop Running stops it)"),
            std::string::npos)
      << page;
  EXPECT_EQ(session->App().m_szDriverStatus, "Target runs: stop it");
  QTest::keyClick(f, Qt::Key_Escape);
  EXPECT_TRUE(test::WaitFor([&] { return !s.SessionActive(); })) << Commands();
  if (row.closeFrame) EXPECT_TRUE(test::WaitFor([&] { return !f->isVisible(); }));
  else EXPECT_TRUE(f->isVisible());
}

const OnceStoppedRow kOnceStoppedRows[] = {
    {"CtrlF5", false, "the debug session ends"},
    {"AltF4", true, "the program closes"},
};
INSTANTIATE_TEST_SUITE_P(Rows, GdbOnceStopped, ::testing::ValuesIn(kOnceStoppedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The Command page's syntax help reads tables that live in the driver
// library: once the session's end has unloaded it, the page holds none, so
// a later layout or key reads nothing that was freed.
TEST_F(GdbStepFrameTest, TheCommandPageKeepsNoSyntaxOfAnUnloadedDriver) {
  ASSERT_TRUE(StartAtMain());
  CommandWindow* page = f->Debugger()->CommandPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->Help().Installed()) << "the driver gave the page no syntax";
  ASSERT_TRUE(f->ExecuteCommand(32802));
  ASSERT_FALSE(f->Debugger()->Session().SessionActive());
  EXPECT_FALSE(page->Help().Installed());
  page->resize(page->width() + 40, page->height() + 20);
  QCoreApplication::processEvents();
  EXPECT_TRUE(page->HelpText().isEmpty()) << page->HelpText().toStdString();
}

// How a running target is asked to stop: the menu, the key, or a peer of
// the event interface.
enum class StopAsker { Menu, Escape, Peer };
struct StopAskerRow {
  const char* name;
  StopAsker asker;
};

class GdbStopAfterARunOnStep : public GdbStepFrameTest, public ::testing::WithParamInterface<StopAskerRow> {
 protected:
  // Asks the running target to stop; false (with a failure) when the
  // asking itself failed.
  bool AskToStop() {
    switch (GetParam().asker) {
      case StopAsker::Menu:
        return f->ExecuteCommand(32797) || Says("Debug > Stop Running is refused");
      case StopAsker::Escape:
        QTest::keyClick(f, Qt::Key_Escape);
        return true;
      case StopAsker::Peer:
        return PeerStops();
    }
    return false;
  }
  bool PeerStops() {
    const std::string client = QCoreApplication::applicationDirPath().toStdString() + "/debugger_ipc_client";
    if (!std::filesystem::exists(client)) return Says("no " + client);
    const IpcNamespace ns = IpcNamespace::FromEnvironment();
    QProcess child;
    child.start(QString::fromStdString(client),
                {QString::fromStdString(ns.suffix), QString::fromStdString(ns.runtimeDir), "stop"});
    if (!child.waitForStarted()) return Says("the peer did not start");
    QElapsedTimer guard;
    guard.start();
    while (!child.waitForFinished(5) && guard.elapsed() < test::kHangWaitMs) QCoreApplication::sendPostedEvents();
    if (child.state() != QProcess::NotRunning) {
      child.kill();
      child.waitForFinished();
    }
    const std::string heard = child.readAllStandardOutput().toStdString();
    return child.exitCode() == 0 || Says("the peer heard no stop (" + std::to_string(child.exitCode()) + "):\n" + heard);
  }
  // The target stopped in the loop: not running, the editor's arrow on the
  // loop's line, the disassembly window's (opened when it is not) on the
  // program counter, and no word of a stop request left unanswered.
  void ExpectStoppedInTheLoop(const char* when) {
    DebugSession& s = f->Debugger()->Session();
    EditorView* v = Blinky();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(test::WaitFor([&] { return !s.TargetExecuting() && v->Margin().PcLine() == 4; }))
        << when << ": running " << s.TargetExecuting() << ", arrow on line " << v->Margin().PcLine() << "\n"
        << f->Debugger()->CommandPage()->Text().toStdString();
    if (!f->Debugger()->Windows().Disassembly()) {
      ASSERT_TRUE(f->ExecuteCommand(32752));  // View > Disassembly Window
    }
    DisassemblyView* d = f->Debugger()->Windows().Disassembly();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(test::WaitFor([&] {
      return d->Cache().PcLine() >= 0 && d->Cache().Line(d->Cache().PcLine()).address == s.Record()->pc;
    })) << when << ": the disassembly window's arrow is not at 0x" << std::hex << s.Record()->pc
        << test::ListingLines(d->Cache());
    // A machine busy enough may make the stop's count come after the
    // request's bound, which the page then says: the stop told since the
    // run went on answered it. A request left unanswered is one that no
    // stop told after the run answered.
    const std::string page = f->Debugger()->CommandPage()->Text().toStdString();
    const std::size_t unanswered = page.rfind("does not answer the stop request");
    const std::size_t ranOn = page.rfind("runs on", unanswered == std::string::npos ? 0 : unanswered);
    const std::size_t told = page.find("the program stopped", ranOn == std::string::npos ? 0 : ranOn);
    EXPECT_TRUE(unanswered == std::string::npos || told != std::string::npos)
        << when << "; the command page:\n" << page;
  }
};

// `main` loops for ever on one line: F10 runs on past the driver's bound
// (gdb steps it instruction by instruction, never ending the line). Asked
// to stop, the target stops where it stands and shows it; F10 in the editor
// runs on again and stops again when asked; F10 by instruction and F5 go on
// from there, and the stop request after F5 is answered too.
TEST_P(GdbStopAfterARunOnStep, TheTargetStopsAndStepsOnFromThere) {
  std::ofstream(dir + "Blinky.c") << "int counter;\nint main(void) {\n  for (;;) {\n    counter++;\n  }\n}\n";
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  ASSERT_TRUE(StepUntilItRunsOn(2)) << f->Debugger()->CommandPage()->Text().toStdString();
  ASSERT_TRUE(AskToStop());
  ASSERT_NO_FATAL_FAILURE(ExpectStoppedInTheLoop("after the step"));
  // F10 in the editor again: the line's step runs on as before, and stops.
  EditorView* v = Blinky();
  f->MdiClient()->setActiveSubWindow(f->Editors().SheetOf(&v->Document()));
  ASSERT_FALSE(f->Debugger()->Windows().DisassemblyInFront());
  ASSERT_TRUE(f->ExecuteCommand(32795));
  ASSERT_TRUE(s.TargetExecuting()) << f->Debugger()->CommandPage()->Text().toStdString();
  ASSERT_TRUE(AskToStop());
  ASSERT_NO_FATAL_FAILURE(ExpectStoppedInTheLoop("after the second step"));
  ASSERT_TRUE(f->ExecuteCommand(32752));  // the disassembly window to the front
  // F10 with the disassembly window in front: one instruction of the loop.
  ASSERT_TRUE(f->Debugger()->Windows().DisassemblyInFront());
  const uint32_t before = s.Record()->pc;
  ASSERT_TRUE(f->ExecuteCommand(32795));
  ASSERT_TRUE(test::WaitFor([&] { return !s.TargetExecuting() && s.Record()->pc != before; }))
      << std::hex << before << "\n" << f->Debugger()->CommandPage()->Text().toStdString();
  // F5 runs on, and the stop request stops that run too.
  ASSERT_TRUE(f->ExecuteCommand(32791));
  ASSERT_TRUE(test::WaitFor([&] { return s.TargetExecuting(); }));
  ASSERT_TRUE(AskToStop());
  ExpectStoppedInTheLoop("after F5");
}

INSTANTIATE_TEST_SUITE_P(, GdbStopAfterARunOnStep,
                         ::testing::Values(StopAskerRow{"StopRunning", StopAsker::Menu},
                                           StopAskerRow{"Escape", StopAsker::Escape},
                                           StopAskerRow{"PeersStopExecution", StopAsker::Peer}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file whose presence holds gdb's answers (GdbHeldAnswerFrameTest).
std::string g_holdFile;

// gdb-multiarch first on PATH: the real one behind a filter that, while the
// file `hold` exists, holds back gdb's answer to a command holding `asked`
// (and all gdb says after it) until the file goes, as a gdb slow on a busy
// machine answers late.
std::string AnswerHoldingGdb(const std::string& hold, const std::string& asked) {
  return HoldingGdb(hold, hold + ".record", R"($line =~ /^(\d+)\^/ && $tokens{$1})", asked);
}

// What the window shows when its event loop first turns after a command
// while gdb's answer to `asked` is held: the loop turns while the command
// waits (its status line says so), and the answer is let go from there.
class GdbHeldAnswerFrameTest : public GdbStepFrameTest {
 protected:
  bool HoldAnswersTo(const std::string& asked) {
    if (access("/usr/bin/perl", X_OK) != 0) return false;
    hold = dir + "hold";
    const std::string bin = dir + "bin/";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "gdb-multiarch") << AnswerHoldingGdb(hold, asked);
    g_holdFile = hold;
    path = std::make_unique<test::FirstOnPath>(bin);
    return ::chmod((bin + "gdb-multiarch").c_str(), 0755) == 0;
  }
  // Runs the command with gdb's answers held; the status line as the loop
  // first turned meanwhile.
  std::string StatusWhenTheLoopTurned(CommandId command) {
    std::ofstream(hold) << "";
    std::string status;
    bool turned = false;
    QTimer::singleShot(0, [&] {
      status = f->Debugger()->Session().App().m_szDriverStatus;
      turned = true;
      std::filesystem::remove(hold);
    });
    EXPECT_TRUE(f->ExecuteCommand(command));
    EXPECT_TRUE(test::WaitFor([&] { return turned; }));
    return status;
  }
  std::string hold;
  std::unique_ptr<test::FirstOnPath> path;
};

// Step Out right after a stop in a call, the stop's stack not answered
// yet: the step out waits for it with the window served, and goes back to
// main once gdb answers.
TEST_F(GdbHeldAnswerFrameTest, StepOutWaitsForTheStacksAnswerWithTheWindowServed) {
  if (!HoldAnswersTo("-stack-list-frames")) GTEST_SKIP() << "perl is not installed";
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  std::ofstream(hold) << "";
  const uint64_t stops = s.Stops();
  s.App().ExecDebugCommand("G, LED_Count", -1);
  ASSERT_TRUE(test::WaitFor([&] {
    return !s.TargetExecuting() && s.Stops() > stops && View("LED.c") && View("LED.c")->Margin().PcLine() != 0;
  })) << Commands();
  EXPECT_EQ(StatusWhenTheLoopTurned(32741), "Step Out: waits for the driver");
  EXPECT_TRUE(test::WaitFor([&] {
    return !s.TargetExecuting() && s.Stops() > stops + 1 && Blinky()->Margin().PcLine() == 35;  // LED_Count's call
  })) << Commands();
}

// A change the window asks at a stop while gdb holds its answer, or a line
// typed on the command page: the call returns before gdb answered (the
// answer is let go only once it has returned), and what it made then
// reaches the window by its events.
struct HeldChangeSeen {
  uint64_t stopsBefore;
  int beepsSince;
  std::string commands;  // the command page's text
  CMainFrame* frame;
};
struct HeldChangeRow {
  const char* name;
  const char* held;  // the MI command whose answers gdb holds back
  std::function<int(CMainFrame*, EditorView*)> ask;  // 0: taken
  std::function<bool(DebugSession&, const HeldChangeSeen&)> made;
};

// A line typed on the command page: 0 when the page took it.
int Typed(CMainFrame* f, const char* line) {
  return f->Debugger()->Session().App().ExecDebugCommandLine(line) == 1 ? 0 : 1;
}

void PrintTo(const HeldChangeRow& row, std::ostream* out) { *out << row.name; }

uint64_t ValueOf(DebugSession& s, const char* expression) {
  uint64_t v = ~uint64_t(0);
  return s.Record()->DbgEvalExpression(1, expression, &v) == 0 ? v : ~uint64_t(0);
}

// A file of command lines for an Include, in the temporary folder.
std::string CommandFile(const char* name, const char* lines) {
  const std::string path = std::filesystem::temp_directory_path().string() + "/" + name + std::to_string(getpid());
  std::ofstream(path) << lines;
  return path;
}

// The address Set Program Counter was asked for.
uint32_t g_pcAsked = 0;
// The rows the Breakpoints dialog showed once gdb had answered.
int g_dialogRows = -1;
// Its first row's text, " [x]" added when it is checked.
std::string g_dialogLine;
// The addresses of its rows, and the words of its message boxes.
std::vector<uint32_t> g_dialogAddresses;
std::vector<std::string> g_dialogBoxes;

// The open Breakpoints dialog's rows, kept for the row's judgment.
void KeepDialogRows(BreakpointsDialog* dialog) {
  g_dialogRows = dialog->List()->Count();
  g_dialogAddresses.clear();
  for (int i = 0; i < g_dialogRows; ++i) {
    const auto* bp = static_cast<const DbgBreakpointRecord*>(dialog->List()->At(i).data);
    g_dialogAddresses.push_back(bp ? bp->address : 0);
  }
}
// Whether an address is in the first bytes of a function (past its entry code).
bool InFunction(DebugSession& s, uint32_t address, const char* function) {
  const uint64_t entry = ValueOf(s, function);
  return address >= entry && address < entry + 32;
}
// The function editor of a compile whose outcome gdb holds.
QPointer<FunctionEditor> g_functionEditor;

// A peer program of the event interface (debugger_ipc_client) asked
// `what`; it runs on while the row waits.
std::unique_ptr<QProcess> g_peer;
bool StartPeer(const char* what) {
  const std::string client = QCoreApplication::applicationDirPath().toStdString() + "/debugger_ipc_client";
  const IpcNamespace ns = IpcNamespace::FromEnvironment();
  g_peer = std::make_unique<QProcess>();
  g_peer->start(QString::fromStdString(client), {QString::fromStdString(ns.suffix), QString::fromStdString(ns.runtimeDir), what});
  return g_peer->waitForStarted();
}
// What the peer heard, once it has ended (0) with its answer (kept: the
// process gives its output once).
bool PeerHeard(const char* answer) {
  static QByteArray heard;
  if (!g_peer || g_peer->state() != QProcess::NotRunning) return false;
  heard += g_peer->readAllStandardOutput();
  return g_peer->exitCode() == 0 && heard.contains(answer);
}

// The address a peer's memory write, or its name, was asked for.
uint32_t g_poked = 0;
// The word at the program counter before the row asked.
uint32_t g_pcWord = 0;
// Whether the disassembly window was open before the row asked.
bool g_disassemblyOpen = false;

// The breakpoints the driver lists.
int Listed(DebugSession& s) {
  DebugInterface* r = s.Record();
  r->DbgBreakpointList(kDbgBpListOpen, 0, 0, nullptr);
  int count = 0;
  for (auto* b = reinterpret_cast<const DbgBreakpointRecord*>(r->DbgBreakpointList(kDbgBpListHead, 0, 0, nullptr));
       b && count < 100; b = b->next)
    ++count;
  r->DbgBreakpointList(kDbgBpListClose, 0, 0, nullptr);
  return count;
}

const HeldChangeRow kHeldChangeRows[] = {
    // A peer's register write: the window posts it and goes on; the peer
    // hears its answer once gdb has made it.
    {"PeersWriteRegister", "-data-evaluate-expression",
     [](CMainFrame* f, EditorView*) {
       if (!StartPeer("write:R1")) return 1;
       return test::WaitFor([&] { return f->Debugger()->Session().App().m_szDriverStatus == "Command: waits for gdb"; })
                  ? 0
                  : 1;
     },
     [](DebugSession& s, const HeldChangeSeen&) {
       return PeerHeard("wrote R1 0x5A5A1234") && s.App().m_szDriverStatus == "Command: done" &&
              ValueOf(s, "R1") == 0x5A5A1234u;
     }},
    // A peer's breakpoint, set by its command line: the peer hears it set
    // once gdb has answered.
    {"PeersSetBreakpoint", "-break-insert",
     [](CMainFrame* f, EditorView*) {
       if (!StartPeer("breakpoints:LED_On")) return 1;
       return test::WaitFor([&] { return f->Debugger()->Session().App().m_szDriverStatus == "Command: waits for gdb"; })
                  ? 0
                  : 1;
     },
     [](DebugSession& s, const HeldChangeSeen&) {
       return PeerHeard("set LED_On 1") && s.App().m_szDriverStatus == "Command: done" && Listed(s) == 1;
     }},
    // A peer's clear of a breakpoint typed just before (its setting not
    // held): made behind it, the peer hears it cleared once gdb has.
    {"PeersClearBreakpoint", "-break-delete",
     [](CMainFrame* f, EditorView*) {
       if (Typed(f, "BS LED_On") != 0 || !StartPeer("clear:LED_On")) return 1;
       return test::WaitFor([&] { return f->Debugger()->Session().App().m_szDriverStatus == "Breakpoint: waits for gdb"; })
                  ? 0
                  : 1;
     },
     [](DebugSession& s, const HeldChangeSeen&) {
       return PeerHeard("cleared LED_On 1") && s.App().m_szDriverStatus == "Breakpoint: changed" && Listed(s) == 0;
     }},
    // A peer's memory write: every byte written, the peer told so once gdb
    // has written them.
    {"PeersWriteMemory", "-data-write-memory-bytes",
     [](CMainFrame* f, EditorView*) {
       g_poked = uint32_t(ValueOf(f->Debugger()->Session(), "&pattern_step"));
       if (!StartPeer(("poke:" + std::to_string(g_poked)).c_str())) return 1;
       return test::WaitFor([&] { return f->Debugger()->Session().App().m_szDriverStatus == "Write: waits for gdb"; })
                  ? 0
                  : 1;
     },
     [](DebugSession& s, const HeldChangeSeen&) {
       char heard[48];
       std::snprintf(heard, sizeof heard, "poked 0x%X 4", g_poked);
       return PeerHeard(heard) && s.App().m_szDriverStatus == "Write: done" && ValueOf(s, "pattern_step") == 0x5A5A1234u;
     }},
    // One refused in its turn (past the 4 GB space, gdb not asked): the
    // peer hears that no byte was written.
    {"PeersWriteMemoryRefused", "-data-write-memory-bytes",
     [](CMainFrame* f, EditorView*) {
       if (!StartPeer("poke:0x100000000")) return 1;
       // Queued, and perhaps refused already.
       return test::WaitFor([&] { return f->Debugger()->Session().App().m_szDriverStatus.rfind("Write: ", 0) == 0; })
                  ? 0
                  : 1;
     },
     [](DebugSession& s, const HeldChangeSeen&) {
       return PeerHeard("poked 0x100000000 0") && s.App().m_szDriverStatus == "Write: not done";
     }},
    // A peer's name of an address: its thread of the event interface waits
    // for gdb's answer, not the window's, and the peer hears the name once
    // gdb has given it.
    {"PeersDecodeMemAddress", "-data-evaluate-expression \"(void*)0x",
     [](CMainFrame* f, EditorView*) {
       g_poked = uint32_t(ValueOf(f->Debugger()->Session(), "&LED_On"));
       if (!StartPeer(("decode:" + std::to_string(g_poked)).c_str())) return 1;
       return test::WaitFor([&] {
                std::ifstream record(g_holdFile + ".record");
                return std::string(std::istreambuf_iterator<char>(record), {}).find("held") != std::string::npos;
              })
                  ? 0
                  : 1;
     },
     [](DebugSession&, const HeldChangeSeen&) {
       char heard[48];
       std::snprintf(heard, sizeof heard, "decoded 0x%X LED_On", g_poked);
       return PeerHeard(heard);
     }},
    // A peer's run to a function: the run goes, its stop comes there once
    // gdb has set the run's breakpoint.
    {"PeersExecuteUntil", "-break-insert",
     [](CMainFrame* f, EditorView*) {
       if (!StartPeer("rununtil:LED_Off")) return 1;
       return test::WaitFor([&] { return f->Debugger()->Session().TargetExecuting(); }) ? 0 : 1;
     },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       const uint64_t entry = ValueOf(s, "&LED_Off");
       return PeerHeard("execution stopped ") && s.Stops() > seen.stopsBefore && !s.TargetExecuting() &&
              s.Record()->pc > entry && s.Record()->pc < entry + 32;  // past its entry code
     }},
    {"MarginToggle", "-break-insert",
     [](CMainFrame* f, EditorView* v) {
       v->Engine().ClearSelection();
       v->Engine().GotoLine(42, 0);  // LED_On's line
       return f->ExecuteCommand(DebugBarCommands::kCmdToggleBreak) ? 0 : 1;
     },
     [](DebugSession& s, const HeldChangeSeen&) {
       s.Record()->DbgBreakpointList(kDbgBpListOpen, 0, 0, nullptr);
       const bool listed = s.Record()->DbgBreakpointList(kDbgBpListHead, 0, 0, nullptr) != 0;
       s.Record()->DbgBreakpointList(kDbgBpListClose, 0, 0, nullptr);
       return listed && s.App().m_szDriverStatus == "Breakpoint: changed";
     }},
    {"LocalsEdit", "-data-evaluate-expression",
     [](CMainFrame* f, EditorView*) { return int(f->Debugger()->Session().Record()->DbgAssign("pattern_step = 5", -1)); },
     [](DebugSession& s, const HeldChangeSeen&) {
       return s.App().m_szDriverStatus == "Write: done" && ValueOf(s, "pattern_step") == 5;
     }},
    // A value gdb refuses only once it answers beeps as one refused at once.
    {"LocalsEditRefusedLate", "-data-evaluate-expression",
     [](CMainFrame* f, EditorView*) {
       return int(f->Debugger()->Session().Record()->DbgAssign("pattern_step = no_such_name", -1));
     },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       return s.App().m_szDriverStatus == "Write: not done" && seen.beepsSince == 1;
     }},
    {"ResetCpu", "-interpreter-exec console",
     [](CMainFrame* f, EditorView*) { return f->ExecuteCommand(DebugBarCommands::kCmdResetCpu) ? 0 : 1; },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       return s.Stops() > seen.stopsBefore && !s.TargetExecuting() && ValueOf(s, "$pc") != ValueOf(s, "&main");
     }},
    {"TypedBS", "-break-insert", [](CMainFrame* f, EditorView*) { return Typed(f, "BS LED_On"); },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       return seen.commands.find("Breakpoint 1 at 0x") != std::string::npos &&
              s.App().m_szDriverStatus == "Command: done";
     }},
    {"TypedAssignment", "-data-evaluate-expression",
     [](CMainFrame* f, EditorView*) { return Typed(f, "pattern_step = 7"); },
     [](DebugSession& s, const HeldChangeSeen&) {
       return s.App().m_szDriverStatus == "Command: done" && ValueOf(s, "pattern_step") == 7;
     }},
    {"TypedGdbLine", "-interpreter-exec console",
     [](CMainFrame* f, EditorView*) { return Typed(f, "print pattern_step"); },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       return seen.commands.find("$1 = ") != std::string::npos && s.App().m_szDriverStatus == "Command: done";
     }},
    // Typed right after a margin toggle gdb has not answered: the line
    // does not wait for it, and runs after it (it lists the breakpoint).
    {"LineAfterAHeldToggle", "-break-insert",
     [](CMainFrame* f, EditorView* v) {
       v->Engine().ClearSelection();
       v->Engine().GotoLine(42, 0);  // LED_On's line
       if (!f->ExecuteCommand(DebugBarCommands::kCmdToggleBreak)) return 1;
       return Typed(f, "BL");
     },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       return seen.commands.find("  1: (E) 0x") != std::string::npos && s.App().m_szDriverStatus == "Command: done";
     }},
    // A file's lines run one after another where gdb is asked, each line's
    // answer on the page.
    {"TypedInclude", "-break-insert",
     [](CMainFrame* f, EditorView*) {
       const std::string file = CommandFile("pm2-held-include", "BS LED_On\nBL\n");
       return Typed(f, ("Include \"" + file + "\"").c_str());
     },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       return seen.commands.find("Breakpoint 1 at 0x") != std::string::npos &&
              seen.commands.find("  1: (E) 0x") != std::string::npos && s.App().m_szDriverStatus == "Command: done";
     }},
    // A file with a line of the tool box's: the line is done on the
    // window's thread in its turn, the others where gdb is asked.
    {"TypedIncludeWithAToolBoxLine", "-break-insert",
     [](CMainFrame* f, EditorView*) {
       f->Debugger()->Dialogs()->OpenWindow(DebugWindow::ToolBox);
       const std::string file = CommandFile("pm2-held-box", "DEFINE BUTTON \"Held\", \"BL\"\nBS LED_On\n");
       return Typed(f, ("Include \"" + file + "\"").c_str());
     },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       const ToolBox* box = seen.frame->Debugger()->Dialogs()->Box();
       const auto& buttons = box ? box->Buttons().Buttons() : std::vector<ToolButton>();
       return std::any_of(buttons.begin(), buttons.end(), [](const ToolButton& b) { return b.label == "Held"; }) &&
              seen.commands.find("Breakpoint 1 at 0x") != std::string::npos && s.App().m_szDriverStatus == "Command: done";
     }},
    // A file with lines of the inline assembler: they are made where gdb
    // is asked, in their turn, and the address moves past what they wrote.
    {"TypedIncludeWithAsmLines", "-data-write-memory-bytes",
     [](CMainFrame* f, EditorView*) {
       const std::string file = CommandFile("pm2-held-asm", "asm LED_Count\nasm mov r0, #1\n");
       return Typed(f, ("Include \"" + file + "\"").c_str());
     },
     [](DebugSession& s, const HeldChangeSeen&) {
       const uint64_t at = ValueOf(s, "&LED_Count");
       return s.App().m_szDriverStatus == "Command: done" && ValueOf(s, "*(unsigned int*)&LED_Count") == 0xE3A00001u &&
              uint64_t(s.Control(kDbgCtlAssemblyAddress, 0, 0)) == at + 4;
     }},
    // "asm" lines typed on the command page: made where gdb is asked, in
    // their turn; once done the disassembly window follows the address.
    {"TypedAsmLines", "-data-write-memory-bytes",
     [](CMainFrame* f, EditorView*) {
       g_disassemblyOpen = f->Debugger()->Windows().Disassembly() != nullptr;
       return Typed(f, "asm LED_Count") != 0 ? 1 : Typed(f, "asm mov r0, #1");
     },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       const uint64_t next = ValueOf(s, "&LED_Count") + 4;
       return !g_disassemblyOpen && seen.frame->Debugger()->Windows().Disassembly() &&
              s.App().m_szDriverStatus == "Command: done" && ValueOf(s, "*(unsigned int*)&LED_Count") == 0xE3A00001u &&
              uint64_t(s.Control(kDbgCtlAssemblyAddress, 0, 0)) == next;
     }},
    // An "asm" line typed behind one whose address gdb then refuses (no
    // such name: taken for an instruction, which the assembler refuses):
    // its instruction was meant for where that one led, and is not written
    // at the program counter, where the address stayed.
    {"TypedAsmBehindARefusedOne", "-data-evaluate-expression",
     [](CMainFrame* f, EditorView*) {
       DebugInterface* r = f->Debugger()->Session().Record();
       g_pcAsked = r->pc;
       if (!test::WaitFor([&] { return r->DbgReadMemory(g_pcAsked, 4, &g_pcWord) == 0; })) return 1;
       return Typed(f, "asm LED_Cuont") != 0 ? 1 : Typed(f, "asm mov r0, #1");
     },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       uint32_t word = 0;
       return seen.commands.find("asm: not written, as an asm line asked before it was refused") != std::string::npos &&
              s.App().m_szDriverStatus == "Command: not done" && s.Record()->DbgReadMemory(g_pcAsked, 4, &word) == 0 &&
              word == g_pcWord;
     }},
    // The Inline Assembler's Enter, twice, the second while the first waits
    // for gdb: the dialog says it waits, each goes in its turn (the second
    // where the first left the address), and then the dialog shows the
    // address past both and the instruction there.
    {"InlineAssemblerEnter", "-data-write-memory-bytes",
     [](CMainFrame* f, EditorView*) {
       if (!f->ExecuteCommand(35082)) return 1;  // Debug > Inline Assembler...
       InlineAssembler* dlg = f->Debugger()->Dialogs()->InlineAsm();
       // Its opening's own line asks nothing gdb holds.
       if (!dlg || !test::WaitFor([&] { return !dlg->Waiting(); })) return 1;
       dlg->Address()->setText("LED_Count");
       for (const char* instruction : {"mov r0, #1", "mov r1, #1"}) {
         dlg->Instruction()->setText(instruction);
         QTest::keyClick(dlg->Instruction(), Qt::Key_Return);
       }
       return dlg->Waiting() && dlg->State()->text().startsWith("Waits for the driver") ? 0 : 1;
     },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       const InlineAssembler* dlg = seen.frame->Debugger()->Dialogs()->InlineAsm();
       const uint32_t next = uint32_t(ValueOf(s, "&LED_Count") + 8);
       char shown[16], instruction[257] = {};
       std::snprintf(shown, sizeof shown, "0x%08X", next);
       s.Control(kDbgCtlInstructionText, reinterpret_cast<intptr_t>(&next), reinterpret_cast<intptr_t>(instruction));
       return dlg && !dlg->Waiting() && dlg->State()->text().isEmpty() && seen.beepsSince == 0 &&
              ValueOf(s, "*(unsigned int*)&LED_Count") == 0xE3A00001u &&
              ValueOf(s, "((unsigned int*)&LED_Count)[1]") == 0xE3A01001u && dlg->Address()->text() == shown &&
              instruction[0] && dlg->Current()->text() == instruction && dlg->Instruction()->text().isEmpty();
     }},
    // The disassembly window goes to the address once gdb has given it.
    {"TypedShowCode", "-data-evaluate-expression", [](CMainFrame* f, EditorView*) { return Typed(f, "U LED_Off"); },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       DisassemblyView* d = seen.frame->Debugger()->Windows().Disassembly();
       if (!d || s.App().m_szDriverStatus != "Command: done") return false;
       const uint32_t at = uint32_t(ValueOf(s, "&LED_Off"));
       for (int i = 0; i < std::min(d->Cache().Size(), d->Cache().Visible()); ++i)
         if (d->Cache().Line(i).kind == kDisasmCode && d->Cache().Line(i).address == at) return true;
       return false;
     }},
    // The Breakpoints dialog, open, reads its list right after a margin
    // toggle gdb has not answered (as its opening does) and a definition
    // there returns at once too; it shows both breakpoints once gdb has
    // answered. (The toggle is made from the open dialog: its opening takes
    // no time of gdb's held answer.)
    {"BreakpointsDialogAfterAHeldToggle", "-break-insert",
     [](CMainFrame* f, EditorView* v) {
       v->Engine().ClearSelection();
       v->Engine().GotoLine(42, 0);  // LED_On's line
       uint32_t at = 0;
       if (!v->Margin().CaretLineAddress(&at)) return 1;
       g_dialogRows = -1;
       QTimer::singleShot(0, [f, at] {
         auto* dialog = dynamic_cast<BreakpointsDialog*>(QApplication::activeModalWidget());
         if (!dialog) return;
         // The margin's own toggle, then the list read as the dialog opens it.
         DebugInterface* r = f->Debugger()->Session().Record();
         if (r->DbgBreakpoint(at, 3) != 0) return;
         dialog->Refresh();
         dialog->Expression()->setText("LED_Off");
         dialog->Define();
         std::filesystem::remove(g_holdFile);
         test::WaitFor([&] {
           return dialog->List()->Count() == 2 &&
                  f->Debugger()->Session().App().m_szDriverStatus == "Breakpoint: defined";
         });
         g_dialogRows = dialog->List()->Count();
         dialog->Close();
       });
       return f->ExecuteCommand(35041) ? 0 : 1;  // Debug > Breakpoints...
     },
     [](DebugSession&, const HeldChangeSeen&) { return g_dialogRows == 2; }},
    // The Breakpoints dialog opened at a stop with a breakpoint set and no
    // change under way lists it, checked, its line named, without asking
    // gdb for a list (gdb would hold its answer): the driver's list holds.
    {"BreakpointsDialogWithGdbsListHeld", "-break-list",
     [](CMainFrame* f, EditorView* v) {
       // The margin's toggle, made with gdb answering (its end lists the
       // breakpoints); gdb's lists are held again from then on.
       std::filesystem::remove(g_holdFile);
       DebugSession& s = f->Debugger()->Session();
       v->Engine().ClearSelection();
       v->Engine().GotoLine(42, 0);  // LED_On's line
       uint32_t at = 0;
       if (!v->Margin().CaretLineAddress(&at) || s.Record()->DbgBreakpoint(at, 3) != 0 ||
           !test::WaitFor([&] { return s.App().m_szDriverStatus == "Breakpoint: changed"; }))
         return 1;
       std::ofstream(g_holdFile) << "";
       g_dialogRows = -1;
       g_dialogLine.clear();
       QTimer::singleShot(0, [] {
         auto* dialog = dynamic_cast<BreakpointsDialog*>(QApplication::activeModalWidget());
         if (!dialog) return;
         g_dialogRows = dialog->List()->Count();
         if (g_dialogRows > 0) g_dialogLine = dialog->List()->At(0).text + (dialog->List()->At(0).checked ? " [x]" : "");
         dialog->Close();
       });
       return f->ExecuteCommand(35041) ? 0 : 1;  // Debug > Breakpoints...
     },
     [](DebugSession&, const HeldChangeSeen&) {
       std::ifstream record(g_holdFile + ".record");
       const bool held = std::string(std::istreambuf_iterator<char>(record), {}).find("held") != std::string::npos;
       const std::string line = " (Blinky.c, line 42) [x]";
       return !held && g_dialogRows == 1 && g_dialogLine.size() > line.size() &&
              g_dialogLine.compare(g_dialogLine.size() - line.size(), line.size(), line) == 0;
     }},
    // Opened after gdb deleted a breakpoint on its own (a temporary one,
    // at its stop), its list held: the dialog shows what the driver has at
    // once and what gdb lists once it answers.
    {"BreakpointsDialogFillsInGdbsList", "-break-list",
     [](CMainFrame* f, EditorView*) {
       std::filesystem::remove(g_holdFile);
       DebugSession& s = f->Debugger()->Session();
       if (Typed(f, "tbreak LED_Off") != 0 ||
           !test::WaitFor([&] { return s.App().m_szDriverStatus == "Command: done"; }))
         return 1;
       const uint64_t stops = s.Stops();
       s.App().ExecDebugCommand("G", -1);
       if (!test::WaitFor([&] { return !s.TargetExecuting() && s.Stops() > stops; })) return 1;
       std::ofstream(g_holdFile) << "";
       g_dialogRows = -1;
       QTimer::singleShot(0, [] {
         auto* dialog = dynamic_cast<BreakpointsDialog*>(QApplication::activeModalWidget());
         if (!dialog) return;
         std::filesystem::remove(g_holdFile);
         test::WaitFor([&] { return dialog->List()->Count() == 0; });
         g_dialogRows = dialog->List()->Count();
         dialog->Close();
       });
       return f->ExecuteCommand(35041) ? 0 : 1;  // Debug > Breakpoints...
     },
     [](DebugSession&, const HeldChangeSeen&) { return g_dialogRows == 0; }},
    // Definitions entered one after another while gdb holds its answer to
    // the first: the dialog says it waits, its field free for the next;
    // each goes in its turn, the one gdb refuses beeps, says so and comes
    // back to its field, and the list then shows the two defined in order.
    {"BreakpointsDialogDefinesTypedAhead", "-break-insert",
     [](CMainFrame* f, EditorView*) {
       g_dialogRows = -1;
       g_dialogLine.clear();
       g_dialogBoxes.clear();
       QTimer::singleShot(0, [] {
         auto* dialog = dynamic_cast<BreakpointsDialog*>(QApplication::activeModalWidget());
         if (!dialog) return;
         test::BoxAnswers boxes({QMessageBox::Ok});
         for (const char* expression : {"LED_Off", "no_such_function", "LED_On"}) {
           dialog->Expression()->setText(expression);
           QTest::keyClick(dialog->Expression(), Qt::Key_Return);
         }
         const bool waits = dialog->Waiting() && dialog->State()->text().startsWith("Waits for the driver") &&
                            dialog->Expression()->text().isEmpty();
         std::filesystem::remove(g_holdFile);
         test::WaitFor([&] { return !dialog->Waiting() && !boxes.texts.empty() && dialog->List()->Count() == 2; });
         if (waits && dialog->State()->text().isEmpty()) KeepDialogRows(dialog);
         g_dialogLine = dialog->Expression()->text().toStdString();
         g_dialogBoxes = boxes.texts;
         dialog->Close();
       });
       return f->ExecuteCommand(35041) ? 0 : 1;  // Debug > Breakpoints...
     },
     [](DebugSession& s, const HeldChangeSeen& seen) {
       return g_dialogRows == 2 && InFunction(s, g_dialogAddresses[0], "&LED_Off") &&
              InFunction(s, g_dialogAddresses[1], "&LED_On") && g_dialogLine == "no_such_function" &&
              seen.beepsSince == 1 && g_dialogBoxes.size() == 1 &&
              g_dialogBoxes[0].find("Breakpoint definition error: ") == 0 &&
              g_dialogBoxes[0].find("no_such_function") != std::string::npos;
     }},
    // With a watchpoint set and nothing since that may have moved what it
    // watches, the dialog opened lists it, at its address, without asking
    // gdb for a list (gdb would hold its answer).
    {"BreakpointsDialogWithAWatchpointAndGdbsListHeld", "-break-list",
     [](CMainFrame* f, EditorView*) {
       std::filesystem::remove(g_holdFile);
       DbgBreakpointRequest q{};
       q.expression = "pattern_step";
       q.access = 2;
       q.size = 4;
       q.unitBytes = 1;
       q.passCount = q.passCount2 = 1;
       f->Debugger()->Session().Record()->DbgBreakpointDefine(0, 0, 0, &q);
       if (q.error) return 1;
       std::ofstream(g_holdFile) << "";
       g_dialogRows = -1;
       QTimer::singleShot(0, [] {
         auto* dialog = dynamic_cast<BreakpointsDialog*>(QApplication::activeModalWidget());
         if (!dialog) return;
         KeepDialogRows(dialog);
         dialog->Close();
       });
       return f->ExecuteCommand(35041) ? 0 : 1;  // Debug > Breakpoints...
     },
     [](DebugSession& s, const HeldChangeSeen&) {
       std::ifstream record(g_holdFile + ".record");
       const bool held = std::string(std::istreambuf_iterator<char>(record), {}).find("held") != std::string::npos;
       return !held && g_dialogRows == 1 && g_dialogAddresses[0] == ValueOf(s, "&pattern_step");
     }},
    // The function editor's compile (an Include) returns at once, its
    // button greyed; the file's refused line is listed once gdb answered.
    {"FunctionEditorCompile", "-break-insert",
     [](CMainFrame* f, EditorView*) {
       const std::string file = CommandFile("pm2-held-functions", "BS LED_On\nBS no_such_function\n");
       g_functionEditor = new FunctionEditor(f->Debugger()->Dialogs()->Context(), file + ".CTmp", nullptr, f);
       if (!g_functionEditor->LoadFile(file)) return 1;
       g_functionEditor->Compile();
       return g_functionEditor->CompileButton()->isEnabled() ? 1 : 0;
     },
     [](DebugSession&, const HeldChangeSeen&) {
       FunctionEditor* editor = g_functionEditor;
       return editor && editor->CompileButton()->isEnabled() && editor->Errors()->count() == 1 &&
              editor->Errors()->currentText().contains("line 2: BS: ");
     }},
    {"SetProgramCounter", "-data-evaluate-expression",
     [](CMainFrame* f, EditorView* v) {
       v->Engine().ClearSelection();
       v->Engine().GotoLine(42, 0);  // LED_On's line
       if (!v->Margin().CaretLineAddress(&g_pcAsked)) return 1;
       f->Debugger()->BarCommands().SetProgramCounter(g_pcAsked);
       return 0;
     },
     [](DebugSession& s, const HeldChangeSeen&) {
       return s.App().m_szDriverStatus == "Command: done" && ValueOf(s, "$pc") == g_pcAsked;
     }},
};

class GdbHeldChangeFrameTest : public GdbHeldAnswerFrameTest, public ::testing::WithParamInterface<HeldChangeRow> {};

TEST_P(GdbHeldChangeFrameTest, TheCallReturnsBeforeGdbAnswersAndTheOutcomeComesByItsEvents) {
  const HeldChangeRow& row = GetParam();
  if (!HoldAnswersTo(row.held)) GTEST_SKIP() << "perl is not installed";
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  const uint64_t stops = s.Stops();
  const int beeps = session->runtime.Dialogs().BeepCount();
  std::ofstream(hold) << "";
  const int result = row.ask(f, Blinky());
  // gdb has not answered: its answer goes only now.
  std::filesystem::remove(hold);
  EXPECT_EQ(result, 0) << Commands();
  EXPECT_TRUE(test::WaitFor([&] {
    return row.made(s, HeldChangeSeen{stops, session->runtime.Dialogs().BeepCount() - beeps, Commands(), f});
  })) << Commands();
}

INSTANTIATE_TEST_SUITE_P(Rows, GdbHeldChangeFrameTest, ::testing::ValuesIn(kHeldChangeRows),
                         [](const ::testing::TestParamInfo<HeldChangeRow>& info) { return info.param.name; });

// A second write asked while the first waits for gdb goes after it; Esc
// meanwhile gives up the second, which has not reached gdb, and the first
// is made.
TEST_F(GdbHeldAnswerFrameTest, EscGivesUpTheWriteAskedWhileAnotherWaits) {
  if (!HoldAnswersTo("-data-evaluate-expression")) GTEST_SKIP() << "perl is not installed";
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  std::ofstream(hold) << "";
  EXPECT_EQ(s.Record()->DbgAssign("pattern_step = 5", -1), 0) << Commands();
  EXPECT_EQ(s.Record()->DbgAssign("pattern_step = 9", -1), 0) << Commands();
  // The first has reached gdb, which holds its answer.
  ASSERT_TRUE(test::WaitFor([&] {
    std::ifstream record(hold + ".record");
    return std::string(std::istreambuf_iterator<char>(record), {}).find("held") != std::string::npos;
  }));
  s.Control(8, 0, 0);  // Esc in the command window
  std::filesystem::remove(hold);
  EXPECT_TRUE(test::WaitFor([&] {
    return Commands().find("the write was given up (Esc) before it reached gdb") != std::string::npos;
  })) << Commands();
  EXPECT_EQ(ValueOf(s, "pattern_step"), 5u) << Commands();
}

// The session's end while gdb holds its list of breakpoints (kept for the
// next session): the end waits for it with the window served, and ends.
TEST_F(GdbHeldAnswerFrameTest, TheSessionsEndWaitsForGdbWithTheWindowServed) {
  if (!HoldAnswersTo("-break-list")) GTEST_SKIP() << "perl is not installed";
  ASSERT_TRUE(StartAtMain());
  DebugSession& s = f->Debugger()->Session();
  s.Settings().flags |= kDbgSettingsKeepBreakpoints;
  EXPECT_EQ(StatusWhenTheLoopTurned(kStartStop), "Ending: waits for the driver");
  EXPECT_TRUE(test::WaitFor([&] { return !s.SessionActive() && !s.DriverBusy(); })) << Commands();
}

}  // namespace
}  // namespace pm2
