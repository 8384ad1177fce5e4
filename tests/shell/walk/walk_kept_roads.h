// The roads the sweep walks to judge what the user keeps of the project and
// the workspaces. Remove File and Remove Group, chosen from the project
// window's menu on their rows, judged against the project file the next
// Save All writes, as the walk reads it: with the question answered OK
// exactly that file (or that group with its files) is gone, every other
// group and file kept in its order; answered Cancel, every one is kept.
// Where a workspace is open: one saved under a name given, saved again,
// closed, and opened again from the Window menu (walk_workspace_kept.h).
#pragma once

#include <string>

#include "command_walk.h"
#include "walk_removed_rows.h"

namespace pm2::test {

// Where the road chose a row of the project window: the menu on a file's
// row, then on a group's, each item that removes it given with Cancel, then
// with OK, each followed by Save All and judged.
inline bool CommandWalk::RemoveFromTheProjectFile() {
  for (const std::string kind : {"file", "group"}) {
    if (FrameHeld() || !m_frame->isVisible() || m_selected.empty() || !m_app->Project() || !m_frame->ProjectBar() ||
        !Bars().Row(kind, m_selected))
      return true;
    const std::string target = "project@" + kind;
    std::string item;
    for (const MenuItem& i : Menus().ListMenu(target))
      if (i.enabled && i.text.rfind(kind == "file" ? "Remove File '" : "Remove Group '", 0) == 0) item = i.text;
    if (item.empty()) continue;
    for (const std::string answer : {"/c", ""})
      if (!SweepRun("project-file:note:" + kind) || !SweepRun("ctx:" + target + ":" + item + answer) ||
          !SweepRun("project-file:" + std::string(answer.empty() && AnsweredOk(0) ? "gone" : "kept")))
        return false;
  }
  return true;
}

// "project-file:note:<kind>": Save All, the project file read and the row
// the next step removes noted; "project-file:kept" or "gone": Save All and
// the file judged.
inline std::string CommandWalk::ProjectFileStep(const std::string& what, const std::string& step) {
  const ProjectRec* p = m_app->Project();
  if (!p || !m_frame->isVisible()) return {};
  const size_t boxes = m_answers.boxes.size();
  Execute(cmd::kSaveAll, step);
  // (A save refused, a read-only folder's: nothing written to judge.)
  if (m_answers.boxes.size() > boxes || !m_app->Project()) return m_removing.clear(), std::string();
  const std::string text = UntouchedFiles::Read(ProjectSiblingPath(*m_app->Project(), "Pm2"));
  if (what.rfind("note:", 0) == 0) {
    // The row as the user sees it, without its target's.
    const std::string path = Bars().RowPath(Bars().Row(what.substr(5), m_selected));
    m_removing = path.substr(path.find('/') == std::string::npos ? path.size() : path.find('/') + 1);
    m_removedFrom = text;
    return {};
  }
  if (m_removing.empty()) return {};
  return JudgeRemovedFromFile(ReadProjectRows(m_removedFrom), std::exchange(m_removing, std::string()), what == "gone",
                              ReadProjectRows(text));
}

// Where a workspace is open (the state's own): another saved under a name
// given, saved again with Save Workspace; a source it lacks opened, then
// Open Workspace with its defaults (the workspace open, chosen in its
// list) brings back what was saved; closed, and opened again from its
// entry in the Window menu, the first (the most recent).
inline bool CommandWalk::SaveCloseAndOpenAWorkspace() {
  if (FrameHeld() || !m_frame->isVisible() || !m_frame->QueryCommand(43012).enabled ||
      !m_frame->QueryCommand(43013).enabled || !m_frame->Editors().Active())
    return true;
  const std::string name = "WalkKept " + std::to_string(m_seed % 1000), other = "Timer.c";
  if (!SweepRun("with:" + name) || !SweepRun("43013") || (m_frame->isVisible() && !SweepRun("43009"))) return false;
  if (m_frame->isVisible() && !Showing(m_answers.folder() + other) &&
      std::filesystem::exists(m_answers.folder() + other) &&
      (!SweepRun("open:" + other) || (m_frame->QueryCommand(43008).enabled && !SweepRun("43008"))))
    return false;
  return (!m_frame->QueryCommand(43012).enabled || SweepRun("43012")) &&
         (!m_frame->isVisible() || SweepRun("menu:Window:1 " + name));
}

}  // namespace pm2::test
