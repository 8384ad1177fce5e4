// A check box of the target's options turned over by the walk (the Output
// page's "Create HEX File"), judged against what the walk saw it show and
// clicked: after Cancel the project file read back keeps the bit it held;
// after OK it holds the bit the box was turned to, and the sheet opened
// again shows the box so. The project file is read as the walk reads it
// (the target's "<key>=<n>" line), never the program's own record.
#pragma once

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace pm2::test {

// The rest of a line " <key>..." (what follows the key) in the options of
// target `target` of a project file's text ("Options <n>,..." of the
// target's number, to "EndOpt"); none where the block has no such line.
inline std::optional<std::string> ProjectTargetLine(const std::string& fileText, const std::string& target,
                                                   const std::string& key) {
  std::istringstream in(fileText);
  int targets = 0, number = 0;
  bool inBlock = false;
  const std::string head = " " + key;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Target (", 0) == 0) {
      ++targets;
      if (line.compare(8, target.size() + 1, target + ")") == 0) number = targets;
      continue;
    }
    if (line.rfind("Options ", 0) == 0) inBlock = number > 0 && std::atoi(line.c_str() + 8) == number;
    if (line == "EndOpt") inBlock = false;
    if (inBlock && line.rfind(head, 0) == 0 && line.size() > head.size() &&
        (line[head.size()] == '=' || line[head.size()] == ' '))
      return line.substr(head.size());
  }
  return std::nullopt;
}

// The value of a line " <key>=<n>" in the target's options; none where the
// block has no such line.
inline std::optional<int> TargetFlagLine(const std::string& fileText, const std::string& target,
                                         const std::string& key) {
  const std::optional<std::string> rest = ProjectTargetLine(fileText, target, key);
  if (!rest || rest->front() != '=') return std::nullopt;
  return std::atoi(rest->c_str() + 1);
}

// What the road saw of a box: what the file held before (`kept`), after the
// box was turned over and Cancel, and after it was turned to `turnedTo`
// and OK; what the sheet opened again showed.
struct BoxChoices {
  std::optional<int> kept, afterCancel, afterOk;
  bool turnedTo = false, reopened = false;
};

inline std::string JudgeBoxKept(const std::string& box, const BoxChoices& c) {
  const auto shown = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string("no line"); };
  const std::string asked = "'" + box + "' turned over";
  if (c.afterCancel != c.kept)
    return asked + ", then Cancel: the project file holds " + shown(c.afterCancel) + " (it held " + shown(c.kept) + ")";
  if (c.afterOk != std::optional<int>(c.turnedTo ? 1 : 0))
    return asked + " to " + (c.turnedTo ? "on" : "off") + ", then OK: the project file holds " + shown(c.afterOk);
  if (c.reopened != c.turnedTo)
    return asked + " to " + (c.turnedTo ? "on" : "off") + ", then OK: the sheet opened again shows it " +
           (c.reopened ? "on" : "off");
  return {};
}

}  // namespace pm2::test
