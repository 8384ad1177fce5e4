/*
 * Turns a target's stored output and listing folders into notes that say where the build writes
 * when that place leaves the project's folder or is reached through a link. OutputFolderNotes
 * takes the project's folder from ProjectFolderOnDisk and reads both folders from the target's
 * options. It passes each to OutputFolderNote, which maps the stored text to a local path,
 * normalizes both paths and compares them name by name with PathIsWithin. A note that comes out
 * the same for both folders is kept once.
 */
#include "builder/driver/output_folders.h"

#include <filesystem>
#include <system_error>

#include "platform/win_path.h"
#include "project/model/option_block.h"
#include "project/model/project_records.h"

namespace pm2 {

namespace fs = std::filesystem;

namespace {

// Trailing slashes are dropped before normalizing so "a/b/" leaves no empty last name to compare;
// a lone "/" is kept, since the loop stops at one character.
fs::path WithoutTrailingSlash(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(text).lexically_normal();
}

}  // namespace

std::string OutputFolderNote(std::string_view stored, const std::string& projectFolder, const DriveMap& drives) {
  // The project's folder itself, written "./" or ".\", needs no note, and neither does an empty
  // folder.
  if (stored.empty() || stored == ".\\" || stored == "./") return "";
  std::string local, err;
  if (!ToLocalPath(stored, projectFolder, drives, &local, &err) || local.empty()) return "";
  const fs::path folder = WithoutTrailingSlash(local);
  const fs::path home = WithoutTrailingSlash(projectFolder);
  std::error_code ec;
  // Links are followed as far as the folder exists; the rest is taken as
  // it is written.
  const fs::path real = fs::weakly_canonical(folder, ec);
  if (ec) return "";
  const fs::path realHome = fs::weakly_canonical(home, ec);
  if (ec) return "";
  const std::string said(stored);
  if (PathIsWithin(folder, home)) {
    // The first link on the way below the project's folder, if any.
    fs::path prefix = home;
    auto part = folder.begin();
    // Skips as many names of the folder as home holds, all matched by PathIsWithin: home "/p" and
    // folder "/p/Obj/x" leave part at "Obj".
    for (auto h = home.begin(); h != home.end(); ++h) ++part;
    for (; part != folder.end(); ++part) {
      prefix /= *part;
      std::error_code linkEc;
      // A status that cannot be read is not a link, so that prefix is passed over.
      if (!fs::is_symlink(fs::symlink_status(prefix, linkEc))) continue;
      if (prefix == folder)
        return "*** NOTE: the folder '" + said + "' is a link to '" + real.string() +
               "': the build writes its files there";
      return "*** NOTE: the folder '" + said + "' goes through the link '" + prefix.string() + "' to '" +
             real.string() + "': the build writes its files there";
    }
    // No link lies below the project's folder, yet the resolved paths may still part; only when
    // the resolved folder stays inside the resolved project folder is there nothing to say.
    if (PathIsWithin(real, realHome)) return "";
  }
  // Reached both for a folder written outside the project's and for one written inside that
  // resolves elsewhere.
  return "*** NOTE: the folder '" + said + "' is '" + real.string() +
         "', outside the project's folder: the build writes its files there";
}

bool PathIsWithin(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the empty name a trailing '/' leaves
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

std::string ProjectFolderOnDisk(const ProjectRec& project) {
  std::string folder = project.folder.str();
  // An empty or relative folder is joined to the current folder; the error code of current_path is
  // not looked at.
  if (folder.empty() || !IsAbsolutePath(folder)) {
    std::error_code ec;
    folder = (fs::current_path(ec) / folder).string();
  }
  // "/home/u/p" becomes "/home/u/p/"; a folder already ending in a separator is left as it is.
  if (!folder.empty() && !IsPathSeparator(folder.back())) folder += '/';
  return folder;
}

std::vector<std::string> OutputFolderNotes(const ProjectRec& project, const TargetRec& target, const DriveMap& drives) {
  std::vector<std::string> notes;
  const OptionBlock* options = FindTargetOptions(target.pOpts, &target);
  if (!options) return notes;
  const std::string folder = ProjectFolderOnDisk(project);
  for (const OptString* f : {&options->out.OUTDIR, &options->lst.LSTDIR}) {
    const std::string note = OutputFolderNote(f->view(), folder, drives);
    if (note.empty()) continue;
    bool said = false;
    // Output and listing folder are often the same, so an equal note already kept is not added
    // again.
    for (const std::string& n : notes) said |= n == note;
    if (!said) notes.push_back(note);
  }
  return notes;
}

}  // namespace pm2
