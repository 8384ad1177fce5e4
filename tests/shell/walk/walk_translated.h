// Translate judged against the file the user asked for: the one in front
// (Project > Translate) or the row highlighted in the project window
// (Translate File, the window's own button). Where the walk takes that
// file for one of the project's sources (a C or assembler file the window
// lists) and the build page was written anew, its compiles are that file
// alone: no other file of the project is compiled.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "project/environment/environment.h"
#include "project/model/app_state.h"
#include "project/model/project_records.h"
#include "shell/frame/main_frame.h"
#include "shell/output/out_view.h"
#include "shell/output/out_win.h"
#include "shell/project_window/prj_view.h"
#include "shell/project_window/prj_win.h"
#include "toolkit/controls/tree_ctrl.h"
#include "walk_outcomes.h"

namespace pm2::test {

// The files the build page's lines name as compiled or assembled, in
// their order ("compiling <file>...", "assembling <file>...").
inline std::vector<std::string> TranslatedFiles(const std::vector<std::string>& page) {
  std::vector<std::string> out;
  for (const std::string& line : page)
    for (const std::string head : {"compiling ", "assembling "})
      if (line.rfind(head, 0) == 0 && line.size() > head.size() + 3 && line.compare(line.size() - 3, 3, "...") == 0)
        out.push_back(line.substr(head.size(), line.size() - head.size() - 3));
  return out;
}

// A file name without its folder, in lower case (a message may name it
// from the project's folder, in another case).
inline std::string PlainName(std::string path) {
  path = path.substr(path.find_last_of("/\\") + 1);
  for (char& c : path) c = char(std::tolower(static_cast<unsigned char>(c)));
  return path;
}

// Whether the current target's toolset has a folder to run its tools from
// (the Components sheet's Folders page may have left it empty or wrong):
// without one a build is refused before any tool runs, and says why.
inline bool TargetToolsetHasFolder(const ProjectRec* project) {
  const TargetRec* target = project ? project->curTarget : nullptr;
  if (!target || target->toolset >= kToolsetCount) return false;
  const ToolsetInfo* info = theApp().m_pToolsetInfo[target->toolset];
  return info && !info->toolsFolder.empty();
}

// Translate asked for `file`: the build page written for it compiles that
// file, once, and no other.
inline std::string JudgeTranslated(const std::string& command, const std::string& file,
                                   const std::vector<std::string>& page) {
  const std::vector<std::string> done = TranslatedFiles(page);
  if (done.size() == 1 && PlainName(done.front()) == PlainName(file)) return {};
  std::string list;
  for (const std::string& f : done) list += (list.empty() ? "'" : ", '") + f + "'";
  return command + " asked for '" + file + "' translated " + (list.empty() ? std::string("nothing") : list);
}

class WalkTranslated {
 public:
  // Before a step: the file the user asks for, where the walk takes it
  // for a source of the project.
  // The project window's menu ("ctx:project@file:Translate ...") acts on
  // the file's row right-clicked (`rowClicked`, its path of texts).
  void StepBegins(const std::string& step, CMainFrame* frame, const std::vector<std::string>& projectRows,
                  const std::string& rowClicked) {
    m_file.clear();
    const bool item = step.rfind("ctx:project@file:Translate ", 0) == 0;
    const std::string id = item ? "35403" : step.rfind("key:", 0) == 0 ? step.substr(4) : step;
    if (id != "32719" && id != "35403" && id != "35092") return;
    if (!item && !frame->QueryCommand(CommandId(std::stoul(id))).enabled) return;
    if (!TargetToolsetHasFolder(theApp().m_pProject)) return;
    std::string file;
    if (item) {
      file = rowClicked;
    } else if (id == "32719") {
      if (frame->Editors().Active()) file = frame->Editors().ActivePath();
    } else if (frame->ProjectBar()) {
      SECTreeCtrl* tree = frame->ProjectBar()->View()->Tree();
      if (HTREEITEM row = tree->GetCaretItem()) file = SECTreeCtrl::DisplayLabel(tree->GetItemText(row));
    }
    const std::string name = PlainName(file);
    const bool source = name.size() > 2 && (name.ends_with(".c") || name.ends_with(".s"));
    const bool listed = std::any_of(projectRows.begin(), projectRows.end(),
                                    [&](const std::string& r) { return PlainName(r) == name; });
    if (!source || !listed) return;
    m_step = step;
    m_command = id == "32719" ? "Translate" : "Translate File";
    m_file = file.substr(file.find_last_of('/') + 1);
    if (item) m_command = "The project window's Translate";
    m_before = frame->Output()->BuildPane()->Model().Lines();
  }
  // After it (its build ended): judged where the page was written anew.
  std::string StepEnded(const std::string& step, CMainFrame* frame) {
    if (m_file.empty() || step != m_step) return {};
    const std::string file = std::exchange(m_file, std::string());
    const std::vector<std::string>& page = frame->Output()->BuildPane()->Model().Lines();
    if (page == m_before) return {};
    return JudgeTranslated(m_command, file, page);
  }

 private:
  std::string m_step, m_command, m_file;  // the step, and the file it asks for ("" none judged)
  std::vector<std::string> m_before;      // the build page before it
};

}  // namespace pm2::test
