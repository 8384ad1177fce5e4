// File > New judged against the walk's own count: the program names the
// texts it creates "Text1", "Text2", ... in the order a user creates them
// since it started, so the walk counts the new texts it saw come and
// expects the next number. The new text is empty and in front; every text
// open before stays open with its text byte for byte. A stop of the
// target shown during the step (a run that ended meanwhile) brings where
// the target stopped to the front, as every stop does (the text with its
// arrow, or the disassembly window): that may then be in front instead,
// having come last.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "debugger/session/debug_session.h"
#include "debugger/ui/debug_commands.h"
#include "debugger/ui/debug_windows.h"
#include "editor/ide/editor_view.h"
#include "editor/ide/margin_view.h"
#include "shell/frame/command_table.h"
#include "shell/frame/main_frame.h"

namespace pm2::test {

// The texts a user sees: each editor's document by its name (its file, or
// the name of a text never saved) with its text.
using TextsSeen = std::map<std::string, std::string>;

inline TextsSeen SeeTexts(CMainFrame* frame) {
  TextsSeen seen;
  for (EditorDocument* doc : frame->Editors().Documents().Documents()) seen[doc->Path()] = doc->Text().GetText();
  return seen;
}

// What a user sees in front: an editor's document by its name, the
// disassembly window by kDisassemblyInFront, or nothing ("").
inline constexpr const char* kDisassemblyInFront = "the disassembly window";
inline std::string FrontSeen(CMainFrame* frame) {
  if (frame->Debugger()->Windows().DisassemblyInFront()) return kDisassemblyInFront;
  return frame->Editors().ActivePath();
}
// What a stop of the target shows in front: the text whose margin holds
// its arrow, else (no source) the disassembly window.
inline std::string StopFront(CMainFrame* frame) {
  for (EditorDocument* doc : frame->Editors().Documents().Documents())
    if (EditorView* v = frame->Editors().ViewOf(doc); v && v->Margin().PcLine() != 0) return doc->Path();
  return kDisassemblyInFront;
}

// File > New given with `before` open, the `count`th new text since the
// program started: one text more, named "Text<count>", empty, in front
// (`front`), and the others as they were. Where a stop came meanwhile,
// `stopFront` names what the stop shows: in front as well as the new text.
inline std::string JudgeNewText(const TextsSeen& before, const TextsSeen& after, int count, const std::string& front,
                                const std::string& stopFront = {}) {
  const std::string name = "Text" + std::to_string(count);
  const std::string asked = "File > New given (the " + std::to_string(count) + ". new text, '" + name + "'): ";
  for (const auto& [path, text] : before) {
    const auto now = after.find(path);
    if (now == after.end()) return asked + "'" + path + "' is no longer open";
    if (now->second != text) return asked + "the text of '" + path + "' changed";
  }
  if (after.size() != before.size() + 1)
    return asked + std::to_string(after.size()) + " texts are open (" + std::to_string(before.size()) + " before)";
  for (const auto& [path, text] : after) {
    if (before.count(path)) continue;
    if (path != name) return asked + "the new text is named '" + path + "'";
    if (!text.empty()) return asked + "the new text holds " + std::to_string(text.size()) + " bytes";
  }
  if (front != name && (stopFront.empty() || front != stopFront))
    return asked + "'" + front + "' is in front" +
           (stopFront.empty() ? std::string() : " (the target stopped meanwhile, showing '" + stopFront + "')");
  return {};
}

class WalkNewText {
 public:
  void StepBegins(const std::string& step, CMainFrame* frame) {
    // A start of the program counts its new texts from one again.
    if (frame != m_frame) m_frame = frame, m_made = 0, m_before.reset();
    // One given at once before, not judged, made its text all the same.
    if (m_before && SeeTexts(frame).size() > m_before->size()) ++m_made;
    m_before.reset();
    const std::string id = step.rfind("key:", 0) == 0 ? step.substr(4) : step;
    // With a Find dialog open the program refuses a new text, and beeps.
    if (id != std::to_string(cmd::kFileNew) || !frame->isVisible() || frame->Editors().AnyFindDialogOpen()) return;
    m_before = SeeTexts(frame);
    m_stops = frame->Debugger()->Session().Stops();
  }
  std::string StepEnded(CMainFrame* frame) {
    const std::optional<TextsSeen> before = std::exchange(m_before, std::nullopt);
    if (!before || frame != m_frame || !frame->isVisible()) return {};
    const TextsSeen after = SeeTexts(frame);
    // A key that never reached the frame (a window held it) made nothing.
    if (after == *before) return {};
    ++m_made;
    const bool stopped = frame->Debugger()->Session().Stops() != m_stops;
    return JudgeNewText(*before, after, m_made, FrontSeen(frame), stopped ? StopFront(frame) : std::string());
  }

 private:
  CMainFrame* m_frame = nullptr;    // the program's run the count is of
  int m_made = 0;                   // the new texts it made since it started
  std::optional<TextsSeen> m_before;  // the texts open as File > New began (none: not that step)
  uint64_t m_stops = 0;               // the stops the program had shown as it began
};

}  // namespace pm2::test
