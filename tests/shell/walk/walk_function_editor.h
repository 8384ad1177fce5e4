// Debug > Function Editor (Open Ini File) judged against the file the walk
// named: where the editor opens and asks for the file (the target names no
// initialisation file), the file the walk's dialog was given is the one
// shown, its text as it lies on disk, byte for byte. A function the walk
// then types on a line after the file's last and compiles (Compile saves
// a named text first) is on disk after it: the file holds the text the
// walk wrote with that line after it, byte for byte.
#pragma once

#include <QApplication>
#include <QDialog>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "debugger/dialogs/func_editor_dialog.h"
#include "editor/view/edit_view.h"
#include "shell/frame/main_frame.h"
#include "walk_outcomes.h"

namespace pm2::test {

// The function editor shown beside the main window (null none).
inline FunctionEditor* ShownFunctionEditor() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* editor = dynamic_cast<FunctionEditor*>(w); editor && editor->isVisible()) return editor;
  return nullptr;
}

// The file `named` opened in the function editor, which shows `shown`:
// the text is the file's as on disk.
inline std::string JudgeFunctionFileOpened(const std::string& named, const std::string& disk,
                                           const std::string& shown) {
  if (shown == disk) return {};
  return "the Function Editor given '" + named + "' to open does not show its text as on disk: " +
         FirstByteDifference(disk, shown);
}

// The walk's file of debug functions (written in the session's folder,
// its lines ended by CR LF) and the function it types on a line of its own
// after the file's last line.
inline constexpr const char* kWalkFunctionFile = "WalkFunctions.ini";
inline constexpr const char* kWalkFunctionText = "FUNC void WalkShown (int n) {\r\n  printf (\"walk %d\\n\", n);\r\n}\r\n";
inline constexpr const char* kWalkTypedFunction = "FUNC void WalkSaved (void) { printf (\"saved\\n\"); }";

// The file `named` after Compile, from the walk's own account: the text it
// wrote there (`written`) and after it the line it typed (`typed`), ended
// as the file's lines are; never the text the editor shows, which a short
// or lost save agrees with.
inline std::string JudgeFunctionSaved(const std::string& named, const std::string& written, const std::string& typed,
                                      const std::string& disk) {
  const std::string expected = written + typed + "\r\n";
  if (disk == expected) return {};
  return "'" + named + "' after the Function Editor's Compile does not hold the text opened with the line typed "
         "after it: " + FirstByteDifference(expected, disk);
}

class WalkFunctionEditor {
 public:
  // Before a step: where it is the Function Editor's command, answered with
  // its defaults, and no function editor is open yet.
  void StepBegins(const std::string& step, bool defaults, CMainFrame* frame) {
    m_step.clear();
    const std::string id = step.rfind("key:", 0) == 0 ? step.substr(4) : step;
    if (id != "35083" || !defaults || !frame->QueryCommand(35083).enabled || ShownFunctionEditor()) return;
    m_step = step;
  }
  // After it: where the editor asked for the file (`asked`) and the walk's
  // dialog gave `openedAs`, the editor shows that file's text.
  std::string StepEnded(const std::string& step, const std::vector<std::string>& asked, const std::string& openedAs) {
    if (m_step.empty() || step != std::exchange(m_step, std::string()) || openedAs.empty() ||
        std::find(asked.begin(), asked.end(), "Open Ini File") == asked.end())
      return {};
    FunctionEditor* editor = ShownFunctionEditor();
    if (!editor) return "the Function Editor given '" + openedAs + "' to open is not shown";
    std::ifstream in(openedAs, std::ios::binary);
    if (!in) return {};
    return JudgeFunctionFileOpened(openedAs, std::string(std::istreambuf_iterator<char>(in), {}),
                                   editor->Editor()->Text().GetText());
  }

 private:
  std::string m_step;  // the step judged ("" none)
};

}  // namespace pm2::test
