// Workspaces as the walk saved them: Save Workspace As given a name (a
// "with:" step's text) keeps, under that name, the editors the user saw
// before the step; the workspace opened again from its entry in the Window
// menu must bring those editors back, the same one in front
// (walk_outcomes.h, JudgeWorkspaceOpened).
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "editor/document/editor_document.h"
#include "shell/frame/editor_windows.h"
#include "shell/frame/frame_workspace.h"
#include "editor/document/document_list.h"
#include "shell/frame/main_frame.h"
#include "toolkit/workspace/workspace_manager.h"
#include "walk_outcomes.h"

namespace pm2::test {

class WalkWorkspaces {
 public:
  // Before a step: Save Workspace As given a name notes what it keeps.
  void StepBegins(const std::string& step, CMainFrame* frame, const std::string& nameGiven) {
    m_saving.clear();
    if (step != "43013" || nameGiven.empty() || !frame->QueryCommand(43013).enabled) return;
    m_saving = nameGiven;
    m_seen = Seen(frame);
  }
  // After it: kept where the program saved under that name (a new text
  // without a file is given one by the save: its window is then not the
  // one the user saw, and the name is not judged); a workspace opened from
  // the Window menu ("menu:Window:<n> <name>") judged against what its
  // name kept.
  std::string StepEnded(const std::string& step, CMainFrame* frame) {
    if (!m_saving.empty()) {
      const std::string& current = frame->Workspace()->Manager().CurrentName();
      const bool saved = current.size() >= m_saving.size() &&
                         current.compare(current.size() - m_saving.size(), m_saving.size(), m_saving) == 0;
      const bool untitled = std::any_of(m_seen.files.begin(), m_seen.files.end(),
                                        [](const std::string& f) { return f.empty() || f[0] != '/'; });
      if (saved && !untitled) m_kept[m_saving] = m_seen;
      else m_kept.erase(m_saving);
      m_saving.clear();
    }
    const std::string menu = "menu:Window:";
    const size_t blank = step.find(' ', menu.size());
    if (step.rfind(menu, 0) != 0 || blank == std::string::npos) return {};
    const auto kept = m_kept.find(step.substr(blank + 1));
    if (kept == m_kept.end()) return {};
    const WindowsSeen expected = StillOnDisk(kept->second);
    if (expected.front.empty()) return {};
    return JudgeWorkspaceOpened(kept->first, expected, Seen(frame));
  }
  // The editors: each one's file, and the one in front.
  static WindowsSeen Seen(CMainFrame* frame) {
    WindowsSeen seen;
    for (const EditorDocument* doc : frame->Editors().Documents().Documents()) seen.files.push_back(doc->Path());
    std::sort(seen.files.begin(), seen.files.end());
    seen.front = frame->Editors().Active() ? frame->Editors().ActivePath() : std::string();
    return seen;
  }

 private:
  std::string m_saving;  // the name Save Workspace As was given in this step
  WindowsSeen m_seen;    // the editors then
  std::map<std::string, WindowsSeen> m_kept;  // by the name given
};

}  // namespace pm2::test
