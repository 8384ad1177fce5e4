// Include Dependencies judged against the walk's own reading of the
// sources: turned off, no source's row in the project window lists a
// header under it; turned on (and after a build with it on), a source's
// rows list exactly the headers its text names in `#include "..."` lines,
// and those the headers found in the project's folder name in turn. A
// source without rows under it (not read by a build yet) is not judged.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "walk_judge.h"
#include "walk_outcomes.h"
#include "walk_translated.h"

namespace pm2::test {

// The headers a source includes, as the walk reads its text and those of the
// headers it finds in `folder` (by their plain names, in lower case).
inline std::set<std::string> HeadersReached(const std::string& folder, const std::string& source) {
  std::set<std::string> out;
  std::vector<std::string> open = {source};
  while (!open.empty()) {
    const std::string file = open.back();
    open.pop_back();
    std::ifstream in(folder + file, std::ios::binary);
    for (const std::string& h : IncludedHeaders(std::string(std::istreambuf_iterator<char>(in), {}))) {
      std::error_code ec;
      if (out.insert(PlainName(h)).second && std::filesystem::is_regular_file(folder + h, ec)) open.push_back(h);
    }
  }
  return out;
}

// The project window's rows ("<target>/<group>/<file>[/<header>]"): each
// source row's header rows, by their plain names.
inline std::map<std::string, std::set<std::string>> HeaderRows(const std::vector<std::string>& rows) {
  std::map<std::string, std::set<std::string>> out;
  for (const std::string& row : rows)
    if (std::count(row.begin(), row.end(), '/') == 3) {
      const size_t cut = row.rfind('/');
      out[row.substr(0, cut)].insert(PlainName(row.substr(cut + 1)));
    }
  return out;
}

// Include Dependencies `on`, the window showing `rows`; `reached` gives
// the headers the walk reads a source (a row's file) to include.
template <typename Reached>
std::string JudgeIncludeRows(bool on, const std::vector<std::string>& rows, Reached reached) {
  const auto list = [](const std::set<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "'" : ", '") + n + "'";
    return out.empty() ? std::string("none") : out;
  };
  for (const auto& [file, headers] : HeaderRows(rows)) {
    if (!on) return "Include Dependencies off: the project window lists " + list(headers) + " under '" + file + "'";
    const std::set<std::string> expected = reached(file.substr(file.rfind('/') + 1));
    if (headers != expected)
      return "Include Dependencies on: the project window lists " + list(headers) + " under '" + file +
             "' (its text includes " + list(expected) + ")";
  }
  return {};
}

class WalkIncludeRows {
 public:
  // Before a step: where it turns Include Dependencies over or builds, the
  // choice it leaves.
  void StepBegins(const std::string& step, CMainFrame* frame) {
    m_step.clear();
    // The project window's menu item runs the command too.
    const bool item = step.rfind("ctx:project", 0) == 0 && step.size() > 21 &&
                      step.compare(step.size() - 21, 21, ":Include Dependencies") == 0;
    const std::string id = item ? "35409" : step.rfind("key:", 0) == 0 ? step.substr(4) : step;
    if (id != "35409" && id != "32720") return;
    if (!frame->isVisible() || !frame->QueryCommand(CommandId(std::stoul(id))).enabled) return;
    const bool on = frame->QueryCommand(35409).check == 1;
    m_on = id == "35409" ? !on : on;
    m_step = step;
  }
  // After it: the window's rows against the sources, read from `folder`.
  std::string StepEnded(const std::string& step, CMainFrame* frame, const std::string& folder) {
    if (m_step.empty() || step != std::exchange(m_step, std::string()) || !frame->isVisible()) return {};
    std::vector<std::string> rows;
    WalkJudge::ProjectRows(frame, &rows);
    if (WalkTracing())
      for (const auto& [file, headers] : HeaderRows(rows))
        std::fprintf(stderr, "walk: Include Dependencies %s: %zu header rows under '%s'\n", m_on ? "on" : "off",
                     headers.size(), file.c_str());
    return JudgeIncludeRows(m_on, rows, [&](const std::string& file) { return HeadersReached(folder, file); });
  }

 private:
  std::string m_step;  // the step judged ("" none)
  bool m_on = false;   // Include Dependencies as the step leaves it, as the user asked
};

}  // namespace pm2::test
