#include "builder/driver/step_outputs.h"

#include <strings.h>

#include "builder/driver/build_state.h"
#include "builder/runner/command_line_split.h"
#include "builder/runner/tool_run_request.h"
#include "platform/win_path.h"

namespace pm2 {

namespace {

// What a tool code writes.
enum class Writes : uint8_t {
  kObject,             // the request's object file
  kObjectUnlessSource, // the same, unless its line asks for assembler source
  kHex,                // the object's name with ".HEX", or the HEXFILE() named
  kHex86,              // the same with ".H86" (the 166 family)
  kHexBeside,          // the object (a base name) with ".hex": objcopy, fromelf
  kCSource,            // the source's name with ".ic": the C++ translator's C file
};

struct Row {
  int codes[8];
  Writes writes;
};

const Row kRows[] = {
    {{1, 2, 3, 12, 25, 29, -1}, Writes::kObjectUnlessSource},  // the 51, 251, 166 C compilers
    {{8, 9, 10, 11, 23, -1}, Writes::kObject},                 // their assemblers
    {{5, 6, 7, 13, 24, 28, -1}, Writes::kObject},              // their linkers
    {{14, 15, 16, 17, 26, -1}, Writes::kObject},               // their librarians
    {{18, 19, 27, -1}, Writes::kHex},
    {{20, 21, -1}, Writes::kHex86},
    {{31, 36, 42, -1}, Writes::kObjectUnlessSource},           // GNU and ADS compilers
    {{32, 33, 37, 38, -1}, Writes::kObject},                   // their assemblers and linkers
    {{34, 39, -1}, Writes::kHexBeside},
    {{30, -1}, Writes::kCSource},                              // the 166 C++ translator's first pass
};

// "SRC (file)", "SRC(file)" (the 51 family's compilers) or "-S" (the ARM
// compilers): the compiler writes assembler source, not its object.
bool AsksForSource(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-S" || strncasecmp(a.c_str(), "SRC(", 4) == 0) return true;
    if (strcasecmp(a.c_str(), "SRC") == 0 && i + 1 < args.size() && !args[i + 1].empty() &&
        args[i + 1].front() == '(')
      return true;
  }
  return false;
}

// The file a "HEXFILE(name)" control names, else empty.
std::string HexFileControl(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (strncasecmp(a.c_str(), "HEXFILE(", 8) == 0 && a.back() == ')') return a.substr(8, a.size() - 9);
  return {};
}

}  // namespace

std::vector<std::string> StepOutputs(const ToolRunRequest& r) {
  const std::string object = WithoutQuotes(r.objectFile);
  for (const Row& row : kRows) {
    bool mine = false;
    for (int i = 0; i < 8 && row.codes[i] >= 0; ++i) mine = mine || row.codes[i] == r.toolCode;
    if (!mine) continue;
    if (row.writes == Writes::kCSource) {
      const std::string source = WithoutQuotes(r.projectFileName);
      return source.empty() ? std::vector<std::string>{} : std::vector<std::string>{ChangeExtension(source, "ic")};
    }
    if (object.empty()) return {};
    // The GNU tools' arguments as they get them; the other families' own
    // control syntax read from their text.
    const std::vector<std::string> args = r.arguments.empty() ? SplitCommandLine(r.controlString) : r.arguments;
    switch (row.writes) {
      case Writes::kObject: return {object};
      case Writes::kObjectUnlessSource:
        if (AsksForSource(args)) return {};
        return {object};
      case Writes::kHex:
      case Writes::kHex86: {
        const std::string named = HexFileControl(args);
        if (!named.empty()) return {named};
        return {ChangeExtension(object, row.writes == Writes::kHex ? "HEX" : "H86")};
      }
      case Writes::kHexBeside:
        if (!(r.flags & kToolFlagHexOutput)) return {};
        return {object + ".hex"};
      case Writes::kCSource: break;
    }
  }
  return {};
}

}  // namespace pm2
