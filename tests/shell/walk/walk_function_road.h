// The road the sweep walks for the Function Editor's judgments, in a debug
// session standing still where the editor is not open yet: a file of debug
// functions of the walk's own written in the session's folder (its name
// the first the walk's file dialog gives), the editor opened on it through
// Open Ini File and judged, a function typed on a line after the file's
// last and compiled, the file judged against what the walk wrote and typed
// (walk_function_editor.h), then the editor closed again, so that the
// sweep meets it as the state gave it.
#pragma once

#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <string>

#include "command_walk.h"
#include "editor/view/edit_view.h"
#include "walk_function_editor.h"

namespace pm2::test {

inline bool CommandWalk::OpenAFunctionFile() {
  DebugSession& s = m_frame->Debugger()->Session();
  if (FrameHeld() || !m_frame->isVisible() || !s.SessionActive() || ShownFunctionEditor() ||
      !m_frame->QueryCommand(35083).enabled)
    return true;
  if (!SweepRun("function-file") || !SweepRun("35083") || !SweepRun("function-saved")) return false;
  if (FunctionEditor* editor = ShownFunctionEditor()) AsAnEvent([&] { editor->close(); });
  return true;
}

// "function-file": the walk's file of debug functions written afresh; the
// walk keeps what it wrote.
inline void CommandWalk::WriteTheFunctionFile() {
  const std::string path = m_answers.folder() + kWalkFunctionFile;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << kWalkFunctionText;
  m_functionWritten = kWalkFunctionText;
  // The editor opened on it saves it: a file a user changes.
  m_files.Forget(path);
}

// "function-saved": in the Function Editor open on the walk's file, the
// walk's function typed on a line of its own after the last (Ctrl+End,
// Enter, then its keys), then Compile pressed; the file on disk is what
// the walk wrote with that line after it.
inline std::string CommandWalk::SaveATypedFunction() {
  const std::string path = m_answers.folder() + kWalkFunctionFile;
  FunctionEditor* editor = ShownFunctionEditor();
  const std::string written = std::exchange(m_functionWritten, std::string());
  // (Greyed while the target runs or a compile waits: nothing to judge.)
  if (!editor || written.empty() || editor->FileName() != path || !editor->CompileButton()->isEnabled()) {
    if (Tracing()) std::fprintf(stderr, "walk: function-saved: nothing to judge\n");
    return {};
  }
  QTest::keyClick(editor->Editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(editor->Editor(), Qt::Key_Return);
  QTest::keyClicks(editor->Editor(), QString::fromLatin1(kWalkTypedFunction));
  QTest::mouseClick(editor->CompileButton(), Qt::LeftButton);
  const std::string why = JudgeFunctionSaved(path, written, kWalkTypedFunction, UntouchedFiles::Read(path));
  // A text the Compile left unsaved is asked about as the editor closes:
  // closed here, while the walk answers the question, not at the end of
  // the program, where nothing would.
  if (!why.empty()) AsAnEvent([&] { editor->close(); });
  return why;
}

}  // namespace pm2::test
