// A session ended, then started and ended again: the breakpoints, watch
// rows and memory pages the program keeps read back as they were, and
// Save All writes what is kept.
#pragma once

#include "command_walk.h"

namespace pm2::test {

// The target's stored breakpoints, watch rows and memory pages as an
// options file text holds them (the program's own, or one it wrote).
inline std::string DebugListLines(const std::string& optionsText) {
  std::istringstream options(optionsText);
  std::string out;
  for (std::string line; std::getline(options, line);)
    for (const char* key : {"OPTBB ", "OPTWA ", "OPTMM "})
      if (line.find(key) != std::string::npos) out += line + "\n";
  return out;
}

inline std::string CommandWalk::StoredBreakpoints() {
  ProjectRec* p = m_app->Project();
  return p ? DebugListLines(BuildOptionsFileText(*p)) : std::string();
}

// The watch rows and memory pages as the windows show them, and as the
// target keeps them: the same text for the same rows.
inline std::string CommandWalk::ShownRows() {
  std::string out;
  DebugBarWindow* bar = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* b = dynamic_cast<DebugBarWindow*>(w)) bar = b;
  for (int list = 0; bar && list < 2; ++list)
    for (const std::string& e : bar->Watch(list + 1)->Model().Expressions())
      out += "watch " + std::to_string(list + 1) + " (" + e + ")\n";
  if (MemoryWindow* memory = m_frame->Debugger()->Windows().Memory())
    for (int n = 0; n < 4; ++n)
      if (const std::string text = memory->Page(n)->SavedText(); !text.empty())
        out += "memory " + std::to_string(n + 1) + " " + std::to_string(memory->Page(n)->SavedFormat()) + " (" +
               text + ")\n";
  return out;
}

inline std::string CommandWalk::KeptRows(bool withMemory) {
  std::string out;
  ProjectRec* p = m_app->Project();
  const TargetRec* t = p ? p->curTarget : nullptr;
  for (int list = 0; t && list < 2; ++list)
    for (const WatchRec* r = t->watches[list]; r; r = r->next)
      out += "watch " + std::to_string(list + 1) + " (" + r->expression.str() + ")\n";
  for (int n = 0; t && withMemory && n < 4; ++n)
    for (const MemWindowRec* r = t->memWindows[n]; r; r = r->next)
      out += "memory " + std::to_string(n + 1) + " " + std::to_string(r->value) + " (" + r->expression.str() + ")\n";
  return out;
}

// A session ended (when one runs), then started and ended twice: the
// breakpoints, watch rows and memory pages stored after the second equal
// those after the first. The first may move a breakpoint from a line
// without code to the next line with code, where the driver sets it;
// from then on nothing changes (a pass count that ran down, a condition
// or command lost, a watch row dropped, would). The rows the windows
// showed are those the session's end keeps, and Save All writes what is
// kept.
inline bool CommandWalk::SessionAgainKeepsBreakpoints() {
  DebugSession& s = m_frame->Debugger()->Session();
  if (s.SessionActive()) {
    const bool memory = m_frame->Debugger()->Windows().Memory() != nullptr;
    const std::string shown = ShownRows();
    if (!EndSession()) return false;
    // An Exit asked while the target ran closes the program once the
    // target stops (as the program said): the rows go into the files the
    // close writes, and are compared when the program starts again.
    if (!m_frame->isVisible()) {
      m_rowsAtClose = {shown, memory};
      return true;
    }
    if (const std::string kept = KeptRows(memory); kept != shown &&
        !GivenKept("the session's end did not keep the rows its windows showed: " +
                   FirstDifference(shown, kept, "shown", "kept")))
      return false;
    if (!SaveAllWritesTheLists() || !KeptAsDefined("after the session's end and Save All")) return false;
  }
  std::string stored[2];
  for (std::string& after : stored) {
    bool started = false;
    if (!StartAndEndSession(&started)) return false;
    if (!started) return true;  // refused (nothing built): nothing to compare
    if (!KeptAsDefined("after a session started and ended again")) return false;
    after = StoredBreakpoints();
  }
  if (Tracing()) std::fprintf(stderr, "walk: stored breakpoints:\n%sthen:\n%s", stored[0].c_str(), stored[1].c_str());
  if (stored[1] != stored[0])
    return Fail("a session's start and end changed the stored breakpoints, watch rows or memory pages: " +
                FirstDifference(stored[0], stored[1], "after one session", "after the next"));
  return SaveAllWritesTheLists();
}

// File > Save All: the options file on disk holds the lists as kept.
inline bool CommandWalk::SaveAllWritesTheLists() {
  ProjectRec* p = m_app->Project();
  if (!p || !m_frame->QueryCommand(cmd::kSaveAll).enabled) return true;
  m_frame->ExecuteCommand(cmd::kSaveAll);
  if (!WaitFor([&] { return SessionIdle(); })) return Fail("Save All did not end");
  p = m_app->Project();
  if (!p) return true;
  const std::string kept = StoredBreakpoints();
  const std::string opt = ProjectSiblingPath(*p, "Opt");
  const std::string written = DebugListLines(SavedOrKept(opt, UntouchedFiles::Read(opt), BuildOptionsFileText(*p)));
  if (written != kept)
    return Fail("Save All did not write the breakpoints, watch rows and memory pages kept: " +
                FirstDifference(kept, written, "kept", "written"));
  return true;
}

inline bool CommandWalk::SessionIdle() {
  DebugSession& s = m_frame->Debugger()->Session();
  return !s.DriverBusy() && !m_app->HasState(kStateBusy) && !QApplication::activeModalWidget();
}

inline bool CommandWalk::EndSession() {
  DebugSession& s = m_frame->Debugger()->Session();
  if (s.TargetExecuting()) Execute(32797, "bp-session");
  if (!WaitFor([&] { return SessionIdle() && !s.TargetExecuting(); })) return Fail("the target did not stop");
  Execute(cmd::kDebugStartStop, "bp-session");
  if (!WaitFor([&] { return SessionIdle() && !s.SessionActive(); })) return Fail("the session did not end");
  return true;
}

// Started (stopped at main, at the reset address where the options ask
// no run to main, or running where they ask a run) and ended; or refused,
// with a message or with no more than a beep (neither a driver at work
// nor a session: the wait's bound only decides whether anything is
// compared, never whether the step fails).
inline bool CommandWalk::StartAndEndSession(bool* started) {
  DebugSession& s = m_frame->Debugger()->Session();
  *started = false;
  if (!m_frame->QueryCommand(cmd::kDebugStartStop).enabled) return true;
  const size_t said = m_answers.boxes.size();
  Execute(cmd::kDebugStartStop, "bp-session");
  if (!WaitFor([&] { return s.DriverBusy() || s.SessionActive() || m_answers.boxes.size() > said; }, 5000))
    return true;
  if (!WaitFor([&] { return SessionIdle() && (s.SessionActive() || m_answers.boxes.size() > said); }))
    return Fail("the session's start did not end");
  if (!s.SessionActive()) return true;
  *started = true;
  return EndSession();
}

}  // namespace pm2::test
