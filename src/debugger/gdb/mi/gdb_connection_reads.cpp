// The window's reads of gdb: a wait of a slice at most, and an answer that
// comes later kept for the same question asked again.
#include <algorithm>
#include <chrono>
#include <iterator>

#include "debugger/gdb/mi/gdb_connection.h"

namespace pm2::gdb {

struct GdbConnection::ReadSlot {
  bool done = false;  // under the connection's m_mutex, as is the record
  MiRecord record;
};

namespace {

// The commands that read and change nothing in the target or in gdb's view
// of it. -data-evaluate-expression is not among them: an expression may
// assign.
constexpr std::string_view kReadingCommands[] = {
    "-data-read-memory-bytes", "-data-disassemble", "-data-list-register-names", "-data-list-register-values",
    "-stack-list-frames",      "-stack-list-variables", "-stack-info-frame",     "-stack-info-depth",
    "-var-create",             "-var-evaluate-expression", "-var-list-children", "-var-delete",
    "-symbol-list-lines",      "-list-features",    "-break-list",           "-gdb-show",
};

// How many ShownReads this thread is within.
thread_local int t_shownReads = 0;

// A variable object gdb made for a window's read: the name its answer
// gives, or empty.
std::string MadeVariable(const std::string& command, const MiRecord& r) {
  static constexpr std::string_view kCreate = "-var-create ";
  if (command.compare(0, kCreate.size(), kCreate) != 0 || r.cls != "done") return {};
  return r.results.Str("name");
}

MiRecord NoAnswer(const std::string& why) {
  MiRecord r;
  r.kind = MiKind::Result;
  r.cls = "timeout";
  r.results.items.push_back({"msg", MiValue{MiValue::Kind::String, why, {}}});
  return r;
}

}  // namespace

// Commands that change no target state, known by their start: the
// driver's switches of what gdb may do while it reads (sent around every
// read of a window's refresh, which they must not make stale).
constexpr std::string_view kLeavingCommandStarts[] = {
    "-gdb-set may-write-memory ",
    "-gdb-set may-call-functions ",
};

bool LeavesTargetAsItIs(std::string_view command) {
  const std::string_view verb = command.substr(0, command.find(' '));
  if (std::find(std::begin(kReadingCommands), std::end(kReadingCommands), verb) != std::end(kReadingCommands))
    return true;
  for (std::string_view start : kLeavingCommandStarts)
    if (command.substr(0, start.size()) == start) return true;
  // An expression evaluated without '=' reads: the driver evaluates with
  // gdb's writes and calls turned off (an assignment, any '=' at all, is
  // taken as a change).
  return verb == "-data-evaluate-expression" && command.find('=') == std::string_view::npos;
}

// Commands, known by their start, that leave gdb's breakpoints as they
// are: runs and steps, frames, variable objects, value reads and writes,
// and the driver's switches of what gdb may do.
constexpr std::string_view kBreakpointKeepingStarts[] = {
    "-exec-", "-stack-", "-var-", "-thread-", "-data-", "-gdb-set may-",
};

bool MayChangeBreakpoints(std::string_view command) {
  if (LeavesTargetAsItIs(command)) return false;
  return std::none_of(std::begin(kBreakpointKeepingStarts), std::end(kBreakpointKeepingStarts),
                      [&](std::string_view start) { return command.substr(0, start.size()) == start; });
}

GdbConnection::ShownReads::ShownReads() { ++t_shownReads; }
GdbConnection::ShownReads::~ShownReads() { --t_shownReads; }

bool GdbConnection::ReadsMayWaitLess() const { return t_shownReads > 0 && OnWindowThread(); }

MiRecord GdbConnection::Read(const std::string& command, int timeoutMs, const Continuation& answered) {
  if (!ReadsMayWaitLess()) return Call(command, timeoutMs, answered);
  MiRecord failed;
  if (RefusedAtOnce(&failed)) {
    ++m_unansweredReads;
    return failed;
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  if (auto kept = m_readAnswers.find(command); kept != m_readAnswers.end()) return kept->second;
  // The window waits for no read while an earlier one is owed; one owed
  // for its whole bound leaves gdb silent.
  bool owing = false;
  for (const auto& [asked, read] : m_readsInFlight) {
    if (!read.owed) continue;
    owing = true;
    if (read.bound.RestMs() == 0) {
      m_silent = true;
      m_unanswered = true;
      ++m_unansweredReads;
      return NoAnswer("no answer from gdb");
    }
  }
  std::shared_ptr<ReadSlot> slot;
  // One on its way from before a change answers the old state: asked anew.
  if (auto asked = m_readsInFlight.find(command); asked != m_readsInFlight.end() && asked->second.stale)
    m_readsInFlight.erase(asked);
  if (auto asked = m_readsInFlight.find(command); asked != m_readsInFlight.end()) {
    slot = asked->second.slot;
  } else {
    slot = std::make_shared<ReadSlot>();
    m_readsInFlight.emplace(command, ReadInFlight{slot, CreditedBound(&m_credit, timeoutMs)});
    lock.unlock();
    const int64_t token = SendCommand(command, [this, slot, command](MiRecord& r) { AnswerRead(command, slot, r); },
                                      false);
    lock.lock();
    if (token < 0) {
      if (auto it = m_readsInFlight.find(command); it != m_readsInFlight.end() && it->second.slot == slot)
        m_readsInFlight.erase(it);
      failed.cls = "error";
      failed.results.items.push_back({"msg", MiValue{MiValue::Kind::String, m_deadReason, {}}});
      return failed;
    }
  }
  // The slice is the window's wait, and keeps the wall clock's bound
  // however busy the machine: an answer later than that is kept for the
  // read asked again. (Only the bound after which gdb counts as silent
  // lasts longer by what gdb, its server and the reader waited for a
  // processor.)
  if (!owing)
    WaitWithin(m_readAnswered, lock, CreditedBound(nullptr, std::min(timeoutMs, m_readSliceMs)),
               [&] { return slot->done; });
  if (slot->done) return slot->record;
  // Not answered in time: the answer is kept for this question asked again.
  if (auto it = m_readsInFlight.find(command); it != m_readsInFlight.end() && it->second.slot == slot)
    it->second.owed = true;
  ++m_unansweredReads;
  return NoAnswer(kNotAnsweredYet);
}

void GdbConnection::AnswerRead(const std::string& command, const std::shared_ptr<ReadSlot>& slot,
                               const MiRecord& r) {
  bool allIn = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    slot->record = r;
    slot->done = true;
    auto it = m_readsInFlight.find(command);
    // A variable object is kept with its answer even when that came in
    // time: a row's later step (its value in a radix) may still come late,
    // and the row read again must find the same object, which another row
    // of the expression may share.
    const std::string made = MadeVariable(command, r);
    // A read gone stale meanwhile (the target ran, or was written) keeps
    // nothing: what it read may no longer hold. The windows that showed
    // nothing for it read again all the same, once nothing is owed.
    if (it != m_readsInFlight.end() && it->second.slot == slot) {
      const bool owed = it->second.owed, stale = it->second.stale;
      m_readsInFlight.erase(it);
      if ((owed || !made.empty()) && !stale)
        m_readAnswers[command] = r;
      else if (owed && !made.empty())
        m_releasedVariables.push_back(made);  // stale, and no read took it
      if (owed)
        allIn = std::none_of(m_readsInFlight.begin(), m_readsInFlight.end(),
                             [](const auto& read) { return read.second.owed; });
    } else if (!made.empty()) {
      // Gone stale and asked anew meanwhile: no read takes this object.
      m_releasedVariables.push_back(made);
    }
  }
  m_readAnswered.notify_all();
  if (allIn && m_handlers.readAgain) m_handlers.readAgain();
}

void GdbConnection::ForgetReads() {
  ++m_targetChanges;
  for (const auto& [command, r] : m_readAnswers)
    if (std::string made = MadeVariable(command, r); !made.empty()) m_releasedVariables.push_back(std::move(made));
  m_readAnswers.clear();
  for (auto& [command, read] : m_readsInFlight) read.stale = true;
}

bool GdbConnection::VariableKept(const std::string& name) const {
  return std::any_of(m_readAnswers.begin(), m_readAnswers.end(),
                     [&](const auto& kept) { return MadeVariable(kept.first, kept.second) == name; }) ||
         std::find(m_releasedVariables.begin(), m_releasedVariables.end(), name) != m_releasedVariables.end();
}

void GdbConnection::DeleteVariable(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (VariableKept(name)) return;
  }
  // Nothing waits for the delete: gdb does it before the next question.
  Send("-var-delete " + name);
}

}  // namespace pm2::gdb
