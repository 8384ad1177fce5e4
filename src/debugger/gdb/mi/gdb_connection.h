// The conversation with one gdb process over GDB/MI. Every command carries
// a numeric token; a table maps the token to the continuation that handles
// its answer. A reader thread parses gdb's lines and runs continuations and
// the stop and stream handlers; nothing waits for "the next line". One
// state machine owns the session: Starting, Stopped, Running, Exiting,
// Dead; a gdb that ends moves it to Dead with a reason.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "debugger/gdb/process/child_process.h"
#include "debugger/gdb/process/run_queue_credit.h"
#include "debugger/gdb/mi/mi_parser.h"

namespace pm2::gdb {

enum class SessionState { Starting, Stopped, Running, Exiting, Dead };
const char* StateName(SessionState s);
// A command of gdb's that only reads (memory, registers, frames, code,
// variable objects): sending it keeps the answers kept for the window's
// reads.
bool LeavesTargetAsItIs(std::string_view command);
// Whether a command may change gdb's breakpoints. Runs, steps, reads and
// value writes do not: what changes breakpoints on the way (a breakpoint's
// own commands at its stop, a temporary breakpoint gdb deletes) gdb tells
// in its "=breakpoint-..." notices.
bool MayChangeBreakpoints(std::string_view command);

class GdbConnection {
 public:
  using Continuation = std::function<void(MiRecord&)>;
  struct Handlers {
    std::function<void(const MiRecord&)> stopped;   // *stopped
    // After a stop's state is Stopped: others may now ask gdb.
    std::function<void()> settled;
    std::function<void()> running;                  // *running
    std::function<void(const std::string&)> console;  // ~ and @ streams
    std::function<void(const std::string&)> log;      // & stream: gdb's own messages
    std::function<void(const std::string& reason)> dead;
    // An answer to a command came after a call had stopped waiting for
    // one (gdb, or the server it waited for, was held and goes on): gdb
    // answers again. Runs after the answer's own handling.
    std::function<void(const MiRecord&)> answeredAgain;
    // Every answer that reads of the window's stopped waiting for is in,
    // kept for them (see Read): the windows may read again. On the reader
    // thread.
    std::function<void()> readAgain;
    // gdb lost step with its server and was connected to it again
    // (SetRelink): `said` tells the user so. On the reader thread; the
    // windows are then told to read again.
    std::function<void(const std::string& said)> relinked;
    // An async notice of gdb's ("=breakpoint-modified,bkpt={...}"), on the
    // reader thread in order with the answers.
    std::function<void(const MiRecord&)> notice;
  };

  explicit GdbConnection(Handlers handlers);
  ~GdbConnection();
  GdbConnection(const GdbConnection&) = delete;
  GdbConnection& operator=(const GdbConnection&) = delete;

  // Starts gdb with the MI interpreter; false with *err.
  bool Start(const std::vector<std::string>& argv, std::string* err);
  // Sends a command; the continuation runs on the reader thread with the
  // result record (class "error" with msg when gdb ended first). Returns
  // the token, or -1 when the session is dead.
  int64_t Send(const std::string& command, Continuation then = nullptr);
  // Sends a command and waits at most timeoutMs for its result; a record
  // of class "timeout" when none came. A call that timed out leaves gdb
  // silent: later calls return "timeout" at once, without sending, until gdb
  // writes its next line, so a stopped gdb or server holds the caller for
  // one bound, not one per question. A call from the thread that started
  // gdb (the window's) while gdb is stopped by a signal does not wait: it
  // is not sent, and gdb is silent at once (kHeldProbe is sent instead, so
  // that gdb's answer to it ends the silence when gdb goes on).
  // `answered`, when given, sees the answer first, on the reader thread (in
  // order with gdb's streams, before the caller wakes).
  // `moot`, when given, is looked at every kCreditSliceMs at most: once
  // true, the answer is no longer needed (what it would have shown came
  // otherwise) and the call returns a record of class "moot" at once; gdb's
  // answer is dropped when it comes, and gdb is not taken for silent.
  MiRecord Call(const std::string& command, int timeoutMs, const Continuation& answered = nullptr,
                const std::function<bool()>& moot = nullptr);
  static constexpr const char* kHeldProbe = "-list-features";
  // A question of the window's that only reads the target (memory,
  // registers, values, frames, code). On the window's thread, within a
  // ShownReads (a window's refresh), it waits for gdb at most
  // kReadSliceMs, and not at all while an earlier read is still
  // unanswered: a slow or silent gdb never holds the window. What it
  // did not wait for is answered "timeout" ("gdb has not answered yet");
  // gdb's answer, when it comes, is kept for the same question asked
  // again, and once every such answer is in, `handlers.readAgain` runs so
  // that the windows ask again and find them. A kept answer lasts until
  // the target runs or stops or a command that may change what was read
  // is sent. A read unanswered for timeoutMs leaves gdb silent, as a call
  // does. On any other thread, or outside a ShownReads: Call, whose
  // `answered` is given `answered` (the window's reads take none).
  MiRecord Read(const std::string& command, int timeoutMs, const Continuation& answered = nullptr);
  // Deletes gdb's variable object `name` (made by "-var-create"): at once,
  // unless a kept answer names it (rows of one expression, a row read
  // again, take that answer and ask gdb about the object), then when the
  // kept answers are dropped (sent ahead of the next command), so that no
  // kept answer ever names an object gdb no longer has.
  void DeleteVariable(const std::string& name);
  // Alive while a window reads what it shows, and reads again when told
  // (`handlers.readAgain`): only such a read may be answered "not answered
  // yet". Any other question (a symbol's address, the place a run stops
  // at, a write's address, a peer's read of memory) needs gdb's answer and
  // waits for it as a call.
  class ShownReads {
   public:
    ShownReads();
    ~ShownReads();
    ShownReads(const ShownReads&) = delete;
    ShownReads& operator=(const ShownReads&) = delete;
  };
  // Whether a read here may be answered "not answered yet": on the
  // window's thread, within a ShownReads.
  bool ReadsMayWaitLess() const;
  static constexpr int kReadSliceMs = 100;
  // The slice this connection waits (kReadSliceMs, or the milliseconds the
  // environment variable below names: 0 makes every shown read late, as
  // on a machine too busy for gdb to answer within a slice).
  int ReadSliceMs() const { return m_readSliceMs; }
  static constexpr const char* kReadSliceVariable = "PM2_GDB_READ_SLICE_MS";
  // The message of a read the window did not wait for.
  static constexpr const char* kNotAnsweredYet = "gdb has not answered yet";
  // How many reads were answered "not yet" or not at all so far: what a
  // window's refresh built from them is not whole when this grew meanwhile.
  uint64_t UnansweredReads() const { return m_unansweredReads.load(); }
  // How many commands that may change gdb's breakpoints (MayChangeBreakpoints)
  // went so far, a connection made again among them: gdb's breakpoints
  // are as it listed them while this and its notices stay the same.
  uint64_t BreakpointChangesSent() const { return m_breakpointChangesSent.load(); }
  // How many times what gdb's reads answer may have changed (a command
  // that may change the target sent, a run, a stop, a connection made
  // again): an evaluation's answer holds while this stays the same.
  uint64_t TargetChanges() const { return m_targetChanges.load(); }
  // gdb answers nothing now: a call timed out and gdb wrote nothing since,
  // or gdb is stopped by a signal.
  bool Silent() const;
  // gdb's own process is stopped by a signal: it is gdb, not the target
  // behind it, that answers nothing.
  bool Held() const { return m_child.Held(); }
  // A call stopped waiting and gdb has answered no command since: it may
  // still be at that command (a typed "print f()" whose call runs on), and
  // until it ends gdb reads no other.
  bool Owing() const;
  // Sends gdb SIGINT: while gdb runs the target for a command of its own
  // ("print f()") it reads no other, but the signal makes it stop the target.
  void SignalInterrupt();
  // Waits until the state is Stopped (or Dead); false on timeout.
  bool WaitStopped(int timeoutMs);
  uint64_t Stops() const;

  SessionState State() const;
  std::string DeadReason() const;
  // Moves to Dead with a reason (once) and kills gdb.
  void Die(const std::string& reason);
  // Kills gdb (the reader then sees its end).
  void KillProcess();
  // Ends gdb: Exiting, "-gdb-exit", then the process is killed and the
  // reader joined. The reader may be handing gdb's text to the thread that
  // closes (the window's), waiting for it: `serve`, when given, runs on the
  // closing thread while the reader has not ended, so that neither waits
  // for the other for good.
  void Close(const std::function<void()>& serve = nullptr);
  pid_t Pid() const { return m_child.Pid(); }
  // The threads gdb's answers wait for (gdb's, the reader's, and those
  // watched with WatchAlso: the emulator's): the bounds of Call and
  // WaitStopped last longer by what they waited for a processor.
  const RunQueueCredit& Credit() const { return m_credit; }
  void WatchAlso(pid_t pid) { m_credit.WatchProcess(pid); }
  // The server gdb talks to is stopped by a signal (the emulator, or a
  // server of the user's on this machine, held): whatever touches the
  // target, gdb would wait for it. A call from the window's thread
  // meanwhile is not sent and fails at once with ServerHeldText(); gdb is
  // not taken for silent, it answers again as soon as the server goes on.
  // `held` null: the server is none we can look at. `named` says which
  // server in the texts ("the emulator").
  // Set once gdb's reader runs (a server behind its connection is known
  // only then): under a lock of its own.
  void SetServerHeld(std::function<bool()> held, std::string named) {
    std::lock_guard<std::mutex> lock(m_serverMutex);
    m_serverHeld = std::move(held);
    m_serverNamed = std::move(named);
  }
  bool ServerHeld() const {
    std::function<bool()> held;
    {
      std::lock_guard<std::mutex> lock(m_serverMutex);
      held = m_serverHeld;
    }
    const bool isHeld = held && held();
    if (isHeld) ++m_heldSeen;
    return isHeld;
  }
  // Whether the server is one whose hold can be looked at (ServerHeld).
  bool ServerWatched() const {
    std::lock_guard<std::mutex> lock(m_serverMutex);
    return bool(m_serverHeld);
  }
  std::string ServerNamed() const {
    std::lock_guard<std::mutex> lock(m_serverMutex);
    return m_serverNamed;
  }
  std::string ServerHeldText() const { return ServerNamed() + " is stopped: gdb is asked nothing until it goes on"; }
  // Something was refused because the server was held (a call above, or
  // the caller's own refusal, noted with NoteHeldRefusal): true once when
  // the server goes on after it, so that what was refused is asked again.
  void NoteHeldRefusal() { m_heldRefusal = true; }
  // The window's thread, whose questions fail at once while gdb or its
  // server is held (by default the thread that started gdb).
  void SetWindowThread(std::thread::id id) { m_starter = id; }
  bool OnWindowThread() const { return std::this_thread::get_id() == m_starter.load(); }
  bool ServerWentOnAfterARefusal() { return m_heldRefusal && !ServerHeld() && m_heldRefusal.exchange(false); }

  // gdb's link to its server. gdb waits for each packet's answer its own
  // packet timeout (`packetWaitMs`, its remotetimeout), then sends the
  // packet again or gives it up ("Ignoring packet error, continuing..."):
  // a held or slow server answers each copy late, and gdb takes those
  // answers for the answers to its later packets. From an answer that
  // took gdb that long, or that complaint, on the link is out of step:
  // the answers of reads then under way are refused (kOutOfStepText, the
  // UART stand-in and the windows take nothing from them), and before the
  // next command, once the target stands and the server is not held, gdb
  // disconnects and connects to `target` again ("-target-select remote"),
  // which drops every late answer with the old connection; the target
  // stays where it stood, and its breakpoints are set again. Until
  // SetRelink is called (the connection is made) nothing is watched.
  void SetRelink(std::string target, int packetWaitMs);
  // gdb sent a packet its server did not take (a run it answered whose
  // server was silent past the driver's bound): gdb sends it again and
  // again meanwhile, and the server, once it answers, answers every copy,
  // which gdb takes for stops and answers of later packets. The link is
  // out of step as after a late answer (above), and is made again once the
  // target stands.
  void PutOutOfStep();
  static constexpr const char* kOutOfStepText =
      "gdb's link to the target was out of step (an answer came after gdb's packet timeout): the answer "
      "may be another question's, and is not taken";
  static bool OutOfStepAnswer(const MiRecord& r) {
    return r.cls == "error" && r.results.Str("msg") == kOutOfStepText;
  }

  // Handles one line as the reader does (also for tests).
  void HandleLine(std::string_view line);

  // The environment variable that names a file to which every line sent
  // to gdb and every line it wrote is appended, with the milliseconds
  // since the session started ("> " sent, "< " read): what was said to
  // gdb when it ended or refused. The file is opened when gdb starts.
  static constexpr const char* kMiLogVariable = "PM2_GDB_MI_LOG";

 private:
  void ReadLoop();
  // How gdb ended, once its output has ended (" with exit status 1"), for
  // the reason the session ends with; "" when the session ended it.
  std::string EndedHow();
  static constexpr int kEndedWaitMs = 2000;
  void Log(char direction, std::string_view line);
  // Sends a command; one that may change the target forgets the kept
  // answers of reads (mayChange: LeavesTargetAsItIs says no).
  int64_t SendCommand(const std::string& command, Continuation then, bool mayChange);
  // What Call and Read answer at once without sending: gdb silent, or gdb
  // or its server held while the window's thread asks. Empty otherwise.
  bool RefusedAtOnce(MiRecord* failed);
  // A read's answer (on the reader thread).
  struct ReadSlot;
  void AnswerRead(const std::string& command, const std::shared_ptr<ReadSlot>& slot, const MiRecord& r);
  // Drops every kept answer, and marks the reads on their way stale (the
  // caller holds m_mutex). The variable objects kept answers named are
  // deleted with the next command sent.
  void ForgetReads();
  // Whether a kept answer names the variable object (under m_mutex).
  bool VariableKept(const std::string& name) const;
  void SetState(SessionState s);
  // The link went out of step (under m_mutex): the reads under way are
  // refused when they come. True when it was in step before.
  bool LoseStep();
  // The lines that disconnect gdb and connect it again, when the link is
  // out of step and that may be done now (the target stands, the server
  // is not held); "" otherwise. Under m_mutex; `serverHeld` looked at
  // before taking it. `standing`: gdb just told a stop, which the state
  // does not show yet.
  std::string RelinkLines(bool serverHeld, bool standing = false);
  // gdb's answer to the disconnect: the connection's line goes only after
  // a disconnect gdb made, with the lines held meanwhile behind it.
  void Disconnected(const MiRecord& r);
  void Relinked(const MiRecord& r);
  // Connects again at once when that may be done now (from the reader).
  void RelinkNow(bool standing = false);
  // Writes lines to gdb's input (the caller holds m_writeMutex).
  void WriteLines(const std::string& lines);

  Handlers m_handlers;
  std::string m_program;     // as the settings name it
  std::string m_unreadable;  // the last lines that were no MI record (under m_mutex)
  ChildProcess m_child;
  RunQueueCredit m_credit;
  // The window's thread: the one that started gdb, unless told another
  // (a start that runs on a thread of its own).
  std::atomic<std::thread::id> m_starter{};
  mutable std::mutex m_serverMutex;
  std::function<bool()> m_serverHeld;
  std::string m_serverNamed;
  std::atomic<bool> m_heldRefusal{false};
  std::thread m_reader;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<int64_t, Continuation> m_pending;
  // Every command sent and not answered yet, in the order sent (under
  // m_mutex): when it went, whether its answer is a value read (refused
  // when the link went out of step before it came) and whether its time
  // tells of gdb's packets (not so for a connection, a download or a
  // typed command, which may run the target).
  struct Sent {
    int64_t token = 0;
    std::chrono::steady_clock::time_point at;
    bool reads = false;
    bool timed = false;
    bool refused = false;
    uint64_t heldSeen = 0;  // m_heldSeen as it was sent
  };
  std::deque<Sent> m_sent;
  // How often ServerHeld found the server held (the driver looks every
  // 50 ms): an answer late past gdb's packet timeout puts the link out of
  // step only where the server was seen held meanwhile; one that was only
  // slow in coming (a busy machine) answered the packet gdb sent once.
  mutable std::atomic<uint64_t> m_heldSeen{0};
  std::chrono::steady_clock::time_point m_lastAnswerAt;  // under m_mutex
  std::string m_relinkTarget;  // under m_mutex; "" not watched
  int m_packetWaitMs = 0;
  std::atomic<bool> m_outOfStep{false};
  bool m_relinkAtStop = false;  // under m_mutex: PutOutOfStep's, made at the next stop
  // The token of the connection made again, its answer not yet in (under
  // m_mutex; -1 none): the stop and the frame gdb prints on connecting
  // are no stop of the target's.
  int64_t m_relinkToken = -1;
  // While gdb's answer to the disconnect is not in (under m_mutex): the
  // lines of later commands, written after the connection's line. A
  // connection asked of a gdb still attached to the target (its disconnect
  // refused as the target ran, and the stop come meanwhile) first kills
  // the target: the emulator ends, its socket with it, and the session
  // with them.
  bool m_awaitingDisconnect = false;
  std::string m_heldLines;
  // A stop request (-exec-interrupt) sent while the target ran for gdb, and
  // no stop or run reported since (under m_mutex). A link out of step then
  // is made again at once: the connection stops the target, where gdb
  // lost the request's stop with the step (its register read answered by
  // another packet's reply), and the stop gdb reports as it connects is
  // the request's (m_relinkStops).
  bool m_interruptAsked = false;
  bool m_relinkStops = false;
  int64_t m_nextToken = 1;
  SessionState m_state = SessionState::Starting;
  std::string m_deadReason;
  uint64_t m_stops = 0;
  bool m_silent = false;
  // A call stopped waiting, and no answer to any command came since.
  bool m_unanswered = false;
  bool m_readerEnded = false;
  // The console, target and log records read so far: a gdb that writes a
  // flood of them while a call waits had the processor and answered
  // nothing, and its wait is not lengthened for a busy machine.
  std::atomic<uint64_t> m_streamRecords{0};
  // The window's reads (under m_mutex): those sent and not answered yet,
  // by command, with whether the window stopped waiting for them (owed)
  // and their bound; and the answers kept for reads asked again.
  struct ReadInFlight {
    std::shared_ptr<ReadSlot> slot;
    CreditedBound bound;
    bool owed = false;
    // Asked before something that may have changed what it reads: its
    // answer is kept for nobody, but the windows still read again once it
    // is in, as they showed nothing for it.
    bool stale = false;
  };
  std::map<std::string, ReadInFlight> m_readsInFlight;
  int m_readSliceMs = kReadSliceMs;
  std::atomic<uint64_t> m_unansweredReads{0};
  std::atomic<uint64_t> m_breakpointChangesSent{0};  // under m_mutex as it grows
  std::atomic<uint64_t> m_targetChanges{0};          // grows with ForgetReads
  // gdb's late answers, each kept for its read asked again until what it
  // read may have changed (ForgetReads). Taken, it stays: a window that
  // asks two things in one redraw (its address, then the memory there;
  // a row, then its members) would otherwise send the first again each
  // time the second came, and its redraws would never end.
  // A "-var-create" answer is kept whether it came late or in time, and
  // its object lives as long as the answer (DeleteVariable).
  std::map<std::string, MiRecord> m_readAnswers;
  // Variable objects no kept answer names any more, to be deleted ahead of
  // the next command sent (under m_mutex).
  std::vector<std::string> m_releasedVariables;
  std::condition_variable m_readAnswered;
  std::mutex m_writeMutex;
  std::mutex m_logMutex;
  std::FILE* m_log = nullptr;  // the MI log (kMiLogVariable); null when none
  std::chrono::steady_clock::time_point m_logStart;
};

}  // namespace pm2::gdb
