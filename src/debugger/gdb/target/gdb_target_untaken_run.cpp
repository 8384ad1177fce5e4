// A run that gdb answered but its server did not take: a server held
// (a stopped qemu, a board's server that hangs) never acknowledges the
// packet that resumes the target, gdb sends it again and again and reads
// nothing meanwhile, and what the server answers once it goes on gdb takes
// for a stop of the target (or the server, going on, stops the target at
// the next copy of the packet). The command page says that the target
// does not answer; once it answers, the run the user asked for goes on.
#include "debugger/gdb/target/gdb_target.h"

#include <algorithm>
#include <chrono>

namespace pm2::gdb {


bool GdbTarget::RunTaken(const CreditedBound& until, uint64_t reportedBefore) {
  // gdb answers "running" before it sends the run to its server, and then
  // reads nothing until the server has acknowledged the packet: a question
  // it answers shows that the server took the run. One held (a stopped
  // qemu) never acknowledges: gdb sends the packet again and again, and
  // later takes what the server answers then for a stop of the target.
  // The question has a bound of its own: gdb that answered the run late
  // (a busy machine) may have left it little of the run's.
  // A stop of the run reported meanwhile shows it as well (a breakpoint
  // met at once): the answer is no longer waited for, and gdb held right
  // after that stop is a later command's silence, not the run's.
  const auto stopped = [this, reportedBefore] { return Reported() > reportedBefore; };
  if (m_gdb->Call("-gdb-show remotetimeout", std::max(until.RestMs(), kReplyBoundMs), nullptr, stopped).cls !=
      "timeout")
    return true;
  m_runUntaken = true;
  m_runLateSaid = false;
  // The copies of the run's packet gdb sends meanwhile are answered once
  // the server goes on, each a stop gdb takes for the answer to a later
  // packet, the last ones perhaps after the run's own end: the link is
  // made again once the target stands, which drops whatever is late.
  m_gdb->PutOutOfStep();
  // gdb's words of that stop ("Program received signal SIGINT") are held
  // until the stop shows whether it is one.
  HoldConsole();
  WaitEnded(WaitFor::Run, WaitEnd::NoAnswer);
  return false;
}

bool GdbTarget::UntakenRunEnded(const MiRecord& r) {
  if (!m_runUntaken) return false;
  // A stop the user asked for, or one of the program's own (a breakpoint,
  // a step's end): the server takes what gdb sends as it comes again.
  if (m_stopAsked || r.results.Str("reason") != "signal-received" || r.results.Str("signal-name") != "SIGINT") {
    m_runUntaken = false;
    return false;
  }
  // No one asked for this stop: the server, going on, took the first of
  // the packets gdb sent again and again for the run, and a later copy
  // stopped the target (a stub stops the target at any byte while it
  // runs). More copies may wait in the server's input, each a stop of the
  // same kind at the next run: until the user asks for a stop or the
  // program stops for a reason of its own, such a stop is the driver's,
  // and the run or step the user asked for goes on, as it would have if
  // the server had answered in time.
  TakeHeldConsole();
  m_ownStop = true;
  AnsweredAgain();
  if (!m_runLateSaid.exchange(true)) {
    if (m_events.print)
      m_events.print("GDB driver: the target answers again, late: the run asked for while it did not answer goes "
                     "on (Esc stops it)\n");
    if (m_events.status) m_events.status("Run goes on");
  }
  if (m_stepMode >= 0 && m_stepMode != 3)
    ContinueStep(r);
  else if (m_stepMode == 3)
    EndOwnStep(r, true);
  else
    ContinueRun();
  return true;
}

bool GdbTarget::ServerGoesOnBefore(const char* request) {
  // A request asked while the server is held by a signal (a stopped qemu)
  // does not go to gdb yet: gdb would send its packets to a server that
  // reads nothing, give them up after its own timeout ("Ignoring packet
  // error"), and once the server goes on take its answers to those packets
  // for the answers to later ones. A step then ends where it began, by a
  // stop nobody asked for. The request waits here instead, on the request
  // thread, until the server goes on; Esc (a stop request) gives it up, and
  // so does the session's end.
  if (!m_gdb || !m_gdb->ServerHeld()) return true;
  const std::string named = m_gdb->ServerNamed();
  // The window's own thread (a line of an included command file) waits
  // for nothing: refused at once.
  if (m_gdb->OnWindowThread()) {
    if (m_events.print) m_events.print("*** error: " + m_gdb->ServerHeldText() + "\n");
    return false;
  }
  if (m_events.print)
    m_events.print("GDB driver: " + named + " is stopped: the " + request + " is sent to gdb when it goes on (Esc gives it up)\n");
  if (m_events.status) m_events.status(ServerStatusWord(named) + ": stopped");
  const auto givenUp = [this] {
    return m_closing || m_stopQueued || (m_gdb && m_gdb->State() == SessionState::Dead);
  };
  while (!givenUp() && m_gdb->ServerHeld()) {
    // The held state is the process's own, read every 50 ms; a stop
    // request or the session's end wakes the wait at once.
    std::unique_lock<std::mutex> lock(m_reportMutex);
    m_reportCv.wait_for(lock, std::chrono::milliseconds(50), givenUp);
  }
  if (givenUp()) {
    if (!m_closing && m_events.print)
      m_events.print(std::string("GDB driver: the ") + request + " was given up before it reached gdb\n");
    return false;
  }
  if (m_events.print) m_events.print("GDB driver: " + named + " goes on: the " + request + " is sent\n");
  if (m_events.status) m_events.status(ServerStatusWord(named) + ": goes on");
  m_saidGoesOn = true;
  return true;
}

}  // namespace pm2::gdb
