// A target may name the folder of its tools itself (the Folders page's own
// folders: "EnvBin"), instead of the installation's. A project made by
// someone else could name its own folder there and bring a program named
// like a tool ("Q51.EXE", "Q166.EXE"): the build would run it. Such a folder,
// the project's own, one inside it, or one named relative to it (a
// "..\tools\" that came with the project beside it), is refused before
// anything runs. A folder outside the installation's, named by its full
// path, is said before the build, and its tools run only once the user
// has agreed to that folder; a build without a window refuses it, saying
// what it would have run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pm2 {

class DriveMap;
struct ProjectRec;
struct TargetRec;

// Why the tools' folder stored as `stored` may not be used by a project in
// `projectFolder` (this machine's path); "" when it may (it is named by its
// full path and lies outside the project's folder, links followed).
std::string ProjectToolFolderFault(std::string_view stored, const std::string& projectFolder,
                                   const DriveMap& drives);

// The tools' folder stored as `stored` as this machine's real path when it
// lies outside each of `installation` (the installation's folders: its
// root and its toolsets' folders); "" when it lies in one of them or
// cannot be placed.
std::string ToolFolderOutsideInstallation(std::string_view stored, const std::string& projectFolder,
                                          const DriveMap& drives, const std::vector<std::string>& installation);

// The folders of the installation: its root and its toolsets' folders, as
// the environment file read at start-up gives them.
std::vector<std::string> InstallationFolders();

// The folder a target of the families whose tools run from their folder
// (51, 251, 166) names as its own (UseEnv with EnvBin), when it lies
// outside `installation`: as stored and as this machine's real path; both
// empty when the target names none or one of the installation's.
struct OwnToolFolder {
  std::string stored;
  std::string real;
};
OwnToolFolder TargetToolFolderOutside(const ProjectRec& project, const TargetRec& target, const DriveMap& drives,
                                      const std::vector<std::string>& installation);

// The note the build says before it runs a tool of `real` (from
// ToolFolderOutsideInstallation), the folder stored as `stored`.
std::string ToolFolderNote(const std::string& targetName, std::string_view stored, const std::string& real);

// The question before the first build that runs the tools of `real`.
std::string ToolFolderQuestion(const std::string& targetName, std::string_view stored, const std::string& real);

// Why a build refuses the tools of `real` nobody agreed to.
std::string ToolFolderNotAgreed(std::string_view stored, const std::string& real, const std::string& firstTool);

}  // namespace pm2
