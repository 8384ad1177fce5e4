// Files the walk added to a group with Add Files to Group: the group is
// the row the user chose (the project window's row highlighted when the
// command is given, the group's row right-clicked for its menu's item),
// the file the one the walk's file dialog was given (a scratch file of the
// folder, which the state's project lacks: walk_answers.h's addFile). The
// project window after the step is judged against its rows before
// (JudgeFileAdded); the project file the program writes next (a save, an
// Exit) against the group chosen (JudgeFileStored), as long as the window
// still shows the file there (the road may take it away, or rename the
// group, before the project is written).
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "walk_outcomes.h"

namespace pm2::test {

class WalkAddedFiles {
 public:
  // Before a step whose Add Files acts on the group at `group` (its row's
  // path; "" where the step gives no Add Files): the rows then, and the
  // times the file was given so far.
  void StepBegins(const std::string& group, const std::vector<std::string>& rows, int given) {
    m_group = group;
    m_rows = rows;
    m_given = given;
  }
  // After the step and its checks: `rows` the project window's now (none
  // where the window is gone), `projectFile` the open project's file.
  std::string StepEnded(const std::vector<std::string>& rows, bool windowShown, int given, const std::string& file,
                        const std::string& projectFile) {
    const std::string group = std::exchange(m_group, std::string());
    const auto shows = [&rows, &file](const std::string& g) {
      return std::find(rows.begin(), rows.end(), g + "/" + file) != rows.end();
    };
    if (!group.empty() && given > m_given && windowShown) {
      const bool had = std::any_of(m_rows.begin(), m_rows.end(), [&file](const std::string& r) {
        return r.size() > file.size() && r.compare(r.size() - file.size() - 1, std::string::npos, "/" + file) == 0;
      });
      if (std::string why = JudgeFileAdded(m_rows, group, file, rows); !why.empty()) return why;
      if (!had) m_pending = Pending{group, projectFile, StampOf(projectFile)};
    }
    if (!m_pending) return {};
    // Taken away, its group renamed or another project opened since: what
    // the user asked for no longer stands.
    if ((windowShown && !shows(m_pending->group)) || (!projectFile.empty() && projectFile != m_pending->projectFile))
      return void(m_pending.reset()), std::string();
    if (StampOf(m_pending->projectFile) == m_pending->stamp) return {};
    const Pending was = *std::exchange(m_pending, std::nullopt);
    return JudgeFileStored(ReadText(was.projectFile), was.group.substr(was.group.rfind('/') + 1), file);
  }

  // Whether a file added waits for the project file written next.
  bool Waiting() const { return m_pending.has_value(); }

 private:
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A file's identity as written: a save renames a new file over it.
  using Stamp = std::tuple<long, long, long, long>;
  static Stamp StampOf(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {long(st.st_ino), long(st.st_mtim.tv_sec), long(st.st_mtim.tv_nsec), long(st.st_size)};
  }
  struct Pending {
    std::string group;        // the group's row, as chosen
    std::string projectFile;  // the project's file then
    Stamp stamp;              // as it was then
  };
  std::string m_group;
  std::vector<std::string> m_rows;
  int m_given = 0;
  std::optional<Pending> m_pending;
};

}  // namespace pm2::test
