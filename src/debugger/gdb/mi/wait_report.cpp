/*
 * Builds the command-page line and the status text for a wait that reached its bound. It looks up
 * the pair of what was waited for and how the wait ended in a fixed table. ReportWait formats the
 * matching row's text with the bound rounded up to whole seconds and appends a line end. A pair
 * that has no row, such as Run with RunsOn, gives an empty report.
 */
#include "debugger/gdb/mi/wait_report.h"

#include <cstdio>

namespace pm2::gdb {

namespace {

// Each row joins one waited-for kind and one way the wait ended with the two texts for that pair.
struct Row {
  WaitFor what;
  WaitEnd end;
  // This is a printf format that takes exactly one int.
  const char* command;  // %d: the bound in seconds
  const char* status;
};

// Each (what, end) pair appears at most once, so the row order does not change the result.
constexpr Row kRows[] = {
    {WaitFor::Step, WaitEnd::NoAnswer,
     "*** Error: the step got no answer within %d s: the target does not answer (Ctrl+F5 ends the session)",
     "Step: no answer"},
    {WaitFor::Step, WaitEnd::RunsOn, "*** the step did not end within %d s: the target runs on (Esc stops it)",
     "Step: runs on"},
    {WaitFor::Step, WaitEnd::GdbHeld,
     "*** Error: the step got no answer within %d s: gdb is stopped and does not answer (Ctrl+F5 ends the session)",
     "gdb: stopped"},
    {WaitFor::Run, WaitEnd::GdbHeld,
     "*** Error: the run command got no answer within %d s: gdb is stopped and does not answer (Ctrl+F5 ends the "
     "session)",
     "gdb: stopped"},
    {WaitFor::Run, WaitEnd::NoAnswer,
     "*** Error: the run command got no answer within %d s: the target does not answer (Ctrl+F5 ends the "
     "session)",
     "Run: no answer"},
    {WaitFor::Stop, WaitEnd::NoAnswer,
     "*** Error: the target does not answer the stop request within %d s (Ctrl+F5 or File > Exit end the "
     "session)",
     "Stop: no answer"},
    {WaitFor::Stop, WaitEnd::GdbHeld,
     "*** Error: gdb is stopped and does not answer the stop request within %d s: it reads the request when it "
     "goes on (Ctrl+F5 or File > Exit end the session)",
     "gdb: stopped"},
    {WaitFor::Setting, WaitEnd::NoAnswer,
     "*** Error: gdb did not answer within %d s: the command is not done, the target does not answer (Ctrl+F5 "
     "ends the session)",
     "gdb: no answer"},
    {WaitFor::Setting, WaitEnd::GdbHeld,
     "*** Error: gdb did not answer within %d s: the command is not done, gdb is stopped (Ctrl+F5 ends the session)",
     "gdb: stopped"},
    {WaitFor::Command, WaitEnd::RunsOn, "*** the command did not end within %d s: gdb runs on with it (Esc stops it)",
     "Command: runs on"},
};

}  // namespace

WaitReport ReportWait(WaitFor what, WaitEnd end, int boundMs) {
  for (const Row& r : kRows) {
    if (r.what != what || r.end != end) continue;
    char text[256];
    // The bound is rounded up to whole seconds: 6000 gives 6, 6001 gives 7, 500 gives 1 and 0
    // gives 0. snprintf cuts any longer text to 255 characters.
    std::snprintf(text, sizeof text, r.command, (boundMs + 999) / 1000);
    return {std::string(text) + "\n", r.status};
  }
  // A pair with no row gives empty command and status strings.
  return {};
}

}  // namespace pm2::gdb
