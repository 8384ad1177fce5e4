// The workspace commands judged against the walk's own account of them:
// which workspace is open (the one the walk last saved under a name it
// gave, or opened), and the editors each one was saved with. Save
// Workspace and Save Workspace As must leave on disk, under that name, the
// files of the editors the user saw before the step and the one in front;
// Close Workspace closes every editor (a question answered Cancel keeps
// them) and writes nothing; Open Workspace answered with its default
// opens the workspace that is open, its editors back as the walk saw them
// at its save, and Cancel opens nothing.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "walk_outcomes.h"
#include "walk_workspaces.h"

namespace pm2::test {

// A workspace as the settings file keeps it, read back from disk as the
// walk reads it: under the key of its name, WorkState_v1_2, Frames and
// ChildFrames, a key "Document-<n>" for each document with a
// "ViewFrame-0" holding its "DocPathName" and "IsActiveChildFrame".
struct StoredWorkspace {
  bool found = false;
  WindowsSeen windows;  // the files (sorted), and the one marked active
  bool operator==(const StoredWorkspace& o) const {
    return found == o.found && windows.files == o.windows.files && windows.front == o.windows.front;
  }
};
inline StoredWorkspace ReadStoredWorkspace(const std::string& settingsFile, const std::string& name) {
  StoredWorkspace out;
  SettingsStore disk(settingsFile);
  if (name.empty() || !disk.Load()) return out;
  const std::string frames = "Workspaces\\" + name + "\\WorkState_v1_2\\Frames\\ChildFrames";
  if (!disk.KeyExists(frames)) return out;
  out.found = true;
  for (const std::string& doc : disk.SubKeys(frames)) {
    const std::string view = frames + "\\" + doc + "\\ViewFrame-0";
    std::string path, active;
    if (!disk.GetString(view, "DocPathName", &path)) continue;
    out.windows.files.push_back(path);
    if (disk.GetString(view, "IsActiveChildFrame", &active) && active == "True") out.windows.front = path;
  }
  std::sort(out.windows.files.begin(), out.windows.files.end());
  return out;
}

// Save Workspace (As) under `name` with the editors `seen` before the
// step: the file keeps each of their files once, and the one in front.
inline std::string JudgeWorkspaceStored(const std::string& command, const std::string& name, const WindowsSeen& seen,
                                        const StoredWorkspace& stored) {
  const auto list = [](const std::vector<std::string>& files) {
    std::string out;
    for (const std::string& f : files) out += (out.empty() ? "'" : ", '") + f + "'";
    return out.empty() ? std::string("none") : out;
  };
  const std::string asked = command + " of the workspace '" + name + "' with the editors " + list(seen.files) +
                            " ('" + seen.front + "' in front): ";
  if (!stored.found) return asked + "the settings file keeps no workspace of that name";
  if (stored.windows.files != seen.files) return asked + "the settings file keeps " + list(stored.windows.files);
  if (stored.windows.front != seen.front) return asked + "the settings file keeps '" + stored.windows.front + "' in front";
  return {};
}

// Close Workspace: no editor is left, unless a question was answered
// Cancel (then every editor stays); the workspace on disk is as it was.
inline std::string JudgeWorkspaceClosed(const WindowsSeen& before, const WindowsSeen& after, bool cancelled,
                                        const std::string& name, const StoredWorkspace& storedBefore,
                                        const StoredWorkspace& storedAfter) {
  const auto list = [](const std::vector<std::string>& files) {
    std::string out;
    for (const std::string& f : files) out += (out.empty() ? "'" : ", '") + f + "'";
    return out.empty() ? std::string("none") : out;
  };
  if (cancelled && after.files != before.files)
    return "Close Workspace answered Cancel left the editors " + list(after.files) + " (there were " +
           list(before.files) + ")";
  if (!cancelled && !after.files.empty()) return "Close Workspace left the editors " + list(after.files) + " open";
  if (!(storedAfter == storedBefore))
    return "Close Workspace changed the workspace '" + name + "' kept in the settings file (it keeps " +
           list(storedAfter.windows.files) + ", '" + storedAfter.windows.front + "' in front)";
  return {};
}

class WalkWorkspaceKept {
 public:
  // Before a step: what the user sees, and what the file keeps of the
  // workspace the walk takes for open.
  void StepBegins(const std::string& step, bool cancel, bool plain, CMainFrame* frame, const std::string& settingsFile,
                  const std::string& nameGiven) {
    const std::string id = step.rfind("key:", 0) == 0 ? step.substr(4) : step;
    m_step = IsOwn(id) && frame->QueryCommand(CommandId(std::stoul(id))).enabled ? id : std::string();
    if (m_step.empty()) return;
    m_cancel = cancel;
    m_plain = plain;
    m_name = m_step == "43013" ? nameGiven : m_current;
    m_seen = WalkWorkspaces::Seen(frame);
    m_storedBefore = ReadStoredWorkspace(settingsFile, m_current);
  }
  // After it: judged where the walk knows what was asked (its defaults or
  // Cancel, the workspace named); the workspace it takes for open follows.
  std::string StepEnded(const std::string& step, CMainFrame* frame, const std::string& settingsFile,
                        const std::vector<std::string>& answers) {
    // A start again opens no workspace.
    if (step == "restart") m_current.clear();
    if (step.rfind("menu:Window:", 0) == 0) {
      const size_t blank = step.find(' ');
      if (blank != std::string::npos && m_kept.count(step.substr(blank + 1))) m_current = step.substr(blank + 1);
      return {};
    }
    if (m_step.empty() || (step != m_step && step != "key:" + m_step)) return {};
    const std::string command = std::exchange(m_step, std::string());
    // A question answered otherwise than Yes or OK (its defaults) leaves
    // what it asked about as it was: not judged.
    const bool cancelled = std::find(answers.begin(), answers.end(), "Cancel") != answers.end();
    const bool otherwise = std::any_of(answers.begin(), answers.end(),
                                       [](const std::string& a) { return a != "Yes" && a != "OK"; });
    const WindowsSeen now = WalkWorkspaces::Seen(frame);
    // A new text without a file is offered a name as it is saved: what the
    // workspace keeps is then not what the user saw.
    const bool untitled = std::any_of(m_seen.files.begin(), m_seen.files.end(),
                                      [](const std::string& f) { return f.empty() || f[0] != '/'; });
    if (command == "43012") {
      const std::string was = std::exchange(m_current, std::string());
      if (m_cancel || !m_plain) return {};
      return JudgeWorkspaceClosed(m_seen, now, cancelled, was, m_storedBefore, ReadStoredWorkspace(settingsFile, was));
    }
    if (command == "43008") {
      if (m_cancel) return now.files == m_seen.files ? std::string() : "Open Workspace answered Cancel: " +
                                                                          JudgeWorkspaceOpened(m_current, m_seen, now);
      const auto kept = m_kept.find(m_current);
      if (!m_plain || otherwise || m_current.empty() || kept == m_kept.end()) {
        if (!m_plain) m_current.clear();
        return {};
      }
      const WindowsSeen expected = StillOnDisk(kept->second);
      if (expected.front.empty()) return {};
      return JudgeWorkspaceOpened(m_current, expected, now);
    }
    // Save Workspace (As): with the name the walk knows, its defaults, no
    // message; else the walk no longer knows which workspace is open.
    // (Save Workspace of the workspace open asks nothing: Cancel answers
    // nothing there.)
    if (m_cancel && (command == "43013" || !answers.empty())) return {};
    if ((!m_plain && !m_cancel) || m_name.empty() || otherwise || untitled || m_seen.front.empty()) {
      m_current.clear();
      return {};
    }
    m_current = m_name;
    m_kept[m_name] = m_seen;
    return JudgeWorkspaceStored(command == "43009" ? "Save Workspace" : "Save Workspace As", m_name, m_seen,
                                ReadStoredWorkspace(settingsFile, m_name));
  }

 private:
  static bool IsOwn(const std::string& step) {
    return step == "43008" || step == "43009" || step == "43012" || step == "43013";
  }
  std::string m_current;  // the workspace the walk takes for open ("" none it knows)
  std::map<std::string, WindowsSeen> m_kept;  // the editors each was saved with, by name
  std::string m_step;     // the workspace command of this step
  bool m_cancel = false;  // answered with Cancel
  bool m_plain = false;   // answered with its defaults (no field or button of its own)
  std::string m_name;     // the workspace it acts on
  WindowsSeen m_seen;     // the editors before it
  StoredWorkspace m_storedBefore;
};

}  // namespace pm2::test
