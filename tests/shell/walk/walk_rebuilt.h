// Rebuild all target files judged against the walk's own account of the
// project the user keeps: every C and assembler file of the current
// target's groups that its options (or its group's) leave in the build is
// compiled (or assembled) once, no other file is, and where no line of the
// page says an error, the program is linked once, after the last of them.
// A file the walk takes for up to date makes no difference: a rebuild
// translates it again. Where the target's toolset has no folder, the
// project holds a file translated otherwise (C++, a custom translator),
// the build was stopped or its folder is not the user's to write to,
// nothing is judged.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "project/model/option_block.h"
#include "project/model/project_records.h"
#include "shell/frame/main_frame.h"
#include "shell/output/out_view.h"
#include "shell/output/out_win.h"
#include "walk_header_build.h"
#include "walk_translated.h"

namespace pm2::test {

// Whether a file or folder's bits let its owner write to it (the walk's
// read-only folder has them cleared).
inline bool OwnerMayWrite(const std::string& path) {
  std::error_code ec;
  const auto perms = std::filesystem::status(path, ec).permissions();
  return !ec && (perms & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
}

// The files a rebuild of `target` translates, in the groups' order, as the
// walk reads the project: a file's own include-in-build state, else its
// group's (a group without a block of its own builds its files). False
// where one of them is of a type the walk does not follow.
inline bool FilesToRebuild(const ProjectRec& p, const TargetRec* target, std::vector<std::string>* out) {
  out->clear();
  for (GroupRec* g = p.firstGroup; g; g = g->next) {
    if (g->flags & kGroupDeleted) continue;
    const OptionBlock* own = FindTargetOptions(g->pOpts, target);
    const unsigned groupState = own ? own->prop.flags.INCBLD : 1;
    for (FileRec* f = g->firstFile; f; f = f->next) {
      if (f->flags & kFileRemoved) continue;
      const OptionBlock* block = FindTargetOptions(f->pOpts, target);
      const unsigned state = block && block->prop.flags.INCBLD != kInherit2Bit ? block->prop.flags.INCBLD : groupState;
      if (state == 0) continue;
      if (f->type == kFileCpp || f->type == kFileCustom) return false;
      if (f->type == kFileC || f->type == kFileAsm) out->push_back(f->name.str());
    }
  }
  return true;
}

// Rebuild all given with `expected` the files to translate: the page of
// its build (`page`, from its first line) compiles each once and no other,
// and links once after them where no other line says an error.
inline std::string JudgeRebuilt(const std::vector<std::string>& expected, const std::vector<std::string>& page) {
  std::vector<std::string> want, done;
  for (const std::string& f : expected) want.push_back(PlainName(f));
  for (const std::string& f : TranslatedFiles(page)) done.push_back(PlainName(f));
  std::sort(want.begin(), want.end());
  std::sort(done.begin(), done.end());
  const auto list = [](const std::vector<std::string>& files) {
    std::string out;
    for (const std::string& f : files) out += (out.empty() ? "'" : ", '") + f + "'";
    return out.empty() ? std::string("none") : out;
  };
  if (done != want)
    return "Rebuild all target files translated " + list(done) + " (the target's files in its build: " + list(want) +
           ")";
  size_t lastTranslated = 0, links = 0, linkedAt = 0;
  bool error = false;
  for (size_t i = 0; i < page.size(); ++i) {
    std::string lower = page[i];
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (page[i] == "linking...") ++links, linkedAt = i;
    else if (!TranslatedFiles({page[i]}).empty()) lastTranslated = i;
    else if (lower.find("error") != std::string::npos && lower.find(" 0 error(s)") == std::string::npos) error = true;
  }
  if (error || want.empty()) return {};
  if (links != 1 || linkedAt < lastTranslated)
    return "Rebuild all target files translated " + list(done) + " without an error, and linked " +
           (links == 0  ? std::string("nothing")
            : links > 1 ? std::to_string(links) + " times"
                        : std::string("before the last of them"));
  return {};
}

class WalkRebuilt {
 public:
  // Before a step: the files the rebuild must translate, where the step
  // is Rebuild all (its menu's item, the project window's) and it may run.
  void StepBegins(const std::string& step, CMainFrame* frame, const ProjectRec* project) {
    m_step.clear();
    const bool item = step.rfind("ctx:project", 0) == 0 && step.find(":Rebuild all target files") != std::string::npos;
    if (!item && step != "32816" && step != "key:32816") return;
    if (!project || !project->curTarget || !frame->QueryCommand(cmd::kRebuildAll).enabled) return;
    if (!TargetToolsetHasFolder(project)) return;
    // (A folder the user may not write to, a read-only one's, takes no
    // object: the build is refused, and says why.)
    if (!OwnerMayWrite(project->folder.str().empty() ? "." : project->folder.str())) return;
    if (!FilesToRebuild(*project, project->curTarget, &m_files)) return;
    m_step = step;
    m_item = item;
    m_before = frame->Output()->BuildPane()->Model().Lines();
  }
  // After it (its build ended): judged where it ran to its end. The command
  // given enabled runs (a page as it was is a rebuild that did nothing: a
  // build remembered as up to date writes the same page); a menu's item,
  // where the page was written anew.
  std::string StepEnded(const std::string& step, CMainFrame* frame) {
    if (m_step.empty() || step != std::exchange(m_step, std::string())) return {};
    const std::vector<std::string>& page = frame->Output()->BuildPane()->Model().Lines();
    if ((m_item && page == m_before) ||
        std::find(page.begin(), page.end(), "Project build/rebuild aborted.") != page.end())
      return {};
    return JudgeRebuilt(m_files, LastBuildLines(page));
  }

 private:
  std::string m_step;                // the step judged ("" none)
  bool m_item = false;               // it is the project window's menu item
  std::vector<std::string> m_files;  // the files it must translate
  std::vector<std::string> m_before;  // the build page before it
};

}  // namespace pm2::test
