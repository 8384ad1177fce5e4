// The walk's side of Close Project's judgment (walk_close_project.h): what
// it notes of the open project before the command, and what it reads of the
// window and the file after it.
#pragma once

#include <string>
#include <utility>

#include "command_walk.h"
#include "walk_close_project.h"

namespace pm2::test {

inline void CommandWalk::CloseBegins(const std::string& name, bool judged) {
  ProjectRec* p = m_app->Project();
  if (name != std::to_string(cmd::kCloseProject) || !p || !m_frame->isVisible()) {
    m_closed.StepBegins(name, false, false, {}, {}, {}, {});
    return;
  }
  const std::string file = ProjectSiblingPath(*p, "Pm2");
  m_closed.StepBegins(name, m_frame->QueryCommand(cmd::kCloseProject).enabled, judged, p->name.str(), file,
                      UntouchedFiles::Read(file), BuildProjectFileText(*p));
}

inline std::string CommandWalk::CloseEnded() {
  if (!m_closed.On()) return {};
  // (Exit given before it, whose close the event loop took: the program's
  // end closed the project with the window.)
  if (!m_frame->isVisible()) return m_closed.Forget(), std::string();
  CloseSeen s;
  s.openAfter = m_app->Project() != nullptr;
  s.title = m_frame->windowTitle().toStdString();
  WalkJudge::ProjectRows(m_frame, &s.rows);
  if (!s.openAfter)
    for (CommandId id : ProjectOnlyCommands())
      if (m_frame->QueryCommand(id).enabled) s.enabled.push_back(id);
  s.after = UntouchedFiles::Read(m_closed.File());
  s.boxes = m_answers.boxes;
  s.answers = m_answers.answeredWith;
  return m_closed.StepEnded(std::move(s));
}

}  // namespace pm2::test
