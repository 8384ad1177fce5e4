// The Project menu's recent projects judged against the walk's own list of
// the projects it saw open, the last first (each project open after a step
// moves to the front, as a user remembers them): the row chosen (32804 the
// first) opens the project the walk's list has in that place, and it is
// the project open after the step. A row past what the walk saw is not
// judged (the program may remember projects of an earlier run), nor one
// whose file is gone (the program says so and forgets it, as the walk does).
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "walk_expected_messages.h"

namespace pm2::test {

// The walk's list, the project open (its folder and name, without an
// extension) moved to its front; at most `most` long.
inline void SeenOpen(std::vector<std::string>& list, const std::string& open, size_t most = 10) {
  if (open.empty()) return;
  std::erase(list, open);
  list.insert(list.begin(), open);
  if (list.size() > most) list.resize(most);
}

// The row `row` of the recent projects chosen with the walk's list `list`
// (as it was before the step): the project open after is that row's.
inline std::string JudgeRecentOpened(const std::vector<std::string>& list, size_t row, const std::string& open) {
  if (row >= list.size() || open == list[row]) return {};
  return "the recent project " + std::to_string(row + 1) + " chosen ('" + list[row] +
         "', as the walk saw the projects open, the last first): the project open is " +
         (open.empty() ? std::string("none") : "'" + open + "'");
}

class WalkRecentProjects {
 public:
  // Before a step: the project open noted; where the step is a recent
  // project's row answered with its defaults, the row.
  void StepBegins(const std::string& step, bool defaults, bool enabled, const std::string& open) {
    SeenOpen(m_list, open);
    m_row = -1;
    m_before = m_list;
    const int id = std::atoi(step.c_str());
    if (!defaults || !enabled || std::to_string(id) != step || id < 32804 || id > 32813) return;
    m_row = id - 32804;
  }
  // After it: judged where nothing said it failed and the window is still
  // open (an Exit given just before, whose close the event loop took after
  // the row, ends the program and its project with it); the project open
  // then noted.
  std::string StepEnded(const std::vector<std::string>& boxes, const std::string& open, bool windowOpen = true) {
    const int row = std::exchange(m_row, -1);
    std::string why;
    if (row >= 0 && size_t(row) < m_before.size() && windowOpen) {
      std::error_code ec;
      const bool gone = !std::filesystem::exists(m_before[size_t(row)] + ".pm2", ec);
      const bool failed = std::any_of(boxes.begin(), boxes.end(), [](const std::string& t) { return SaysItFailed(t); });
      if (gone) std::erase(m_list, m_before[size_t(row)]);
      else if (!failed) why = JudgeRecentOpened(m_before, size_t(row), open);
    }
    SeenOpen(m_list, open);
    return why;
  }

 private:
  std::vector<std::string> m_list, m_before;
  int m_row = -1;
};

}  // namespace pm2::test
