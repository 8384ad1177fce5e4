// Performance Analyzer Setup and Memory Map judged against what the walk
// typed, never against the lists the dialogs showed after it: a range
// defined ("<start>, <end>", Define) is listed when the setup is opened
// again, under the name typed with the two addresses, beside every range
// listed before; a range mapped (its access boxes checked, Map Range) is a
// run of its own, the typed addresses and access, when the map is opened
// again, every run listed before kept. Opened once more after a Cancel
// that left a definition or a range typed and not given, each lists what
// it listed before the Cancel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pm2::test {

// An address as both dialogs show one.
inline std::string ShownAddress(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", address);
  return text;
}

inline std::string ListedLines(const std::vector<std::string>& lines) {
  std::string out = "{";
  for (const std::string& line : lines) out += " '" + line + "'";
  return out + " }";
}

// A memory map line without its number ("001:  "): the run it shows.
inline std::string MapRunOf(const std::string& line) {
  const size_t colon = line.find(':');
  return colon == std::string::npos ? line : line.substr(std::min(line.size(), colon + 3));
}

// The analyser's range typed as "<start>, <end>" and defined: listed again
// as "<number>\t<typed> (<start>-<end>)", once, every line before kept.
inline std::string JudgeAnalyserRangeDefined(const std::vector<std::string>& before, const std::string& typed,
                                             uint32_t start, uint32_t end, const std::vector<std::string>& reopened) {
  const std::string shown = "\t" + typed + " (" + ShownAddress(start) + "-" + ShownAddress(end) + ")";
  std::vector<std::string> kept = before;
  size_t found = 0;
  for (const std::string& line : reopened) {
    const auto at = std::find(kept.begin(), kept.end(), line);
    if (at != kept.end()) kept.erase(at);
    else if (line.size() > shown.size() && line.compare(line.size() - shown.size(), shown.size(), shown) == 0) ++found;
    else return "Performance Analyzer Setup opened again after '" + typed + "' was defined lists '" + line +
                "', neither listed before nor the range typed (before: " + ListedLines(before) + ")";
  }
  if (!kept.empty()) return "Performance Analyzer Setup opened again after '" + typed + "' was defined no longer lists '" +
                            kept.front() + "' (it lists " + ListedLines(reopened) + ")";
  if (found != 1) return "Performance Analyzer Setup opened again after '" + typed + "' was defined lists it " +
                         std::to_string(found) + " times (it lists " + ListedLines(reopened) + ")";
  return {};
}

// The range "<start>, <end>" mapped with `access` ("exec read"): the map
// opened again shows exactly the runs before and that one.
inline std::string JudgeMemoryRangeMapped(const std::vector<std::string>& before, uint32_t start, uint32_t end,
                                          const std::string& access, const std::vector<std::string>& reopened) {
  std::vector<std::string> want, got;
  for (const std::string& line : before) want.push_back(MapRunOf(line));
  want.push_back(ShownAddress(start) + " - " + ShownAddress(end) + "  " + access + " ");
  for (const std::string& line : reopened) got.push_back(MapRunOf(line));
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  if (want == got) return {};
  return "Memory Map opened again after " + ShownAddress(start) + ", " + ShownAddress(end) + " was mapped with '" +
         access + "' lists the runs " + ListedLines(got) + ", not " + ListedLines(want);
}

// A setup opened again after a Cancel lists what it listed before it.
inline std::string JudgeKeptAfterCancel(const std::string& dialog, const std::vector<std::string>& shown,
                                        const std::vector<std::string>& again) {
  if (shown == again) return {};
  return dialog + " opened again after a Cancel lists " + ListedLines(again) + ", not " + ListedLines(shown) +
         " as before it";
}

}  // namespace pm2::test
