#include "debugger/gdb/mi/gdb_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

namespace pm2::gdb {

namespace {

// How long a command line may wait for room in gdb's input pipe: a stopped
// gdb that has filled it never blocks the writer for good.
constexpr int kWriteBoundMs = 1000;
// How often a close serves its thread while the reader has not ended.
constexpr int kServeEveryMs = 10;
// Stream records written during one wait beyond which gdb floods: it ran,
// however busy the machine, and the wait keeps its wall clock's bound.
constexpr uint64_t kFloodRecords = 20000;
// The characters of lines that are no GDB/MI record kept to tell why the
// program ended.
constexpr std::size_t kUnreadableKept = 300;
// How many times the reader looks for the rest of a line begun before it
// sleeps on the pipe (a look and a yield: a microsecond or so each).
constexpr int kPartialLineLooks = 40;
// Commands whose time tells nothing of gdb's packets: a connection or a
// download (long by nature), a command of gdb's own interpreter (a typed
// call runs the target), and those gdb answers without its server.
constexpr std::string_view kUntimedStarts[] = {"-target-", "-interpreter-exec", "-gdb-", "-list-", "-symbol-",
                                               "-break-list", "-data-list-register-names"};
constexpr std::string_view kEvaluate = "-data-evaluate-expression";
constexpr std::string_view kInterrupt = "-exec-interrupt";
// How gdb refuses a command while the target runs for it.
constexpr std::string_view kRunningRefusal = "Cannot execute this command while the target is running";

// gdb's answer to the command `token`, given as an error saying `why`.
MiRecord ErrorAnswer(int64_t token, const std::string& why) {
  MiRecord r;
  r.kind = MiKind::Result;
  r.token = token;
  r.cls = "error";
  r.results.items.push_back({"msg", MiValue{MiValue::Kind::String, why, {}}});
  return r;
}

}  // namespace

const char* StateName(SessionState s) {
  static const char* const kNames[] = {"starting", "stopped", "running", "exiting", "dead"};
  return kNames[int(s)];
}

GdbConnection::GdbConnection(Handlers handlers) : m_handlers(std::move(handlers)) {}

GdbConnection::~GdbConnection() {
  Close();
  if (m_log) std::fclose(m_log);
}

void GdbConnection::Log(char direction, std::string_view line) {
  std::lock_guard<std::mutex> lock(m_logMutex);
  if (!m_log) return;
  const long long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_logStart).count();
  std::fprintf(m_log, "%8lld %c %.*s\n", ms, direction, int(line.size()), line.data());
  std::fflush(m_log);
}

bool GdbConnection::Start(const std::vector<std::string>& argv, std::string* err) {
  // A gdb that ended while a command was on its way must not end the
  // program with it: the write then fails with EPIPE (the session goes to
  // dead by its reader), instead of raising SIGPIPE, whose default ends the
  // process that loaded the driver.
  static const bool pipeSignalIgnored = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)pipeSignalIgnored;
  m_program = argv.at(0);
  if (m_starter.load() == std::thread::id()) m_starter = std::this_thread::get_id();
  if (const char* slice = std::getenv(kReadSliceVariable); slice && *slice) {
    char* end = nullptr;
    const long ms = std::strtol(slice, &end, 10);
    if (*end == '\0' && ms >= 0 && ms <= kReadSliceMs) m_readSliceMs = int(ms);
  }
  if (const char* log = std::getenv(kMiLogVariable); log && *log) {
    std::lock_guard<std::mutex> lock(m_logMutex);
    if (!m_log) m_log = std::fopen(log, "a");
    m_logStart = std::chrono::steady_clock::now();
  }
  if (!m_child.Start(argv, true, err)) return false;
  if (m_log) Log('=', "started " + m_program + " as process " + std::to_string(m_child.Pid()));
  fcntl(m_child.InFd(), F_SETFL, fcntl(m_child.InFd(), F_GETFL) | O_NONBLOCK);
  m_credit.WatchProcess(m_child.Pid());
  m_reader = std::thread([this] {
    m_credit.WatchThread(pid_t(::gettid()));
    ReadLoop();
  });
  return true;
}

void GdbConnection::ReadLoop() {
  std::string buffer;
  char chunk[65536];
  // A long line (a memory block's hex) comes in many reads: only what
  // arrived since the last look is searched for its end.
  std::size_t searched = 0;
  for (;;) {
    ssize_t n = read(m_child.OutFd(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buffer.append(chunk, std::size_t(n));
    std::size_t start = 0;
    for (;;) {
      std::size_t end = buffer.find('\n', std::max(start, searched));
      if (end == std::string::npos) break;
      if (m_log) Log('<', std::string_view(buffer).substr(start, end - start));
      HandleLine(std::string_view(buffer).substr(start, end - start));
      start = end + 1;
    }
    buffer.erase(0, start);
    searched = buffer.size();
    // gdb writes an answer's token and its text apart, and a long text in
    // pieces: the rest of a line begun comes within microseconds. It is
    // looked for a few times, the processor given up between, before the
    // read sleeps: each sleep is a trip through the scheduler on the way
    // of every answer a client waits for.
    if (!buffer.empty()) {
      pollfd rest{m_child.OutFd(), POLLIN, 0};
      for (int look = 0; look < kPartialLineLooks && poll(&rest, 1, 0) == 0; ++look) sched_yield();
    }
  }
  std::string said;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    said = m_unreadable;
  }
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  if (m_log) Log('=', "ended");
  Die(m_program + " ended" + EndedHow() + (said.empty() ? std::string() : "; it said: " + said));
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readerEnded = true;
  }
  m_changed.notify_all();
}

void GdbConnection::HandleLine(std::string_view line) {
  MiRecord r = ParseMiLine(line);
  bool relinking = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    relinking = m_relinkToken >= 0 && !m_relinkStops;
    // gdb that only complains on its log stream (about a server that does
    // not answer) is still silent: the next question would wait again.
    if (r.kind != MiKind::Log) m_silent = false;
    // What a program that is no gdb writes ("cat: invalid option"): the
    // words its end is told with (the last ones, bounded).
    if (r.kind == MiKind::Invalid && !line.empty()) {
      m_unreadable.append(line.data(), line.size()).append("\n");
      if (m_unreadable.size() > kUnreadableKept) m_unreadable.erase(0, m_unreadable.size() - kUnreadableKept);
    }
  }
  if (r.kind == MiKind::Invalid && r.token >= 0 && line.find('^') == std::to_string(r.token).size()) {
    // An answer that can't be read still ends its caller's wait, as an
    // error that says so: gdb answered, it is not silent.
    r = ErrorAnswer(r.token, "gdb's answer could not be read (" + r.error + ")");
  }
  // gdb says on its console that it gave a packet up: the server's late
  // answer to it is still to come.
  if ((r.kind == MiKind::Console || r.kind == MiKind::Log) &&
      (r.stream.find("Ignoring packet error") != std::string::npos ||
       r.stream.find("Could not read registers; remote failure reply") != std::string::npos)) {
    bool lost;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      lost = !m_relinkTarget.empty() && LoseStep();
    }
    if (lost) RelinkNow();
  }
  switch (r.kind) {
    case MiKind::Result: {
      Continuation then;
      bool lost = false;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        // What was sent before this answer and is not answered by now
        // never will be; this answer's own time tells whether gdb waited
        // past its packet timeout for the server meanwhile.
        // gdb takes one command at a time: this one's time began when it
        // was sent or when gdb answered the one before, whichever came last.
        bool refused = false;
        const auto now = std::chrono::steady_clock::now();
        while (!m_sent.empty() && m_sent.front().token <= r.token) {
          const Sent sent = m_sent.front();
          m_sent.pop_front();
          if (sent.token != r.token) continue;
          refused = sent.refused;
          // (Answers that come while gdb connects again are refused anyway.)
          if (sent.timed && m_relinkToken < 0 &&
              now - std::max(sent.at, m_lastAnswerAt) >= std::chrono::milliseconds(m_packetWaitMs) &&
              (!ServerWatched() || m_heldSeen.load() != sent.heldSeen)) {
            lost = LoseStep();
            refused = refused || sent.reads;
          }
        }
        if (r.token >= 0) m_lastAnswerAt = now;
        if (refused) r = ErrorAnswer(r.token, kOutOfStepText);
        auto it = m_pending.find(r.token);
        if (it != m_pending.end()) {
          then = std::move(it->second);
          m_pending.erase(it);
        }
        if (r.cls == "running" && m_state != SessionState::Exiting && m_state != SessionState::Dead)
          m_state = SessionState::Running;
      }
      m_changed.notify_all();
      // Connected again before whatever the answer's handler sends.
      if (lost) RelinkNow();
      if (then) then(r);
      // Any answer, the late one or one to a later command: what gdb
      // wrote before it (its log stream's complaints about its server)
      // answered nothing.
      bool late = false;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        late = std::exchange(m_unanswered, false);
      }
      if (late && m_handlers.answeredAgain) m_handlers.answeredAgain(r);
      break;
    }
    case MiKind::Exec:
      // What the window's reads were answered no longer holds.
      if (r.cls == "running" || r.cls == "stopped") {
        std::lock_guard<std::mutex> lock(m_mutex);
        ForgetReads();
        m_interruptAsked = false;
      }
      // The stop gdb reports as it connects again is where the target
      // stood all along.
      if (relinking) break;
      if (r.cls == "running") {
        SetState(SessionState::Running);
        if (m_handlers.running) m_handlers.running();
      } else if (r.cls == "stopped") {
        bool relink = false;
        {
          std::lock_guard<std::mutex> lock(m_mutex);
          relink = m_relinkAtStop && m_outOfStep;
        }
        // Ahead of whatever the stop's handler sends.
        if (relink) RelinkNow(true);
        // The handler sees the stop before a waiter does.
        if (m_handlers.stopped) m_handlers.stopped(r);
        {
          std::lock_guard<std::mutex> lock(m_mutex);
          ++m_stops;
          if (m_state != SessionState::Exiting && m_state != SessionState::Dead) m_state = SessionState::Stopped;
        }
        m_changed.notify_all();
        if (m_handlers.settled) m_handlers.settled();
      }
      break;
    case MiKind::Console:
    case MiKind::Target:
      ++m_streamRecords;
      // The frame gdb prints as it connects again.
      if (relinking) break;
      if (m_handlers.console) m_handlers.console(r.stream);
      break;
    case MiKind::Log:
      ++m_streamRecords;
      if (m_handlers.log) m_handlers.log(r.stream);
      break;
    case MiKind::Notify:
      if (m_handlers.notice) m_handlers.notice(r);
      break;
    default:
      break;
  }
}

int64_t GdbConnection::Send(const std::string& command, Continuation then) {
  return SendCommand(command, std::move(then), !LeavesTargetAsItIs(command));
}

int64_t GdbConnection::SendCommand(const std::string& command, Continuation then, bool mayChange) {
  int64_t token;
  // The variable objects no kept answer names any more go first: nothing
  // asks about them after this.
  std::string line;
  // A link out of step is made again ahead of the command (RelinkLines),
  // which waits behind the disconnect's answer meanwhile.
  std::string relink;
  bool hold = false;
  const bool serverHeld = m_outOfStep && ServerHeld();
  // Lines go to gdb in the order of their tokens: gdb answers in that
  // order, and a connection made again comes before what follows it.
  std::lock_guard<std::mutex> writing(m_writeMutex);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == SessionState::Dead) return -1;
    if (mayChange) ForgetReads();
    if (MayChangeBreakpoints(command)) ++m_breakpointChangesSent;
    // A stop request goes at once: a connection made again ahead of it
    // would be refused, the target running.
    relink = RelinkLines(serverHeld);
    hold = m_awaitingDisconnect;
    if (m_state == SessionState::Running && command.compare(0, kInterrupt.size(), kInterrupt) == 0)
      m_interruptAsked = true;
    for (const std::string& name : m_releasedVariables) line += std::to_string(m_nextToken++) + "-var-delete " + name + "\n";
    m_releasedVariables.clear();
    token = m_nextToken++;
    if (then) m_pending[token] = std::move(then);
    if (!m_relinkTarget.empty()) {
      const bool reads = !mayChange || command.compare(0, kEvaluate.size(), kEvaluate) == 0;
      const bool timed = std::none_of(std::begin(kUntimedStarts), std::end(kUntimedStarts),
                                      [&](std::string_view start) { return command.compare(0, start.size(), start) == 0; });
      m_sent.push_back(Sent{token, std::chrono::steady_clock::now(), reads, timed, reads && m_outOfStep, m_heldSeen.load()});
    }
  }
  line += std::to_string(token) + command + "\n";
  if (hold) {
    // The disconnect's answer takes the write lock before these lines,
    // which this one holds: they are in place when it looks.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_heldLines += line;
    line.clear();
  }
  if (!(relink + line).empty()) WriteLines(relink + line);
  return token;
}

void GdbConnection::WriteLines(const std::string& line) {
  if (m_log)
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t end = line.find('\n', at);
      Log('>', std::string_view(line).substr(at, end - at));
      at = end + 1;
    }
  const char* p = line.data();
  std::size_t left = line.size();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteBoundMs);
  while (left > 0 && m_child.InFd() >= 0) {
    ssize_t n = write(m_child.InFd(), p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (rest.count() <= 0) break;
      pollfd pfd{m_child.InFd(), POLLOUT, 0};
      poll(&pfd, 1, int(rest.count()));
      continue;
    }
    if (n <= 0) break;
    p += n;
    left -= std::size_t(n);
  }
}

void GdbConnection::SetRelink(std::string target, int packetWaitMs) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_relinkTarget = std::move(target);
  m_packetWaitMs = packetWaitMs;
}

void GdbConnection::PutOutOfStep() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_relinkTarget.empty()) return;
    LoseStep();
    // The stop may be told with no command after it (a run's end the
    // window reads nothing at): the link is made again at the stop.
    m_relinkAtStop = true;
  }
  // Standing already (the run's stop came before this was known).
  RelinkNow();
}

bool GdbConnection::LoseStep() {
  for (Sent& sent : m_sent) sent.refused = sent.refused || sent.reads;
  return !m_outOfStep.exchange(true);
}

std::string GdbConnection::RelinkLines(bool serverHeld, bool standing) {
  const bool stops = m_state == SessionState::Running && m_interruptAsked;
  if (!m_outOfStep || serverHeld || m_relinkToken >= 0 ||
      (m_state != SessionState::Stopped && !stops && !standing) || m_relinkTarget.empty())
    return {};
  m_outOfStep = false;
  m_relinkAtStop = false;
  m_relinkStops = stops;
  ForgetReads();
  // gdb sets its breakpoints again as it connects.
  ++m_breakpointChangesSent;
  const int64_t disconnect = m_nextToken++;
  m_relinkToken = m_nextToken++;
  m_pending[disconnect] = [this](MiRecord& r) { Disconnected(r); };
  m_pending[m_relinkToken] = [this](MiRecord& r) { Relinked(r); };
  m_awaitingDisconnect = true;
  return std::to_string(disconnect) + "-target-disconnect\n";
}

void GdbConnection::Disconnected(const MiRecord& r) {
  const bool refused = r.cls == "error" && r.results.Str("msg").rfind(kRunningRefusal, 0) == 0;
  std::string lines;
  int64_t relinkToken;
  {
    std::lock_guard<std::mutex> writing(m_writeMutex);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_awaitingDisconnect = false;
      relinkToken = m_relinkToken;
      if (m_state == SessionState::Dead) {
        m_heldLines.clear();
        return;
      }
      if (!refused && relinkToken >= 0)
        lines = std::to_string(relinkToken) + "-target-select remote " + m_relinkTarget + "\n";
      lines += std::exchange(m_heldLines, {});
      if (refused) m_pending.erase(relinkToken);
    }
    if (!lines.empty()) WriteLines(lines);
  }
  // Refused as the target runs: the connection is refused alike, and is
  // made once the target stands.
  if (refused && relinkToken >= 0) {
    MiRecord answer = r;
    answer.token = relinkToken;
    Relinked(answer);
  }
}

void GdbConnection::RelinkNow(bool standing) {
  const bool serverHeld = ServerHeld();
  std::lock_guard<std::mutex> writing(m_writeMutex);
  std::string lines;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == SessionState::Dead) return;
    lines = RelinkLines(serverHeld, standing);
  }
  if (!lines.empty()) WriteLines(lines);
}

void GdbConnection::Relinked(const MiRecord& r) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_relinkToken = -1;
    m_relinkStops = false;
    if (m_state == SessionState::Dead) return;
    // gdb ran the target before it read the lines (a run sent ahead of
    // them, not answered yet when the link went out of step): it stays
    // connected, out of step, and connects again once the target stands.
    if (r.cls == "error" && r.results.Str("msg").rfind(kRunningRefusal, 0) == 0) {
      m_outOfStep = true;
      m_interruptAsked = false;
      if (m_state != SessionState::Exiting) m_state = SessionState::Running;
      return;
    }
  }
  std::string server = ServerNamed();
  if (server.empty()) server = "the GDB server";
  if (r.cls != "connected") {
    const std::string why = r.results.Str("msg");
    Die("gdb lost step with " + server + " and could not connect to it again" + (why.empty() ? "" : ": " + why));
    KillProcess();
    return;
  }
  if (m_handlers.relinked)
    m_handlers.relinked("gdb waited for " + server + " past its packet timeout, and could take late answers for "
                        "those of later questions: it is connected to " + server + " again, and the windows read "
                        "the target again");
  if (m_handlers.readAgain) m_handlers.readAgain();
}

bool GdbConnection::RefusedAtOnce(MiRecord* failed) {
  failed->kind = MiKind::Result;
  bool silent;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    silent = m_silent;
  }
  if (!silent && std::this_thread::get_id() == m_starter && m_child.Held()) {
    // gdb is stopped by a signal: it answers nothing until it goes on, and
    // the window does not wait for that. The call counts as one that timed
    // out, at once; a question that costs gdb nothing is left in its input,
    // and its answer, when gdb goes on, says that gdb answers again. The
    // silence is marked before the probe goes: a gdb let go meanwhile
    // may answer it at once, and that answer must end the silence.
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_silent = true;
      m_unanswered = true;
    }
    Send(kHeldProbe);
    silent = true;
  }
  if (!silent && std::this_thread::get_id() == m_starter && ServerHeld()) {
    NoteHeldRefusal();
    failed->cls = "error";
    failed->results.items.push_back({"msg", MiValue{MiValue::Kind::String, ServerHeldText(), {}}});
    return true;
  }
  if (silent) {
    failed->cls = "timeout";
    failed->results.items.push_back({"msg", MiValue{MiValue::Kind::String, "no answer from gdb", {}}});
    return true;
  }
  return false;
}

MiRecord GdbConnection::Call(const std::string& command, int timeoutMs, const Continuation& answered,
                             const std::function<bool()>& moot) {
  struct Slot {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    MiRecord record;
  };
  MiRecord failed;
  if (RefusedAtOnce(&failed)) return failed;
  auto slot = std::make_shared<Slot>();
  const int64_t token = Send(command, [slot, answered](MiRecord& r) {
    if (answered) answered(r);
    {
      std::lock_guard<std::mutex> lock(slot->m);
      slot->record = std::move(r);
      slot->done = true;
    }
    // Woken with the lock free: a waiter woken under it would find it taken
    // and sleep again, to be woken once more by the unlock (two wake-ups
    // per answer, each a trip through the scheduler). The slot outlives
    // this call: the continuation holds it.
    slot->cv.notify_all();
  });
  failed.cls = "error";
  if (token < 0) {
    failed.results.items.push_back({"msg", MiValue{MiValue::Kind::String, DeadReason(), {}}});
    return failed;
  }
  // The bound lasts longer by what gdb, its server and the reader waited
  // for a processor: a busy machine makes the answer late, not gdb silent.
  // A gdb that floods its console meanwhile was not kept from answering.
  const CreditedBound bound(&m_credit, timeoutMs), wallBound(nullptr, timeoutMs);
  const uint64_t streamsBefore = m_streamRecords;
  std::unique_lock<std::mutex> lock(slot->m);
  while (!slot->done) {
    const int slice = m_streamRecords - streamsBefore > kFloodRecords ? wallBound.SliceMs() : bound.SliceMs();
    if (slice == 0) break;
    slot->cv.wait_for(lock, std::chrono::milliseconds(slice), [&] { return slot->done; });
    if (!slot->done && moot) {
      // Looked at without the slot's lock: the answer may come meanwhile.
      lock.unlock();
      const bool needless = moot();
      lock.lock();
      if (needless && !slot->done) {
        MiRecord dropped;
        dropped.cls = "moot";
        return dropped;
      }
    }
  }
  if (!slot->done) {
    bool owed;
    {
      std::lock_guard<std::mutex> table(m_mutex);
      owed = m_pending.erase(token) != 0;
      if (owed) {
        m_silent = true;
        m_unanswered = true;
      }
    }
    // The reader took the answer as the bound ended, and hands it over
    // now: gdb answered, and is not silent. (Taken for silent, it would
    // stay so with nothing left in its input to end that.)
    if (!owed) {
      slot->cv.wait(lock, [&] { return slot->done; });
      return std::move(slot->record);
    }
    failed.cls = "timeout";
    failed.results.items.push_back({"msg", MiValue{MiValue::Kind::String, "no answer from gdb", {}}});
    return failed;
  }
  return std::move(slot->record);
}

bool GdbConnection::WaitStopped(int timeoutMs) {
  const CreditedBound bound(&m_credit, timeoutMs);
  std::unique_lock<std::mutex> lock(m_mutex);
  WaitWithin(m_changed, lock, bound, [&] { return m_state == SessionState::Stopped || m_state == SessionState::Dead; });
  return m_state == SessionState::Stopped;
}

bool GdbConnection::Silent() const {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_silent) return true;
  }
  return m_child.Held();
}

bool GdbConnection::Owing() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_unanswered;
}

void GdbConnection::SignalInterrupt() {
  if (State() != SessionState::Dead) m_child.Signal(SIGINT);
}

uint64_t GdbConnection::Stops() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_stops;
}

SessionState GdbConnection::State() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_state;
}

std::string GdbConnection::DeadReason() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_deadReason;
}

void GdbConnection::SetState(SessionState s) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == SessionState::Dead || (m_state == SessionState::Exiting && s != SessionState::Dead)) return;
    m_state = s;
  }
  m_changed.notify_all();
}

std::string GdbConnection::EndedHow() {
  // Ended by the session (killed and reaped there): nothing to tell.
  if (State() == SessionState::Exiting || State() == SessionState::Dead) return {};
  // Its output ended with it; a process that closed its output and lives
  // on is ended here.
  const int status = m_child.Wait(kEndedWaitMs);
  return status >= 0 ? " with exit status " + std::to_string(status) : std::string();
}

void GdbConnection::Die(const std::string& reason) {
  std::map<int64_t, Continuation> pending;
  bool report = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == SessionState::Dead) return;
    report = m_state != SessionState::Exiting;
    m_state = SessionState::Dead;
    m_deadReason = reason;
    pending.swap(m_pending);
    m_sent.clear();
  }
  m_changed.notify_all();
  // Waiting callers get an error instead of their answer.
  MiRecord failed;
  failed.kind = MiKind::Result;
  failed.cls = "error";
  failed.results.items.push_back({"msg", MiValue{MiValue::Kind::String, reason, {}}});
  for (auto& [token, then] : pending)
    if (then) then(failed);
  if (report && m_handlers.dead) m_handlers.dead(reason);
}

void GdbConnection::KillProcess() { m_child.Kill(); }

void GdbConnection::Close(const std::function<void()>& serve) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state != SessionState::Dead) m_state = SessionState::Exiting;
  }
  if (m_child.Pid() > 0) {
    Send("-gdb-exit");
    m_child.Kill();
  }
  if (!m_reader.joinable()) return;
  // gdb is gone, so the reader comes to the end of its output, unless it
  // waits for the closing thread to take a text (a gdb that flooded its
  // console fills the window's queue): that thread serves it meanwhile.
  if (serve) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_changed.wait_for(lock, std::chrono::milliseconds(kServeEveryMs), [&] { return m_readerEnded; })) {
      lock.unlock();
      serve();
      lock.lock();
    }
  }
  m_reader.join();
}

}  // namespace pm2::gdb
