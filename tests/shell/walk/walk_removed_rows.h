// The project file as the walk reads it, for Remove File and Remove
// Group: its groups and files, and what must be left of them.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace pm2::test {

// The groups of a project file in their order ("Group (<name>)" lines) and
// its files, each as "<group>/<file>" ("File <group number>,<type>,
// <path><name> ..." lines, the name the last bracket's).
struct ProjectFileRows {
  std::vector<std::string> groups, files;
  bool operator==(const ProjectFileRows&) const = default;
};
inline ProjectFileRows ReadProjectRows(const std::string& text) {
  ProjectFileRows out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Group (", 0) == 0 && line.back() == ')') out.groups.push_back(line.substr(7, line.size() - 8));
    const size_t open = line.rfind("><"), close = line.find('>', open + 2);
    if (line.rfind("File ", 0) != 0 || open == std::string::npos || close == std::string::npos) continue;
    const size_t n = size_t(std::atoi(line.c_str() + 5));
    const std::string group = n >= 1 && n <= out.groups.size() ? out.groups[n - 1] : "group " + std::to_string(n);
    out.files.push_back(group + "/" + line.substr(open + 2, close - open - 2));
  }
  return out;
}

// `gone` ("<group>" or "<group>/<file>", as the row chosen showed it)
// removed, the question answered OK (`confirmed`) or Cancel: the project
// file after is the one before without it (and a group's files), or as it
// was.
inline std::string JudgeRemovedFromFile(const ProjectFileRows& before, const std::string& gone, bool confirmed,
                                        const ProjectFileRows& after) {
  ProjectFileRows expected = before;
  if (confirmed) {
    std::erase(expected.groups, gone);
    std::erase_if(expected.files, [&](const std::string& f) { return f == gone || f.rfind(gone + "/", 0) == 0; });
  }
  if (after == expected) return {};
  const auto list = [](const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows) out += (out.empty() ? "'" : ", '") + r + "'";
    return out.empty() ? std::string("none") : out;
  };
  return "'" + gone + "' removed from the project window's menu, " + (confirmed ? "confirmed" : "not confirmed") +
         ", then Save All: the project file holds the groups " + list(after.groups) + " and the files " +
         list(after.files) + " (expected " + list(expected.groups) + " and " + list(expected.files) + ")";
}

}  // namespace pm2::test
