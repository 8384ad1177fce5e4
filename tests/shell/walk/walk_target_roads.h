// The roads the sweep walks in the state as given, before its context
// menus, to judge the debugger's commands that change the target against
// the walk's own account (walk_target_outcomes.h): an instruction typed
// into the inline assembler at the address it shows, the bytes read back
// around it, then the bytes that stood there written back the same way;
// the target run to a line and a row pointed at, and set back from the
// margin's menu.
#pragma once

#include <QPointer>

#include <filesystem>
#include <optional>

#include "command_walk.h"
#include "debugger/dialogs/debug_dialogs.h"
#include "debugger/dialogs/inline_asm_dialog.h"
#include "debugger/session/session_breakpoints.h"
#include "walk_code_lines.h"
#include "walk_debug_input.h"
#include "walk_stop_shown.h"
#include "walk_target_outcomes.h"

namespace pm2::test {

// In a session of the GDB driver standing still: the inline assembler
// (opened, where it is not) given an instruction at the Address it shows,
// typed key by key and Enter; the bytes around that address read before
// and after, judged; then the bytes that stood there typed back as a
// directive at the same address (the target as it was). One step.
inline std::string CommandWalk::AssembleAtTheAddressShown(const std::string& step) {
  constexpr CommandId kInlineAssembler = 35082;
  DebugSession& s = m_frame->Debugger()->Session();
  DebugInterface* r = s.Record();
  const ProjectRec* p = m_app->Project();
  const auto standing = [&] { return s.SessionActive() && !s.TargetExecuting() && !s.DriverBusy(); };
  // (The scripted test driver answers "asm" without an assembler.)
  if (m_start == "scripted" || !standing() || !r || !r->DbgReadMemory || !p || !p->curTarget ||
      !m_frame->QueryCommand(kInlineAssembler).enabled)
    return {};
  DebugDialogs* dialogs = m_frame->Debugger()->Dialogs();
  const bool wasOpen = dialogs->InlineAsm() != nullptr;
  if (!wasOpen) Execute(kInlineAssembler, step);
  const QPointer<InlineAssembler> d = dialogs->InlineAsm();
  const auto leave = [&](std::string why) {
    if (!wasOpen && d && standing()) Execute(kInlineAssembler, step);
    return why;
  };
  if (!d || !d->isVisible()) return leave({});
  const std::string shown = d->Address()->text().toStdString();
  const std::optional<uint32_t> at = AddressInField(shown);
  const char mark = at ? MappingMarkAt(ProgramFileOf(*p, *p->curTarget), *at) : 0;
  if (Tracing())
    std::fprintf(stderr, "walk: the Inline Assembler's Address shows '%s' (the program file's mark '%c')\n",
                 shown.c_str(), mark ? mark : '-');
  // (Data, or no code the program file knows: no instruction of the walk's.)
  if (mark != 'a' && mark != 't') return leave({});
  const bool thumb = mark == 't';
  const uint32_t from = *at >= 4 ? *at - 4 : 0, span = *at - from + 8;
  // (A slow gdb answers a read later, when it is asked again.)
  const auto read = [&](std::vector<uint8_t>* bytes) {
    bytes->assign(span, 0);
    return WaitFor([&] { return standing() && r->DbgReadMemory(from, span, bytes->data()) == 0; });
  };
  std::vector<uint8_t> before, after;
  if (!read(&before)) return leave({});
  const KnownInstruction* typed = nullptr;
  for (const KnownInstruction& k : KnownInstructions(thumb))
    if (!typed && !std::equal(k.bytes.begin(), k.bytes.end(), before.begin() + (*at - from))) typed = &k;
  const size_t boxes = m_answers.boxes.size();
  const auto enter = [&](QLineEdit* field, const std::string& text) {
    field->setFocus();
    field->selectAll();
    TypeText(field, text);
    if (d) QTest::keyClick(field, Qt::Key_Return);
    (void)WaitFor(standing);
  };
  enter(d->Instruction(), typed->text);
  if (!d) return "the Inline Assembler closed when '" + std::string(typed->text) + "' was typed into it";
  if (m_answers.boxes.size() != boxes)
    return leave("the Inline Assembler refused '" + std::string(typed->text) + "' at " + shown + ": " +
                 m_answers.boxes.back());
  std::string why;
  const auto judged = [&] {
    after.assign(span, 0);
    if (!standing() || r->DbgReadMemory(from, span, after.data()) != 0) after.clear();
    why = JudgeAssembled(typed->text, *at, typed->bytes, from, before, after,
                         d ? d->Address()->text().toStdString() : std::string());
    return why.empty();
  };
  (void)WaitFor(judged);
  if (Tracing())
    std::fprintf(stderr, "walk: '%s' written at %s: %s\n", typed->text, shown.c_str(),
                 why.empty() ? "as typed" : why.c_str());
  if (!why.empty()) return leave(why);
  // The bytes that stood there typed back as a user puts them back.
  char back[32];
  uint32_t old = 0;
  for (size_t i = typed->bytes.size(); i-- > 0;) old = old << 8 | before[*at - from + i];
  std::snprintf(back, sizeof back, thumb ? ".short 0x%04X" : ".word 0x%08X", unsigned(old));
  enter(d->Address(), shown);
  if (d) enter(d->Instruction(), back);
  if (!d || m_answers.boxes.size() != boxes || !read(&after) || after != before)
    return leave("the bytes that stood at " + shown + " typed back into the Inline Assembler as '" + back +
                 "' are not there again");
  return leave({});
}

// The line of the walk's own source that begins with `start` (0 none).
inline long LineStarting(const std::string& text, const std::string& start) {
  long line = 1;
  for (size_t at = 0; at < text.size(); ++line) {
    if (text.compare(at, start.size(), start) == 0) return line;
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return 0;
}

// The address of the disassembly window's row of the program counter,
// where the window is shown (none shown: nullopt; shown without one: ~0).
inline std::optional<uint32_t> PcRowAddress(CMainFrame& frame) {
  DisassemblyView* v = frame.Debugger()->Windows().Disassembly();
  if (!v || !v->isVisible()) return std::nullopt;
  const DisasmCache& c = v->Cache();
  for (int i = 0; i < std::min(c.Size(), c.Visible()); ++i)
    if (c.Line(i).kind == kDisasmCode && (c.Line(i).state & kDisasmPc)) return c.Line(i).address;
  return ~0u;
}

// Where the target stands in main before the call of Count in the walk's
// own sources (main calls the Count defined above it, and never returns
// from it), no breakpoint set, as the walk reads the program file's line
// table: the editor
// with the arrow, its line, and Count's first line with code and its
// first address, which the call reaches.
struct StandingInMain {
  QPointer<EditorView> view;
  long arrow = 0;
  std::string file;
  std::vector<LineRow> rows;
  uint32_t where = 0, first = 0, entry = 0;

  static std::optional<StandingInMain> Find(CMainFrame& frame, const ProjectRec* p, bool tracing) {
    DebugSession& s = frame.Debugger()->Session();
    DebugInterface* r = s.Record();
    if (!s.SessionActive() || s.TargetExecuting() || s.DriverBusy() || !r || !p || !p->curTarget) return {};
    // (A breakpoint on the road stops a run before the line pointed at.)
    for (const SourceBreakpoint& b : DriverSourceBreakpoints(*r))
      if (b.enabled) return {};
    StandingInMain at;
    at.where = r->pc;
    for (EditorDocument* doc : frame.Editors().Documents().Documents())
      if (EditorView* v = frame.Editors().ViewOf(doc); v && v->Margin().PcLine() != 0)
        at.view = v, at.arrow = long(v->Margin().PcLine());
    if (!at.view) return {};
    at.file = std::filesystem::path(at.view->Document().Path()).filename().string();
    const std::string text = at.view->Text().GetText();
    const long count = LineStarting(text, "static void Count"), main = LineStarting(text, "int main");
    at.rows = ProgramLineRows(ProgramFileOf(*p, *p->curTarget), at.file);
    for (const LineRow& row : at.rows)
      if (long(row.line) >= count && long(row.line) < main && (!at.first || row.line < at.first)) at.first = row.line;
    for (const LineRow& row : at.rows)
      if (at.first && row.line == at.first && (!at.entry || row.address < at.entry)) at.entry = row.address;
    if (tracing)
      std::fprintf(stderr, "walk: the target at 0x%X, the arrow on line %ld of '%s'; Count's first line %u (0x%X; "
                   "Count %ld, main %ld)\n", unsigned(at.where), at.arrow, at.file.c_str(), unsigned(at.first),
                   unsigned(at.entry), count, main);
    // (Not in main before the call, or the arrow not yet on the stop's line.)
    if (!count || !main || count > main || at.arrow <= main || !at.first ||
        LineOfAddress(at.rows, at.where) != uint32_t(at.arrow))
      return {};
    return at;
  }
};

// The registers R0..R14 as the register page reads them (false: no answer).
inline bool ReadRegisters(DebugInterface& r, std::vector<uint64_t>* registers) {
  registers->assign(15, 0);
  for (size_t n = 0; n < registers->size(); ++n)
    if (!r.DbgEvalExpression || r.DbgEvalExpression(1, ("R" + std::to_string(n)).c_str(), &(*registers)[n]) != 0)
      return false;
  return true;
}

// `item` chosen from the menu at `place` of the editor `view`, brought to
// the front first (false: not offered, or the editor gone).
inline bool CommandWalk::ChooseInEditorMenu(const QPointer<EditorView>& view, const std::string& place,
                                            const std::string& item, const std::string& step) {
  if (view)
    if (SECWorksheetWnd* sheet = m_frame->Editors().SheetOf(&view->Document()))
      m_frame->MdiClient()->setActiveSubWindow(sheet);
  QApplication::processEvents();
  m_answers.ChooseInNextMenu(item);
  Menus().OpenMenu(place);
  if (!m_answers.chosen || !view) return false;
  RanRecord::Line({"item", m_state, place + ":" + item, std::to_string(m_answers.chosen->id), step});
  return true;
}

// Each register that differs from `registers`, then the program counter
// (`where`), typed back on the Command page as a user types them.
inline std::string CommandWalk::SetTargetBack(const std::vector<uint64_t>& registers, uint32_t where,
                                              const std::string& step) {
  DebugSession& s = m_frame->Debugger()->Session();
  DebugInterface* r = s.Record();
  const auto standing = [&] { return s.SessionActive() && !s.TargetExecuting() && !s.DriverBusy(); };
  if (!m_frame->Output() || !m_frame->Output()->isVisible()) Execute(35033, step);
  if (m_frame->Output()) m_frame->Output()->SelectPage(COutWin::kCommandPage);
  QApplication::processEvents();
  auto* page = dynamic_cast<CommandWindow*>(m_frame->Debugger()->CommandPage());
  if (!page || !page->Input()->isVisible()) return "no Command page to set the registers back at";
  const auto type = [&](const std::string& line) {
    if (Tracing()) std::fprintf(stderr, "walk: typed back: %s\n", line.c_str());
    page->Input()->setFocus();
    QTest::keyClick(page->Input(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page->Input(), QString::fromStdString(line));
    QTest::keyClick(page->Input(), Qt::Key_Return);
    (void)WaitFor(standing);
  };
  for (size_t n = 0; n < registers.size(); ++n) {
    const std::string name = "R" + std::to_string(n);
    uint64_t now = 0;
    if (r->DbgEvalExpression(1, name.c_str(), &now) == 0 && now == registers[n]) continue;
    type(name + " = " + HexOf(uint32_t(registers[n])));
    if (r->DbgEvalExpression(1, name.c_str(), &now) != 0 || now != registers[n])
      return name + " typed back as " + HexOf(uint32_t(registers[n])) + " on the Command page is " +
             HexOf(uint32_t(now));
  }
  if (r->pc != where) type("$=" + HexOf(where));
  if (WaitFor([&] { return standing() && r->pc == where; })) return {};
  return "the program counter typed back as " + HexOf(where) + " on the Command page is " + HexOf(r->pc);
}

// Where the target stands in main before its call of Count: Run to Cursor
// line from the editor's menu on Count's first line with code, which the
// call reaches; Set Program Counter from the
// margin's menu on the line the target stood on, which brings it back;
// Run to Cursor line from the disassembly window's menu on the row of
// Count's first address; each judged by the program file's line table as
// the walk reads it; the target brought back where it stood, typed on
// the Command page as a user types it; then Peripherals > Reset CPU, the
// target at the reset address, and Run to Cursor line on the line it
// stood on, which the start reaches again. One step.
inline std::string CommandWalk::RunToCursorAndBack(const std::string& step) {
  DebugSession& s = m_frame->Debugger()->Session();
  DebugInterface* r = s.Record();
  const auto standing = [&] { return s.SessionActive() && !s.TargetExecuting() && !s.DriverBusy(); };
  const std::optional<StandingInMain> in = StandingInMain::Find(*m_frame, m_app->Project(), Tracing());
  if (!in) return {};
  const QPointer<EditorView> view = in->view;
  const std::string& file = in->file;
  const std::vector<LineRow>& rows = in->rows;
  const long arrow = in->arrow;
  const uint32_t where = in->where, first = in->first, entry = in->entry;
  // The registers the run changes (the frame main's start pushes, the
  // return address of the call), to be typed back with the program counter.
  std::vector<uint64_t> registers;
  if (!ReadRegisters(*r, &registers)) return {};
  const auto shown = [&] { return PcShown{r->pc, StatusPc(*m_frame), view ? long(view->Margin().PcLine()) : 0L}; };
  const auto choose = [&](const std::string& place, const std::string& item) {
    return ChooseInEditorMenu(view, place, item, step);
  };
  const auto back = [&] { return SetTargetBack(registers, where, step); };
  // The editor's menu on Count's first line with code.
  const std::string onLine = "on line " + std::to_string(first) + " of '" + file + "' (the editor's menu)";
  if (!choose("code@#" + std::to_string(first), "Run to Cursor line")) return {};
  const std::vector<uint32_t> atFirst = AddressesOfLine(rows, first);
  (void)WaitFor([&] { return standing() && JudgeRanToCursor(onLine, atFirst, long(first), shown()).empty(); });
  if (Tracing())
    std::fprintf(stderr, "walk: Run to Cursor line %s stopped at 0x%X, the arrow on line %ld\n", onLine.c_str(),
                 unsigned(r->pc), shown().arrow);
  if (std::string why = JudgeRanToCursor(onLine, atFirst, long(first), shown()); !why.empty()) return why;
  // Back from the margin's menu on the line the target stood on.
  const std::string onMargin = "on line " + std::to_string(arrow) + " of '" + file + "' (the margin's menu)";
  if (choose("margin@#" + std::to_string(arrow), "Set Program Counter")) {
    const std::vector<uint32_t> atArrow = AddressesOfLine(rows, uint32_t(arrow));
    (void)WaitFor([&] { return standing() && JudgePcSet(onMargin, atArrow, arrow, shown()).empty(); });
    if (Tracing())
      std::fprintf(stderr, "walk: Set Program Counter %s is 0x%X, the arrow on line %ld\n", onMargin.c_str(),
                   unsigned(r->pc), shown().arrow);
    if (std::string why = JudgePcSet(onMargin, atArrow, arrow, shown()); !why.empty()) return why;
  }
  if (std::string why = back(); !why.empty()) return why;
  // The disassembly window's menu on the row of Count's first address
  // (scrolled up to it line by line, as a user scrolls).
  if (!m_frame->Debugger()->Windows().Disassembly()) Execute(32752, step);
  DisassemblyView* code = m_frame->Debugger()->Windows().Disassembly();
  const auto answered = [&] {
    const DisasmCache& c = code->Cache();
    for (int i = 0; i < std::min(c.Size(), c.Visible()); ++i)
      if (c.Line(i).kind == kDisasmRequest) return false;
    return c.Size() > 0;
  };
  QPoint at(-1, -1);
  if (code && WaitFor([&] { return code->isVisible() && answered(); })) {
    code->setFocus();
    for (int n = 0; n < 3 * code->Cache().Visible() && DisassemblyRowPoint(*code, entry).x() < 0 && WaitFor(answered);
         ++n)
      QTest::keyClick(code, entry < where ? Qt::Key_Up : Qt::Key_Down);
    at = DisassemblyRowPoint(*code, entry);
  }
  if (at.x() < 0) return {};
  const std::string item = "Run till Cursor line", onRow = "on the disassembly window's row of " + HexOf(entry);
  m_answers.ChooseInNextMenu(item);
  RightClickAt(code, at);
  m_answers.AnswerShownMenu();
  if (!m_answers.chosen) return {};
  RanRecord::Line({"item", m_state, "disassembly:" + item, std::to_string(m_answers.chosen->id), step});
  (void)WaitFor([&] { return standing() && JudgeRanToCursor(onRow, {entry}, long(first), shown()).empty(); });
  if (Tracing())
    std::fprintf(stderr, "walk: Run to Cursor line %s stopped at 0x%X, the arrow on line %ld\n", onRow.c_str(),
                 unsigned(r->pc), shown().arrow);
  if (std::string why = JudgeRanToCursor(onRow, {entry}, long(first), shown()); !why.empty()) return why;
  if (std::string why = back(); !why.empty()) return why;
  // Peripherals > Reset CPU: the target at the reset address, the windows
  // read again there.
  constexpr CommandId kResetCpu = 35020;
  if (!m_frame->QueryCommand(kResetCpu).enabled) return {};
  Execute(kResetCpu, step);
  const auto reset = [&] { return JudgeReset(r->pc, StatusPc(*m_frame), PcRowAddress(*m_frame)); };
  (void)WaitFor([&] { return standing() && reset().empty(); });
  if (Tracing())
    std::fprintf(stderr, "walk: Reset CPU: the target at 0x%X, the status bar '%s'\n", unsigned(r->pc),
                 StatusPc(*m_frame).c_str());
  if (std::string why = reset(); !why.empty()) return why;
  // Into main again as the start ran there: Run to Cursor line on the line
  // the target stood on (its registers and data as they were then).
  const std::string onArrow = "on line " + std::to_string(arrow) + " of '" + file + "' after Reset CPU";
  if (!choose("code@#" + std::to_string(arrow), "Run to Cursor line"))
    return "after Reset CPU the editor's menu offers no Run to Cursor line on line " + std::to_string(arrow);
  const std::vector<uint32_t> atArrow = AddressesOfLine(rows, uint32_t(arrow));
  (void)WaitFor([&] { return standing() && JudgeRanToCursor(onArrow, atArrow, arrow, shown()).empty(); });
  if (std::string why = JudgeRanToCursor(onArrow, atArrow, arrow, shown()); !why.empty()) return why;
  return back();
}

// In a session standing still, before the sweep's context menus: the
// commands that change the target, each judged (walk_target_outcomes.h).
inline bool CommandWalk::TargetCommandsJudged() {
  DebugSession& s = m_frame->Debugger()->Session();
  if (FrameHeld() || !m_frame->isVisible() || !s.SessionActive() || s.TargetExecuting()) return true;
  if (!SweepRun("inline-asm:") || !SweepRun("steps:")) return false;
  return !ArrowShown(*m_frame) || (SweepRun("run-to-cursor:") && SweepRun("trace:"));
}

}  // namespace pm2::test
