// Where a stopped target is shown standing: the arrow in an editor's
// margin, the disassembly's line of the program counter, the status bar's
// "PC:" pane.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "debugger/windows/disassembly_window.h"
#include "editor/ide/editor_view.h"
#include "editor/ide/margin_view.h"
#include "shell/frame/frame_fixture.h"
#include "toolkit/frames/status_bar.h"

namespace pm2::test {

inline bool ArrowShown(CMainFrame& frame) {
  for (EditorDocument* doc : frame.Editors().Documents().Documents())
    if (EditorView* v = frame.Editors().ViewOf(doc); v && v->Margin().PcLine() != 0) return true;
  return false;
}
inline std::string StatusPc(CMainFrame& frame) {
  SECStatusBar* bar = frame.Status();
  return bar->GetPaneText(bar->CommandToIndex(123));
}
inline std::string PcText(uint32_t pc) {
  char text[32];
  std::snprintf(text, sizeof text, "PC: 0x%08X", unsigned(pc));
  return text;
}
// Where the editors show the arrow ("" nowhere), for the trace.
inline std::string ArrowPlace(CMainFrame& frame) {
  std::string place;
  for (EditorDocument* doc : frame.Editors().Documents().Documents())
    if (EditorView* v = frame.Editors().ViewOf(doc); v && v->Margin().PcLine() != 0)
      place += (place.empty() ? "" : ",") + std::filesystem::path(doc->Path()).filename().string() + ":" +
               std::to_string(v->Margin().PcLine());
  return place;
}
inline bool PcCodeShown(CMainFrame& frame) {
  DisassemblyView* v = frame.Debugger()->Windows().Disassembly();
  if (!v || !v->isVisible()) return false;
  const DisasmCache& c = v->Cache();
  for (int i = 0; i < std::min(c.Size(), c.Visible()); ++i)
    if (c.Line(i).kind == kDisasmCode && (c.Line(i).state & kDisasmPc)) return true;
  return false;
}

}  // namespace pm2::test
