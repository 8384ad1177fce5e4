// New Project judged against what the walk gave it, wherever it is given
// with its defaults (a state's road, the random road): the project is
// written under the name the walk gave its save dialog, with one target
// whose device is the row the walk chose in the device sheet, and it is the
// project open then; the project open before keeps its file, holding the
// groups and files its project window showed when the command was given.
// Read back from the files as the walk reads them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "walk_device_kept.h"
#include "walk_expected_messages.h"
#include "walk_imported.h"
#include "walk_removed_rows.h"

namespace pm2::test {

// The project window's rows ("<target>/<group>[/<file>]", walk_judge.h's
// ProjectRows) as a project file lists them: its groups, its files as
// "<group>/<file>" (the headers listed under a file are no file of it),
// under the first target's row (the targets share the groups).
inline ProjectFileRows RowsAsInTheFile(const std::vector<std::string>& rows) {
  ProjectFileRows out;
  for (const std::string& row : rows) {
    const size_t first = row.find('/');
    if (first == std::string::npos || row.compare(0, first + 1, rows.front() + "/") != 0) continue;
    const std::string rest = row.substr(first + 1);
    const auto parts = std::count(rest.begin(), rest.end(), '/');
    if (parts == 0) out.groups.push_back(rest);
    if (parts == 1) out.files.push_back(rest);
  }
  return out;
}

// The names of the targets a project file's text lists ("Target (<name>)").
inline std::vector<std::string> TargetsInFile(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t close = line.find(')');
    if (line.rfind("Target (", 0) == 0 && close != std::string::npos) out.push_back(line.substr(8, close - 8));
  }
  return out;
}

// What New Project was given and what it left: the name typed into its
// save dialog, the device chosen in its sheet ("<vendor>/<device>", ""
// none), the new file's text ("" none) and the project the program then
// holds open (its folder and name, without an extension); the old project's file ("" none open), the rows its
// window showed, and its file's text after.
struct NewProjectSeen {
  std::string named, device, text, openFile;
  bool deviceAsked = true;  // the device sheet was shown
  bool written = false;
  std::string oldFile;
  ProjectFileRows oldRows;
  bool oldWritten = false;
  std::string oldText;
};

inline std::string JudgeNewProject(const NewProjectSeen& s) {
  const std::string file = WalkImported::ProjectFileNamed(s.named);
  const std::string asked = "New Project named '" + s.named + "'";
  if (!s.deviceAsked) return asked + ": no device was asked for";
  if (!s.written) return asked + ": no project file '" + file + "'";
  const std::vector<std::string> targets = TargetsInFile(s.text);
  if (targets.size() != 1) return asked + ": the project file holds " + std::to_string(targets.size()) + " targets";
  if (const size_t slash = s.device.find('/'); slash != std::string::npos) {
    const DeviceRow chosen{s.device.substr(0, slash), s.device.substr(slash + 1)};
    if (const DeviceRow kept = DeviceInFile(s.text, targets.front()); kept != chosen)
      return asked + ", the device " + chosen.Named() + " chosen: the project file holds " + kept.Named() +
             " for its target '" + targets.front() + "'";
  }
  if (s.openFile != file.substr(0, file.size() - 4)) return asked + ": the project open is '" + s.openFile + "'";
  if (s.oldFile.empty() || s.oldFile == file) return {};
  if (!s.oldWritten) return asked + ": the project open before lost its file '" + s.oldFile + "'";
  if (const ProjectFileRows after = ReadProjectRows(s.oldText); after != s.oldRows)
    return asked + ": the project open before, '" + s.oldFile + "', holds " + std::to_string(after.groups.size()) +
           " groups and " + std::to_string(after.files.size()) + " files (its window showed " +
           std::to_string(s.oldRows.groups.size()) + " groups and " + std::to_string(s.oldRows.files.size()) +
           " files)";
  return {};
}

class WalkNewProject {
 public:
  // Before a step: where it is New Project answered with its defaults, the
  // project open (its file, and its window's rows).
  void StepBegins(const std::string& step, bool defaults, bool enabled, const std::string& openFile,
                  const std::vector<std::string>& rows) {
    m_on = step == "32702" && defaults && enabled;
    m_seen = {};
    if (!m_on) return;
    m_seen.oldFile = openFile;
    m_seen.oldRows = RowsAsInTheFile(rows);
  }
  // After it: judged where its save dialog was answered and nothing was
  // refused (a folder whose files cannot be written: said, and right).
  std::string StepEnded(const std::vector<std::string>& asked, const std::vector<std::string>& boxes,
                        const std::string& savedAs, const std::string& device, const std::string& openFile) {
    if (!std::exchange(m_on, false) || savedAs.empty() ||
        std::find(asked.begin(), asked.end(), "Create New Project") == asked.end() || WriteRefused(savedAs) ||
        (!m_seen.oldFile.empty() && WriteRefused(m_seen.oldFile)))
      return {};
    for (const std::string& text : boxes)
      if (SaysItFailed(text)) return {};
    NewProjectSeen s = std::move(m_seen);
    s.named = savedAs;
    s.device = device;
    s.openFile = openFile;
    s.deviceAsked = std::any_of(asked.begin(), asked.end(),
                                [](const std::string& a) { return a.rfind("Select Device for Target", 0) == 0; });
    std::error_code ec;
    const std::string file = WalkImported::ProjectFileNamed(savedAs);
    if ((s.written = std::filesystem::is_regular_file(file, ec))) s.text = Read(file);
    if (!s.oldFile.empty() && (s.oldWritten = std::filesystem::is_regular_file(s.oldFile, ec)))
      s.oldText = Read(s.oldFile);
    return JudgeNewProject(s);
  }

 private:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool m_on = false;
  NewProjectSeen m_seen;
};

}  // namespace pm2::test
