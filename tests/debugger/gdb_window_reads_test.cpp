// The window's reads of gdb: a slow or silent gdb never holds the window's
// thread, and what it answers late reaches the windows when they read
// again. Driven line by line through the connection's own handling (no
// gdb process: commands take their tokens and go nowhere).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "debugger/gdb/mi/gdb_connection.h"

namespace pm2::gdb {
namespace {

struct WindowReads : ::testing::Test {
  // The reads below are a window's refresh, as the driver's entries for
  // the windows make them.
  const GdbConnection::ShownReads shown;
  int readAgain = 0;
  GdbConnection::Handlers Handlers() {
    GdbConnection::Handlers h;
    h.readAgain = [this] { ++readAgain; };
    return h;
  }
  // The token the next command sent takes (each Send takes one).
  static int64_t NextToken(GdbConnection& c) { return c.Send("-list-features") + 1; }
};

// The first unanswered read waits a slice, the next ones none; gdb's late
// answers are kept and, once all are in, the windows are told to read
// again and find them without asking gdb a second time.
TEST_F(WindowReads, LateAnswersAreKeptForTheReadAskedAgain) {
  GdbConnection c(Handlers());
  c.SetWindowThread(std::this_thread::get_id());
  const int64_t memory = NextToken(c);
  const MiRecord first = c.Read("-data-read-memory-bytes 0x100 4", 3000);
  EXPECT_EQ(first.cls, "timeout");
  EXPECT_EQ(first.results.Str("msg"), "gdb has not answered yet");
  const MiRecord second = c.Read("-stack-list-frames", 3000);
  EXPECT_EQ(second.cls, "timeout");
  // The same question again while it is on its way is not sent twice.
  EXPECT_EQ(c.Read("-data-read-memory-bytes 0x100 4", 3000).cls, "timeout");
  EXPECT_EQ(NextToken(c), memory + 3) << "a read on its way was sent again";
  EXPECT_FALSE(c.Silent()) << "gdb is slow, not silent, within the reads' bound";

  c.HandleLine(std::to_string(memory) + "^done,memory=[{begin=\"0x100\",contents=\"01020304\"}]");
  EXPECT_EQ(readAgain, 0) << "told to read again with an answer still on its way";
  c.HandleLine(std::to_string(memory + 1) + "^done,stack=[]");
  EXPECT_EQ(readAgain, 1);

  const int64_t before = NextToken(c);
  const MiRecord kept = c.Read("-data-read-memory-bytes 0x100 4", 3000);
  EXPECT_EQ(kept.cls, "done");
  ASSERT_NE(kept.results.Find("memory"), nullptr);
  EXPECT_EQ(c.Read("-stack-list-frames", 3000).cls, "done");
  EXPECT_EQ(NextToken(c), before + 1) << "a kept answer was asked of gdb again";
  // Taken, it stays until the target may have changed: a window asks two
  // things in one redraw (its address, then the memory there), and one
  // asked of gdb again each time the other came in would never end.
  const int64_t depth = NextToken(c);
  ASSERT_EQ(c.Read("-stack-info-depth", 3000).cls, "timeout");
  c.HandleLine(std::to_string(depth) + "^done,depth=\"1\"");
  EXPECT_EQ(readAgain, 2);
  for (const char* read : {"-stack-info-depth", "-stack-list-frames", "-data-read-memory-bytes 0x100 4"})
    EXPECT_EQ(c.Read(read, 3000).cls, "done") << read;
  EXPECT_EQ(NextToken(c), depth + 2) << "a kept answer was asked of gdb again";
  // The target stops anew: everything is asked again.
  c.HandleLine("*stopped,reason=\"end-stepping-range\"");
  EXPECT_EQ(c.Read("-stack-list-frames", 3000).cls, "timeout");
}

// What changes the target takes the kept answers with it: a stop, a run,
// a write; a command that only reads leaves them. An answer to a read
// forgotten on its way is kept for nobody.
TEST_F(WindowReads, KeptAnswersGoWhenTheTargetMayHaveChanged) {
  struct Row {
    const char* name;
    const char* line;     // handled as gdb's, or empty
    const char* command;  // sent, or empty
    bool kept;
  };
  const Row rows[] = {
      {"Stopped", "*stopped,reason=\"signal-received\"", "", false},
      {"Running", "*running,thread-id=\"all\"", "", false},
      {"MemoryWritten", "", "-data-write-memory-bytes 0x100 00", false},
      {"ExpressionEvaluated", "", "-data-evaluate-expression $r0=1", false},
      {"TypedCommand", "", "-interpreter-exec console \"set var x=1\"", false},
      {"VariableDeleted", "", "-var-delete var1", true},
      {"MemoryRead", "", "-data-read-memory-bytes 0x200 4", true},
      {"BreakpointsListed", "", "-break-list", true},
      // Sent around every read of a refresh: they must not make it stale.
      {"ReadSwitchesSet", "", "-gdb-set may-write-memory off", true},
      {"ValueEvaluated", "", "-data-evaluate-expression \"pattern_step + 1\"", true},
      {"ComparisonEvaluated", "", "-data-evaluate-expression \"pattern_step == 1\"", false},
      {"LanguageSet", "", "-gdb-set language c", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GdbConnection c(Handlers());
    c.SetWindowThread(std::this_thread::get_id());
    const int64_t token = NextToken(c);
    ASSERT_EQ(c.Read("-stack-list-frames", 3000).cls, "timeout");
    c.HandleLine(std::to_string(token) + "^done,stack=[]");
    if (*row.line) c.HandleLine(row.line);
    if (*row.command) c.Send(row.command);
    EXPECT_EQ(c.Read("-stack-list-frames", 3000).cls == "done", row.kept);
  }
  // Gone stale on its way (the target stopped anew, or a command that may
  // change it was sent): the late answer keeps nothing, the same read asked
  // meanwhile goes to gdb anew, and the windows, which showed nothing for
  // it, are told to read again once nothing is owed.
  for (const char* change : {"*stopped,reason=\"signal-received\"", "-break-insert main"}) {
    SCOPED_TRACE(change);
    readAgain = 0;
    GdbConnection c(Handlers());
    c.SetWindowThread(std::this_thread::get_id());
    const int64_t token = NextToken(c);
    ASSERT_EQ(c.Read("-stack-list-frames", 3000).cls, "timeout");
    if (change[0] == '*')
      c.HandleLine(change);
    else
      c.Send(change);
    const int64_t anew = NextToken(c);
    ASSERT_EQ(c.Read("-stack-list-frames", 3000).cls, "timeout");
    EXPECT_EQ(NextToken(c), anew + 2) << "a stale read on its way answered for the new one";
    c.HandleLine(std::to_string(token) + "^done,stack=[]");
    EXPECT_EQ(readAgain, 0) << "told to read again with the new read still owed";
    EXPECT_EQ(c.Read("-stack-list-frames", 3000).cls, "timeout") << "the stale answer was kept";
    c.HandleLine(std::to_string(anew) + "^done,stack=[frame={level=\"0\"}]");
    EXPECT_EQ(readAgain, 1);
    EXPECT_EQ(c.Read("-stack-list-frames", 3000).cls, "done");
    // Stale, and no other read owed: the windows read again at its answer.
    readAgain = 0;
    const int64_t late = NextToken(c);
    ASSERT_EQ(c.Read("-data-read-memory-bytes 0x100 4", 3000).cls, "timeout");
    c.Send("-data-write-memory-bytes 0x100 00");
    c.HandleLine(std::to_string(late) + "^done,memory=[]");
    EXPECT_EQ(readAgain, 1) << "the windows were left without what they asked";
    EXPECT_EQ(c.Read("-data-read-memory-bytes 0x100 4", 3000).cls, "timeout") << "the stale answer was kept";
  }
}

// gdb's variable object lives as long as a kept answer names it: rows of
// one expression share the kept "-var-create" answer, and a row read again
// takes it, so a row done with the object does not delete it (the other row
// would ask about an object gdb no longer has, and that error answer would
// be kept in turn). Once the kept answers go (the target stops anew), the
// object is deleted ahead of the next command; one made for a read gone
// stale, which no row takes, too.
TEST_F(WindowReads, AVariableObjectLivesAsLongAsAKeptAnswerNamesIt) {
  GdbConnection c(Handlers());
  c.SetWindowThread(std::this_thread::get_id());
  const std::string create = "-var-create - * \"pt.y\"";
  const std::string hex = "-var-evaluate-expression -f hexadecimal var1";
  const int64_t made = NextToken(c);
  ASSERT_EQ(c.Read(create, 3000).cls, "timeout");
  c.HandleLine(std::to_string(made) + "^done,name=\"var1\",numchild=\"0\",value=\"4\",type=\"int\"");
  ASSERT_EQ(readAgain, 1);
  // The row in hexadecimal: the object, then its value, late too.
  ASSERT_EQ(c.Read(create, 3000).results.Str("name"), "var1");
  const int64_t value = NextToken(c);
  ASSERT_EQ(c.Read(hex, 3000).cls, "timeout");
  c.HandleLine(std::to_string(value) + "^done,value=\"0x4\"");
  ASSERT_EQ(readAgain, 2);
  ASSERT_EQ(c.Read(create, 3000).results.Str("name"), "var1");
  ASSERT_EQ(c.Read(hex, 3000).results.Str("value"), "0x4");
  const int64_t done = NextToken(c);
  c.DeleteVariable("var1");
  EXPECT_EQ(NextToken(c), done + 1) << "an object a kept answer names was deleted";
  // The other row of the expression, and the first one read again, take it.
  EXPECT_EQ(c.Read(create, 3000).results.Str("name"), "var1");
  EXPECT_EQ(c.Read(hex, 3000).results.Str("value"), "0x4");

  // The next command sent after the stop takes the token after the delete's.
  const int64_t beforeStop = NextToken(c);
  c.HandleLine("*stopped,reason=\"end-stepping-range\"");
  EXPECT_EQ(NextToken(c), beforeStop + 2) << "the object was not deleted ahead of the next command";

  // Made for a read that went stale on its way: nobody takes it.
  const int64_t stale = NextToken(c);
  ASSERT_EQ(c.Read(create, 3000).cls, "timeout");
  c.HandleLine("*stopped,reason=\"end-stepping-range\"");
  c.HandleLine(std::to_string(stale) + "^done,name=\"var2\",numchild=\"0\",value=\"5\",type=\"int\"");
  EXPECT_EQ(NextToken(c), stale + 3) << "the stale read's object was left in gdb";
}

// A read owed for its whole bound leaves gdb silent, as a call does: the
// window's reads then fail at once without being sent, until gdb answers.
// Another thread's read is a call, which waits for its answer.
TEST_F(WindowReads, AReadOwedForItsBoundLeavesGdbSilentAndOtherThreadsWait) {
  GdbConnection c(Handlers());
  c.SetWindowThread(std::this_thread::get_id());
  const int64_t token = NextToken(c);
  ASSERT_EQ(c.Read("-stack-list-frames", 1).cls, "timeout");
  // The bound is a millisecond; nothing is sent meanwhile (the same read
  // is on its way), and the hang guard ends a loop that never sees it end.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!c.Silent() && std::chrono::steady_clock::now() < guard) c.Read("-stack-list-frames", 1);
  EXPECT_TRUE(c.Silent());
  EXPECT_EQ(c.Read("-data-read-memory-bytes 0x100 4", 3000).results.Str("msg"), "no answer from gdb");
  EXPECT_EQ(NextToken(c), token + 2) << "a read was sent to a silent gdb";
  c.HandleLine(std::to_string(token) + "^done,stack=[]");
  EXPECT_FALSE(c.Silent());
  EXPECT_EQ(readAgain, 1);

  // Until the other thread's command has taken its token, the answer
  // finds nobody.
  std::atomic<bool> done{false};
  MiRecord answered;
  std::thread other([&] {
    answered = c.Read("-stack-info-depth", 60000);
    done = true;
  });
  while (!done) c.HandleLine(std::to_string(token + 2) + "^done,depth=\"3\"");
  other.join();
  EXPECT_EQ(answered.results.Str("depth"), "3");
}

// A question asked on the window's thread for anything but a window's
// refresh (a symbol's address for the symbol list, the place a run to
// main stops at, a peer's read of memory) waits for gdb's answer: a slow
// gdb's "not answered yet" would be taken for the answer (main at 0).
TEST(ReadsOutsideARefresh, WaitForGdbsAnswerOnTheWindowsThread) {
  int readAgain = 0;
  GdbConnection::Handlers h;
  h.readAgain = [&] { ++readAgain; };
  GdbConnection c(h);
  c.SetWindowThread(std::this_thread::get_id());
  EXPECT_FALSE(c.ReadsMayWaitLess());
  const int64_t token = c.Send("-list-features") + 1;
  std::atomic<bool> done{false};
  // gdb answers later than any slice: the answer is fed until the read has
  // taken it (before its command took the token, it finds nobody).
  std::thread gdb([&] {
    while (!done) c.HandleLine(std::to_string(token) + "^done,value=\"544\"");
  });
  const MiRecord r = c.Read("-data-evaluate-expression \"(unsigned long)&main\"", 60000);
  done = true;
  gdb.join();
  EXPECT_EQ(r.cls, "done");
  EXPECT_EQ(r.results.Str("value"), "544");
  EXPECT_EQ(readAgain, 0) << "a call's answer is no late read";
  {
    const GdbConnection::ShownReads shown;
    EXPECT_TRUE(c.ReadsMayWaitLess());
  }
  EXPECT_FALSE(c.ReadsMayWaitLess()) << "the refresh's scope outlived it";
}

// What may change gdb's breakpoints is counted as it goes (the driver
// then lists them again before the next run); what gdb changes itself it
// tells in a notice, which reaches the driver.
struct BreakpointChangeRow {
  const char* name;
  const char* command;
  bool counted;
};

TEST(BreakpointChanges, AreCountedAsSentAndGdbsNoticesReachTheDriver) {
  const BreakpointChangeRow rows[] = {
      {"AStep", "-exec-step-instruction", false},
      {"AMemoryRead", "-data-read-memory-bytes 0x100 4", false},
      {"AnAssignment", "-data-evaluate-expression \"x=1\"", false},
      {"TheListItself", "-break-list", false},
      {"AWriteSwitch", "-gdb-set may-write-memory on", false},
      {"ADeletion", "-break-delete 3", true},
      {"ADisable", "-break-disable 2", true},
      {"ATypedLine", "-interpreter-exec console \"disable\"", true},
      {"AConnection", "-target-select remote x", true},
  };
  std::vector<std::string> notices;
  GdbConnection::Handlers h;
  h.notice = [&](const MiRecord& r) { notices.push_back(r.cls + " " + r.results.Str("id")); };
  GdbConnection c(h);
  for (const BreakpointChangeRow& row : rows) {
    SCOPED_TRACE(row.name);
    const uint64_t before = c.BreakpointChangesSent();
    c.Send(row.command);
    EXPECT_EQ(c.BreakpointChangesSent() - before, row.counted ? 1u : 0u);
  }
  c.HandleLine("=breakpoint-deleted,id=\"2\"");
  EXPECT_EQ(notices, std::vector<std::string>{"breakpoint-deleted 2"});
}

}  // namespace
}  // namespace pm2::gdb
