// The road the sweep walks, where the target stands in main before its
// call of Count, to judge Enable/Disable Trace Recording against the runs
// the walk gives (walk_trace_outcomes.h): recording switched on, the
// target run to Count's first line and the history read from the Trace
// Records window; switched off, the same run again; each run set back
// from the Command page, and recording left as the state had it.
#pragma once

#include <QPointer>

#include "command_walk.h"
#include "walk_target_roads.h"
#include "walk_trace_outcomes.h"

namespace pm2::test {

// The history as the Trace Records window shows it: opened from View >
// Trace Records where offered, its row of the program counter, and rows
// above it scrolled to line by line (as a user scrolls) until one at
// `from` or the history's start.
inline TraceShown CommandWalk::TraceAsShown(uint32_t from, const std::string& step) {
  constexpr CommandId kViewTraceRecords = 35043;
  TraceShown t;
  t.offered = m_frame->QueryCommand(kViewTraceRecords).enabled;
  if (!t.offered) return t;
  Execute(kViewTraceRecords, step);
  DisassemblyView* v = m_frame->Debugger()->Windows().Disassembly();
  const auto pcRow = [&] {
    const DisasmCache& c = v->Cache();
    const int at = c.PcLine();
    return at >= 0 && at < c.Size() && DisasmCache::IsTrace(c.Line(at)) ? at : -1;
  };
  // The wait runs the event loop once more after the row showed, which may
  // fill the window again: the row is taken with no event between.
  int row = -1;
  for (int n = 0; n < 3 && row < 0; ++n) {
    if (!v || !WaitFor([&] { return v->isVisible() && v->InTraceView() && pcRow() >= 0; })) return t;
    row = pcRow();
  }
  if (row < 0) return t;
  const DisasmLine& pc = v->Cache().Line(row);
  t.shown = true, t.pcRow = pc.address, t.index = pc.line;
  const auto startAbove = [&] {
    const DisasmCache& c = v->Cache();
    for (int i = 0; i < std::min(c.Size(), c.Visible()); ++i)
      if (c.Line(i).kind == kDisasmTrace1 && c.Line(i).address == from && c.Line(i).line < t.index) return true;
    return false;
  };
  v->setFocus();
  for (int n = 0; n < 3 * v->Cache().Visible() && !startAbove() && v->Cache().Size() > 0 && v->Cache().Line(0).line > 0;
       ++n)
    QTest::keyClick(v, Qt::Key_Up);
  t.startSeen = startAbove();
  return t;
}

inline std::string CommandWalk::TraceRecordedOrNot(const std::string& step) {
  constexpr CommandId kTraceRecording = 35019;
  DebugSession& s = m_frame->Debugger()->Session();
  DebugInterface* r = s.Record();
  // (The scripted test driver's history is its script's, whatever runs.)
  if (m_start == "scripted" || !m_frame->QueryCommand(kTraceRecording).enabled) return {};
  const std::optional<StandingInMain> in = StandingInMain::Find(*m_frame, m_app->Project(), Tracing());
  std::vector<uint64_t> registers;
  if (!in || !ReadRegisters(*r, &registers)) return {};
  const QPointer<EditorView> view = in->view;
  const std::vector<uint32_t> atFirst = AddressesOfLine(in->rows, in->first);
  const std::string onLine = "on line " + std::to_string(in->first) + " of '" + in->file + "' (the editor's menu)";
  const auto shown = [&] { return PcShown{r->pc, StatusPc(*m_frame), view ? long(view->Margin().PcLine()) : 0L}; };
  const auto standing = [&] { return s.SessionActive() && !s.TargetExecuting() && !s.DriverBusy(); };
  // Recording as the state left it, and as the walk switches it.
  const bool wasOn = m_frame->QueryCommand(kTraceRecording).check != 0;
  bool on = wasOn;
  const auto toggle = [&] {
    Execute(kTraceRecording, step);
    on = !on;
  };
  const auto run = [&]() -> std::string {
    if (!ChooseInEditorMenu(view, "code@#" + std::to_string(in->first), "Run to Cursor line", step))
      return "the editor's menu offers no Run to Cursor line " + onLine;
    (void)WaitFor([&] { return standing() && JudgeRanToCursor(onLine, atFirst, long(in->first), shown()).empty(); });
    return JudgeRanToCursor(onLine, atFirst, long(in->first), shown());
  };
  const auto leave = [&](std::string why) {
    if (on != wasOn && standing()) toggle();
    return why;
  };
  if (!on) toggle();
  if (std::string why = run(); !why.empty()) return leave(why);
  const TraceShown recorded = TraceAsShown(in->where, step);
  if (Tracing())
    std::fprintf(stderr, "walk: trace recorded: offered %d, shown %d, ends at 0x%X (entry %u), start seen %d\n",
                 recorded.offered, recorded.shown, unsigned(recorded.pcRow), unsigned(recorded.index),
                 recorded.startSeen);
  if (std::string why = JudgeTraceRecorded(recorded, in->where, in->entry); !why.empty()) return leave(why);
  if (std::string why = SetTargetBack(registers, in->where, step); !why.empty()) return leave(why);
  toggle();
  if (std::string why = run(); !why.empty()) return leave(why);
  const TraceShown after = TraceAsShown(in->where, step);
  if (Tracing())
    std::fprintf(stderr, "walk: trace not recorded: offered %d, shown %d, ends at 0x%X (entry %u)\n", after.offered,
                 after.shown, unsigned(after.pcRow), unsigned(after.index));
  if (std::string why = JudgeTraceNotRecorded(recorded, after); !why.empty()) return leave(why);
  return leave(SetTargetBack(registers, in->where, step));
}

}  // namespace pm2::test
