// The GDB driver's target: one gdb-multiarch (and in simulation one
// qemu-system-arm) per session, with the operations the driver's record
// slots call. Run control, breakpoints, memory, registers, expressions and
// source lines all go through GDB/MI. The IDE is told about stops and the
// end of the session through callbacks that only post.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "driver_abi/debug_interface.h"
#include "debugger/gdb/elf/block_symbols.h"
#include "debugger/gdb/breakpoints/breakpoint_table.h"
#include "debugger/gdb/process/child_process.h"
#include "debugger/gdb/process/qemu_launcher.h"
#include "debugger/gdb/process/qemu_monitor.h"
#include "debugger/gdb/commands/background_run.h"
#include "debugger/gdb/commands/command_language.h"
#include "debugger/gdb/trace/exec_trace.h"
#include "debugger/gdb/mi/gdb_connection.h"
#include "debugger/gdb/records/gdb_listing.h"
#include "debugger/gdb/mi/gdb_permissions.h"
#include "debugger/gdb/breakpoints/shown_breakpoint_numbers.h"
#include "debugger/driver_shared/trace_history.h"
#include "debugger/gdb/mi/wait_report.h"
#include "debugger/gdb/target/request_thread.h"

namespace pm2::gdb {

struct TypedWrite;

// The driver's parameter string: "-sim" (qemu) or "-remote host:port"
// (any GDB server); "-gdb <program>" names another gdb, "-qemu <program>"
// another emulator and "-machine <name>" its machine.
struct TargetParams {
  bool simulate = true;
  std::string remote = "localhost:3333";
  std::string gdb = "gdb-multiarch";
  QemuMachine qemu;
  int connectTimeoutMs = 6000;
  // In simulation the driver stands in for the UART whose registers start
  // here (the LPC2xxx layout: receive/transmit at +0, line status at +0x14);
  // "-uart none" leaves it out.
  bool uart = true;
  uint32_t uartBase = 0xE000C000u;
};
TargetParams ParseTargetParams(const std::string& text);

struct TargetEvents {
  std::function<void(const std::string&)> print;  // a text for the command window
  // gdb's own console text; null: it goes to print.
  std::function<void(const std::string&)> console;
  std::function<void()> stopped;                  // the target stopped (posted)
  // A command changed registers or memory without running the target: the
  // IDE's windows show the new values (called on the thread of the command).
  std::function<void()> changed;
  // A typed command of gdb's own ended with the target stopped: it may have
  // written anything (a variable, memory, a register, code), so the IDE's
  // windows read the target again where they stand, as after a write of
  // their own (called on the thread of the command).
  std::function<void()> written;
  // What a window asked could not be read (the emulator held, gdb silent)
  // and can be now, or a change the window asked is done: the windows read
  // the target again (posted). `refusedWrite`: the change was a write gdb
  // refused (the window beeps, as for a refusal known at once).
  std::function<void(bool refusedWrite)> readAgain;
  std::function<void(const std::string&)> ended;  // the session must end (posted)
  std::function<void(bool)> executing;            // the executing bit
  std::function<void(uint8_t)> serial;            // a character the program sent to its UART
  std::function<void(const std::string&)> status; // a short text for the status line
  // A command set, removed, enabled or disabled breakpoints: the IDE's
  // margins and disassembly window show them (called on the command's thread).
  std::function<void()> breakpointsChanged;
  // A line of a file the Include command runs failed: its number in the
  // file and the error as the command page shows it (the function
  // editor's error list). Only the lines of the file named by the command
  // itself, not those of files it includes in turn.
  std::function<void(int line, const std::string& text)> includeError;
  // The driver's own commands (the tool box's DEFINE BUTTON and KILL
  // BUTTON, the inline assembler) met in an included file (`number` its
  // line in `file`): true when the line was one, *result 0 when it was
  // done, or handed to the window's thread to be done there in its turn.
  std::function<bool(const std::string& line, const std::string& file, int number, int* result)> ownCommand;
  // Serves the thread that ends the session (the window's queue) while it
  // waits for the driver's threads, which may wait for it.
  std::function<void()> pump;
  // The code address a command named ("U main"): the disassembly window
  // shows it.
  std::function<void(uint32_t)> shown;
  // A "U address" typed on the command page and made on the request
  // thread: the disassembly window goes to the address `shown` gave with
  // the windows' read again at the line's end (called there).
  std::function<void()> shownLater;
  // A typed command is about to run the target (G, G,address, or a line of
  // gdb's own that may): the driver does what its own run does first
  // (trace and coverage recording follow the record, the run is counted).
  std::function<void()> runStarting;
};

// A function or variable of the program.
struct GdbSymbol {
  std::string name;
  std::string file;      // the source file's full path ("" without debug information)
  std::string type;      // gdb's type text
  uint64_t address = 0;
  bool function = false;
};

struct SourceLine {
  std::string file;  // full path
  int line = 0;
};

// The status line's word for gdb's server ("the emulator" is "Emulator",
// "the GDB server 'x'" is "GDB server").
std::string ServerStatusWord(const std::string& named);

class GdbTarget {
 public:
  explicit GdbTarget(TargetEvents events);
  ~GdbTarget();
  GdbTarget(const GdbTarget&) = delete;
  GdbTarget& operator=(const GdbTarget&) = delete;

  // Starts gdb (and qemu) and connects; false with *err.
  bool Start(const TargetParams& params, const std::string& program, std::string* err);
  void Close();
  // The window's thread, when the start runs on another (before Start).
  void SetWindowThread(std::thread::id id) { m_windowThread = id; }
  // From any thread, while Start, LoadAtStart or Download runs on another:
  // the user gave it up. gdb and the emulator end at once (what waits on
  // them fails), and whatever is still to start does not.
  void Abandon();
  bool Abandoned() const { return m_abandoned; }
  SessionState State() const { return m_gdb ? m_gdb->State() : SessionState::Dead; }
  // Stopped, and answering: after a wait without an answer nothing asks the
  // target again until it stops or gdb answers again.
  // A run or step asked for and not yet come to its stop is the request
  // thread's: for every other thread the target runs.
  bool Halted() const { return State() == SessionState::Stopped && !m_unanswered && !RunAskedElsewhere(); }
  // Why the target takes no command now (not Halted), said truly: gdb
  // itself stopped by a signal, the last command unanswered, or the target
  // running (`running` then says so).
  std::string NotHaltedText(const std::string& running = "the target runs; stop it first") const;
  // The times the target was seen to stand (SetExecuting(false)).
  uint64_t StandsSeen();
  bool RunAskedElsewhere() const { return m_runAsked && !m_requests.OnThisThread(); }
  // Whether gdb may be asked about the program's code, lines, frames,
  // registers or memory now: the target stands as the IDE sees it, and not
  // in one of the driver's own stops (the UART stand-in's, or a stop the
  // IDE has not heard of yet), from which the driver resumes it at once;
  // or the question is part of a change the driver makes in a pause of its
  // own (WhileStill), which holds the target until the change is done.
  // gdb that is asked such a question once the target runs again aborts
  // ("terminate called after throwing an instance of 'gdb_exception_error'"
  // after a -data-disassemble), and the session with it: the questions
  // then answer from what the driver keeps, or not at all.
  // Nor on the window's thread while a change it asked is still to be
  // made (PutOffWindowRead).
  bool CodeMayBeAsked();

  // Run control, on the request thread (AskRun, AskStep, AskStop below);
  // Step and Stop wait for the stop, each at most kReplyBoundMs in all. A wait that ends at its bound says so on the
  // command page and the status line; when it ends without any answer the
  // target counts as not answering: the IDE no longer sees it executing
  // (so Ctrl+F5 and File > Exit end the session) until its next stop, or
  // until gdb answers a command again.
  static constexpr int kReplyBoundMs = 3000;
  // The IDE's run control (gdb_target_requests.cpp): the request goes to
  // the driver's request thread and the call returns at once, so the
  // window never waits on gdb or its server. The target runs for the IDE
  // from the request on; the request's stop or the words of its bound say
  // how it ended, and a run or step that ended without running the target
  // (refused, unanswered) is told as a stop at the place it stands.
  // `first` runs on the request thread before the run or step. False when
  // the request was refused at once (said on the command page).
  bool AskRun(uint32_t stopAddress, std::function<void()> first);
  bool AskStep(int mode, std::function<void()> first);
  // A stop request goes out after what was asked before it, at once when a
  // step waits for its stop.
  bool AskStop();
  bool Go(uint32_t stopAddress);
  bool Step(int mode);
  bool Interrupt();
  // Resets the target (qemu's and OpenOCD's "monitor" reset) and reports
  // the stop at the new program counter.
  bool Reset();

  // Memory: 0 when all was read; otherwise the bytes up to *readUpTo. The
  // target's address space ends at 4 GB: a range running past it is cut
  // there (gdb would wrap it round to address 0), one starting past it is
  // refused.
  static constexpr uint64_t kAddressSpaceEnd = uint64_t(1) << 32;
  // `answered`, when given, is told the outcome (the result and
  // *readUpTo's value) once, on the thread that reads gdb's output, as soon
  // as the bytes are in `out`: before the call returns, and before its
  // caller is woken.
  using ReadAnswered = std::function<void(int result, uint32_t readUpTo)>;
  int Read(uint64_t address, uint32_t count, uint8_t* out, uint32_t* readUpTo = nullptr,
           const ReadAnswered& answered = nullptr);
  // True when all was written; *written (if given) gets the bytes written.
  bool Write(uint64_t address, uint32_t count, const uint8_t* bytes, uint32_t* written = nullptr);
  // The number gdb gives for an expression; *text (if given) gets gdb's
  // value text, or its message when gdb refused, *error (if given) only
  // that message. A read: gdb evaluates it with memory writes and calls
  // off, and refuses one that would write or call. *unanswered (if given)
  // is set when gdb gave no answer within the bound: no word that the
  // expression has no value.
  bool Evaluate(const std::string& expression, uint64_t* value, std::string* text = nullptr,
                std::string* error = nullptr, bool* unanswered = nullptr);
  // The IDE's edits of values (gdb_target_writes.cpp), false with *err
  // saying why. A watch window's "target = value": the value one
  // expression that only reads. The memory window's typed write: every
  // value checked and evaluated before the first is written, none written
  // past the end of the 4 GB space.
  bool EditValue(const std::string& edit, std::string* err);
  bool WriteTyped(const TypedWrite& write, std::string* err);
  // Their checks that need no gdb (the texts as such): false with *err
  // saying why, as the edit itself would say it.
  bool CheckEdit(const std::string& edit, std::string* err);
  bool CheckTypedWrite(const TypedWrite& write, std::string* err);
  // After a write the IDE made (a value edit, a typed write): a written
  // register is read again, and a written program counter is the position.
  void AfterWrite() { TakePosition(); }
  // A line of the IDE's command language (command_language.h): 0 when it
  // was done, else 1 with the reason on the command page. A typed line that
  // is not of the language goes to gdb's own command interpreter.
  // `later` (the caller takes the line's outcome by its events: the
  // command page, a peer program): a line that asks gdb at a stop goes to
  // the request thread behind what was asked before it, as the window's
  // changes do, and the call returns kLineAnsweredLater at once; the
  // line's words reach the command page, the status line says "Command:
  // waits for gdb" and how it ended, and `answered` (if any) gets its
  // result and the words of its refusal on the request thread. What gdb
  // or its server would not answer (held, silent) is refused at once.
  // An Include goes there whole, its lines run one after another in
  // their order, and `fileLineRefused` (if any) gets each refused line of
  // the named file (its number and the words the command page shows) on
  // the request thread before `answered`; a "U address" is evaluated there.
  static constexpr int kLineAnsweredLater = 2;
  using LineAnswered = std::function<void(int result, const std::string& refusal)>;
  using FileLineRefused = std::function<void(int line, const std::string& text)>;
  int Execute(const std::string& line, CommandOrigin origin, bool later = false, LineAnswered answered = nullptr,
              FileLineRefused fileLineRefused = nullptr);
  // A command of gdb's own interpreter that the driver itself makes;
  // `answered` sees gdb's answer first, on the reader thread.
  bool Console(const std::string& command, std::string* err = nullptr,
               const std::function<void(MiRecord&)>& answered = nullptr);
  // The margins' and the disassembly window's breakpoint at an address,
  // set or removed. While the program runs freely the driver stops it for
  // the change and lets it run on (WhileStill).
  bool Breakpoint(uint64_t address, bool insert);
  // A function's entry whose line holds the whole function (a one-line
  // function in a header, one copy per file): the breakpoint goes on the
  // line, which gdb places in every copy. False (nothing set) when gdb
  // places it in one copy only or on another line.
  bool BreakOnEntryLine(uint64_t address);
  bool HasBreakpoint(uint64_t address) const;
  // 0 none, 1 an enabled breakpoint, 2 a disabled one; while a change
  // asked for (AskBreakpoint) waits, the state it asked for.
  int BreakpointState(uint64_t address) const;
  // The margins' and the disassembly window's change of the breakpoint at
  // an address to a state (0 none, 1 enabled, 2 disabled), from the
  // window's thread (gdb_target_requests.cpp). With the target standing it
  // goes to the request thread at once (asked on another thread, or while
  // gdb or its server is held or silent, it is made or refused on the
  // caller's thread); while the program runs freely the change waits for a
  // stop of the driver's own (WhileStill), which waits on gdb and its
  // server: it goes to the request thread and the call returns at once,
  // the status line saying that it waits. The margins then show the state
  // asked for; once the change is made or refused they read the
  // breakpoints again (breakpointsChanged), a refusal said on the command
  // page. False when it was refused at once.
  // `answered` (a peer program's change, which takes its outcome by its
  // events): when the change was queued (*queued set), it gets on the
  // request thread whether the change was made, and the refusal is the
  // peer's to hear, not said on the command page; a change made or refused
  // at once is the call's result.
  using ChangeAnswered = std::function<void(bool made)>;
  bool AskBreakpoint(uint64_t address, int state, ChangeAnswered answered = nullptr, bool* queued = nullptr);
  // The window's changes at a stop (gdb_target_window_changes.cpp): a
  // breakpoint toggled or changed in the Breakpoints dialog, a value,
  // register or memory write, a reset. gdb may be slow to answer, and the
  // window never waits for it: the change goes to the request thread,
  // behind what was asked before it, and the call returns at once. Its
  // outcome comes by events on the window's thread: the status line says
  // "<Word>: waits for gdb" meanwhile and how it ended, a refusal is said
  // on the command page, and the windows are told to read again once it is
  // done (a read the window asks meanwhile is answered "not yet": it would
  // wait for the change on the request thread).
  // (PeerWrite: a peer program's memory write, which the peer hears of;
  // AnsweredDefine: the Breakpoints dialog's definition, whose refusal the
  // dialog hears of and beeps at itself.)
  enum class WindowChange { Breakpoint, Write, Reset, Command, Define, PeerWrite, AnsweredDefine };
  // Whether a change asked on this thread goes to the request thread now:
  // the window's thread, the target standing, gdb and its server
  // answering. Otherwise it is made on the caller's thread, where its own
  // checks refuse at once what gdb would not answer, saying why.
  bool PostsWindowChange() const;
  // Queues `change` (true when made); `after` runs on the request thread
  // once it is made, refused or given up (made false), before the windows
  // are told. False when the thread was closed.
  bool PostWindowChange(WindowChange kind, std::function<bool()> change,
                        std::function<void(bool made)> after = nullptr);
  // A change to the breakpoints the same way: `asked` gives, for each of
  // gdb's breakpoints the margins show (its number and its state now), the
  // state the margins show until the change is done (-1: as it is), and
  // `also` more addresses' (a breakpoint still to be set); they read the
  // breakpoints again then. `answered` (if any) gets whether it was made,
  // on the request thread, before the windows are told.
  bool PostBreakpointChange(const std::function<int(int number, int now)>& asked, std::function<bool()> change,
                            std::map<uint64_t, int> also = {}, std::function<void(bool made)> answered = nullptr);
  // A peer program's memory write at a stop, queued as the window's
  // writes are (when PostsWindowChange): `afterWrite` runs on the request
  // thread once gdb was asked, and `answered` there gets whether every
  // byte was written and how many were (none when given up or refused
  // before gdb was asked). False, nothing queued, where it is not.
  bool PostPeerWrite(uint64_t address, std::vector<uint8_t> bytes, std::function<void()> afterWrite,
                     std::function<void(bool made, uint32_t written)> answered);
  // The words of the last refusal said on the request thread, taken: a
  // change made there tells its asker why it was refused, as the command
  // page says it.
  std::string TakeLineRefusal() { return std::exchange(m_lineRefusal, std::string()); }
  // The window's changes posted and not yet done.
  int WindowChangesInFlight() const { return m_windowChanges; }
  // On the request thread, while it makes one of them: what the change
  // tells the window is posted, never waited for (the window may be
  // waiting for the change itself, AwaitWindowChanges), and the windows'
  // read again at its end carries it.
  bool MakingWindowChange() const { return m_makingWindowChange && m_requests.OnThisThread(); }
  // Returns once the window's changes asked so far are done: what is still
  // asked of gdb on the caller's thread (the breakpoints listed, defined, a
  // line of the command language) comes after them, as asked. (On the
  // window's thread it waits as those calls wait for gdb themselves; the
  // request thread never waits for the window meanwhile.)
  void AwaitWindowChanges();
  // Esc: the window's changes that have not reached gdb yet are given up
  // (each said on the command page).
  void GiveUpWindowChanges() { ++m_windowChangesGivenUp; }
  bool EnableBreakpoint(uint64_t address, bool enable);
  // A change to the breakpoints made with the target standing still: at
  // once when it stands; while it runs freely (a run, not a step) the
  // driver stops it for a moment, a stop of its own the IDE does not hear
  // of, makes the change and lets it run on (a stop request that came
  // meanwhile gets the stop instead). False, with nothing changed, when
  // the target cannot be stopped for it.
  bool WhileStill(const std::function<bool()>& change);
  // Every breakpoint disabled, or deleted.
  void DisableAllBreakpoints();
  void DeleteAllBreakpoints();
  // The watch windows' questions through gdb's variable objects: the type
  // and value of an expression (radix 10, 16 or -1), the member names of a
  // struct or union, the locals of the current frame with its function's
  // address as the scope. An expression that writes or calls
  // (expression_effects.h) is never asked: WatchValue says why in out->text.
  bool WatchValue(const std::string& expression, int radix, DbgWatchValue* out);
  bool WatchMembers(const std::string& expression, std::vector<std::string>* out);
  bool Locals(uint32_t* scope, std::vector<std::string>* out);
  bool FindSource(uint64_t address, SourceLine* out);
  // The code lines of a source file: (line, address) pairs in gdb's order.
  bool LineTable(const std::string& file, std::vector<DbgLinePair>* out);
  // The instruction at an address as gdb disassembles it; "" when none.
  std::string Instruction(uint64_t address);
  // The listing of [from, to): source lines with their instructions.
  std::vector<ListingLine> Disassemble(uint32_t from, uint32_t to);
  std::string SymbolAt(uint64_t address);
  // The active calls, outermost first.
  bool CallStack(std::vector<DbgCallStackEntry>* out);
  // Loads the program into the target and compares what it holds with the
  // file; *report says how much was loaded where.
  bool Download(std::string* err, std::string* report);
  // The start of a session on a GDB server that loads the program: the
  // target reset (as far as the server can) and loaded, standing at the
  // program's entry (gdb_target_start_load.cpp).
  bool LoadAtStart(std::string* err, std::string* report);

  // The breakpoints dialog: gdb's breakpoints, the driver's own left out.
  // Its changes are made as WhileStill makes them.
  // Once gdb has gone (it or qemu died) the list is the one kept at the
  // last change, and FindSource answers for its addresses: the IDE keeps
  // the session's breakpoints as after a normal end.
  bool ListBreakpoints(std::vector<GdbBreakpointInfo>* out);
  // What was counted as gdb was asked for a list: the changes sent that
  // may change its breakpoints, its breakpoint notices, and what may have
  // changed the target (a watchpoint's row is an evaluation of gdb's).
  struct ListCounts {
    uint64_t changes = 0, notices = 0, target = 0;
  };
  ListCounts CountsNow() const;
  // gdb's answer to -break-list, asked when the counts were as given,
  // taken as the kept list.
  void TakeBreakpointList(const MiRecord& r, const ListCounts& counts, std::vector<GdbBreakpointInfo>* out);
  // The list as gdb gave it at the last change of the breakpoints.
  std::vector<GdbBreakpointInfo> KeptBreakpoints() const;
  // The open Breakpoints dialog's list on the window's thread, which never
  // waits on gdb for it: the kept list, when nothing that may change the
  // breakpoints went to gdb since it was listed and gdb told of no change
  // (a hit counted, a temporary breakpoint gone), nor, with a watchpoint
  // among them, anything that may change the target (a run, a write). Otherwise, while a change
  // could go to the request thread (PostsWindowChange), the kept list as it
  // stands, and gdb is asked without waiting, its list taken on the request
  // thread; the windows read again once it differs from the one given.
  // False, nothing given, where neither holds: the caller lists as
  // elsewhere (which then refuses at once).
  bool ListedWithoutWaiting(std::vector<GdbBreakpointInfo>* out);
  // The line gdb placed a kept breakpoint at `address` in (its rows'
  // "(file, line n)" in the dialog); false when none is kept there.
  bool KeptBreakpointLine(uint64_t address, SourceLine* out) const;
  // The same with what the window's changes under way ask (a breakpoint
  // to go, to be enabled or disabled) shown as asked: asks no gdb.
  std::vector<GdbBreakpointInfo> BreakpointsAsAsked() const;
  bool DeleteBreakpoint(int number);
  bool EnableBreakpoint(int number, bool on);
  // A breakpoint at an expression, or a watchpoint with access (1 read,
  // 2 write, 3 both); passCount above 1 lets it pass that often first, at
  // every round (the count starts again after each stop at it); the
  // commands run at each hit, one line each. A refusal is said once on the
  // command page, and *err holds it.
  bool DefineBreakpoint(const std::string& expression, uint32_t passCount, int access,
                        const std::vector<std::string>& commands, int* number, std::string* err);
  // A conditional breakpoint: the target stops when `truth` (gdb's form of
  // `expression`) becomes true. Refused with the reason on the command page.
  bool DefineConditional(const std::string& expression, const std::string& truth, uint32_t passCount,
                         const std::vector<std::string>& commands, int* number, std::string* err);
  // The program's functions and variables (at most `limit`).
  bool Symbols(std::vector<GdbSymbol>* out, std::size_t limit);
  // The local symbols of each function of a source file, by its blocks.
  bool FunctionLocals(const std::string& file, std::vector<FunctionBlock>* out);
  // A key typed into serial window 1 for the simulated UART.
  void SerialInput(uint8_t c);

  // Trace recording (simulation only): while on, qemu logs every executed
  // instruction into a bounded ring. Switched while the target is halted.
  bool TraceOffered() const { return m_simulated; }
  bool Simulated() const { return m_simulated; }  // qemu of the driver's own
  bool Tracing() const { return m_tracing; }
  bool SetTrace(bool on, std::string* err);
  // The recorded addresses, oldest first, the last one at the program counter.
  std::vector<uint32_t> TraceEntries() const;
  void ClearTrace() { m_trace.Clear(); }
  // Code coverage: what the exec log saw run since it was last cleared.
  CoverageLog Coverage() const { return m_trace.Coverage(); }
  void ClearCoverage() { m_trace.ClearCoverage(); }
  // The instructions of the function that holds an address, as gdb's
  // disassembler gives them; false when gdb knows no function there.
  bool FunctionCode(uint32_t address, std::vector<CoveredInstruction>* out);
  // The instruction at an executed address with its source line (any
  // address inside the line, not only where the line starts).
  TraceStep DescribeStep(uint32_t address);

  uint32_t Pc() const { return m_pc; }
  // The window reads gdb has not answered so far (GdbConnection's count).
  // A read of the window's put off while a change of its own was under way
  // counts among them: the windows read again once the change is done.
  uint64_t UnansweredReads() const { return (m_gdb ? m_gdb->UnansweredReads() : 0) + m_readsPutOff; }

  // The register set of the IDE's register page.
  RegisterSet* Registers() { return &m_set; }
  void RefreshRegisters();
  void SetRegister(RegisterEntry* entry, uint64_t value);
  // The write alone, without reading the page again (on the request
  // thread: the page reads on the window's); true when gdb took it.
  bool WriteRegister(RegisterEntry* entry, uint64_t value);
  // The page shows the value asked for until it reads the registers again.
  void ShowAskedRegister(RegisterEntry* entry, uint64_t value);

 private:
  // An address as the driver's messages show it: "0x" and at least 8 hex digits.
  static std::string Hex8(uint64_t v);
  void OnStopped(const MiRecord& r);
  // A stop the driver asked for to change breakpoints while the target
  // runs (WhileStill): taken here, the IDE hears nothing of it.
  bool PauseStop(const MiRecord& r);
  // A stop of the UART stand-in's, its work done, is the pause a change
  // waits for: gdb took the change's interrupt for it. True when it was.
  bool TakePause(const MiRecord& r);
  // The interrupt of a pause that a stand-in's stop took may still stop
  // the target once it runs on: that stop is the driver's, and the run
  // goes on.
  bool StrayInterrupt(const MiRecord& r);
  // The breakpoints a stop hit (gdb's numbers: bkptno, and the watchpoint
  // tuples of a watched expression's stop).
  static std::vector<int> HitNumbers(const MiRecord& r);
  // gdb counts a breakpoint's ignore count down to 0 and then stops at
  // every pass: each breakpoint the stop hit whose count the user defined
  // counts again from that count (taken at the stop, sent by
  // SendPendingCounts).
  void ReloadCounts(const MiRecord& r);
  // The counts ReloadCounts took at a stop go to gdb before the target runs
  // or steps again: at the stop itself gdb may still be running the
  // breakpoint's own commands ("print num"), and a command that changes
  // the breakpoint meanwhile once ended gdb. Called before every run and
  // step, the driver's own resumes included.
  void SendPendingCounts();
  // The pass count a breakpoint was defined with (1: none).
  void DefinedCount(int number, uint32_t count);
  // At each stop the IDE hears of: gdb's list is asked for without waiting
  // and the driver's own watchpoint put back where a command disabled or
  // deleted it (the answer handled on the reader thread).
  void CheckOwnBreakpointsAtStop();
  // gdb's notice of a breakpoint it changed by itself or for a command of
  // its own (a breakpoint's commands at its stop): one of the driver's own
  // deleted or disabled is looked for again at the next stop or run.
  void OnBreakpointNotice(const MiRecord& r);
  // What KeepOwnBreakpoints does for a list gdb gave: the commands that put
  // the driver's own breakpoints back, sent in order; `then` sees the
  // new watchpoint's answer when the watchpoint was set again.
  struct OwnRepair {
    std::vector<int> enable;  // gdb's numbers of own breakpoints listed disabled
    bool setWatch = false;    // the UART's watchpoint is gone
  };
  OwnRepair OwnRepairOf(const MiValue& table);
  void SayOwnRepair(bool watch, bool set, bool ok);
  void TakeNewWatch(const MiRecord& w);
  void OwnCheckDone();
  // Before the target runs (a run or a step of the IDE's): a conditional
  // breakpoint whose expression holds already stops the target after its
  // first instruction, as the expression is true while it runs; one with
  // passes left counts this one. True when the run became that step
  // (*stepped: it was done), false to run as asked.
  bool StopForTrueCondition(bool* stepped);
  // Breakpoint and EnableBreakpoint by address with the target standing.
  bool ChangeBreakpoint(uint64_t address, bool insert);
  bool ChangeEnabled(uint64_t address, bool enable);
  // The breakpoints dialog's and the IDE's changes by gdb's number, and of
  // them all, with the target standing.
  bool DeleteNumber(int number);
  bool EnableNumber(int number, bool on);
  // False when gdb could not be asked (the list of breakpoints not had).
  bool DisableAll();
  bool DeleteAll();
  // A stop of the UART stand-in: handled here and the program resumed.
  bool UartStop(const MiRecord& r);
  void SetupUart(const TargetParams& params);
  void ArmKey();
  void ArmKeyLocked();  // ArmKey with m_keyMutex held
  // The program runs on after a stop of the driver's own (a run it let go
  // on): a key typed while that stop was handled goes into the receive
  // register first. False when gdb could not be asked.
  bool ContinueRun();
  // A stop by an interrupt (a key's, a pause's, the user's) can land on the
  // program's store into the transmit register, which gdb then reports as
  // the interrupt alone: the character stored is taken from the register.
  void TakeHiddenStore(const MiRecord& r);
  void OnConsole(const std::string& text);
  void OnLog(const std::string& text);
  // A wait reached its bound: the texts, and with no answer the target
  // leaves the executing state.
  void WaitEnded(WaitFor what, WaitEnd end);
  // The same for a wait on a stop that ended without one: false, and
  // nothing said, when the stop was reported after all (after
  // `reportedBefore` stops) as the wait ended. Taken together with the
  // stop's report, so that a stop just as the bound ends never leaves the
  // target standing but counted as not answering (every command refused).
  bool StopWaitEnded(WaitFor what, uint64_t reportedBefore);
  // gdb answered a command after a wait without an answer had ended: the
  // target takes commands again.
  void AnsweredAgain();
  // A run command refused after a wait without an answer says so; false.
  bool SayUnanswered();
  // Before the target runs or steps, or a typed line goes to gdb: a stop
  // request sent to qemu's monitor is taken (within the reply bound), or
  // the command is refused with the reason, as the stop would end it.
  // `serverGoes`: the server was just seen going on (ServerGoesOnBefore),
  // and its state is not read again.
  bool MonitorStopTaken(bool serverGoes = false);
  // The emulator is stopped by a signal: nothing that needs the target is
  // waited for (it could not come before the emulator goes on); the status
  // line says why. False otherwise.
  bool EmulatorHeld();
  // Why gdb was not asked for what needed it, when the permission to ask
  // it was refused: the server or gdb held, gdb silent, the target running
  // for another request. "what" names what was not sent ("the write").
  std::string NotAskedText(const std::string& what);
  // False when the request (named as the command page names it) was given
  // up while it waited for a held server to go on.
  bool ServerGoesOnBefore(const char* request);
  // A stop request whose wait ended without a stop stands until the target
  // stops (gdb_target_standing_stop.cpp): in simulation it also goes to
  // qemu's monitor, and once qemu has read it (it answers again) the
  // requests go to gdb again until one stops the target; a target that
  // still runs then runs for the IDE too, and Esc stops it.
  void LeaveStopStanding(uint64_t reportedBefore);
  // Called by the monitor thread: the standing request's turn once qemu
  // answers again.
  void TakeStandingStop();
  // Sends one of gdb's permission settings; true when gdb took it.
  bool SetAccess(const std::string& setting);
  // The executing bit the IDE sees, and its mirror here.
  void SetExecuting(bool on);
  // gdb answered a run "running": the target runs for the IDE at once
  // (Stop Running is offered, a stop request is sent), not only once the
  // reader has read gdb's report that follows the answer, unless it was
  // seen to stand since `standsBefore` (a stop that came first).
  void RunAnswered(const MiRecord& answer, uint64_t standsBefore);
  std::string TakeHeldConsole();
  // A console text with gdb's breakpoint numbers as the command page shows them.
  std::string ShownBreakpointNumbers(const std::string& text);
  // An empty line held back in case the UART's report follows: out now.
  void FlushBlankConsole();
  void Written(uint8_t c, const MiRecord& r);
  void ResumeAfterUart(const MiRecord& r);
  // gdb's stop at the UART's watchpoint also hit a breakpoint at the new
  // program counter (a user's, or a run's stop address): it is no stop of
  // the stand-in alone and is not resumed.
  static bool AlsoBreakpointHit(const MiRecord& r);
  // A step the UART stand-in broke into goes on: back up to the step's
  // frame, then the same step again, so it ends where it would have.
  void ContinueStep(const MiRecord& r);
  void HoldConsole();
  // gdb's command of a step mode (0 into, 1 over, 2 out, 3 one instruction).
  static const char* StepCommand(int mode);
  // The command that goes on with the step under way after a stop of the
  // driver's own: a typed step's console command, or the IDE's step's.
  std::string StepAgainCommand(int mode);
  // A typed resuming command is about to go to gdb: it is a run (the
  // driver's own stops let it run on) or a step (they go on with it, as
  // they go on with the IDE's steps).
  void PrepareTypedResume(const TypedResume& resume);
  void ReportStop(const MiRecord& r, bool sayReason = true);
  // After gdb answered a run: whether its server took it (within the run's
  // bound); otherwise the command page says that the target does not
  // answer, and the stops the server's late answer brings are the
  // driver's (UntakenRunEnded): the run goes on, as the user asked.
  bool RunTaken(const CreditedBound& until, uint64_t reportedBefore);
  // A bound on gdb's answer that lasts longer by what gdb, the emulator
  // and the reader of gdb's output waited for a processor meanwhile.
  CreditedBound ReplyBound(int ms) const;
  bool UntakenRunEnded(const MiRecord& r);
  // A stop the driver took as its own turns out to end the step: reported
  // now, as the settling of that stop left the IDE out.
  void ReportOwnStop(const MiRecord& r);
  // The stop's place on the command page, as gdb says a stop of its own.
  void SayStop(const MiRecord& r);
  // A typed step ends in one of the driver's own stops (its way through the
  // UART stand-in's): gdb printed nothing of that end, so its place is
  // printed in gdb's words ("44\t<text>" back in the step's own frame, else
  // with the frame's function and file) before the IDE hears of it.
  void EndOwnStep(const MiRecord& r, bool sameFrame);
  void NotifyStopped();
  // Waits until n stops were reported to the IDE in all; a stop request
  // asked for meanwhile ends the wait too when `orStopAsked` (false then).
  bool WaitReported(uint64_t n, int timeoutMs, bool orStopAsked = false);
  // The same, ending early once `orThis` is set (by whoever notifies
  // m_reportCv after setting it); whether the stop came.
  bool WaitReportedOr(uint64_t n, int timeoutMs, const std::atomic<bool>& orThis);
  // A run or step asked for ended: one that did not run the target (no
  // stop since `reportedBefore`, not running) leaves it standing for the
  // IDE, told as a stop.
  void RequestEnded(uint64_t reportedBefore);
  // A run of any kind (`request` on the request thread), the target running
  // for the IDE from now on.
  bool Ask(std::function<void()> request);
  // Ask, while the target stands (under the lock a run or step asked by
  // another thread takes); else says why nothing was sent.
  bool AskWhileHalted(std::function<void()> request);
  // Runs a request on the request thread; an exception it throws is said
  // on the command page instead of ending the program.
  void RunGuarded(const std::function<void()>& request);
  // Wakes every wait of the driver's threads: the session ends.
  void WakeWaits();
  uint64_t Reported();
  void OnDead(const std::string& reason);
  // The register page's values are asked for as the target stops when the
  // page read them at the stop before: their answer is on its way while the
  // IDE hears of the stop. Once such values went unread, only when the
  // page read them at the two stops before. Anything that may write a
  // register forgets them.
  void PrefetchRegisters();
  void RegistersMayChange();
  void BuildRegisterSet();
  // A value edit's two sides in gdb's form, checked (CheckEdit).
  bool EditSides(const std::string& edit, std::string* left, std::string* right, std::string* err);
  // Whether gdb evaluates an expression (with neither writes nor calls),
  // else false with gdb's reason.
  bool ReadOnlyValue(const std::string& expression, std::string* err);
  // The address of what an expression designates, when asking for it
  // only reads.
  bool ReadOnlyAddress(const std::string& expression, uint64_t* address);
  // "file:line" (the file's full path) when a source line starts at the
  // address and it is no function's entry (gdb would set a breakpoint on
  // that line past the entry code); "" otherwise.
  std::string LineLocation(uint64_t address);
  // A function's address, asked of gdb once.
  bool FunctionAddress(const std::string& function, uint64_t* address);
  void Monitor();
  bool Ok(const MiRecord& r, std::string* err = nullptr) const;
  // The command language's actions (gdb_target_commands.cpp).
  int Refuse(const std::string& why);
  // A typed "G" or "G, location": from the request thread, unless it is a
  // line of an included file.
  int TypedRun(const CommandTranslation& t);
  int RunUntil(const std::string& location);
  int SetBreakpointAt(const CommandTranslation& t, CommandOrigin origin);
  int ChangeBreakpoints(const CommandTranslation& t);
  int ListForCommandPage();
  int IncludeFile(const std::string& file);
  // A typed line of gdb's own: the breakpoint numbers in it are the
  // command page's, and gdb's messages and unfinished line reach the page.
  int TypedConsole(const std::string& typed);
  // The same with what the driver does before a line that may run the
  // target (its own breakpoints kept, the run counted).
  int TypedLine(const std::string& typed);
  // The line, translated, on the caller's thread.
  int ExecuteTranslated(const CommandTranslation& t, CommandOrigin origin);
  // Whether a translated line asks gdb, and so may go to the request thread.
  static bool LineAsksGdb(const CommandTranslation& t);
  // A line that asks gdb, asked on the window's thread by a caller that
  // takes its outcome by events (gdb_target_lines.cpp): queued behind the
  // window's changes (Execute's `later`).
  int PostLine(const CommandTranslation& t, CommandOrigin origin, LineAnswered answered,
               FileLineRefused fileLineRefused);
  // The file an Include names, read whole (the project's Windows form of
  // its path taken too); false with *why saying what stands in the way.
  static bool ReadIncluded(const std::string& file, std::string* content, std::string* why);
  // The end of a typed command's answer: its unfinished line ended and its
  // messages (but the one its refusal says) to the page, in gdb's order.
  void EndTypedAnswer(const MiRecord* answer);
  // After a typed command: the margins' breakpoints that gdb deleted go,
  // and those it enabled or disabled show it.
  void FollowTypedBreakpoints();
  // "U address": the disassembly window is told the address.
  int ShowCode(const std::string& address);
  int AssignAndReposition(const std::string& assignment);
  // After the program counter changed behind a stop: the new position,
  // and the IDE told.
  void Reposition();
  // The program counter and the stop's line as gdb has them now.
  void TakePosition();
  // A breakpoint of the driver's own: hidden from the user, and the
  // numbers the command page shows leave it out.
  void OwnBreakpoint(int number);
  // After a typed command and before every run or step: the driver's own
  // breakpoints that a command deleted or disabled are set or enabled
  // again, and the command page says so.
  void KeepOwnBreakpoints();
  // Takes gdb's list of breakpoints as the kept one (each change to the
  // breakpoints ends with it, while gdb still answers).
  void RememberBreakpoints();
  // Calls RememberBreakpoints when it leaves its scope, after the locks
  // taken below it are released.
  struct RememberBreakpointsAfter {
    GdbTarget* target;
    ~RememberBreakpointsAfter() { target->RememberBreakpoints(); }
  };
  int UserNumber(int gdbNumber) const;  // under m_bpMutex
  BreakpointNumbering Numbering() const;  // under m_bpMutex
  int GdbNumber(int userNumber) const;  // under m_bpMutex; 0 when none

  // Stopped as the IDE sees it too: not in one of the driver's own
  // momentary stops (the UART stand-in's), whose values are no answer.
  bool Still() const { return Halted() && !m_executing; }

  TargetEvents m_events;
  std::unique_ptr<GdbConnection> m_gdb;
  // What gdb lets each command do: reads never write or call.
  GdbPermissions m_access;
  ChildProcess m_qemu;
  QemuMonitor m_qemuMonitor;  // simulation only
  StubSocket m_stub;          // simulation only: gdb's way to qemu's stub
  bool m_simulated = false;
  std::thread m_monitor;
  std::atomic<bool> m_closing{false};
  // Abandon: the process groups started so far, under their lock.
  std::mutex m_abandonMutex;
  std::vector<int> m_startedGroups;
  std::atomic<bool> m_abandoned{false};
  std::thread::id m_windowThread;
  // A process of the start has started (its group `pid`): false, *err
  // saying so, when the start was given up meanwhile (it ends at once).
  bool Started(int pid, std::string* err);
  // The IDE's run control (AskRun, AskStep, AskStop), and what is asked of
  // it: a run or step not yet under way keeps the other threads' questions
  // from gdb (CodeMayBeAsked) until its stop; a stop request queued.
  RequestThread m_requests;
  std::atomic<bool> m_runAsked{false};
  // A run or step is asked for by one thread at a time (the window's, a
  // client's): the target found halted is the one the request runs.
  std::mutex m_askMutex;
  // The breakpoint changes waiting on the request thread: address -> the
  // state asked for last and its serial (under m_bpMutex).
  struct AskedBreakpoint {
    int state = 0;
    uint64_t serial = 0;
  };
  std::map<uint64_t, AskedBreakpoint> m_askedBreakpoints;
  uint64_t m_breakpointAsks = 0;
  // Makes the breakpoint at an address take a state (AskBreakpoint's),
  // the target standing still for it.
  bool ChangeBreakpointTo(uint64_t address, int state);
  // The state of the breakpoint at an address as gdb has it (under m_bpMutex).
  int KeptBreakpointState(uint64_t address) const;
  // The window's changes posted and not yet done, the times Esc gave up
  // those still to reach gdb, and the window's reads put off meanwhile.
  std::atomic<int> m_windowChanges{0};
  std::atomic<uint64_t> m_windowChangesGivenUp{0};
  std::atomic<uint64_t> m_readsPutOff{0};
  std::atomic<bool> m_makingWindowChange{false};
  std::mutex m_windowChangesMutex;
  std::condition_variable m_windowChangesCv;
  // A read a window's refresh asks while a change of the window's is still
  // to be made is put off (true: refused at once, counted as not answered
  // yet); any other question of the window's thread waits for the changes.
  bool PutOffWindowRead();
  void WindowChangeDone(WindowChange kind, bool made, bool givenUp);
  std::atomic<int> m_runsQueued{0};  // runs and steps asked for, not yet ended
  std::atomic<bool> m_stopQueued{false};
  std::atomic<uint32_t> m_pc{0};
  // m_pc is gdb's $pc: set by a stop, cleared by anything that may assign.
  std::atomic<bool> m_pcKnown{false};
  SourceLine m_stopLine;
  std::string m_stopFunction;  // the function of the stop's frame ("" not known)
  // Functions' addresses as gdb gave them: the program does not change.
  std::map<std::string, uint64_t> m_functionAddresses;
  SourceCache m_sources;
  std::mutex m_stopMutex;
  std::map<uint64_t, int> m_breakpoints;  // address -> gdb's number
  std::map<uint64_t, bool> m_disabled;    // address -> disabled
  // The UART stand-in: its two watchpoints, the keys not yet read, whether
  // the program runs freely (a stop in a step is reported) and whether an
  // interrupt was the driver's own, to hand over a key.
  // (Set again on the reader thread when a command deleted the watchpoint.)
  std::atomic<int> m_uartWrite{-1}, m_uartRead{-1};
  uint32_t m_uartBase = 0;
  std::deque<uint8_t> m_keys;
  std::mutex m_keyMutex;
  std::atomic<bool> m_freeRun{false};
  std::atomic<bool> m_keyInterrupt{false};
  // A stop request is under way (cleared by the stop it brings).
  std::atomic<bool> m_stopAsked{false};
  // The stops reported before a stop request that stands (LeaveStopStanding);
  // -1 none.
  std::atomic<int64_t> m_standingSince{-1};
  // The status line's last word of the server was that it goes on.
  std::atomic<bool> m_saidGoesOn{false};
  std::atomic<bool> m_unanswered{false};
  // A run gdb answered was not taken by its server (RunTaken).
  // Kept until a stop shows that the server takes what gdb sends again
  // (UntakenRunEnded); whether the late run was said.
  std::atomic<bool> m_runUntaken{false};
  std::atomic<bool> m_runLateSaid{false};
  // A permission setting got no answer; said once the hold's lock is free.
  std::atomic<bool> m_settingUnanswered{false};
  std::atomic<bool> m_executing{false};
  std::mutex m_executingMutex;
  uint64_t m_standsSeen = 0;
  // gdb's log stream while the session starts: why a start failed.
  std::mutex m_logMutex;
  std::string m_startLog;
  bool m_starting = false;
  // The step under way (Step's mode, -1 none) and the stack depth it
  // started at; whether the current stop is the driver's own (the IDE does
  // not hear of it) and whether a finish of the driver's is under way (both
  // kept by the reader thread).
  std::atomic<int> m_stepMode{-1};
  std::atomic<int> m_stepDepth{0};
  SourceLine m_stepLine;  // where the step started (under m_stopMutex)
  std::string m_stepAgain;  // a typed step's command to go on with ("" the IDE's step; under m_stopMutex)
  std::string m_stepLocation;  // where a typed step to a location goes (under m_stopMutex)
  std::string m_stepFunction;  // the function a typed step started in (under m_stopMutex)
  bool m_ownStop = false;
  // From a stop of gdb's until the IDE hears of it: the stop may be one of
  // the driver's own, which it resumes at once (CodeMayBeAsked).
  std::atomic<bool> m_ownWay{false};
  bool m_finishing = false;
  std::mutex m_reportMutex;
  std::condition_variable m_reportCv;
  uint64_t m_reported = 0;
  std::atomic<uint8_t> m_cell{0};   // what the driver left in the receive/transmit register
  std::atomic<bool> m_armed{false};  // a key waits in the receive register, "data ready" set
  std::mutex m_consoleMutex;
  bool m_holding = false;  // console text held until the stop shows whose it is
  std::string m_held;
  std::string m_blank;  // empty lines waiting for the text after them
  bool m_openLine = false;   // the last console text ended without a line end
  bool m_typedLog = false;   // a typed command runs: gdb's log stream is its messages
  std::string m_typedLogText;
  bool m_capturing = false;  // the console's text is kept in m_captured too
  std::string m_captured;
  mutable std::mutex m_bpMutex;
  std::set<int> m_ownNumbers;                // the driver's own breakpoints (UART, run until)
  ShownBreakpointText m_shownNumbers;        // under m_bpMutex
  std::vector<GdbBreakpointInfo> m_keptBreakpoints;  // the user's, as gdb listed them last
  // The counts taken when gdb was asked for the kept list (under
  // m_bpMutex); the list holds while they stay the same
  // (ListedWithoutWaiting).
  bool m_keptListed = false;
  ListCounts m_keptAt;
  std::atomic<uint64_t> m_breakpointNotices{0};
  // A list for the dialog is asked of gdb, its answer still to come.
  std::atomic<bool> m_dialogListAsked{false};
  std::map<int, uint32_t> m_definedCounts;   // gdb's number -> the pass count defined (above 1)
  std::map<int, uint32_t> m_pendingCounts;   // counts to set again before the next run (SendPendingCounts)
  // The checks of the driver's own breakpoints at stops whose answers are
  // still to come.
  std::mutex m_ownCheckMutex;
  std::condition_variable m_ownCheckCv;
  int m_ownChecks = 0;
  // The count of commands that may change gdb's breakpoints
  // (GdbConnection::BreakpointChangesSent) at which gdb last listed the
  // driver's own breakpoints whole: while it stays the same, and gdb tells
  // of no change to them (OnBreakpointNotice), neither a stop nor a run or
  // step needs a list of its own.
  static constexpr uint64_t kOwnNeverSeenWhole = ~uint64_t(0);
  std::atomic<uint64_t> m_ownSeenWholeAt{kOwnNeverSeenWhole};
  // The last stop of gdb's hit a breakpoint of the user's (kept by the
  // reader thread): its commands may change any breakpoint after the stop.
  std::atomic<bool> m_userBreakpointHit{false};
  // A line in gdb's own words went to gdb: it may have left gdb something
  // that runs at every stop (a Python stop handler, a hook-stop) and
  // changes breakpoints after gdb told the stop, so that its notice comes
  // only after the IDE heard of the stop. Each stop then lists them, and
  // gdb answers the list after what ran at the stop.
  std::atomic<bool> m_gdbRunsUsersCode{false};
  // A conditional breakpoint's gdb number -> its truth in gdb's form.
  std::map<int, std::string> m_conditionals;
  // WhileStill's stop: one at a time; whether one is asked for, whether it
  // came (the target stands, the IDE still sees it running) and its record.
  std::mutex m_pauseMutex;
  std::mutex m_pauseStateMutex;
  std::condition_variable m_pauseCv;
  bool m_pauseWanted = false;
  bool m_paused = false;
  std::thread::id m_pauseThread;  // the thread whose change runs in the pause
  std::atomic<bool> m_strayInterrupt{false};
  MiRecord m_pauseStop;
  std::map<uint64_t, uint64_t> m_entryBreak;  // a function's entry -> its breakpoint after the entry code
  // The entry of a one-line function set from its line -> the line's
  // breakpoint after the entry code (gdb places it in every copy).
  std::map<uint64_t, uint64_t> m_lineEntry;
  // An Include under way on a thread: how deep, and while a line of the
  // file runs, where its refusal goes, not to the command page (the line's
  // number goes with it there); the named file's refused lines go to
  // `lineRefused` when set (a posted Include's caller), else to the
  // includeError event. One for the request thread (a posted Include) and
  // one for the caller's: a line posted meanwhile is no line of the file.
  struct IncludeRun {
    int depth = 0;
    std::string* refusal = nullptr;
    FileLineRefused lineRefused;
  };
  IncludeRun m_callerInclude;
  IncludeRun m_postedInclude;
  IncludeRun& IncludeHere() { return m_requests.OnThisThread() ? m_postedInclude : m_callerInclude; }
  // The words of the last refusal of a line made on the request thread
  // (only touched there): its caller gets them with its outcome.
  std::string m_lineRefusal;

  // The register page: one group of the core registers.
  std::vector<RegisterGroup> m_groups;
  std::vector<RegisterEntry> m_regs;
  std::vector<int> m_regNumbers;       // gdb's register numbers
  std::vector<std::string> m_regNames;  // gdb's names ("r0", "sp", "cpsr")
  std::string m_regCommand;             // the values of them all
  std::mutex m_regMutex;
  std::condition_variable m_regCv;
  uint64_t m_stopSerial = 0;  // stops reported (under m_regMutex)
  uint64_t m_regSerial = 0;   // the stop the prefetched values are of; 0 none
  bool m_regWaiting = false;  // their answer is on its way
  bool m_regOwed = false;     // the page stopped waiting for it
  std::chrono::steady_clock::time_point m_regAsked;
  MiRecord m_regAnswer;
  // The stops after which the page read them last and the time before
  // (under m_regMutex), and whether the last values asked for at a stop
  // went unread (a client stepping back to back: the page reads once the
  // target stays halted, at a later stop).
  static constexpr uint64_t kNeverRead = ~uint64_t(0);
  uint64_t m_readAfterStop = kNeverRead, m_readBeforeThat = kNeverRead;
  bool m_prefetchUnread = false;
  // The value texts a stop is compared with (those shown before it), and
  // that stop's serial; the "changed" marks stay until the next stop.
  std::vector<std::string> m_baseline;
  uint64_t m_baselineStop = ~uint64_t(0);
  std::string m_groupName = "Core";
  RegisterSet m_set{};

  ExecTraceReader m_trace;
  bool m_tracing = false;
};

}  // namespace pm2::gdb
