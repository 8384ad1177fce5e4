// Import Pelmora1 Project judged against the old project the walk wrote:
// where its file dialog was given the walk's own ".prj" (the first the
// folder holds), the new project it makes is written under the name the
// walk gave its save dialog, and its first group holds the files that
// project lists, each once, under the names it gave them, in their order;
// no other group holds them. Read back from the project file the import
// saved, as the walk reads it.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "walk_removed_rows.h"

namespace pm2::test {

// The files an old project's "[PROJ]" section lists on its "F=" lines, each
// by its name (without its folder), as the walk wrote them.
inline std::vector<std::string> OldProjectFiles(const std::string& text) {
  std::vector<std::string> out;
  bool inProj = false;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') inProj = line == "[PROJ]";
    if (!inProj || line.rfind("F=", 0) != 0) continue;
    const size_t flags = line.find('\xFF');
    std::string path = line.substr(2, flags == std::string::npos ? std::string::npos : flags - 2);
    while (!path.empty() && path.back() == ' ') path.pop_back();
    const size_t folder = path.find_last_of(":\\/");
    out.push_back(folder == std::string::npos ? path : path.substr(folder + 1));
  }
  return out;
}

// The old project listing `listed` imported into a new project whose file,
// read back, holds `after`: its first group's files that the old project
// names are those, in its order, each once, and no other group holds one.
inline std::string JudgeImported(const std::vector<std::string>& listed, const ProjectFileRows& after) {
  const auto list = [](const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows) out += (out.empty() ? "'" : ", '") + r + "'";
    return out.empty() ? std::string("none") : out;
  };
  const std::string asked = "the old project listing " + list(listed) + " imported: ";
  if (after.groups.empty()) return asked + "the project file holds no group";
  const std::string first = after.groups.front() + "/";
  std::vector<std::string> inFirst;
  for (const std::string& row : after.files) {
    const std::string group = row.substr(0, row.rfind('/') + 1), name = row.substr(row.rfind('/') + 1);
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) continue;
    if (group != first) return asked + "the project file holds '" + row + "' in another group than the first";
    inFirst.push_back(name);
  }
  if (inFirst == listed) return {};
  return asked + "the project file's first group '" + after.groups.front() + "' holds of them " + list(inFirst) +
         " (its files: " + list(after.files) + ")";
}

class WalkImported {
 public:
  // Before a step: where it is Import Pelmora1 Project answered with its
  // defaults, the old project its file dialog will be given (the first
  // ".prj" of the folder, by name) and what it lists.
  void StepBegins(const std::string& step, bool defaults, bool enabled, const std::string& folder) {
    m_listed.clear();
    if (step != "35091" || !defaults || !enabled) return;
    std::vector<std::string> old;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.path().extension() == ".prj" && e.is_regular_file()) old.push_back(e.path().filename().string());
    if (old.empty()) return;
    std::sort(old.begin(), old.end());
    std::ifstream in(folder + old.front(), std::ios::binary);
    m_listed = OldProjectFiles(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  // After it: judged where the file dialog of the import was answered, in
  // the project file the new project's save dialog was given (`savedAs`:
  // its name with ".pm2" for any other extension).
  std::string StepEnded(const std::vector<std::string>& asked, const std::string& savedAs) {
    const std::vector<std::string> listed = std::exchange(m_listed, {});
    if (listed.empty() || savedAs.empty() ||
        std::find(asked.begin(), asked.end(), "Import Pelmora1 Project") == asked.end())
      return {};
    const std::string file = ProjectFileNamed(savedAs);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
      return "the old project imported into a new project named '" + savedAs + "': no project file '" + file + "'";
    std::ifstream in(file, std::ios::binary);
    return JudgeImported(listed, ReadProjectRows(std::string(std::istreambuf_iterator<char>(in), {})));
  }
  // The project file a new project given `name` is written to: the name
  // as typed where it ends in ".pm2" (in any case), else with ".pm2"
  // instead of its extension.
  static std::string ProjectFileNamed(const std::string& name) {
    const size_t slash = name.find_last_of('/'), dot = name.rfind('.');
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string ext = hasDot ? name.substr(dot) : std::string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".pm2") return name;
    return (hasDot ? name.substr(0, dot) : name) + ".pm2";
  }

 private:
  std::vector<std::string> m_listed;  // the files the old project lists ("" none judged)
};

}  // namespace pm2::test
