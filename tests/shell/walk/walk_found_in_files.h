// Find in Files judged from the walk's own reading of the folder: the
// text, file types and folder the dialog showed at its OK, every file of
// the folder (and its subfolders where asked) that a type names read by
// the walk, and each line that holds the text expected among the lines the
// Find in Files page shows, the last file's too. The page's lines are the
// outcome, never the reference.
#pragma once

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pm2::test {

struct FilesAsked {
  std::string text, types, folder;
  bool subfolders = false;
  bool matchCase = false;
  bool patternOrWord = false;  // a regular expression or whole words: not the walk's search
};

// "<path>(<line>)" for each line of each file searched that holds the
// text (a file that two types name is searched twice), sorted; false where
// the walk does not search as asked (a pattern, whole words, no text, a
// folder not absolute).
inline bool FilesExpected(const FilesAsked& a, std::vector<std::string>* hits) {
  namespace fs = std::filesystem;
  hits->clear();
  if (a.patternOrWord || a.text.empty() || a.folder.empty() || a.folder[0] != '/') return false;
  const auto fold = [&a](std::string s) {
    if (!a.matchCase)
      for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
  };
  const std::string text = fold(a.text);
  std::vector<fs::path> folders = {a.folder};
  std::error_code ec;
  if (a.subfolders)
    for (fs::recursive_directory_iterator i(a.folder, ec), end; !ec && i != end; i.increment(ec))
      if (i->is_directory(ec)) folders.push_back(i->path());
  for (const fs::path& folder : folders) {
    std::vector<fs::path> files;
    for (fs::directory_iterator i(folder, ec), end; !ec && i != end; i.increment(ec))
      if (i->is_regular_file(ec)) files.push_back(i->path());
    for (size_t at = 0; at <= a.types.size();) {
      const size_t end = std::min(a.types.find(';', at), a.types.size());
      std::string type = a.types.substr(at, end - at);
      at = end + 1;
      type.erase(0, type.find_first_not_of(' '));
      type.erase(type.find_last_not_of(' ') + 1);
      if (type.empty()) continue;
      if (type == "*.*") type = "*";
      for (const fs::path& file : files) {
        const std::string name = file.filename().string(), ext = fold(file.extension().string());
        if (fnmatch(type.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        if (ext == ".com" || ext == ".exe" || ext == ".dll" || ext == ".hlp" || ext == ".obj" || ext == ".pch" ||
            ext == ".lib")
          continue;
        std::ifstream in(file, std::ios::binary);
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        long line = 1;
        for (size_t from = 0; from <= body.size(); ++line) {
          const size_t nl = std::min(body.find('\n', from), body.size());
          if (fold(body.substr(from, nl - from)).find(text) != std::string::npos)
            hits->push_back((folder / name).lexically_normal().string() + "(" + std::to_string(line) + ")");
          if (nl == body.size()) break;
          from = nl + 1;
        }
      }
    }
  }
  std::sort(hits->begin(), hits->end());
  return true;
}

// The page's lines against the hits expected, once the search said how
// many it found (a search stopped or still running is not judged).
inline std::string JudgeFoundInFiles(const FilesAsked& a, const std::vector<std::string>& expected,
                                     const std::vector<std::string>& shown) {
  const std::string done = " occurrence(s) have been found.";
  if (shown.empty() || shown.back().size() < done.size() ||
      shown.back().compare(shown.back().size() - done.size(), done.size(), done) != 0 || expected.size() >= 10000)
    return {};
  std::vector<std::string> found;
  for (const std::string& line : shown) {
    const size_t close = line.find("): "), open = line.rfind('(', close);
    if (close == std::string::npos || open == std::string::npos) continue;
    found.push_back(std::filesystem::path(line.substr(0, open)).lexically_normal().string() +
                    line.substr(open, close + 1 - open));
  }
  std::sort(found.begin(), found.end());
  if (found == expected) return {};
  std::vector<std::string> missing, extra;
  std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(), std::back_inserter(missing));
  std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  return "Find in Files for '" + a.text + "' in '" + a.folder + "' (" + a.types + ") found " +
         std::to_string(found.size()) + " lines of " + std::to_string(expected.size()) +
         (missing.empty() ? "" : ": it shows no " + missing.front()) +
         (extra.empty() ? "" : ": it shows " + extra.front() + ", which does not hold the text");
}

}  // namespace pm2::test
