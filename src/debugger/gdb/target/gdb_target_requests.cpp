// The IDE's run control, off the GUI thread. A run, a step or a stop
// request goes to the request thread, which waits on gdb and its server
// for as long as the driver's bounds say; the caller gets the window back
// at once. From the request on the target runs for the IDE (Stop Running
// is offered, the debug windows ask nothing): a run or step ends in its
// stop, which the IDE hears of as of any other; one that never ran the
// target (refused, or gdb gave no answer within its bound) is told as a
// stop where the target stands, with its reason on the command page; so is
// a stop request that got no answer. A breakpoint change of the margins
// made while the program runs waits there too, for the driver's own stop.
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "debugger/gdb/target/gdb_target.h"

namespace pm2::gdb {

bool GdbTarget::AskRun(uint32_t stopAddress, std::function<void()> first) {
  return AskWhileHalted([this, stopAddress, first = std::move(first)] {
    if (first) first();
    Go(stopAddress);
  });
}

bool GdbTarget::AskStep(int mode, std::function<void()> first) {
  if (!StepCommand(mode)) return false;
  return AskWhileHalted([this, mode, first = std::move(first)] {
    if (first) first();
    Step(mode);
  });
}

bool GdbTarget::AskWhileHalted(std::function<void()> request) {
  // Refused at once where nothing would be sent (the target did not answer
  // the last command): the reason is said on the caller's thread, once the
  // request's lock is free. A run or step another thread asks for at the
  // same moment finds this one asked.
  {
    const std::lock_guard<std::mutex> one(m_askMutex);
    if (Halted()) return Ask(std::move(request));
  }
  return SayUnanswered();
}

bool GdbTarget::Ask(std::function<void()> request) {
  const uint64_t before = Reported();
  ++m_runsQueued;
  m_runAsked = true;
  {
    std::lock_guard<std::mutex> lock(m_executingMutex);
    if (m_events.executing) m_events.executing(true);
  }
  return m_requests.Post([this, request = std::move(request), before] {
    RunGuarded(request);
    // A run asked for after this one stands in its turn.
    if (--m_runsQueued == 0) m_runAsked = false;
    RequestEnded(before);
  });
}

bool GdbTarget::AskStop() {
  // One stop request stands at a time; a second Esc adds nothing to it.
  if (m_stopQueued.exchange(true)) return true;
  // A step waiting for its stop hands over to the request at once.
  WakeWaits();
  // A request the target did not answer leaves it standing for the IDE
  // too: told as a stop, so that what waited for one (a session's end asked
  // for while it ran) goes on.
  return m_requests.Post([this] {
    m_stopQueued = false;
    const uint64_t before = Reported();
    if (m_closing) return;
    RunGuarded([this] { Interrupt(); });
    RequestEnded(before);
  });
}

void GdbTarget::RunGuarded(const std::function<void()>& request) {
  // What gdb answered that the driver could not take (a text cut short)
  // ends the request with a message: an exception left on this thread
  // would end the program, and the user's unsaved texts with it.
  try {
    request();
  } catch (const std::exception& e) {
    if (m_events.print) m_events.print(std::string("*** Error: GDB driver: the request ended: ") + e.what() + "\n");
  }
}

void GdbTarget::RequestEnded(uint64_t reportedBefore) {
  // A run asked for since then tells its own end.
  if (m_closing || m_runsQueued > 0) return;
  {
    std::lock_guard<std::mutex> lock(m_executingMutex);
    if (m_executing || Reported() > reportedBefore) return;
    if (m_events.executing) m_events.executing(false);
  }
  if (m_events.stopped) m_events.stopped();
}

bool GdbTarget::AskBreakpoint(uint64_t address, int state, ChangeAnswered answered, bool* queuedOut) {
  if (queuedOut) *queuedOut = false;
  bool queued = false;
  {
    std::lock_guard<std::mutex> lock(m_bpMutex);
    queued = !m_askedBreakpoints.empty();
  }
  // The change waits on gdb where the target runs, for the IDE or for a
  // request still to reach gdb; a change asked before it waits as well,
  // and this one goes after it. What WhileStill refuses without asking gdb
  // (a held emulator or gdb, a target that did not answer) is refused here.
  // With the target standing, the window's change goes there as well (gdb
  // may be slow to answer), counted among the window's changes.
  const bool running = RunAskedElsewhere() || (m_executing && m_freeRun);
  const bool stands = PostsWindowChange();
  const bool waits = !stands && (queued || (!Still() && running && m_gdb && !m_unanswered &&
                                            State() != SessionState::Dead && !m_gdb->ServerHeld() && !m_gdb->Silent()));
  if (!waits && !stands) return ChangeBreakpointTo(address, state);
  // A peer hears its refusal in its answer.
  const bool peers = answered != nullptr;
  const auto refused = [this, address, peers] {
    if (!m_events.print || peers) return;
    char text[96];
    std::snprintf(text, sizeof text, "*** error: the breakpoint change at 0x%08llX was not made\n",
                  static_cast<unsigned long long>(address));
    m_events.print(text);
  };
  if (stands) {
    // The margins show the state asked for meanwhile, at every place of
    // the breakpoint (a function in two places, a line's at its entry).
    int number = 0;
    {
      std::lock_guard<std::mutex> lock(m_bpMutex);
      const auto line = m_lineEntry.find(address);
      const auto at = m_breakpoints.find(line != m_lineEntry.end() ? line->second : address);
      if (at != m_breakpoints.end()) number = at->second;
    }
    const bool posted =
        PostBreakpointChange([number, state](int n, int) { return number != 0 && n == number ? state : -1; },
                             [this, address, state, refused] {
                               const bool made = ChangeBreakpointTo(address, state);
                               if (!made && !m_closing) refused();
                               return made;
                             },
                             {{address, state}}, std::move(answered));
    if (queuedOut) *queuedOut = posted;
    return posted;
  }
  uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(m_bpMutex);
    serial = ++m_breakpointAsks;
    m_askedBreakpoints[address] = AskedBreakpoint{state, serial};
  }
  const auto settle = [this, address, serial] {
    std::lock_guard<std::mutex> lock(m_bpMutex);
    const auto asked = m_askedBreakpoints.find(address);
    if (asked != m_askedBreakpoints.end() && asked->second.serial == serial) m_askedBreakpoints.erase(asked);
  };
  if (m_events.status) m_events.status("Breakpoint: waits for gdb");
  const bool posted = m_requests.Post([this, address, state, settle, refused, answered = std::move(answered)] {
    bool made = false;
    if (!m_closing) RunGuarded([&] { made = ChangeBreakpointTo(address, state); });
    settle();
    if (answered) answered(made);
    if (m_closing) return;
    if (!made) refused();
    if (m_events.status) m_events.status(made ? "Breakpoint: changed" : "Breakpoint: not changed");
    if (m_events.breakpointsChanged) m_events.breakpointsChanged();
  });
  if (!posted) settle();
  if (queuedOut) *queuedOut = posted;
  return posted;
}

bool GdbTarget::ChangeBreakpointTo(uint64_t address, int state) {
  int now = 0;
  {
    std::lock_guard<std::mutex> lock(m_bpMutex);
    now = KeptBreakpointState(address);
  }
  if (state == 0) return Breakpoint(address, false);
  if (now == 0) return Breakpoint(address, true) && (state == 1 || EnableBreakpoint(address, false));
  return now == state || EnableBreakpoint(address, state == 1);
}

}  // namespace pm2::gdb
