// Close Project judged wherever it is given enabled (a sweep, the random
// road, the tail), against what the walk saw before it and reads after it:
// closed, no project is open, the window's title no longer leads with the
// project's name, the project window shows no row, and the commands that
// act on a project are greyed; the project file holds what it held, or the
// project as it stood when the command was given (the close writes the
// project back); a question answered Cancel keeps the project open and its
// file byte for byte; and each changed text is asked about once.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "shell/frame/command_table.h"
#include "walk_expected_messages.h"
#include "walk_texts.h"

namespace pm2::test {

// The commands that act on an open project, which the walk expects greyed
// while none is open.
inline const std::vector<CommandId>& ProjectOnlyCommands() {
  static const std::vector<CommandId> ids = {cmd::kCloseProject, cmd::kBuildTarget, cmd::kRebuildAll,
                                             cmd::kOptionsForTarget, cmd::kSelectDevice};
  return ids;
}

// What the walk saw of a Close Project: the project's name and file, its
// bytes before and the text the project held then; after it, whether a
// project is open, the window's title, the project window's rows, the
// commands of ProjectOnlyCommands() still enabled, the file's bytes, and the
// message boxes with the buttons that answered them.
struct CloseSeen {
  std::string name, file, before, held;
  bool openAfter = false;
  std::string title;
  std::vector<std::string> rows;
  std::vector<CommandId> enabled;
  std::string after;
  std::vector<std::string> boxes, answers;
};

inline std::string JudgeProjectClosed(const CloseSeen& s) {
  const std::string asked = "Close Project of '" + s.name + "'";
  for (size_t i = 0; i < s.boxes.size(); ++i)
    if (s.boxes[i].rfind("Save changes to ", 0) == 0 &&
        std::count(s.boxes.begin(), s.boxes.end(), s.boxes[i]) > 1)
      return asked + ": '" + s.boxes[i] + "' was asked " +
             std::to_string(std::count(s.boxes.begin(), s.boxes.end(), s.boxes[i])) + " times";
  // (A question closed with none of its buttons, as Esc closes it, is
  // answered Cancel.)
  bool cancelled = false;
  for (size_t i = 0; i < s.boxes.size() && i < s.answers.size(); ++i)
    cancelled = cancelled || (s.boxes[i].rfind("Save changes to ", 0) == 0 &&
                              (s.answers[i] == "Cancel" || s.answers[i].empty()));
  if (cancelled) {
    if (!s.openAfter) return asked + ": 'Save changes to ...' answered Cancel, and the project was closed";
    if (s.after != s.before)
      return asked + ": a question answered Cancel, and the project file changed: " +
             FirstDifference(s.before, s.after, "before", "after");
    return {};
  }
  if (s.openAfter) {
    std::string questions;
    for (size_t i = 0; i < s.boxes.size(); ++i)
      questions += " '" + s.boxes[i] + "' (" + (i < s.answers.size() ? s.answers[i] : std::string("?")) + ")";
    return asked + ": no question was answered Cancel, and the project is still open (asked:" +
           (questions.empty() ? std::string(" nothing") : questions) + ")";
  }
  if (s.title.rfind(s.name + " ", 0) == 0) return asked + ": the window's title still names it: '" + s.title + "'";
  if (!s.rows.empty())
    return asked + ": the project window still shows " + std::to_string(s.rows.size()) + " rows, the first '" +
           s.rows.front() + "'";
  if (!s.enabled.empty())
    return asked + ": command " + std::to_string(s.enabled.front()) + " is still offered with no project open";
  if (s.after != s.before && s.after != s.held)
    return asked + ": the project file '" + s.file + "' holds neither what it held nor the project as it stood: " +
           FirstDifference(s.held, s.after, "the project", "the file");
  return {};
}

class WalkCloseProject {
 public:
  // Before a step: where it is Close Project given enabled (not chained at
  // once with another), the project's name, file, bytes and text.
  void StepBegins(const std::string& step, bool enabled, bool judged, const std::string& name,
                  const std::string& file, std::string before, std::string held) {
    m_on = step == "32793" && enabled && judged && !file.empty();
    m_seen = {};
    if (!m_on) return;
    m_seen.name = name;
    m_seen.file = file;
    m_seen.before = std::move(before);
    m_seen.held = std::move(held);
  }
  bool On() const { return m_on; }
  const std::string& File() const { return m_seen.file; }
  void Forget() { m_on = false, m_seen = {}; }
  // After it (nothing judged where a save was refused: the program says so
  // and asks what to do, which the walk's other checks hold it to).
  std::string StepEnded(CloseSeen after) {
    if (!std::exchange(m_on, false) || WriteRefused(m_seen.file)) return {};
    for (const std::string& text : after.boxes)
      if (SaysItFailed(text)) return {};
    after.name = m_seen.name;
    after.file = m_seen.file;
    after.before = std::move(m_seen.before);
    after.held = std::move(m_seen.held);
    return JudgeProjectClosed(after);
  }

 private:
  bool m_on = false;
  CloseSeen m_seen;
};

}  // namespace pm2::test
