// The road the sweep walks in a session of the example standing still,
// before its context menus, to judge the run control against the walk's
// own reading of the sources (walk_step_outcomes.h): a breakpoint put on
// main's call of LED_On from the editor's menu, Go, Step into the call,
// Step Out of it, Step Over the next line; the breakpoint taken away
// again, Go and Stop Running; then the target set back where it stood.
#pragma once

#include <QPointer>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "command_walk.h"
#include "walk_step_outcomes.h"
#include "walk_target_roads.h"

namespace pm2::test {

// One step. Only where the target's sources are the example's (main's
// loop calls LED_On) and no breakpoint is set (one on the road would stop
// a run before the place the walk worked out).
inline std::string CommandWalk::StepsJudged(const std::string& step) {
  constexpr CommandId kGo = 32791, kStepInto = 32794, kStepOver = 32795, kStepOut = 32741, kStopRunning = 32797;
  DebugSession& s = m_frame->Debugger()->Session();
  DebugInterface* r = s.Record();
  const ProjectRec* p = m_app->Project();
  const auto standing = [&] { return s.SessionActive() && !s.TargetExecuting() && !s.DriverBusy(); };
  if (!standing() || !r || !p || !p->curTarget) return {};
  for (const SourceBreakpoint& b : DriverSourceBreakpoints(*r))
    if (b.enabled) return {};
  // The sources as the program file was built from them.
  std::map<std::string, std::string> texts;
  for (const char* name : {"Blinky.c", "LED.c", "Timer.c"}) {
    std::ifstream in(m_answers.folder() + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    texts[name] = text.str();
  }
  const std::string& blinky = texts["Blinky.c"];
  const long call = LineStarting(blinky, "    LED_On(");
  const FunctionLines main = FunctionIn(blinky, "main"), on = FunctionIn(texts["LED.c"], "LED_On");
  const long loop = LineStarting(blinky, "  for (;;)");
  if (!call || !main.first || !on.first || loop < main.first || call < loop || call > main.last)
    return StepsInMain(step);
  const std::string program = ProgramFileOf(*p, *p->curTarget);
  std::map<std::string, std::vector<LineRow>> rows = ProgramLineTables(program, {"Blinky.c", "LED.c", "Timer.c"});
  if (rows["Blinky.c"].empty() || rows["LED.c"].empty()) return {};
  std::vector<uint64_t> registers;
  if (!ReadRegisters(*r, &registers)) return {};
  const uint32_t where = r->pc;

  const auto viewOf = [&](const std::string& file) -> QPointer<EditorView> {
    for (EditorDocument* doc : m_frame->Editors().Documents().Documents())
      if (FileName(doc->Path()) == file) return m_frame->Editors().ViewOf(doc);
    return nullptr;
  };
  // The editor in front, where the steps go by source line.
  const auto front = [&](const std::string& file) {
    if (!viewOf(file)) AsAnEvent([&] { m_frame->OpenFileAndShow(m_answers.folder() + file, 1, 0); });
    if (const QPointer<EditorView> v = viewOf(file))
      if (SECWorksheetWnd* sheet = m_frame->Editors().SheetOf(&v->Document()))
        m_frame->MdiClient()->setActiveSubWindow(sheet);
    QApplication::processEvents();
  };
  const auto shown = [&] {
    StopShown now{r->pc, StatusPc(*m_frame), {}, 0};
    for (EditorDocument* doc : m_frame->Editors().Documents().Documents())
      if (EditorView* v = m_frame->Editors().ViewOf(doc); v && v->Margin().PcLine() != 0)
        now.arrowFile = FileName(doc->Path()), now.arrow = long(v->Margin().PcLine());
    return now;
  };
  const auto judged = [&](CommandId id, const StopExpected& e) {
    Execute(id, step);
    (void)WaitFor([&] { return standing() && JudgeStop(e, shown()).empty(); });
    const std::string why = standing() ? JudgeStop(e, shown()) : e.asked + ": the target did not stop";
    if (Tracing())
      std::fprintf(stderr, "walk: %s: the target at 0x%X, the arrow at %s: %s\n", e.asked.c_str(), unsigned(r->pc),
                   ArrowPlace(*m_frame).c_str(), why.empty() ? "as worked out" : why.c_str());
    return why;
  };
  const auto toggle = [&](const char* what) {
    front("Blinky.c");
    if (!ChooseInEditorMenu(viewOf("Blinky.c"), "code@#" + std::to_string(call), "Insert/Remove Breakpoint", step))
      return "the editor's menu on line " + std::to_string(call) + " of 'Blinky.c' offers no Insert/Remove Breakpoint " +
             what;
    return std::string();
  };

  // Go with a breakpoint on the call's line.
  if (std::string why = toggle("to set one"); !why.empty()) return why;
  const auto bp = DriverSourceBreakpoints(*r);
  if (bp.empty()) return "Insert/Remove Breakpoint on line " + std::to_string(call) + " of 'Blinky.c' set none";
  const std::string at = " (line " + std::to_string(call) + " of 'Blinky.c')";
  if (std::string why = judged(kGo, {"Go with a breakpoint on the call of LED_On" + at, "Blinky.c",
                                     AddressesOfLine(rows["Blinky.c"], uint32_t(call)), uint32_t(call), {}});
      !why.empty())
    return why;
  // Step into the call: LED_On's first line with code.
  front("Blinky.c");
  const uint32_t first = NextCodeLine(rows["LED.c"], uint32_t(on.first), uint32_t(on.last));
  if (std::string why = judged(kStepInto, {"Step at the call of LED_On" + at, "LED.c", {}, first, rows["LED.c"]});
      !why.empty())
    return why;
  // Step Out of it: where the call returns to, right after its line.
  front("LED.c");
  const std::optional<uint32_t> back = AddressAfterLine(rows["Blinky.c"], uint32_t(call));
  if (!back) return {};
  (void)WaitFor([&] { return m_frame->QueryCommand(kStepOut).enabled; });
  const uint32_t after = LineOfAddress(rows["Blinky.c"], *back);
  if (std::string why = judged(kStepOut, {"Step Out of LED_On, called on line " + std::to_string(call) + " of 'Blinky.c'",
                                          "Blinky.c", {*back}, after, {}});
      !why.empty())
    return why;
  // Step Over the line it stands on: the next line with code in main.
  front("Blinky.c");
  const uint32_t next = NextCodeLine(rows["Blinky.c"], after, uint32_t(main.last));
  if (std::string why = judged(kStepOver, {"Step Over on line " + std::to_string(after) + " of 'Blinky.c'", "Blinky.c",
                                           AddressesOfLine(rows["Blinky.c"], next), next, {}});
      !why.empty())
    return why;
  // The breakpoint taken away, Go, then Stop Running: the target in the
  // running loop's code.
  if (std::string why = toggle("to take it away"); !why.empty()) return why;
  for (const SourceBreakpoint& b : DriverSourceBreakpoints(*r))
    if (b.enabled) return "Insert/Remove Breakpoint on line " + std::to_string(call) + " of 'Blinky.c' left one set";
  Execute(kGo, step);
  if (!WaitFor([&] { return s.TargetExecuting(); })) return "Go without a breakpoint: the target does not run";
  Execute(kStopRunning, step);
  const std::vector<LoopLines> spans = RunningLoopLines(texts, {"Blinky.c", loop, main.last});
  const auto stoppedWhy = [&] {
    return JudgeStoppedRunning(s.TargetExecuting(), PlaceOfAddress(rows, r->pc), r->pc, StatusPc(*m_frame), spans);
  };
  (void)WaitFor([&] { return standing() && stoppedWhy().empty(); });
  const SourcePlace place = PlaceOfAddress(rows, r->pc);
  const std::string stopped = stoppedWhy();
  if (Tracing())
    std::fprintf(stderr, "walk: Stop Running: the target at 0x%X, line %u of '%s': %s\n", unsigned(r->pc),
                 unsigned(place.line), place.file.c_str(), stopped.empty() ? "in the running loop" : stopped.c_str());
  if (!stopped.empty()) return stopped;
  return SetTargetBack(registers, where, step);
}

// Where the target stands in main of the walk's own sources before its
// call of Count (walk_target_roads.h): Step, and Step Over where the line
// is not the call (Count never returns), each from there and judged, the
// target set back where it stood after each. One step.
inline std::string CommandWalk::StepsInMain(const std::string& step) {
  constexpr CommandId kStepInto = 32794, kStepOver = 32795;
  DebugSession& s = m_frame->Debugger()->Session();
  DebugInterface* r = s.Record();
  const auto standing = [&] { return s.SessionActive() && !s.TargetExecuting() && !s.DriverBusy(); };
  const std::optional<StandingInMain> in = StandingInMain::Find(*m_frame, m_app->Project(), Tracing());
  if (!in || !in->view) return {};
  const std::string text = in->view->Text().GetText();
  const FunctionLines main = FunctionIn(text, "main");
  const bool atCall = LineStarting(text, "  Count();") == in->arrow;
  const uint32_t next = NextCodeLine(in->rows, uint32_t(in->arrow), uint32_t(main.last));
  std::vector<uint64_t> registers;
  if (!main.first || !ReadRegisters(*r, &registers)) return {};
  const std::string on = " on line " + std::to_string(in->arrow) + " of '" + in->file + "'";
  struct Judged {
    CommandId id;
    StopExpected expected;
    bool thenBack = true;  // the target set back after it
  };
  const long callLine = LineStarting(text, "  Count();");
  const StopExpected intoCount{"Step at the call of Count on line " + std::to_string(callLine) + " of '" + in->file +
                                   "'",
                               in->file, {}, in->first, in->rows};
  std::vector<Judged> steps;
  if (atCall) steps.push_back({kStepInto, intoCount});
  // From a line before the call: Step Over and Step to the next line, and
  // where that is the call, Step into it from there.
  else if (next)
    for (CommandId id : {kStepOver, kStepInto}) {
      steps.push_back({id, {(id == kStepOver ? "Step Over" : "Step") + on, in->file, AddressesOfLine(in->rows, next),
                            next, {}}, id == kStepOver || long(next) != callLine});
      if (id == kStepInto && long(next) == callLine) steps.push_back({kStepInto, intoCount});
    }
  for (const Judged& j : steps) {
    if (SECWorksheetWnd* sheet = in->view ? m_frame->Editors().SheetOf(&in->view->Document()) : nullptr)
      m_frame->MdiClient()->setActiveSubWindow(sheet);
    QApplication::processEvents();
    Execute(j.id, step);
    const auto shown = [&] {
      return StopShown{r->pc, StatusPc(*m_frame), in->view ? in->file : std::string(),
                       in->view ? long(in->view->Margin().PcLine()) : 0L};
    };
    (void)WaitFor([&] { return standing() && JudgeStop(j.expected, shown()).empty(); });
    const std::string why = standing() ? JudgeStop(j.expected, shown()) : j.expected.asked + ": the target did not stop";
    if (Tracing())
      std::fprintf(stderr, "walk: %s: the target at 0x%X, the arrow at %s: %s\n", j.expected.asked.c_str(),
                   unsigned(r->pc), ArrowPlace(*m_frame).c_str(), why.empty() ? "as worked out" : why.c_str());
    if (!why.empty()) return why;
    if (!j.thenBack) continue;
    if (std::string back = SetTargetBack(registers, in->where, step); !back.empty()) return back;
  }
  return {};
}

}  // namespace pm2::test
