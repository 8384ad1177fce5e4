// A header changed and saved before a build, as a user changes one: the
// project built to its end first, then a header that some of its C files
// include and some not (chosen by the seed) opened, changed and saved, and
// the project built again. Judged from the walk's own reading of the
// sources (which C file includes which header), never from the program's
// record of what depends on what (walk_outcomes.h, JudgeHeaderBuilt).
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "project/model/option_block.h"
#include "project/model/project_records.h"
#include "walk_outcomes.h"

namespace pm2::test {

using SourceIncludes = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The C files of the project's target as the project window lists them,
// each with the headers its text names; `open` maps a stored name to the
// file of this machine.
template <typename OpenFile>
SourceIncludes ProjectIncludes(const ProjectRec& p, OpenFile open) {
  SourceIncludes out;
  for (const GroupRec* g = p.firstGroup; g; g = g->next) {
    if (g->flags & kGroupDeleted) continue;
    for (const FileRec* f = g->firstFile; f; f = f->next) {
      std::string name = f->name.str();
      std::string lower = name;
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      if ((f->flags & kFileRemoved) || lower.size() < 2 || lower.compare(lower.size() - 2, 2, ".c") != 0) continue;
      std::replace(name.begin(), name.end(), '\\', '/');
      std::ifstream in(open(name.rfind('/', 0) == 0 ? name : p.folder.str() + name), std::ios::binary);
      out.push_back({name, IncludedHeaders(std::string(std::istreambuf_iterator<char>(in), {}))});
    }
  }
  return out;
}

// The header the road changes: one that some C files include and some not
// (a header all of them include tells no right answer from "every file"),
// which lies in the project's folder; "" where there is none. Only an
// ARM-GNU target is built with real tools that read the headers.
inline std::string HeaderToChange(const ProjectRec& p, const SourceIncludes& includes, unsigned pick) {
  if (!p.curTarget || p.curTarget->toolset != kToolsetArmGnu) return {};
  std::vector<std::string> headers;
  for (const auto& [file, named] : includes)
    for (const std::string& h : named) {
      size_t with = 0;
      for (const auto& [other, its] : includes) with += std::count(its.begin(), its.end(), h) > 0;
      std::error_code ec;
      if (with < includes.size() && std::filesystem::is_regular_file(p.folder.str() + h, ec) &&
          std::find(headers.begin(), headers.end(), h) == headers.end())
        headers.push_back(h);
    }
  std::sort(headers.begin(), headers.end());
  return headers.empty() ? std::string() : headers[pick % headers.size()];
}

// The build page's lines of the last build (from its "Build target" line).
inline std::vector<std::string> LastBuildLines(const std::vector<std::string>& page) {
  size_t from = 0;
  for (size_t i = 0; i < page.size(); ++i)
    if (page[i].rfind("Build target ", 0) == 0 || page[i].rfind("Rebuild target ", 0) == 0) from = i;
  return {page.begin() + long(from), page.end()};
}

}  // namespace pm2::test
