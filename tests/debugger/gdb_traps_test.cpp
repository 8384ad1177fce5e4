// The GDB driver when its server or gdb stops answering, and when the
// program file is damaged: every wait ends within its bound with a message,
// Ctrl+F5 then ends the session with gdb and qemu, and a program file gdb
// cannot read ends the start with gdb's words.
#include <fcntl.h>
#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "debugger/gdb/mi/gdb_connection.h"
#include "gdb_session_fixture.h"
#include "hang_guard.h"
#include "session_ipc_shell.h"
#include "ipc/event_dispatcher.h"

namespace pm2 {
namespace {

enum class Action { Step, Run, StopRunning };

struct TrapRow {
  const char* name;
  const char* stopped;  // the process that gets SIGSTOP
  Action action;
  // On the command page and the status line; a step may find gdb waiting
  // for the stopped server (no answer) or the target resumed (it runs on).
  const char* said;
  const char* status;
  const char* saidOtherwise = "";
  const char* statusOtherwise = "";
  // A window read the target first: gdb was last told to refuse writes,
  // and the run must have them back before it goes.
  bool readFirst = false;
  // The request waits for the held emulator to go on, and nothing of it
  // reaches gdb meanwhile.
  bool waitsForTheEmulator = false;
};

constexpr const char* kStepWaits = "the emulator is stopped: the step is sent to gdb when it goes on (Esc gives it up)";
constexpr const char* kRunWaits = "the emulator is stopped: the run is sent to gdb when it goes on (Esc gives it up)";

const TrapRow kTrapRows[] = {
    {"QemuStoppedBeforeAStep", "qemu-system-arm", Action::Step, kStepWaits, "Emulator: stopped", "", "", false,
     true},
    {"QemuStoppedWhileTheTargetRuns", "qemu-system-arm", Action::StopRunning,
     "the target does not answer the stop request within 3 s", "Stop: no answer"},
    {"GdbStoppedWhileTheTargetRuns", "gdb-multiarch", Action::StopRunning,
     "gdb is stopped and does not answer the stop request within 3 s", "gdb: stopped"},
    {"GdbStoppedBeforeAStep", "gdb-multiarch", Action::Step,
     "the step got no answer within 3 s: gdb is stopped and does not answer", "gdb: stopped"},
    {"QemuStoppedBeforeARun", "qemu-system-arm", Action::Run, kRunWaits, "Emulator: stopped", "", "", false, true},
    {"GdbStoppedBeforeARun", "gdb-multiarch", Action::Run,
     "the run command got no answer within 3 s: gdb is stopped and does not answer", "gdb: stopped"},
    // The settings that let the run write go first, and meet the silence.
    {"GdbStoppedAfterAReadBeforeAStep", "gdb-multiarch", Action::Step,
     "gdb did not answer within 3 s: the command is not done, gdb is stopped", "gdb: stopped", "", "", true},
    {"GdbStoppedAfterAReadBeforeARun", "gdb-multiarch", Action::Run,
     "gdb did not answer within 3 s: the command is not done, gdb is stopped", "gdb: stopped", "", "", true},
    {"QemuStoppedAfterAReadBeforeAStep", "qemu-system-arm", Action::Step, kStepWaits, "Emulator: stopped", "", "",
     true, true},
};

// How many times `part` stands in `text`.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class GdbTrapTest : public GdbSessionTest, public ::testing::WithParamInterface<TrapRow> {
 protected:
  // F5, and the program runs: the run returns at once, and the emulator
  // is seen to execute (a standing machine uses no CPU time).
  void RunUntilTheEmulatorExecutes() {
    const std::vector<pid_t> qemu = Children("qemu-system-arm");
    ASSERT_EQ(qemu.size(), 1u);
    session->Go();
    ASSERT_TRUE(WaitFor([&] { return session->TargetExecuting(); }));
    const uint64_t before = StatOf(qemu[0]).ticks;
    ASSERT_TRUE(WaitFor([&] { return StatOf(qemu[0]).ticks >= before + 10 && session->TargetExecuting(); }))
        << CommandTexts();
  }
  // Every line to and from gdb of the session, in the case's folder.
  std::string MiLog() const { return dir.path() + "/mi.log"; }
  std::string MiLogText() const {
    std::string out;
    for (const MiLine& l : ReadMiLog(MiLog())) out += std::string(1, l.direction) + " " + l.text.substr(0, 300) + "\n";
    return out;
  }
  // StopAtMain, with gdb's lines written to MiLog().
  void StopAtMainLogged() {
    setenv(gdb::GdbConnection::kMiLogVariable, MiLog().c_str(), 1);
    StopAtMain();
    unsetenv(gdb::GdbConnection::kMiLogVariable);
  }
  // StopAtMainLogged, and a breakpoint on LED.c's line 17: *row is its row
  // of the breakpoint list, left open.
  void StopWithABreakpointRow(DbgBreakpointRecord** row) {
    StopAtMainLogged();
    if (HasFatalFailure()) return;
    DebugInterface* r = session->Record();
    ASSERT_EQ(r->DbgExecCommand("BS LED.c:17", 11), 0) << CommandTexts();
    r->DbgBreakpointList(kDbgBpListOpen, 0, 0, nullptr);
    *row = reinterpret_cast<DbgBreakpointRecord*>(r->DbgBreakpointList(kDbgBpListHead, 0, 0, nullptr));
    ASSERT_NE(*row, nullptr);
  }
  // Holds our child process `name` (SIGSTOP) until the system says so.
  void HoldChild(const char* name, pid_t* held) {
    const std::vector<pid_t> found = Children(name);
    ASSERT_EQ(found.size(), 1u) << name;
    *held = found[0];
    ASSERT_EQ(kill(*held, SIGSTOP), 0);
    ASSERT_TRUE(WaitFor([&] { return StatOf(*held).state == 'T'; }));
  }
  // Lets it go on, until the system says so.
  void LetGo(pid_t held) {
    ASSERT_EQ(kill(held, SIGCONT), 0);
    ASSERT_TRUE(WaitFor([&] { return StatOf(held).state != 'T'; }));
  }
  // The lines sent to gdb so far (those holding `part` when one is given).
  std::size_t SentLines(const std::string& part = "") const {
    std::size_t n = 0;
    for (const MiLine& l : ReadMiLog(MiLog())) n += l.direction == '>' && l.text.find(part) != std::string::npos;
    return n;
  }
  // The watch row of pattern_step read as the watch window reads it.
  int ReadPatternStep(DbgWatchValue* v) {
    *v = DbgWatchValue{};
    v->expression = "pattern_step";
    v->radix = 10;
    return session->Record()->DbgControl(kDbgCtlWatchEval, reinterpret_cast<intptr_t>(v), 0);
  }
  // The row read again once the held process went on: gdb was never taken
  // for silent, so the row is not refused. It is answered, or "not answered
  // yet" when gdb did not answer within the read's slice (a busy machine),
  // and then read again on the driver's word until it is: pattern_step's 0.
  void ExpectReadAgainAndAnswered(DbgWatchValue* v) {
    const intptr_t first = ReadPatternStep(v);
    EXPECT_TRUE(first == 0 || first == kDbgEvalNotAnsweredYet) << first << ": " << v->text << "\n" << CommandTexts();
    EXPECT_EQ(AnsweredRead([&] { return ReadPatternStep(v); }), 0) << v->text << "\n" << CommandTexts();
    EXPECT_EQ(std::string(v->text), "0");
  }
  void TearDown() override {
    // Whatever the test left stopped is let go before it is ended.
    for (const char* name : {"gdb-multiarch", "qemu-system-arm"})
      for (pid_t p : Children(name)) kill(p, SIGCONT);
    GdbSessionTest::TearDown();
  }
};

TEST_P(GdbTrapTest, EveryWaitEndsWithinItsBoundAndCtrlF5EndsTheSession) {
  const TrapRow& row = GetParam();
  // A program that runs freely stops only at the UART stand-in's accesses,
  // which the driver answers itself: a server stopped during one of those
  // leaves a stop that the stop request then reports. Without the stand-in
  // the stop request is the only one, and meets the stopped server.
  if (row.action == Action::StopRunning) Params("-sim -uart none");
  ASSERT_NO_FATAL_FAILURE(StopAtMainLogged());
  DebugInterface* r = session->Record();
  // The program runs freely when it is stopped.
  if (row.action == Action::StopRunning) {
    ASSERT_NO_FATAL_FAILURE(RunUntilTheEmulatorExecutes());
  }
  if (row.readFirst) Evaluate("pattern_step");
  const std::vector<pid_t> stopped = Children(row.stopped);
  ASSERT_EQ(stopped.size(), 1u);
  ASSERT_EQ(kill(stopped[0], SIGSTOP), 0);
  // Stopped once the system says so ('T' in its stat line).
  ASSERT_TRUE(WaitFor([&] { return StatOf(stopped[0]).state == 'T'; })) << StatOf(stopped[0]).state;

  {
    // The driver's bound ends the wait (its message names it, below); one
    // that never ended would hang here.
    test::HangGuard guard(std::string("a wait on a stopped ") + row.stopped);
    switch (row.action) {
      case Action::Step: session->Step(kDbgStepOver); break;
      case Action::Run: session->Go(); break;
      case Action::StopRunning: session->StopRunning(); break;
    }
  }
  // The request stands on the driver's thread, which says what its bound
  // came to (not on this thread: the window got the request back at once).
  auto shown = [&](const char* text, const char* line) {
    const std::vector<std::string> status = hub.Texts(kNotifyStatusText);
    return *text && PostedTexts().find(text) != std::string::npos &&
           std::find(status.begin(), status.end(), line) != status.end();
  };
  EXPECT_TRUE(WaitFor([&] { return shown(row.said, row.status) || shown(row.saidOtherwise, row.statusOtherwise); }))
      << CommandTexts();
  for (const std::string& line : routed.commandLines) EXPECT_EQ(line.find(" within 3 s"), std::string::npos) << line;
  if (session->TargetExecuting()) {
    // A step that runs on: Esc's stop request gets no answer either. One
    // that waits for the emulator is given up.
    {
      test::HangGuard guard("Esc's stop request to a stopped server");
      session->StopRunning();
    }
    const char* answer = !row.waitsForTheEmulator      ? "the target does not answer the stop request"
                         : row.action == Action::Run ? "the run was given up before it reached gdb"
                                                     : "the step was given up before it reached gdb";
    EXPECT_TRUE(WaitFor([&] { return PostedTexts().find(answer) != std::string::npos; })) << CommandTexts();
  }
  EXPECT_TRUE(WaitFor([&] { return !session->TargetExecuting(); }));

  // Another question to the driver does not wait for a second bound: gdb's
  // silence answers it, and nothing more is sent to gdb. (What gdb's input
  // pipe holds is no measure of that: a gdb that waits for its stopped
  // server may still read what was sent before, late on a busy machine.)
  const std::size_t before = SentLines();
  {
    test::HangGuard guard("another question after a wait that got no answer");
    uint64_t value = 0;
    r->DbgEvalExpression(1, "pattern_step", &value);
    session->Step(kDbgStepOver);
  }
  EXPECT_GT(before, 0u);
  EXPECT_EQ(SentLines(), before) << "a question was sent to a gdb that does not answer";
  if (row.waitsForTheEmulator) {
    // gdb was never left without an answer: the step waits as the first
    // request did, and Esc gives it up (the session ends only with the
    // target standing, as with a run).
    const std::size_t steps = row.action == Action::Step ? 2 : 1;
    EXPECT_TRUE(WaitFor([&] { return Occurrences(PostedTexts(), kStepWaits) == steps; })) << CommandTexts();
    session->StopRunning();
    EXPECT_TRUE(WaitFor([&] { return !session->TargetExecuting(); }));
  } else {
    // The step refused for it says why, naming what does not answer.
    EXPECT_TRUE(std::string(row.stopped) == "gdb-multiarch"
                    ? Said("*** Error: gdb is stopped and did not answer the last command: nothing more is sent to it "
                           "until it answers again (Ctrl+F5 ends the session)")
                    : Said("*** Error: the target did not answer the last command: nothing more is sent to it until "
                           "it stops or gdb answers again (Ctrl+F5 ends the session)"))
        << CommandTexts();
  }

  // Ctrl+F5 ends the session, with gdb and qemu.
  {
    test::HangGuard guard("Ctrl+F5 with a stopped server");
    session->OnDebugStartStop();
  }
  EXPECT_FALSE(session->SessionActive());
  EXPECT_TRUE(WaitFor([] { return Children("gdb-multiarch").empty() && Children("qemu-system-arm").empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Rows, GdbTrapTest, ::testing::ValuesIn(kTrapRows),
                         [](const ::testing::TestParamInfo<TrapRow>& info) { return info.param.name; });

// ---------------------------------------------------------------- the held process goes on

// The same waits, and then the held process goes on (SIGCONT): gdb takes up
// what it was sent, or answers what it was asked, and the session takes
// steps, runs and stop requests again without Ctrl+F5.
class GdbTrapRecoveryTest : public GdbTrapTest {};

// What the driver says of a run or step asked while the target counts as
// not answering.
constexpr const char* kRefused = "did not answer the last command";

TEST_P(GdbTrapRecoveryTest, AfterTheHeldProcessGoesOnTheSessionStepsAndRunsAgain) {
  const TrapRow& row = GetParam();
  if (row.action == Action::StopRunning) Params("-sim -uart none");
  // What went to gdb and came back, told when a wait below fails.
  const std::string log = dir.path() + "/mi.log";
  setenv(gdb::GdbConnection::kMiLogVariable, log.c_str(), 1);
  StopAtMain();
  unsetenv(gdb::GdbConnection::kMiLogVariable);
  if (HasFatalFailure()) return;
  const auto miTail = [&] {
    const std::vector<MiLine> lines = ReadMiLog(log);
    std::string out = "\nthe MI log's last lines:\n";
    for (std::size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
      out += std::string(1, lines[i].direction) + " " + lines[i].text.substr(0, 200) + "\n";
    return out;
  };
  DebugInterface* r = session->Record();
  if (row.action == Action::StopRunning) {
    // The run starts with gdb's step over main's breakpoint: qemu may be
    // held inside it, and drops the stop requests it reads once the step
    // has ended; the driver sends them again when qemu answers.
    session->Go();
  }
  if (row.readFirst) Evaluate("pattern_step");
  const std::vector<pid_t> held = Children(row.stopped);
  ASSERT_EQ(held.size(), 1u);
  ASSERT_EQ(kill(held[0], SIGSTOP), 0);
  ASSERT_TRUE(WaitFor([&] { return StatOf(held[0]).state == 'T'; }));
  {
    test::HangGuard guard(std::string("a wait on a stopped ") + row.stopped);
    switch (row.action) {
      case Action::Step: session->Step(kDbgStepOver); break;
      case Action::Run: session->Go(); break;
      case Action::StopRunning: session->StopRunning(); break;
    }
    if (session->TargetExecuting()) session->StopRunning();
  }
  // The requests stand on the driver's thread until their bounds end.
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting(); })) << CommandTexts() << miTail();

  const int stopsBefore = host.stopsPosted;
  const std::size_t said = CommandTexts().size();
  ASSERT_EQ(kill(held[0], SIGCONT), 0);
  // gdb goes on with what it holds: the step's or the stop request's stop
  // comes, the run runs, or gdb says that it answers again. A step that
  // waited for the emulator was given up by Esc: gdb holds nothing of it.
  if (!row.waitsForTheEmulator) {
    ASSERT_TRUE(WaitFor([&] {
      return host.stopsPosted > stopsBefore || session->TargetExecuting() ||
             CommandTexts().find("gdb answers again", said) != std::string::npos;
    })) << CommandTexts().substr(said) << miTail();
  }
  // The run gdb took late goes on once gdb answers again ("goes on (Esc
  // stops it)"), maybe after the words that gdb answers: such a run is
  // stopped as the user stops it, once it runs.
  bool lateRunStopped = false;
  const auto standing = [&] {
    if (!lateRunStopped && session->TargetExecuting() &&
        CommandTexts().find("goes on (Esc stops it)", said) != std::string::npos) {
      lateRunStopped = true;
      session->StopRunning();
    }
    return !session->TargetExecuting();
  };
  if (session->TargetExecuting()) session->StopRunning();
  ASSERT_TRUE(WaitFor(standing)) << CommandTexts().substr(said) << miTail();

  // F10 steps again (by instruction: without the UART stand-in the program
  // may stand in a loop waiting for the UART, which a line's step never leaves).
  // What gdb took late may still run the target as gdb answers again: F10
  // is given once the target stands, and once more when what stood then
  // was the late command's start.
  // An F10 given while gdb's late answer is still on its way is refused
  // with why ("the target did not answer the last command"), as a user
  // meets it: given again then, once gdb answers again.
  const auto refusals = [&] { return Occurrences(CommandTexts(), kRefused); };
  bool stepped = false;
  for (int tries = 0; tries < 4 && !stepped; ++tries) {
    ASSERT_TRUE(WaitFor(standing)) << CommandTexts().substr(said) << miTail();
    const uint32_t before = r->pc;
    const int stops = host.stopsPosted;
    const std::size_t refused = refusals();
    session->Step(kDbgStepOverInstruction);
    ASSERT_TRUE(WaitFor([&] {
      return (!session->TargetExecuting() && host.stopsPosted > stops) || refusals() > refused;
    })) << CommandTexts().substr(said) << miTail();
    if (refusals() > refused) {
      // gdb takes commands again once it answers again, or once the stop
      // it owed comes (a busy machine makes a stop request's stop come
      // after its bound: the target then stands, and nothing is said of
      // gdb, which was slow, not silent).
      ASSERT_TRUE(WaitFor([&] {
        return CommandTexts().find("gdb answers again", said) != std::string::npos || host.stopsPosted > stops;
      })) << CommandTexts().substr(said) << miTail();
      continue;
    }
    stepped = r->pc != before;
  }
  EXPECT_TRUE(stepped) << CommandTexts().substr(said) << miTail();
  // F5 runs, and the stop request stops the run. On a busy machine the
  // stop may come after the request's bound, which is then said: it comes
  // all the same, and gdb takes questions once it has. Nothing is refused
  // for the held episode (the session took it up again).
  session->Go();
  EXPECT_TRUE(WaitFor([&] { return session->TargetExecuting(); })) << CommandTexts().substr(said) << miTail();
  session->StopRunning();
  EXPECT_TRUE(WaitFor([&] { return !session->TargetExecuting(); }));
  EXPECT_TRUE(WaitFor([&] {
    uint64_t v = 0;
    return r->DbgEvalExpression(1, "2+3", &v) == 0 && v == 5;
  })) << CommandTexts().substr(said) << miTail();
  const std::string after = CommandTexts().substr(said);
  EXPECT_EQ(after.find("did not answer the last command"), std::string::npos) << after;
}

INSTANTIATE_TEST_SUITE_P(Rows, GdbTrapRecoveryTest, ::testing::ValuesIn(kTrapRows),
                         [](const ::testing::TestParamInfo<TrapRow>& info) { return info.param.name; });

// A watch row read while gdb is held: the row says that gdb does not
// answer (not only "????????"), and so does the status line; once gdb goes
// on, the row reads its value again. The window asks a held gdb nothing
// and waits for nothing: the MI log shows only the one question left for
// gdb to answer when it goes on. The window waited a bound for an answer
// that could not come.
TEST_F(GdbTrapTest, AWatchRowReadWhileGdbIsHeldSaysWhyAndAsksItNothing) {
  StopAtMainLogged();
  if (HasFatalFailure()) return;
  pid_t gdb = -1;
  ASSERT_NO_FATAL_FAILURE(HoldChild("gdb-multiarch", &gdb));
  const std::size_t sentBefore = SentLines();
  ASSERT_GT(sentBefore, 0u) << "no MI log";
  DbgWatchValue v{};
  {
    test::HangGuard guard("a watch row read from a held gdb");
    EXPECT_NE(ReadPatternStep(&v), 0);
  }
  EXPECT_NE(std::string(v.text).find("gdb does not answer"), std::string::npos) << v.text;
  // A second refresh, at once: the same words.
  EXPECT_NE(ReadPatternStep(&v), 0);
  EXPECT_NE(std::string(v.text).find("gdb does not answer"), std::string::npos) << v.text;
  const std::vector<std::string> status = hub.Texts(kNotifyStatusText);
  EXPECT_NE(std::find(status.begin(), status.end(), "gdb: no answer"), status.end());
  // Only the one question left for gdb to answer when it goes on.
  EXPECT_EQ(SentLines(), sentBefore + 1) << "the window asked a held gdb";
  EXPECT_EQ(SentLines(gdb::GdbConnection::kHeldProbe), 1u);
  const int readsAgain = host.readsAgainPosted;
  ASSERT_NO_FATAL_FAILURE(LetGo(gdb));
  // The row said it is read when gdb answers again: the windows are told.
  EXPECT_TRUE(WaitFor([&] { return host.readsAgainPosted > readsAgain; })) << CommandTexts();
  EXPECT_TRUE(WaitFor([&] { return ReadPatternStep(&v) == 0 && std::string(v.text) == "0"; }))
      << v.text << "\n" << CommandTexts();
}

// The emulator held while the target stands: gdb itself answers, but
// whatever reads the target would wait for the emulator. The window asks
// gdb nothing meanwhile and says why at once; once the emulator goes on,
// the row is read again with no silence left behind.
TEST_F(GdbTrapTest, AWatchRowReadWhileTheEmulatorIsHeldSaysWhyAndAsksGdbNothing) {
  StopAtMainLogged();
  if (HasFatalFailure()) return;
  pid_t qemu = -1;
  ASSERT_NO_FATAL_FAILURE(HoldChild("qemu-system-arm", &qemu));
  const std::size_t sentBefore = SentLines();
  ASSERT_GT(sentBefore, 0u) << "no MI log";
  DbgWatchValue v{};
  for (int round = 0; round < 2; ++round) {
    test::HangGuard guard("a watch row read while the emulator is held");
    EXPECT_NE(ReadPatternStep(&v), 0);
    EXPECT_NE(std::string(v.text).find("the emulator is stopped"), std::string::npos) << v.text;
  }
  // The driver's look at the emulator, every 50 ms, tells the status line.
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<std::string> status = hub.Texts(kNotifyStatusText);
    return std::find(status.begin(), status.end(), "Emulator: stopped") != status.end();
  }));
  EXPECT_EQ(SentLines(), sentBefore) << "the window asked gdb while the emulator was held";
  const int readsAgain = host.readsAgainPosted;
  ASSERT_NO_FATAL_FAILURE(LetGo(qemu));
  // The row said it is read when the emulator goes on: the windows are told.
  EXPECT_TRUE(WaitFor([&] { return host.readsAgainPosted > readsAgain; }));
  // The first read after it: gdb was never taken for silent.
  ExpectReadAgainAndAnswered(&v);
  // Held again, the status line no longer says that it goes on.
  ASSERT_NO_FATAL_FAILURE(HoldChild("qemu-system-arm", &qemu));
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<std::string> now = hub.Texts(kNotifyStatusText);
    return !now.empty() && now.back() == "Emulator: stopped";
  })) << hub.Texts(kNotifyStatusText).back();
}

// What the window asks of a target standing while the emulator is held is
// not sent, and the command page says so, naming what was not sent.
TEST_F(GdbTrapTest, WhatIsNotSentWhileTheEmulatorIsHeldIsSaid) {
  DbgBreakpointRecord* row = nullptr;
  StopWithABreakpointRow(&row);
  if (HasFatalFailure()) return;
  DebugInterface* r = session->Record();
  ASSERT_EQ(r->DbgFindSource(row->address), 0);
  const uint32_t line = r->srcLine;
  pid_t qemu = -1;
  ASSERT_NO_FATAL_FAILURE(HoldChild("qemu-system-arm", &qemu));
  const std::string held = "the emulator is stopped: gdb is asked nothing until it goes on: ";
  const struct {
    const char* name;
    std::function<int()> ask;
    std::string said;
  } rows[] = {
      {"typed print", [&] { return int(r->DbgExecCommand("print pattern_step", 18)); },
       "*** error: " + held + "the command was not sent"},
      {"Locals edit", [&] { return int(r->DbgAssign("pattern_step = 5", -1)); },
       "*** error: " + held + "the write was not sent"},
      {"Reset CPU", [&] { return int(r->DbgResetCpu(0)); }, "*** error: Reset: " + held + "the reset was not sent"},
  };
  for (const auto& row : rows) {
    test::HangGuard guard(std::string(row.name) + " while the emulator is held");
    EXPECT_NE(row.ask(), 0) << row.name;
    EXPECT_TRUE(Said(row.said)) << row.name << "\n" << CommandTexts();
  }
  EXPECT_FALSE(Said("*** error: \n")) << CommandTexts();
  EXPECT_FALSE(Said("did not allow")) << CommandTexts();
  // The Debug menu's Kill All and Disable All Breakpoints are said as well.
  const std::string change = "*** error: " + held + "the breakpoint change was not sent";
  for (const int32_t all : {kDbgBpListKillAll, kDbgBpListDisableAll}) {
    const std::size_t before = Occurrences(CommandTexts(), change);
    r->DbgBreakpointList(all, 0, 0, nullptr);
    EXPECT_EQ(Occurrences(CommandTexts(), change), before + 1) << all << "\n" << CommandTexts();
  }
  // The Breakpoints dialog's Kill All: the breakpoint and its row stay,
  // the row with its line.
  r->DbgBreakpointList(kDbgBpListKill, 0, 0, row);
  EXPECT_TRUE(Said("*** error: " + held + "the breakpoint change was not sent")) << CommandTexts();
  EXPECT_EQ(reinterpret_cast<DbgBreakpointRecord*>(r->DbgBreakpointList(kDbgBpListHead, 0, 0, nullptr)), row);
  r->srcLine = 0;
  ASSERT_EQ(r->DbgFindSource(row->address), 0);
  EXPECT_EQ(r->srcLine, line);
  r->DbgBreakpointList(kDbgBpListClose, 0, 0, nullptr);
}

// The same with gdb itself held (a typed command is refused at once, seeing
// gdb stopped): each refusal names gdb, none says that the target runs or
// nothing.
TEST_F(GdbTrapTest, WhatIsNotSentWhileGdbIsHeldIsSaid) {
  DbgBreakpointRecord* row = nullptr;
  StopWithABreakpointRow(&row);
  if (HasFatalFailure()) return;
  DebugInterface* r = session->Record();
  const uint32_t at = row->address;
  r->DbgBreakpointList(kDbgBpListClose, 0, 0, nullptr);
  pid_t gdb = -1;
  ASSERT_NO_FATAL_FAILURE(HoldChild("gdb-multiarch", &gdb));
  {
    test::HangGuard guard("a typed print while gdb is held");
    EXPECT_NE(r->DbgExecCommand("print pattern_step", 18), 0);
  }
  const std::string mute = "gdb does not answer: ";
  const struct {
    const char* name;
    std::function<bool()> refused;
    std::string said;
  } rows[] = {
      {"typed BS", [&] { return r->DbgExecCommand("BS LED.c:20", 11) != 0; },
       "*** error: BS: no answer from gdb"},
      {"margin toggle", [&] { return r->DbgBreakpoint(at, 3) == uint32_t(-1); },
       "*** error: " + mute + "the breakpoint change was not sent to it"},
      {"Locals edit", [&] { return r->DbgAssign("pattern_step = 5", -1) != 0; },
       "*** error: " + mute + "the write was not sent to it"},
      {"Reset CPU", [&] { return r->DbgResetCpu(0) != 0; },
       "*** error: Reset: gdb is stopped; nothing is sent to it until it goes on"},
  };
  for (const auto& row : rows) {
    test::HangGuard guard(std::string(row.name) + " while gdb is held");
    const std::size_t before = Occurrences(CommandTexts(), row.said);
    EXPECT_TRUE(row.refused()) << row.name;
    EXPECT_EQ(Occurrences(CommandTexts(), row.said), before + 1) << row.name << "\n" << CommandTexts();
  }
  const std::string change = "*** error: " + mute + "the breakpoint change was not sent to it";
  const std::size_t before = Occurrences(CommandTexts(), change);
  r->DbgBreakpointList(kDbgBpListKillAll, 0, 0, nullptr);
  EXPECT_EQ(Occurrences(CommandTexts(), change), before + 1) << CommandTexts();
  EXPECT_FALSE(Said("*** error: \n")) << CommandTexts();
  EXPECT_FALSE(Said("the target runs")) << CommandTexts();
  EXPECT_FALSE(Said("did not allow")) << CommandTexts();
  ASSERT_NO_FATAL_FAILURE(LetGo(gdb));
}

// Esc while the program runs and gdb is held: the emulator stops the
// machine at once, but gdb reads the stop request only when it goes on.
// The command page says that the request waits for gdb (not that it did
// not stop the target), and once gdb goes on the target stands.
TEST_F(GdbTrapTest, EscWhileGdbIsHeldSaysTheRequestWaitsForGdb) {
  Params("-sim -uart none");
  StopAtMainLogged();
  if (HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(RunUntilTheEmulatorExecutes());
  pid_t gdb = -1;
  ASSERT_NO_FATAL_FAILURE(HoldChild("gdb-multiarch", &gdb));
  {
    test::HangGuard guard("Esc while gdb is held");
    session->StopRunning();
  }
  ASSERT_TRUE(WaitFor([&] { return Said("the stop request waits for gdb"); })) << CommandTexts();
  ASSERT_NO_FATAL_FAILURE(LetGo(gdb));
  // Whether the driver or gdb itself tells the stop depends on which of
  // them reads first once gdb goes on: the target stands either way.
  EXPECT_TRUE(WaitFor([&] { return !session->TargetExecuting(); })) << CommandTexts();
  EXPECT_FALSE(Said("did not stop it")) << CommandTexts();
}

// F10 while the emulator is held: the step is not sent to gdb (whose
// packets a held emulator would answer late, each taken for a later one's
// answer, and the step ended where it began by a stop nobody asked for).
// It waits, the window told why at once, and goes to gdb once the emulator
// goes on: it then ends on the next line like any step. Esc gives up a
// step that waits, and nothing reaches gdb for it.
class GdbHeldStepTest : public GdbTrapTest {
 protected:
  void StepWhileHeld(pid_t* qemu) {
    ASSERT_NO_FATAL_FAILURE(StopAtMainLogged());
    at = session->Record()->pc;
    stops = host.stopsPosted;
    steps = SentLines("-exec-next");
    ASSERT_NO_FATAL_FAILURE(HoldChild("qemu-system-arm", qemu));
    {
      test::HangGuard guard("F10 while the emulator is held");
      session->Step(kDbgStepOver);
    }
    ASSERT_TRUE(WaitFor([&] { return Said(kStepWaits); })) << CommandTexts();
    // The driver's look at the emulator, every 50 ms, tells the status line.
    EXPECT_TRUE(WaitFor([&] {
      const std::vector<std::string> status = hub.Texts(kNotifyStatusText);
      return std::find(status.begin(), status.end(), "Emulator: stopped") != status.end();
    }));
    EXPECT_TRUE(session->TargetExecuting()) << "the step that waits is under way for the window";
    EXPECT_EQ(SentLines("-exec-next"), steps) << "the step reached gdb while the emulator was held";
  }
  // No stop of anybody's asking on the command page.
  void ExpectNoStrayStop() {
    const std::string texts = CommandTexts();
    EXPECT_EQ(texts.find("SIGINT"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("the program stopped (signal-received)"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("the target runs on"), std::string::npos) << texts;
  }
  uint32_t at = 0;
  int stops = 0;
  std::size_t steps = 0;
};

TEST_F(GdbHeldStepTest, AStepAskedWhileTheEmulatorIsHeldIsSentWhenItGoesOnAndEndsOnTheNextLine) {
  pid_t qemu = -1;
  ASSERT_NO_FATAL_FAILURE(StepWhileHeld(&qemu));
  EXPECT_EQ(host.stopsPosted, stops);
  ASSERT_NO_FATAL_FAILURE(LetGo(qemu));
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting() && host.stopsPosted > stops; }))
      << CommandTexts();
  EXPECT_EQ(host.stopsPosted, stops + 1) << CommandTexts();
  EXPECT_NE(session->Record()->pc, at) << "the step ended where it began\n" << CommandTexts();
  EXPECT_TRUE(Said("the emulator goes on: the step is sent")) << CommandTexts();
  EXPECT_EQ(SentLines("-exec-next"), steps + 1);
  ExpectNoStrayStop();
  // And F10 steps on from there.
  const uint32_t second = session->Record()->pc;
  const int stopsThen = host.stopsPosted;
  session->Step(kDbgStepOver);
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting() && host.stopsPosted > stopsThen; }))
      << CommandTexts();
  EXPECT_NE(session->Record()->pc, second) << CommandTexts();
  ExpectNoStrayStop();
}

// The command page's run to a place ("G, LED_Init") the same as F5; a G line
// of an Include file, which runs on the window's thread, is refused at once
// instead of waiting there.
TEST_F(GdbHeldStepTest, ATypedRunWaitsForTheEmulatorAndAnIncludedOneIsRefusedAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StopAtMainLogged());
  DebugInterface* r = session->Record();
  const uint32_t ledInit = Evaluate("&LED_Init");
  const std::size_t runs = SentLines("-exec-continue");
  pid_t qemu = -1;
  ASSERT_NO_FATAL_FAILURE(HoldChild("qemu-system-arm", &qemu));
  const std::string ini = dir.path() + "/run.ini";
  std::ofstream(ini) << "G, LED_Init\r\n";
  {
    test::HangGuard guard("an Include file's G while the emulator is held");
    const std::string include = "Include \"" + ini + "\"";
    r->DbgExecCommand(include.c_str(), int32_t(include.size()));
  }
  EXPECT_TRUE(Said("G: the emulator is stopped: gdb is asked nothing until it goes on")) << CommandTexts();
  EXPECT_FALSE(session->TargetExecuting());
  const int stops = host.stopsPosted;
  {
    test::HangGuard guard("a typed G while the emulator is held");
    ASSERT_EQ(r->DbgExecCommand("G, LED_Init", 11), 0) << CommandTexts();
  }
  ASSERT_TRUE(WaitFor([&] { return Said("the emulator is stopped: the run is sent to gdb when it goes on"); }))
      << CommandTexts();
  EXPECT_EQ(SentLines("-exec-continue"), runs) << "the run reached gdb while the emulator was held";
  ASSERT_NO_FATAL_FAILURE(LetGo(qemu));
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting() && host.stopsPosted > stops; })) << CommandTexts();
  EXPECT_TRUE(r->pc >= ledInit && r->pc < ledInit + 32) << std::hex << r->pc << " " << ledInit;
  ExpectNoStrayStop();
}

TEST_F(GdbHeldStepTest, EscGivesUpAStepThatWaitsForTheEmulatorAndNothingReachesGdb) {
  pid_t qemu = -1;
  ASSERT_NO_FATAL_FAILURE(StepWhileHeld(&qemu));
  {
    test::HangGuard guard("Esc of a step that waits for the emulator");
    session->StopRunning();
  }
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting(); })) << CommandTexts();
  EXPECT_TRUE(WaitFor([&] { return Said("the step was given up before it reached gdb"); })) << CommandTexts();
  ASSERT_NO_FATAL_FAILURE(LetGo(qemu));
  // The target stands where it stood, and the next F10 steps from there.
  EXPECT_EQ(session->Record()->pc, at);
  const int stopsThen = host.stopsPosted;
  session->Step(kDbgStepOver);
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting() && host.stopsPosted > stopsThen; }))
      << CommandTexts();
  EXPECT_NE(session->Record()->pc, at) << CommandTexts();
  EXPECT_EQ(SentLines("-exec-next"), steps + 1);
  ExpectNoStrayStop();
}

// A breakpoint toggled while the program runs and the emulator or gdb is
// held: the driver would have to stop the target first, which neither can
// do then. The toggle is refused at once, no interrupt goes to gdb, and
// once the held process goes on the same toggle is made.
class GdbHeldToggleTest : public GdbTrapTest {
 protected:
  void ToggleWhileHeld(const std::string& heldName);
};

void GdbHeldToggleTest::ToggleWhileHeld(const std::string& heldName) {
  Params("-sim -uart none");
  StopAtMainLogged();
  if (HasFatalFailure()) return;
  DebugInterface* r = session->Record();
  // main's first line: the program never comes back to it.
  const uint32_t at = r->pc;
  const bool set = r->DbgBreakpoint(at, 1) != 0;
  ASSERT_NO_FATAL_FAILURE(RunUntilTheEmulatorExecutes());
  pid_t held = -1;
  ASSERT_NO_FATAL_FAILURE(HoldChild(heldName.c_str(), &held));
  const std::size_t before = SentLines("-exec-interrupt");
  {
    test::HangGuard guard("a breakpoint toggled while " + heldName + " is held");
    EXPECT_EQ(r->DbgBreakpoint(at, 3), uint32_t(-1)) << CommandTexts();
  }
  EXPECT_EQ(r->DbgBreakpoint(at, 1) != 0, set);
  EXPECT_TRUE(Said("the breakpoint change was not sent")) << CommandTexts();
  EXPECT_EQ(SentLines("-exec-interrupt"), before) << "the driver asked to stop a target whose " << heldName
                                                  << " is held";
  ASSERT_NO_FATAL_FAILURE(LetGo(held));
  EXPECT_NE(r->DbgBreakpoint(at, 3), uint32_t(-1)) << CommandTexts();
  EXPECT_EQ(r->DbgBreakpoint(at, 1) != 0, !set) << CommandTexts();
  EXPECT_TRUE(session->TargetExecuting()) << CommandTexts();
}

TEST_F(GdbHeldToggleTest, ABreakpointToggledWhileTheProgramRunsAndTheEmulatorIsHeldIsRefusedAtOnce) {
  ToggleWhileHeld("qemu-system-arm");
}
TEST_F(GdbHeldToggleTest, ABreakpointToggledWhileTheProgramRunsAndGdbIsHeldIsRefusedAtOnce) {
  ToggleWhileHeld("gdb-multiarch");
}

// A GDB server of the user's on this machine (here an emulator the test
// starts itself, reached as "-remote 127.0.0.1:port"), ended with the case.
class UsersServerTest : public GdbTrapTest {
 protected:
  void TearDown() override {
    if (server > 0) {
      // Ended as a user ends it (the emulator quits on SIGTERM).
      kill(server, SIGCONT);
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    GdbTrapTest::TearDown();
  }
  // Starts the server and waits until it listens; sets `port`.
  void StartServer() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    close(probe);
    const std::string loader = "loader,file=" + ExampleFolder() + "/Obj/Blinky.elf,cpu-num=0";
    const std::string listen = "tcp:127.0.0.1:" + std::to_string(port);
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
      execlp("qemu-system-arm", "qemu-system-arm", "-M", "none", "-cpu", "arm926", "-m", "4096M", "-device",
             loader.c_str(), "-S", "-gdb", listen.c_str(), "-display", "none", "-monitor", "none", "-serial",
             "none", "-nodefaults", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Listening once the system lists the port in state 0A.
    char hexPort[8];
    std::snprintf(hexPort, sizeof hexPort, ":%04X", port);
    ASSERT_TRUE(WaitFor([&] {
      std::ifstream tcp("/proc/net/tcp");
      std::string line;
      while (std::getline(tcp, line))
        if (line.find(std::string("0100007F") + hexPort + " 00000000:0000 0A") != std::string::npos) return true;
      return false;
    })) << "the server does not listen";
  }
  void Hold() {
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    ASSERT_TRUE(WaitFor([&] { return StatOf(server).state == 'T'; }));
  }
  pid_t server = -1;
  int port = 0;
};

// The user holds the server during the session (Ctrl+Z in its terminal):
// the driver found the server's process behind gdb's connection and treats
// it as its own emulator held: the window asks gdb nothing meanwhile, says
// why at once, and reads again once it goes on.
TEST_F(UsersServerTest, HeldDuringTheSessionItIsSeenAsTheEmulatorIs) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  setenv(gdb::GdbConnection::kMiLogVariable, MiLog().c_str(), 1);
  Params("-remote 127.0.0.1:" + std::to_string(port) + " -uart none");
  session->StartDebugger();
  unsetenv(gdb::GdbConnection::kMiLogVariable);
  ASSERT_TRUE(session->SessionActive()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
  DebugInterface* r = session->Record();
  ASSERT_EQ(r->DbgExecCommand("BS main", 7), 0) << CommandTexts();
  session->Go();
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting(); })) << CommandTexts();
  ASSERT_NO_FATAL_FAILURE(Hold());
  const std::size_t sentBefore = SentLines();
  DbgWatchValue v{};
  {
    test::HangGuard guard("a watch row read while the user's server is held");
    EXPECT_NE(ReadPatternStep(&v), 0);
  }
  EXPECT_EQ(std::string(v.text), "the GDB server 'qemu-system-arm' is stopped; the row is read when it goes on");
  const std::vector<std::string> status = hub.Texts(kNotifyStatusText);
  EXPECT_NE(std::find(status.begin(), status.end(), "GDB server: stopped"), status.end());
  EXPECT_EQ(SentLines(), sentBefore) << "the window asked gdb while its server was held";
  const int readsAgain = host.readsAgainPosted;
  ASSERT_NO_FATAL_FAILURE(LetGo(server));
  EXPECT_TRUE(WaitFor([&] { return host.readsAgainPosted > readsAgain; }));
  ExpectReadAgainAndAnswered(&v);
}

// Held before the session starts: the start says so at once, naming the
// server, instead of waiting for the connection's time and calling the
// server silent.
TEST_F(UsersServerTest, HeldBeforeTheStartItIsSaidAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Hold());
  Params("-remote localhost:" + std::to_string(port) + " -uart none");
  {
    test::HangGuard guard("a start against a held server");
    session->StartDebugger();
  }
  EXPECT_FALSE(session->SessionActive());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_NE(dialogs.boxes[0].text.find("GDB server at localhost:" + std::to_string(port) +
                                       " ('qemu-system-arm') is stopped by a signal"),
            std::string::npos)
      << dialogs.boxes[0].text;
  EXPECT_TRUE(Children("gdb-multiarch").empty());
}

// A GDB server that hangs without being held: a relay between gdb and the
// user's server that passes nothing on while it hangs, as a board's server
// that stops answering does. Its process runs on, so nothing on this
// machine shows the hang: the driver learns it only from gdb's silence.
class HangingRelay {
 public:
  explicit HangingRelay(int serverPort) : m_serverPort(serverPort) {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(m_listen, 1) == 0 &&
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~HangingRelay() {
    m_end = true;
    m_thread.join();
    close(m_listen);
  }
  int Port() const { return m_port; }
  void Hang(bool hung) { m_hung = hung; }
  // The connections gdb made to the server through the relay so far.
  int Connections() const { return m_connections; }
  // The packets passed on so far, each way.
  std::string Log() {
    std::lock_guard<std::mutex> lock(m_logMutex);
    return m_log;
  }

 private:
  void Run() {
    int gdb = -1, server = -1;
    while (!m_end) {
      // The interval only bounds how soon a hang or the end is seen.
      pollfd p[2] = {{m_listen, POLLIN, 0}, {-1, POLLIN, 0}};
      nfds_t n = 1;
      if (gdb >= 0) {
        p[0].fd = m_hung ? -1 : gdb;
        p[1].fd = m_hung ? -1 : server;
        n = 2;
      }
      if (poll(p, n, 20) <= 0) continue;
      if (gdb < 0) {
        gdb = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        server = ConnectToServer();
        ++m_connections;
        continue;
      }
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        const ssize_t got = read(p[i].fd, buffer, sizeof buffer);
        if (got > 0) {
          // What passed, told when a case fails.
          std::lock_guard<std::mutex> lock(m_logMutex);
          m_log += std::string(i == 0 ? "> " : "< ") + std::string(buffer, std::size_t(got)) + "\n";
        }
        if (got <= 0 || !WriteAll(i == 0 ? server : gdb, buffer, std::size_t(got))) {
          // gdb disconnected: the next connection is relayed alike.
          close(gdb);
          close(server);
          gdb = server = -1;
          break;
        }
      }
    }
    if (gdb >= 0) close(gdb);
    if (server >= 0) close(server);
  }
  int ConnectToServer() const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(m_serverPort));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  static bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
      const ssize_t put = write(fd, p, n);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      p += put;
      n -= std::size_t(put);
    }
    return true;
  }
  const int m_serverPort;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_hung{false};
  std::atomic<bool> m_end{false};
  std::atomic<int> m_connections{0};
  std::mutex m_logMutex;
  std::string m_log;
  std::thread m_thread;
};

// F5 with the user's server hung (not held: nothing shows it but gdb's
// silence, so the run goes to gdb): the run's bound says that the target
// does not answer. Once the server answers again it takes the run late,
// and the copies of the run's packet gdb sent meanwhile come back as stops
// nobody asked for: the run goes on through them to the breakpoint it runs
// to, and the next runs run until Esc (no "SIGINT" of an Esc nobody
// pressed cuts one at once).
TEST_F(UsersServerTest, ARunTheHungServerTakesLateGoesOnAndCutsNoLaterRun) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  HangingRelay relay(port);
  ASSERT_NE(relay.Port(), 0);
  Params("-remote localhost:" + std::to_string(relay.Port()) + " -uart none");
  ASSERT_NO_FATAL_FAILURE(StopAtMainLogged());
  DebugInterface* r = session->Record();
  // Met before the program waits for its UART (which nothing here answers).
  ASSERT_EQ(r->DbgExecCommand("BS LED_Init", 11), 0) << CommandTexts();
  const uint32_t ledInit = Evaluate("&LED_Init");
  relay.Hang(true);
  const int stops = host.stopsPosted;
  {
    test::HangGuard guard("F5 on a hung server");
    session->Go();
  }
  ASSERT_TRUE(WaitFor([&] { return PostedTexts().find("the target does not answer") != std::string::npos; }))
      << CommandTexts();
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting() && host.stopsPosted > stops; })) << CommandTexts();
  const int standing = host.stopsPosted;
  const std::size_t said = CommandTexts().size();
  relay.Hang(false);
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting() && host.stopsPosted > standing; }))
      << CommandTexts().substr(said) << MiLogText();
  EXPECT_TRUE(r->pc >= ledInit && r->pc < ledInit + 32) << std::hex << r->pc << " " << ledInit;
  EXPECT_EQ(CommandTexts().find("SIGINT", said), std::string::npos) << CommandTexts().substr(said);
  // A copy's answer can come after the run's end (a stop the server
  // reports as it takes an acknowledgement while it runs), which gdb would
  // take for the next run's stop: the link was made again at the stop,
  // and the user told so.
  EXPECT_TRUE(WaitFor([&] { return relay.Connections() >= 2; })) << CommandTexts().substr(said) << MiLogText();
  EXPECT_TRUE(WaitFor([&] { return CommandTexts().find("it is connected to", said) != std::string::npos; }))
      << CommandTexts().substr(said);
  // The next runs run: the server spends time on the program with no stop
  // between, until Esc stops it.
  for (int run = 0; run < 2; ++run) {
    const int before = host.stopsPosted;
    const uint64_t ticks = StatOf(server).ticks;
    session->Go();
    ASSERT_TRUE(WaitFor([&] { return StatOf(server).ticks >= ticks + 10 || !session->TargetExecuting(); }))
        << CommandTexts().substr(said) << MiLogText() << relay.Log();
    EXPECT_TRUE(session->TargetExecuting()) << "run " << run << " was cut at once\n" << CommandTexts().substr(said);
    EXPECT_EQ(host.stopsPosted, before) << "run " << run << "\n" << CommandTexts().substr(said) << MiLogText() << relay.Log();
    session->StopRunning();
    ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting(); })) << CommandTexts().substr(said);
  }
}

// ---------------------------------------------------------------- a typed call that runs on

// A typed call that runs the target for longer than the driver waits for
// gdb's answer: the target counts as running, Esc stops it, and gdb takes
// questions again; a typed "continue" after it runs, and Esc stops that too.
TEST_F(GdbSessionTest, ATypedCallThatRunsOnIsStoppedByEsc) {
  ASSERT_NO_FATAL_FAILURE(StopAtMain());
  DebugInterface* r = session->Record();
  // The timer is not started yet: the delay never ends.
  const std::string typed = "print Timer_Delay(0xFFFFFFFF)";
  {
    test::HangGuard guard("a typed call that runs on");
    r->DbgExecCommand(typed.c_str(), int32_t(typed.size()));
  }
  EXPECT_TRUE(session->TargetExecuting()) << CommandTexts();
  EXPECT_TRUE(Said("*** the command did not end within 3 s: gdb runs on with it (Esc stops it)")) << CommandTexts();
  {
    test::HangGuard guard("Esc during a typed call");
    session->StopRunning();
  }
  EXPECT_TRUE(WaitFor([&] { return !session->TargetExecuting(); }));
  EXPECT_FALSE(Said("does not answer the stop request")) << CommandTexts();
  EXPECT_EQ(Evaluate("2+3"), 5u) << CommandTexts();
  // A typed "continue" goes on from where the call was stopped: the target
  // runs, and Esc stops it as it stops F5.
  const std::size_t said = CommandTexts().size();
  {
    test::HangGuard guard("a typed continue after a stopped call");
    r->DbgExecCommand("continue", 8);
  }
  EXPECT_TRUE(WaitFor([&] { return session->TargetExecuting(); })) << CommandTexts().substr(said);
  {
    test::HangGuard guard("Esc during a typed continue");
    session->StopRunning();
  }
  EXPECT_TRUE(WaitFor([&] { return !session->TargetExecuting(); })) << CommandTexts().substr(said);
  EXPECT_FALSE(Said("does not answer the stop request")) << CommandTexts();
  EXPECT_EQ(Evaluate("2+3"), 5u) << CommandTexts();
}

// ---------------------------------------------------------------- stop requests during serial output

// What the program sent to serial window 1 so far.
std::size_t SerialCount(const RecordingHub& hub) {
  std::size_t n = 0;
  for (const RecordingHub::Entry& e : hub.Entries())
    if (e.code == kNotifySerialOutput3 && ((uint32_t(e.arg) >> 24) & 0xFF) == 0) ++n;
  return n;
}

// The stop texts on the command page: gdb's of its own stops, the
// driver's of a stop request that met one of its own (the UART stand-in's).
int StopTexts(const std::string& text) {
  return int(Occurrences(text, "Program received signal SIGINT") + Occurrences(text, "Program stopped."));
}

// The example writes its serial output through the UART stand-in: much of
// its time it stands in the driver's own stops. Esc, after a random share
// of the output, lands now in a run, now in such a stop; each time the
// target stops once, with one stop text, and the next F5 runs (a stop
// request left under way would stop it at once).
TEST_F(GdbSessionTest, EscDuringSerialOutputStopsOnceAndF5RunsOn) {
  session->StartDebugger();
  ASSERT_TRUE(session->SessionActive()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
  std::mt19937 random(90);
  constexpr int kRounds = 40;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::size_t said = CommandTexts().size();
    const std::size_t sent = SerialCount(hub);
    const std::size_t more = 1 + random() % 24;
    session->Go();
    // The run goes on until the program sent more: a stop before that is
    // one nobody asked for.
    ASSERT_TRUE(WaitFor([&] { return SerialCount(hub) >= sent + more || StopTexts(CommandTexts().substr(said)) > 0; }));
    ASSERT_GE(SerialCount(hub), sent + more) << CommandTexts().substr(said);
    ASSERT_EQ(StopTexts(CommandTexts().substr(said)), 0) << CommandTexts().substr(said);
    ASSERT_TRUE(WaitFor([&] { return session->TargetExecuting(); })) << CommandTexts().substr(said);
    {
      test::HangGuard guard("Esc during serial output");
      session->StopRunning();
    }
    ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting(); })) << CommandTexts().substr(said);
    ASSERT_TRUE(WaitFor([&] { return StopTexts(CommandTexts().substr(said)) > 0; })) << CommandTexts().substr(said);
    EXPECT_EQ(CommandTexts().find("stop request"), std::string::npos) << CommandTexts().substr(said);
  }
  // A stop text of a stop nobody asked for would have stopped a later run;
  // the last round's would follow it.
  const std::size_t said = CommandTexts().size();
  const std::size_t sent = SerialCount(hub);
  session->Go();
  ASSERT_TRUE(WaitFor([&] { return SerialCount(hub) >= sent + 8 || StopTexts(CommandTexts().substr(said)) > 0; }));
  EXPECT_GE(SerialCount(hub), sent + 8) << CommandTexts().substr(said);
  ASSERT_TRUE(WaitFor([&] { return session->TargetExecuting(); })) << CommandTexts().substr(said);
  session->StopRunning();
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting(); }));
  EXPECT_TRUE(WaitFor([&] { return StopTexts(CommandTexts()) >= kRounds + 1; }));
  EXPECT_EQ(StopTexts(CommandTexts()), kRounds + 1) << CommandTexts();
}

// Esc met one of the driver's own stops (the UART stand-in's): gdb read the
// stop request with the target stopped already. A typed call that runs on
// after it is still stopped with Esc, and the session keeps its target.
TEST_F(GdbSessionTest, EscOfATypedCallAfterAStopRequestThatMetAUartStop) {
  session->StartDebugger();
  ASSERT_TRUE(session->SessionActive()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
  DebugInterface* r = session->Record();
  bool metUartStop = false;
  for (int round = 1; round <= 50 && !metUartStop; ++round) {
    const std::size_t said = CommandTexts().size();
    const std::size_t sent = SerialCount(hub);
    session->Go();
    ASSERT_TRUE(WaitFor([&] { return SerialCount(hub) > sent || StopTexts(CommandTexts().substr(said)) > 0; }));
    ASSERT_TRUE(WaitFor([&] { return session->TargetExecuting(); })) << CommandTexts().substr(said);
    session->StopRunning();
    ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting(); })) << CommandTexts().substr(said);
    ASSERT_TRUE(WaitFor([&] { return StopTexts(CommandTexts().substr(said)) > 0; })) << CommandTexts().substr(said);
    metUartStop = CommandTexts().find("Program stopped.", said) != std::string::npos;
  }
  ASSERT_TRUE(metUartStop) << CommandTexts();
  // The program's delay never ends: the timer's registers are plain memory.
  const std::size_t said = CommandTexts().size();
  const std::string typed = "print Timer_Delay(0xFFFFFFFF)";
  {
    test::HangGuard guard("a typed call that runs on");
    r->DbgExecCommand(typed.c_str(), int32_t(typed.size()));
  }
  ASSERT_TRUE(session->TargetExecuting()) << CommandTexts().substr(said);
  {
    test::HangGuard guard("Esc during a typed call");
    session->StopRunning();
  }
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting(); })) << CommandTexts().substr(said);
  EXPECT_TRUE(WaitFor([&] { return Said("Program received signal SIGINT"); })) << CommandTexts().substr(said);
  EXPECT_EQ(CommandTexts().find("Disconnected", said), std::string::npos) << CommandTexts().substr(said);
  EXPECT_EQ(CommandTexts().find("stop request", said), std::string::npos) << CommandTexts().substr(said);
  uint64_t pc = 0;
  EXPECT_EQ(r->DbgEvalExpression(1, "$pc", &pc), 0) << CommandTexts().substr(said);
}

// ---------------------------------------------------------------- memory past 4 GB

struct RangeRow {
  const char* name;
  bool write;
  uint64_t address;
  uint32_t count;
  uint32_t done;  // bytes really read or written, as the reply counts them
};

const RangeRow kRangeRows[] = {
    {"WriteRunningPast4GB", true, 0xFFFFFFF0u, 64, 16},
    {"ReadRunningPast4GB", false, 0xFFFFFFF0u, 64, 16},
    {"WriteStartingAt4GB", true, 0x100000000ull, 4, 0},
    {"ReadStartingPast4GB", false, 0x100000004ull, 4, 0},
    {"WriteInsideTheSpace", true, 0x40001000u, 64, 64},
};

class MemoryRangeTest : public GdbSessionTest, public ::testing::WithParamInterface<RangeRow> {};

TEST_P(MemoryRangeTest, ARangePastTheAddressSpaceIsCutAtItsEndAndTheReplySaysHowMuch) {
  const RangeRow& row = GetParam();
  session->StartDebugger();
  ASSERT_TRUE(session->SessionActive()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
  DebugInterface* r = session->Record();
  // The vectors are read as the memory page reads them: again once gdb
  // has answered.
  uint8_t vectors[64] = {}, after[64] = {};
  ASSERT_EQ(AnsweredRead([&] { return r->DbgReadMemory(0, sizeof vectors, vectors); }), 0);

  EventDispatcher dispatcher;
  std::atomic<int32_t> muted{0}, client{-1};
  test::SessionIpcShell shell(*session);
  std::vector<std::string> replies;
  IpcDebugHandlers handlers(dispatcher, shell, IpcDebugState{&muted, &client}, [&](dtc_EventBase& e) {
    if (auto* read = dynamic_cast<dtc_Debug::ReadMemoryReply*>(&e))
      replies.push_back("read " + std::to_string(read->m_Data.bytes.size()));
    else if (auto* written = dynamic_cast<dtc_Debug::WriteMemoryReply*>(&e))
      replies.push_back("written " + std::to_string(written->m_Data.bytes.size()));
    else if (auto* status = dynamic_cast<dtc_Debug::StatusText*>(&e))
      replies.push_back("status " + status->m_strText);
    return true;
  });
  if (row.write) {
    dtc_Debug::WriteMemory request(row.address, DataBlock(std::vector<uint8_t>(row.count, 0xA5)));
    request.m_nSender = 9;
    dispatcher.Deliver(request);
  } else {
    dtc_Debug::ReadMemory request(row.address, row.count);
    request.m_nSender = 9;
    dispatcher.Deliver(request);
  }
  EXPECT_EQ(replies, std::vector<std::string>{(row.write ? "written " : "read ") + std::to_string(row.done)});
  // Nothing wrapped round to the exception vectors at address 0.
  ASSERT_EQ(AnsweredRead([&] { return r->DbgReadMemory(0, sizeof after, after); }), 0);
  EXPECT_EQ(0, std::memcmp(vectors, after, sizeof after));
}

INSTANTIATE_TEST_SUITE_P(Rows, MemoryRangeTest, ::testing::ValuesIn(kRangeRows),
                         [](const ::testing::TestParamInfo<RangeRow>& info) { return info.param.name; });

// ---------------------------------------------------------------- damaged program files

struct DamageRow {
  const char* name;
  // The damaged file's bytes from the good program file's.
  std::string (*damage)(const std::string& good);
};

const DamageRow kDamageRows[] = {
    {"Empty", [](const std::string&) { return std::string(); }},
    {"CutAfterTheHeader", [](const std::string& good) { return good.substr(0, 200); }},
    {"CutInTheMiddle", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
    {"RandomBytes",
     [](const std::string& good) {
       std::mt19937 random(48);
       std::string bytes(good.size(), '\0');
       for (char& c : bytes) c = char(random() & 0xFF);
       return bytes;
     }},
};

class DamagedProgramTest : public GdbSessionTest, public ::testing::WithParamInterface<DamageRow> {};

TEST_P(DamagedProgramTest, TheStartEndsWithGdbsMessage) {
  const std::string copy = dir.path() + "/damaged/";
  std::filesystem::copy(ExampleFolder(), copy, std::filesystem::copy_options::recursive);
  const std::string elf = copy + "Obj/Blinky.elf";
  std::string good;
  {
    std::ifstream in(elf, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(good.size(), 1000u);
  std::ofstream(elf, std::ios::binary | std::ios::trunc) << GetParam().damage(good);
  project = MakeExampleProject(copy);
  app->State().m_pProject = project;
  Params("-sim");

  session->StartDebugger();
  EXPECT_FALSE(session->SessionActive());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Error: \"" + elf +
                                       "\": not in executable format: file format not recognized\nDebugger aborted !");
  EXPECT_TRUE(Children("gdb-multiarch").empty());
  EXPECT_TRUE(Children("qemu-system-arm").empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedProgramTest, ::testing::ValuesIn(kDamageRows),
                         [](const ::testing::TestParamInfo<DamageRow>& info) { return info.param.name; });

}  // namespace
}  // namespace pm2
