/*
 * Decides whether a target's own tools folder may be used, and words the note, question and
 * refusal about it. ProjectToolFolderFault refuses a folder inside the project's folder, resolved
 * or as written, or one named relative to it. TargetToolFolderOutside lets that refusal speak
 * first, then asks ToolFolderOutsideInstallation whether the folder resolves outside every folder
 * InstallationFolders lists. The last three functions only build text from the stored and real
 * paths. Paths are compared after Real, which follows links as far as the path exists.
 */
#include "builder/driver/project_tool_folder.h"

#include <filesystem>
#include <system_error>

#include "builder/driver/output_folders.h"
#include "platform/win_path.h"
#include "project/environment/environment.h"
#include "project/model/app_state.h"
#include "project/model/project_records.h"

namespace pm2 {

namespace fs = std::filesystem;

namespace {

// When weakly_canonical fails, the lexically normal path is returned instead, so the caller still
// has a path to compare.
fs::path Real(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  std::error_code ec;
  fs::path real = fs::weakly_canonical(fs::path(text), ec);
  return ec ? fs::path(text).lexically_normal() : real;
}

// A folder named relative to the project's ("..\tools\", "bin\") moves
// with the project: whatever it holds came with the project.
bool NamedRelative(std::string_view stored) { return !IsAbsolutePath(stored) && !HasDriveLetter(stored); }

// Appended to the fault and refusal texts so the user learns where the folder is changed.
const char* const kWhereSet = "(the tools' folder is set on the Folders page)";

}  // namespace

std::string ProjectToolFolderFault(std::string_view stored, const std::string& projectFolder,
                                   const DriveMap& drives) {
  // An empty folder means the target names none, so there is nothing to refuse.
  if (stored.empty()) return "";
  std::string local, err;
  // A folder the path layer cannot place is refused by the run that needs it.
  if (!ToLocalPath(stored, projectFolder, drives, &local, &err) || local.empty()) return "";
  // Both sides are resolved so that a link into or out of the project's folder is judged by where
  // it leads.
  const fs::path home = Real(projectFolder);
  const fs::path real = Real(local);
  // The project's folder named through a link is the project's too.
  if (PathIsWithin(real, home) || PathIsWithin(fs::path(local).lexically_normal(), fs::path(projectFolder).lexically_normal()))
    return "the folder of the tools '" + std::string(stored) + "' lies in the project's folder ('" + home.string() +
           "'): a program the project brings is never run as a tool " + kWhereSet;
  // Tested after containment: a relative name that resolves outside the project's folder, such as
  // "..\tools\", is still refused because it travels with the project.
  if (NamedRelative(stored))
    return "the folder of the tools '" + std::string(stored) + "' is named relative to the project's folder ('" +
           real.string() + "'): it comes with the project, and a program the project brings is never run as a tool " +
           kWhereSet;
  return "";
}

std::string ToolFolderOutsideInstallation(std::string_view stored, const std::string& projectFolder,
                                          const DriveMap& drives, const std::vector<std::string>& installation) {
  std::string local, err;
  // An empty or unplaceable folder gives "", which callers take as no folder outside the
  // installation.
  if (stored.empty() || !ToLocalPath(stored, projectFolder, drives, &local, &err) || local.empty()) return "";
  const fs::path real = Real(local);
  for (const std::string& folder : installation)
    if (!folder.empty() && PathIsWithin(real, Real(ToForwardSlashes(folder)))) return "";
  return real.string();
}

std::vector<std::string> InstallationFolders() {
  const AppState& app = theApp();
  // The installation root is listed even when empty, and each toolset info that is present adds
  // its root and its tools folder.
  std::vector<std::string> folders{app.m_installRoot};
  for (const ToolsetInfo* info : app.m_pToolsetInfo)
    if (info) {
      folders.push_back(info->rootFolder);
      folders.push_back(info->toolsFolder);
    }
  return folders;
}

OwnToolFolder TargetToolFolderOutside(const ProjectRec& project, const TargetRec& target, const DriveMap& drives,
                                      const std::vector<std::string>& installation) {
  // Only targets whose toolset is at most kToolset166, with USEENV set and a non-empty ENVBIN, are
  // looked at; any other gives both strings empty.
  if (target.toolset > kToolset166 || !target.USEENV || target.ENVBIN.empty()) return {};
  const std::string folder = ProjectFolderOnDisk(project);
  // A folder refused as the project's own is said by that refusal.
  if (!ProjectToolFolderFault(target.ENVBIN.view(), folder, drives).empty()) return {};
  std::string real = ToolFolderOutsideInstallation(target.ENVBIN.view(), folder, drives, installation);
  if (real.empty()) return {};
  // The stored text is kept for messages beside the resolved path the user is shown.
  return {target.ENVBIN.str(), std::move(real)};
}

std::string ToolFolderNote(const std::string& targetName, std::string_view stored, const std::string& real) {
  return "*** NOTE: target '" + targetName + "' runs the tools of its own folder '" + std::string(stored) + "' ('" +
         real + "'), outside the installation";
}

std::string ToolFolderQuestion(const std::string& targetName, std::string_view stored, const std::string& real) {
  return "Target '" + targetName + "' names its own folder of tools, outside the installation:\n\n" + real +
         "\n\n(stored as '" + std::string(stored) +
         "' in the project's file). The build would run the compiler, assembler and linker found there, with your "
         "rights.\n\nRun the tools of this folder?";
}

// firstTool names the program the build would have started first, so the refusal says what was
// kept from running.
std::string ToolFolderNotAgreed(std::string_view stored, const std::string& real, const std::string& firstTool) {
  return "the folder of the tools '" + std::string(stored) + "' ('" + real +
         "') lies outside the installation: the build would run its programs (" + firstTool +
         " first), which only a user who agreed to that folder in the window may start " + kWhereSet +
         "; nothing was run";
}

}  // namespace pm2
