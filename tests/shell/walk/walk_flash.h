// Flash > Download through an external flash tool, judged: a stand-in tool
// (a shell script the walk writes) writes down the folder it runs in and
// each argument it was given, then says how many it took; the walk
// computes from the project file the download saved what it should have
// been given (the output file's path, its folder taken against the
// project's folder where it begins with "./", the device), where it should
// run (beside the project, where tools run) and the build page's lines
// (the command line as expanded, then what the tool printed). The road
// that runs it is walk_flash_road.h.
//
// Flash > Erase, which goes through the driver alone: the driver's calls,
// as the tests' driver writes them down, judged against a flash session
// that prepares and erases and never downloads.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "walk_typed_texts.h"

namespace pm2::test {

// The arguments the walk types for its stand-in: the output file's full
// path, the device, and a word with a doubled prefix, which stands for the
// prefix itself.
inline std::string FlashStandInArguments(unsigned pick) {
  return "-o \"#L\" -d \"$D\" walk%%" + std::to_string(pick % 1000);
}

// What the stand-in writes: the folder it runs in, then each argument
// within brackets, a line each; and the line it prints.
inline constexpr const char* kFlashStandIn =
    "#!/bin/sh\n"
    "{ pwd -P; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$0.record\"\n"
    "echo \"flash stand-in: $# arguments taken\"\n";
inline std::string FlashStandInSaid(size_t arguments) {
  return "flash stand-in: " + std::to_string(arguments) + " arguments taken";
}

// What the download is expected to start, as the walk computes it.
struct FlashToolExpected {
  std::string folder;                  // where it runs: the project's folder
  std::vector<std::string> arguments;  // as the tool receives them
  std::string commandLine;             // the build page's line for the start
};

// From the project file's text (`projectFile` names it) and the target the
// download ran for: nothing where the walk cannot tell what the tool gets
// (no output folder: the program says it cannot fill the path and runs
// nothing; a value with a quote, a backslash or a line end, which the
// command line would take apart otherwise than the walk).
inline std::optional<FlashToolExpected> FlashToolExpectation(const std::string& projectFile,
                                                             const std::string& projectText,
                                                             const std::string& target, const std::string& program,
                                                             unsigned pick) {
  bool dirFound = false, nameFound = false, deviceFound = false;
  const std::string block = "Target '" + target + "'";
  const std::string outDir = StoredValue(projectText, block, "OutDir", &dirFound);
  const std::string outName = StoredValue(projectText, block, "OutName", &nameFound);
  const std::string device = StoredValue(projectText, block, "Device", &deviceFound);
  if (outDir.empty()) return std::nullopt;
  const std::filesystem::path beside = std::filesystem::path(projectFile).parent_path();
  const std::string folder = beside.string() + "/";
  const bool below = outDir.size() >= 2 && outDir[0] == '.' && (outDir[1] == '/' || outDir[1] == '\\');
  const std::string output = (below ? folder + outDir.substr(2) : outDir) + outName;
  for (const std::string& value : {output, device})
    if (value.find_first_of("\"\\\n\r") != std::string::npos) return std::nullopt;
  const std::string word = "walk%" + std::to_string(pick % 1000);
  FlashToolExpected e;
  std::error_code ec;
  e.folder = std::filesystem::weakly_canonical(beside, ec).string();
  e.arguments = {"-o", output, "-d", device, word};
  e.commandLine = "\"" + program + "\" -o \"" + output + "\" -d \"" + device + "\" " + word;
  return e;
}

// The download judged: `record` what the stand-in wrote (empty: it did not
// run), `page` the build page's lines after the run.
inline std::string JudgeFlashDownload(const FlashToolExpected& expected, const std::string& record,
                                      const std::vector<std::string>& page) {
  const std::string asked = "Flash > Download through an external flash tool: ";
  if (record.empty()) return asked + "the tool did not run (it wrote nothing down)";
  std::istringstream in(record);
  std::string folder, line;
  std::getline(in, folder);
  std::vector<std::string> got;
  while (std::getline(in, line)) got.push_back(line.size() >= 2 ? line.substr(1, line.size() - 2) : line);
  if (folder != expected.folder)
    return asked + "the tool ran in '" + folder + "', not beside the project in '" + expected.folder + "'";
  if (got != expected.arguments) {
    auto list = [](const std::vector<std::string>& v) {
      std::string s;
      for (const std::string& a : v) s += (s.empty() ? "'" : ", '") + a + "'";
      return "[" + s + "]";
    };
    return asked + "the tool was given " + list(got) + " where the project asks for " + list(expected.arguments);
  }
  const auto at = std::find(page.begin(), page.end(), expected.commandLine);
  if (at == page.end()) return asked + "the build page shows no line '" + expected.commandLine + "'";
  const std::string said = FlashStandInSaid(expected.arguments.size());
  if (std::find(at, page.end(), said) == page.end())
    return asked + "the build page does not show what the tool printed after its command line ('" + said + "')";
  return {};
}

// The erase judged from the driver's log (its "boot <code>" lines: the
// record handed over (1, 2), the flash session prepared (5), then erase
// (7), download being 6), the Output window's page shown after it (the
// build page, as any flash session ends) and the messages it raised.
inline std::string JudgeFlashErase(const std::string& driverLog, int pageShown, int buildPage,
                                   const std::vector<std::string>& messages) {
  const std::string asked = "Flash > Erase through the driver: ";
  std::istringstream in(driverLog);
  std::string calls;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("boot ", 0) == 0) calls += (calls.empty() ? "" : ", ") + line.substr(5);
  if (calls != "1, 2, 5, 7") return asked + "the driver was called with the codes [" + calls + "], not [1, 2, 5, 7]";
  if (!messages.empty()) return asked + "the program said '" + messages.front() + "' though the driver erased";
  if (pageShown != buildPage)
    return asked + "the Output window shows its page " + std::to_string(pageShown) + " after it, not the build page";
  return {};
}

}  // namespace pm2::test
