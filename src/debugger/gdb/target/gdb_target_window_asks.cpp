// The window's changes at a stop, off its thread: a breakpoint toggled, a
// value, register or memory write, a reset, a line of the command language.
// Each goes to the request thread after whatever was asked before it; the
// window is served while it waits (it draws, takes keys, asks more), and
// the call returns the change's own result, whenever gdb gives it: a caller
// that reads the outcome when the call returns (a line's answer, a peer's
// reply, a dialog, the Watch window's beep) reads the true one however
// long gdb took. What would reach no gdb (it or its server held or silent)
// is not posted: the change runs on the window's thread, where its own
// checks refuse it at once in words that name which.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "debugger/gdb/target/gdb_target.h"

namespace pm2::gdb {

namespace {

// How often the window is served while it waits: only how soon a key or a
// paint is taken, never when the wait ends (the result's arrival ends it).
constexpr int kServeEveryMs = 10;

// One change the window waits for. What the change tells the IDE is kept
// in `told`, in its order, and done on the window's thread once the result
// is in, before the call returns.
struct AskOutcome {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  bool textsAtOnce = false;  // AskWords::textsAtOnce
  int result = 1;
  std::vector<std::function<void()>> told;
};

// The words of each change (GdbTarget::WindowAsk, in its order).
struct AskWords {
  const char* what;  // as the command page names it: "the write"
  const char* word;  // as the status line does: "Write"
  // Its texts go to the command page at once, as gdb's own texts of it do
  // from the reader thread (a line of gdb's own), keeping their order.
  bool textsAtOnce;
  // Whether the change is asked only of a standing target: a line of gdb's
  // own is gdb's to answer whatever the target does.
  bool atAStop;
};
constexpr AskWords kAskWords[] = {
    {"the breakpoint change", "Breakpoint", false, true},
    {"the write", "Write", false, true},
    {"the reset", "Reset", false, true},
    {"the command", "Command", false, true},
    {"the command", "Command", true, false},
};

// The change the request thread runs now, if one the window waits for.
thread_local AskOutcome* t_asking = nullptr;

}  // namespace

bool GdbTarget::WindowAsks(WindowAsk asked) const {
  if (!m_gdb || m_closing || !m_gdb->OnWindowThread() || State() == SessionState::Dead) return false;
  // The connection refuses at once on the window's thread what a held or
  // silent gdb or server would leave unanswered; on the request thread it
  // would wait the whole bound.
  if (m_gdb->ServerHeld() || m_gdb->Silent()) return false;
  // A change of a running target is refused at once, or waits for a stop
  // of the driver's own by itself (AskBreakpoint).
  return !kAskWords[static_cast<int>(asked)].atAStop || Still();
}

int GdbTarget::AskFromWindow(WindowAsk asked, std::function<int()> change) {
  if (!WindowAsks(asked)) return change();
  const AskWords kind = kAskWords[static_cast<int>(asked)];
  const auto outcome = std::make_shared<AskOutcome>();
  outcome->textsAtOnce = kind.textsAtOnce;
  // Esc given since then gives this change up, if it has not reached gdb.
  const uint64_t givenUp = m_changesGivenUp;
  if (m_events.status) m_events.status(std::string(kind.word) + ": waits for gdb");
  ++m_windowWaits;
  const bool posted = m_requests.Post([this, kind, change = std::move(change), outcome, givenUp] {
    int result = 1;
    t_asking = outcome.get();
    if (m_changesGivenUp != givenUp) {
      if (m_events.print) m_events.print(std::string("GDB driver: ") + kind.what + " was given up (Esc) before it reached gdb\n");
    } else if (!m_closing) {
      RunGuarded([&] { result = change(); });
    }
    t_asking = nullptr;
    {
      std::lock_guard<std::mutex> lock(outcome->mutex);
      outcome->result = result;
      outcome->done = true;
    }
    outcome->cv.notify_all();
  });
  if (posted) {
    // Served meanwhile: a change asked from here waits for its own result
    // the same way, and the request thread takes it after this one.
    std::unique_lock<std::mutex> lock(outcome->mutex);
    while (!outcome->cv.wait_for(lock, std::chrono::milliseconds(kServeEveryMs), [&] { return outcome->done; })) {
      lock.unlock();
      if (m_events.pump) m_events.pump();
      lock.lock();
    }
  }
  std::vector<std::function<void()>> told;
  int result = 1;
  {
    std::lock_guard<std::mutex> lock(outcome->mutex);
    told.swap(outcome->told);
    result = posted ? outcome->result : 1;
  }
  --m_windowWaits;
  for (const std::function<void()>& f : told) f();
  // The status line said that the change waits. A line's says how it
  // ended; any other change leaves what a change made on the window's
  // thread left there: the counter of the target standing.
  if (m_events.status && !m_closing) {
    if (asked == WindowAsk::Command || asked == WindowAsk::TypedLine || !Halted()) {
      m_events.status(std::string(kind.word) + (result == 0 ? ": done" : ": not done"));
    } else {
      char pc[32];
      std::snprintf(pc, sizeof pc, "PC: 0x%08X", unsigned(Pc()));
      m_events.status(pc);
    }
  }
  // The session's end asked meanwhile comes now that nothing waits.
  if (m_windowWaits == 0 && m_endOnceDone) std::exchange(m_endOnceDone, nullptr)();
  return result;
}

void GdbTarget::Tell(std::function<void()> told) {
  if (AskOutcome* asking = t_asking) {
    std::lock_guard<std::mutex> lock(asking->mutex);
    asking->told.push_back(std::move(told));
    return;
  }
  told();
}

void GdbTarget::TellThroughAsks() {
  const auto texts = [this](std::function<void(const std::string&)>* f) {
    if (*f)
      *f = [this, inner = std::move(*f)](const std::string& text) {
        if (t_asking && t_asking->textsAtOnce)
          inner(text);
        else
          Tell([inner, text] { inner(text); });
      };
  };
  const auto calls = [this](std::function<void()>* f) {
    if (*f) *f = [this, inner = std::move(*f)] { Tell(inner); };
  };
  texts(&m_events.print);
  texts(&m_events.console);
  calls(&m_events.changed);
  calls(&m_events.written);
  calls(&m_events.breakpointsChanged);
  if (m_events.shown)
    m_events.shown = [this, inner = std::move(m_events.shown)](uint32_t address) {
      Tell([inner, address] { inner(address); });
    };
  if (m_events.includeError)
    m_events.includeError = [this, inner = std::move(m_events.includeError)](int line, const std::string& text) {
      Tell([inner, line, text] { inner(line, text); });
    };
}

void GdbTarget::EndOnceChangesAreDone(std::function<void()> end) {
  if (!m_endOnceDone && m_events.print)
    m_events.print("GDB driver: the debug session ends once the change gdb is asked for is done (Esc gives up "
                   "what has not reached gdb yet)\n");
  m_endOnceDone = std::move(end);
}

void GdbTarget::GiveUpWaitingChanges() { ++m_changesGivenUp; }

}  // namespace pm2::gdb
