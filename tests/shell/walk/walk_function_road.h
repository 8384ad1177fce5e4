// The road the sweep walks for the Function Editor's judgment, in a debug
// session standing still where the editor is not open yet: a file of debug
// functions of the walk's own written in the session's folder (its name
// the first the walk's file dialog gives), the editor opened on it through
// Open Ini File and judged (walk_function_editor.h), then closed again, so
// that the sweep meets the editor as the state gave it.
#pragma once

#include <fstream>
#include <string>

#include "command_walk.h"
#include "walk_function_editor.h"

namespace pm2::test {

inline bool CommandWalk::OpenAFunctionFile() {
  DebugSession& s = m_frame->Debugger()->Session();
  if (FrameHeld() || !m_frame->isVisible() || !s.SessionActive() || ShownFunctionEditor() ||
      !m_frame->QueryCommand(35083).enabled)
    return true;
  std::ofstream(m_answers.folder() + "WalkFunctions.ini", std::ios::binary)
      << "FUNC void WalkShown (int n) {\r\n  printf (\"walk %d\\n\", n);\r\n}\r\n";
  if (!SweepRun("35083")) return false;
  if (FunctionEditor* editor = ShownFunctionEditor()) AsAnEvent([&] { editor->close(); });
  return true;
}

}  // namespace pm2::test
