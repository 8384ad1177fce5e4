// A list of the target's options given another row by the walk (the
// compiler page's "Warnings:"), judged against the row it chose: after
// Cancel the project file read back keeps the value it held; after OK it
// holds the row chosen, and the sheet opened again shows that row. The
// project file is read as the walk reads it: the target's flag line
// " <key> { b0,b1,... }", whose first four bytes (the low one first) make
// a word that holds the list's value in a run of bits, the rows after
// "<default>" numbered from 1 in their order.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "walk_option_box_kept.h"

namespace pm2::test {

// A list the walk judges: its label on the page, its first row after
// "<default>" (which tells the toolset's page), and where the project file
// keeps its value.
struct JudgedList {
  const char* label;
  const char* firstRow;
  const char* key;
  int shift, width;
};
inline const std::vector<JudgedList>& JudgedLists() {
  static const std::vector<JudgedList> rows = {
      {"Warnings:", "No warnings (-w)", "ACCFLG", 20, 8},
      {"Warnings:", "No warnings (-W)", "ADSCCFLG", 25, 3},
  };
  return rows;
}

// The list's value in the target's flag line; none where the block has no
// such line or it holds fewer than four numbers.
inline std::optional<unsigned> TargetListValue(const std::string& fileText, const std::string& target,
                                               const JudgedList& list) {
  const std::optional<std::string> rest = ProjectTargetLine(fileText, target, list.key);
  if (!rest) return std::nullopt;
  const size_t open = rest->find('{');
  if (open == std::string::npos) return std::nullopt;
  unsigned word = 0;
  const char* at = rest->c_str() + open + 1;
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    const unsigned long byte = std::strtoul(at, &end, 10);
    if (end == at || byte > 255) return std::nullopt;
    word |= unsigned(byte) << (8 * i);
    at = end + (*end == ',' ? 1 : 0);
  }
  return (word >> list.shift) & ((1u << list.width) - 1u);
}

// What the road saw of a list: what the file held before (`kept`), the row
// chosen then Cancel and the file after it, the row chosen then OK (its
// text and its place after "<default>") and the file after it, and the row
// the sheet opened again shows.
struct ListChoices {
  std::optional<unsigned> kept, afterCancel, afterOk;
  std::string cancelled, chosen, reopened;
  unsigned chosenPlace = 0;
};

inline std::string JudgeListRowKept(const std::string& list, const ListChoices& c) {
  const auto shown = [](const std::optional<unsigned>& v) { return v ? std::to_string(*v) : std::string("no line"); };
  if (c.afterCancel != c.kept)
    return "'" + list + "' given the row '" + c.cancelled + "', then Cancel: the project file holds " +
           shown(c.afterCancel) + " (it held " + shown(c.kept) + ")";
  const std::string asked = "'" + list + "' given the row '" + c.chosen + "' (row " + std::to_string(c.chosenPlace) +
                            " after <default>), then OK";
  if (c.afterOk != std::optional<unsigned>(c.chosenPlace))
    return asked + ": the project file holds " + shown(c.afterOk) + " (it held " + shown(c.kept) + ")";
  if (c.reopened != c.chosen) return asked + ": the sheet opened again shows the row '" + c.reopened + "'";
  return {};
}

}  // namespace pm2::test
