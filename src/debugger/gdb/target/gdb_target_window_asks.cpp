// The window's changes off its thread: a breakpoint toggled at a stop, a
// value, register or memory write, a reset, a line of the command language.
// Each goes to the request thread, after whatever was asked before it, so
// that the window never waits on gdb for longer than one short slice: a gdb
// that answers gives the window its result within it, as a call would; a
// slow one leaves the window the request taken, and its outcome comes as it
// comes (the command page, the status line, the windows refreshed). A gdb
// held by a signal or silent is not waited for at all: the request waits
// on the request thread until gdb answers again, and so does everything
// asked after it, in its order.
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "debugger/gdb/target/gdb_target.h"

namespace pm2::gdb {

namespace {

// The longest the window waits for a change's result: short of the 0.2 s
// at which a window is seen to stand still.
constexpr int kWindowSliceMs = 150;

// One change the window asked. What the change tells the IDE is kept in
// `told`, in its order: done on the window's thread once the result is in
// while the window waits for it (not `late`); once the window stopped
// waiting, done by the request thread when the change ends (or, while it
// waits for a held gdb, what was kept so far).
struct AskOutcome {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  bool late = false;
  bool textsAtOnce = false;  // WindowAsk::textsAtOnce
  int result = 1;
  std::vector<std::function<void()>> told;
};

// The words of each change (GdbTarget::WindowAsk, in its order).
struct AskWords {
  const char* what;  // as the command page names it: "the write"
  const char* word;  // as the status line does: "Write"
  // Its texts go to the command page at once, as gdb's own texts of it
  // do from the reader thread (a line of gdb's own), keeping their order.
  bool textsAtOnce;
};
constexpr AskWords kAskWords[] = {
    {"the breakpoint change", "Breakpoint", false},
    {"the write", "Write", false},
    {"the reset", "Reset", false},
    {"the command", "Command", false},
    {"the command", "Command", true},
};

// The change the request thread runs now, if one of the window's.
thread_local AskOutcome* t_asking = nullptr;

void RunAll(std::vector<std::function<void()>>& told) {
  for (const std::function<void()>& f : told) f();
}

// What the request thread's change kept for a window that stopped waiting
// meanwhile goes now (a change that itself waits for gdb tells it so).
void TellWhatWasKept() {
  AskOutcome* asking = t_asking;
  if (!asking) return;
  std::vector<std::function<void()>> kept;
  {
    std::lock_guard<std::mutex> lock(asking->mutex);
    if (!asking->late) return;
    kept.swap(asking->told);
  }
  RunAll(kept);
}

}  // namespace

bool GdbTarget::WindowAsks() const {
  if (!m_gdb || m_closing || !m_gdb->OnWindowThread()) return false;
  // A held emulator is said at once by the change's own checks, unless
  // something asked before waits on the request thread: the change goes
  // after it.
  return !m_gdb->ServerHeld() || m_requests.Standing() > 0;
}

int GdbTarget::AskFromWindow(WindowAsk asked, std::function<int()> change) {
  if (!WindowAsks()) return change();
  const AskWords kind = kAskWords[static_cast<int>(asked)];
  const auto outcome = std::make_shared<AskOutcome>();
  // A held or silent gdb answers nothing within a slice: not waited for.
  const bool waits = m_gdb->ReadSliceMs() > 0 && !m_gdb->Held() && !m_gdb->Silent();
  outcome->late = !waits;
  outcome->textsAtOnce = kind.textsAtOnce;
  if (!waits && m_events.status) m_events.status(std::string(kind.word) + ": waits for gdb");
  const bool posted = m_requests.Post([this, kind, change = std::move(change), outcome] {
    int result = 1;
    t_asking = outcome.get();
    if (!m_closing && GdbGoesOnBefore(kind.what)) RunGuarded([&] { result = change(); });
    t_asking = nullptr;
    std::vector<std::function<void()>> told;
    bool late = false;
    {
      std::lock_guard<std::mutex> lock(outcome->mutex);
      outcome->result = result;
      outcome->done = true;
      late = outcome->late;
      if (late) told.swap(outcome->told);
    }
    outcome->cv.notify_all();
    if (!late) return;
    RunAll(told);
    // The status line said the change waits. Done, it shows what a quick
    // change leaves there: the program counter of the target standing (the
    // windows' refresh above is sent to the window at once, this text is
    // posted after it and would cover the counter with a word).
    if (m_closing || !m_events.status) return;
    if (result != 0) {
      m_events.status(std::string(kind.word) + ": not done");
    } else if (Halted()) {
      char pc[32];
      std::snprintf(pc, sizeof pc, "PC: 0x%08X", unsigned(Pc()));
      m_events.status(pc);
    } else {
      m_events.status(std::string(kind.word) + ": done");
    }
  });
  if (!posted) return 1;
  std::unique_lock<std::mutex> lock(outcome->mutex);
  if (waits) outcome->cv.wait_for(lock, std::chrono::milliseconds(kWindowSliceMs), [&] { return outcome->done; });
  if (outcome->done) {
    std::vector<std::function<void()>> told;
    told.swap(outcome->told);
    const int result = outcome->result;
    lock.unlock();
    RunAll(told);
    return result;
  }
  const bool said = outcome->late;
  outcome->late = true;
  lock.unlock();
  if (!said && m_events.status) m_events.status(std::string(kind.word) + ": waits for gdb");
  return 0;
}

void GdbTarget::Tell(std::function<void()> told) {
  // What a change of the window's tells is kept until it ends, late or
  // not: the windows then show its outcome after the status line's word.
  if (AskOutcome* asking = t_asking) {
    std::lock_guard<std::mutex> lock(asking->mutex);
    asking->told.push_back(std::move(told));
    return;
  }
  told();
}

bool GdbTarget::AskedLate() const {
  AskOutcome* asking = t_asking;
  if (!asking) return false;
  std::lock_guard<std::mutex> lock(asking->mutex);
  return asking->late;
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
  if (m_events.includeError)
    m_events.includeError = [this, inner = std::move(m_events.includeError)](int line, const std::string& text) {
      Tell([inner, line, text] { inner(line, text); });
    };
}

bool GdbTarget::GdbGoesOnBefore(const char* what) {
  // A held gdb reads nothing, and a silent one still owes the answer to a
  // command it may yet be at: what is sent now would wait its bound and be
  // taken for not done, though gdb would do it once it goes on. It waits
  // here instead, until gdb answers again; Esc (a stop request) gives it
  // up, and so does the session's end.
  if (!m_gdb || (!m_gdb->Held() && !m_gdb->Silent())) return true;
  if (m_events.print)
    m_events.print(std::string("GDB driver: gdb does not answer: ") + what +
                   " is sent to it when it answers again (Esc gives it up)\n");
  if (m_events.status) m_events.status("gdb: no answer");
  const auto givenUp = [this] { return m_closing || m_stopQueued || m_gdb->State() == SessionState::Dead; };
  while (!givenUp() && (m_gdb->Held() || m_gdb->Silent())) {
    // Whether gdb is held is its process's state, read every 50 ms; a stop
    // request or the session's end wakes the wait at once.
    TellWhatWasKept();
    std::unique_lock<std::mutex> lock(m_reportMutex);
    m_reportCv.wait_for(lock, std::chrono::milliseconds(50), givenUp);
  }
  if (givenUp()) {
    if (!m_closing && m_events.print)
      m_events.print(std::string("GDB driver: ") + what + " was given up before it reached gdb\n");
    return false;
  }
  if (m_events.print) m_events.print(std::string("GDB driver: gdb answers again: ") + what + " is sent to it\n");
  return true;
}

}  // namespace pm2::gdb
