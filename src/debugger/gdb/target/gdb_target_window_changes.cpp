// The window's changes at a stop, made on the request thread: a breakpoint
// toggled or changed in the Breakpoints dialog, a value, register or memory
// write, a reset. The window asks and goes on at once; it never sleeps on
// gdb, neither for a slice of time nor in an event loop of its own (the
// window then deleted, meanwhile, widgets whose code was still on the
// stack below the wait). Each change goes behind whatever was asked before
// it, so a run, a step or a read asked after it finds it made; what it came
// to reaches the window as events: the status line, the command page's
// words of a refusal, the windows' read again (and the stop of a reset).
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "debugger/gdb/target/gdb_target.h"

namespace pm2::gdb {

namespace {

// The words of each change (GdbTarget::WindowChange, in its order).
struct ChangeWords {
  const char* what;     // as the command page names it: "the write"
  const char* word;     // as the status line does: "Write"
  const char* made;     // the status line's word once it is made
  const char* notMade;  // and once it is not
  bool beeps;           // refused once gdb answered, the window beeps as
                        // for one refused at once (the user asked for it)
};
constexpr ChangeWords kChangeWords[] = {
    {"the breakpoint change", "Breakpoint", "changed", "not changed", false},
    {"the write", "Write", "done", "not done", true},
    {"the reset", "Reset", "done", "not done", false},
    {"the command", "Command", "done", "not done", false},
    {"the breakpoint's definition", "Breakpoint", "defined", "not defined", true},
    {"the peer's write", "Write", "done", "not done", false},
    {"the breakpoint's definition", "Breakpoint", "defined", "not defined", false},
};

static_assert(std::size(kChangeWords) == std::size_t(GdbTarget::WindowChange::AnsweredDefine) + 1,
              "a row of words for every change");
const ChangeWords& WordsOf(GdbTarget::WindowChange kind) { return kChangeWords[static_cast<int>(kind)]; }

}  // namespace

bool GdbTarget::PostsWindowChange() const {
  if (!m_gdb || m_closing || !m_gdb->OnWindowThread() || State() == SessionState::Dead) return false;
  // What would reach no gdb is refused at once by the change's own checks
  // on this thread (on the request thread it would wait the whole bound).
  if (m_gdb->ServerHeld() || m_gdb->Silent()) return false;
  return Still();
}

bool GdbTarget::PostWindowChange(WindowChange kind, std::function<bool()> change,
                                 std::function<void(bool made)> after) {
  const ChangeWords& words = WordsOf(kind);
  // Esc given from now on gives this change up, if it has not reached gdb.
  const uint64_t givenUp = m_windowChangesGivenUp;
  ++m_windowChanges;
  if (m_events.status) m_events.status(std::string(words.word) + ": waits for gdb");
  const bool posted = m_requests.Post([this, kind, change = std::move(change), after = std::move(after), givenUp] {
    const bool gaveUp = m_windowChangesGivenUp != givenUp;
    bool made = false;
    if (!gaveUp && !m_closing) {
      m_makingWindowChange = true;
      RunGuarded([&] { made = change(); });
      m_makingWindowChange = false;
    }
    if (after) after(made);
    WindowChangeDone(kind, made, gaveUp);
  });
  if (!posted) {
    // Under the waiters' lock, as WindowChangeDone: a waiter that just
    // found one under way must not miss its end.
    std::lock_guard<std::mutex> lock(m_windowChangesMutex);
    --m_windowChanges;
  }
  if (!posted) m_windowChangesCv.notify_all();
  return posted;
}

void GdbTarget::WindowChangeDone(WindowChange kind, bool made, bool givenUp) {
  const ChangeWords& words = WordsOf(kind);
  {
    std::lock_guard<std::mutex> lock(m_windowChangesMutex);
    --m_windowChanges;
  }
  m_windowChangesCv.notify_all();
  if (m_closing) return;
  if (givenUp && m_events.print)
    m_events.print(std::string("GDB driver: ") + words.what + " was given up (Esc) before it reached gdb\n");
  if (m_events.status) m_events.status(std::string(words.word) + ": " + (made ? words.made : words.notMade));
  // What the windows read meanwhile was put off or read before the change:
  // they read again now, and find it made (the margins and the disassembly
  // window their breakpoints too). Posted: the request thread never waits
  // for the window, which may wait for it (AwaitWindowChanges).
  if (m_events.readAgain) m_events.readAgain(words.beeps && !made && !givenUp);
}

bool GdbTarget::PostBreakpointChange(const std::function<int(int number, int now)>& asked,
                                     std::function<bool()> change, std::map<uint64_t, int> also,
                                     std::function<void(bool made)> answered) {
  // The margins show the state asked for at each address the change
  // concerns until it is made, refused or given up.
  std::vector<std::pair<uint64_t, uint64_t>> shown;  // address, serial
  {
    std::lock_guard<std::mutex> lock(m_bpMutex);
    std::map<uint64_t, int> states = std::move(also);
    for (const auto& [address, number] : m_breakpoints) {
      const int state = asked(number, KeptBreakpointState(address));
      if (state >= 0) states.emplace(address, state);
    }
    // The entry of a one-line function shows its line's breakpoint.
    for (const auto& [entry, line] : m_lineEntry)
      if (const auto it = states.find(line); it != states.end()) states.emplace(entry, it->second);
    for (const auto& [address, state] : states) {
      const uint64_t serial = ++m_breakpointAsks;
      m_askedBreakpoints[address] = AskedBreakpoint{state, serial};
      shown.emplace_back(address, serial);
    }
  }
  const auto settle = [this, shown] {
    std::lock_guard<std::mutex> lock(m_bpMutex);
    for (const auto& [address, serial] : shown)
      if (const auto it = m_askedBreakpoints.find(address); it != m_askedBreakpoints.end() && it->second.serial == serial)
        m_askedBreakpoints.erase(it);
  };
  // The margins read the breakpoints again with the windows' read again.
  const bool posted =
      PostWindowChange(WindowChange::Breakpoint, std::move(change), [settle, answered = std::move(answered)](bool made) {
        settle();
        if (answered) answered(made);
      });
  if (!posted) settle();
  return posted;
}

bool GdbTarget::PostPeerWrite(uint64_t address, std::vector<uint8_t> bytes, std::function<void()> afterWrite,
                              std::function<void(bool made, uint32_t written)> answered) {
  if (!PostsWindowChange()) return false;
  const auto written = std::make_shared<uint32_t>(0);
  return PostWindowChange(
      WindowChange::PeerWrite,
      [this, address, bytes = std::move(bytes), afterWrite = std::move(afterWrite), written] {
        const bool made = Write(address, uint32_t(bytes.size()), bytes.data(), written.get());
        if (afterWrite) afterWrite();
        return made;
      },
      [written, answered = std::move(answered)](bool made) { answered(made, *written); });
}

std::vector<GdbBreakpointInfo> GdbTarget::BreakpointsAsAsked() const {
  std::vector<GdbBreakpointInfo> list;
  std::lock_guard<std::mutex> lock(m_bpMutex);
  std::set<uint64_t> listed;
  for (GdbBreakpointInfo b : m_keptBreakpoints) {
    listed.insert(b.address);
    const auto asked = m_askedBreakpoints.find(b.address);
    if (asked != m_askedBreakpoints.end() && asked->second.state == 0) continue;
    if (asked != m_askedBreakpoints.end()) b.enabled = asked->second.state == 1;
    list.push_back(std::move(b));
  }
  // A breakpoint asked for and not set yet is listed at its address with
  // a number gdb never gives (below 1), until the list is read again. An
  // address of a breakpoint gdb has (another of its places) or an entry
  // that shows its line's breakpoint is no breakpoint of its own.
  int pending = 0;
  for (const auto& [address, asked] : m_askedBreakpoints) {
    if (asked.state == 0 || listed.count(address) || m_breakpoints.count(address) || m_lineEntry.count(address) ||
        m_entryBreak.count(address))
      continue;
    GdbBreakpointInfo b;
    b.number = --pending;
    b.address = address;
    b.enabled = asked.state == 1;
    list.push_back(std::move(b));
  }
  return list;
}

void GdbTarget::AwaitWindowChanges() {
  if (m_requests.OnThisThread()) return;
  std::unique_lock<std::mutex> lock(m_windowChangesMutex);
  m_windowChangesCv.wait(lock, [this] { return m_windowChanges == 0 || m_closing; });
}

bool GdbTarget::PutOffWindowRead() {
  if (m_windowChanges == 0 || !m_gdb || !m_gdb->OnWindowThread()) return false;
  // Any other question of the window's (a line table, a symbol) needs
  // gdb's answer, as it needs it when no change is under way: it comes
  // after the changes.
  if (!m_gdb->ReadsMayWaitLess()) {
    AwaitWindowChanges();
    return false;
  }
  // A window's refresh counts it as not answered yet, and reads again.
  ++m_readsPutOff;
  return true;
}

}  // namespace pm2::gdb
