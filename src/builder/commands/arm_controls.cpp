/*
 * Builds the pieces shared by the ARM compiler and assembler command lines through a
 * CommandContext: include folders gathered over the target, group and file option levels, the
 * toolset's include folder, define lists merged level by level, and the node's object or file
 * name. Each append goes through the context, which keeps a shown text and, separately, an
 * argument list; where AppendShown refuses a piece, no arguments are added, so the two stay in
 * step. BuildArmNodeLine is the frame and must run SetCommandContext first, because every other
 * helper reads the context's option levels, target and file.
 */
#include "builder/commands/arm_controls.h"

#include <cctype>

#include "builder/commands/command_context.h"
#include "builder/commands/compiler_includes.h"
#include "builder/runner/command_line_split.h"
#include "platform/ascii_case.h"
#include "project/model/option_block.h"
#include "project/model/project_records.h"
#include "project/text/path_text.h"

namespace pm2 {

namespace {

// True when the register text begins with the byte 0xFF or with '.'; AppendArmToolsetInclude then
// appends the rest of the text to the environment include folder instead of using it as a folder
// of its own.
bool IsMarked(std::string_view reg) {
  return !reg.empty() && (static_cast<unsigned char>(reg[0]) == 0xFF || reg[0] == '.');
}

}  // namespace

void AppendArmIncludeLevels(CommandContext& ctx, ListText includes) {
  // Slot 0 is always the target level; the node kind decides how many more are filled, so count
  // ends at 2 for a group node and 3 for a file node.
  OptString levels[3] = {includes(ctx.g_WorkOptions)};
  int count = 1;
  if (ctx.IsGroupNode() || ctx.IsFileNode()) levels[count++] = includes(ctx.g_ParentOptions);
  if (ctx.IsFileNode()) levels[count++] = includes(ctx.g_TargetLevelOptions);

  std::string joined;
  for (int i = 0; i < count; ++i) {
    bool repeated = false;
    // A level is skipped when it shares its stored text with any earlier level (SameStored), so an
    // inherited text is not emitted twice, and an empty level adds no stray ';'.
    for (int j = 0; j < i; ++j) repeated = repeated || levels[j].SameStored(levels[i]);
    if (repeated || levels[i].empty()) continue;
    if (!joined.empty()) joined += ';';
    joined += levels[i].view();
  }
  // Each folder that IncludeFolders yields for the GNU toolset becomes one "-I" argument.
  for (const std::string& folder : IncludeFolders(joined, kToolsetArmGnu)) AppendJoinedPath(ctx, "-I", folder);
}

void AppendJoinedPath(CommandContext& ctx, std::string_view option, std::string_view path) {
  // The shown text quotes a path that needs it, while the argument keeps the raw path, so a folder
  // with a blank is one argument either way.
  ctx.AppendArgument(std::string(option) + QuoteIfBlank(path), std::string(option) + std::string(path));
}

void AppendOptionWithPath(CommandContext& ctx, std::string_view option, std::string_view path) {
  // When the shown text is refused, neither argument is added.
  if (!ctx.AppendShown(std::string(option) + " " + QuoteIfBlank(path))) return;
  ctx.AddArgument(std::string(option));
  ctx.AddArgument(std::string(path));
}

void AppendArmToolsetInclude(CommandContext& ctx) {
  const TargetRec* t = ctx.g_pCmdTarget;
  if (!t) return;
  // USEENV == 1 with a non-empty ENVINC takes the environment branch, which returns after
  // appending; otherwise the folder is built under the tools folder.
  if (t->USEENV == 1 && !t->ENVINC.empty()) {
    std::string_view reg = t->ENVREG.view();
    if (IsMarked(reg)) {
      // The device folder is relative to the include folder.
      reg.remove_prefix(static_cast<unsigned char>(reg[0]) == 0xFF ? 1 : std::min<std::size_t>(2, reg.size()));
      // After stripping, ENVINC "C:\Inc\" and ENVREG ".\Dev" give -IC:\Inc\Dev; no separator is
      // inserted between the two parts.
      AppendJoinedPath(ctx, "-I", t->ENVINC.str() + std::string(reg));
    } else if (!reg.empty()) {
      // An unmarked, non-empty register text is used as a folder on its own.
      AppendJoinedPath(ctx, "-I", reg);
    }
    // The environment include folder always follows the device folder.
    AppendJoinedPath(ctx, "-I", t->ENVINC.view());
    return;
  }
  // ORGREG wins over ENVREG when it is set; only a leading 0xFF byte is dropped here, so a leading
  // '.' is kept, unlike in the environment branch.
  std::string_view device = !t->ORGREG.empty() ? t->ORGREG.view() : t->ENVREG.view();
  if (!device.empty() && static_cast<unsigned char>(device[0]) == 0xFF) device.remove_prefix(1);
  AppendJoinedPath(ctx, "-I", ToolsetIncludeFolder(ctx.m_szToolsFolder, device));
}

std::string QuoteIfBlank(std::string_view path) {
  // Only a blank, a tab or a double quote triggers quoting; other characters such as ',' pass
  // unquoted.
  if (path.find_first_of(" \t\"") == std::string_view::npos) return std::string(path);
  return QuoteCommandLineArg(path);
}

std::string ArmCompilerDefine(std::string_view name, std::string_view value) {
  return DefineArgument("-D", name, value);
}

std::string QuotedPath(std::string_view path) { return QuotedCommandLinePart(path); }

std::string NotAnOption(std::string_view path) {
  // Only a leading '-' matters: an empty path stays empty and "a-b.c" is unchanged.
  return !path.empty() && path[0] == '-' ? "./" + std::string(path) : std::string(path);
}

std::string ToolsetIncludeFolder(std::string_view toolsFolder, std::string_view device) {
  return JoinFolderName(JoinFolderName(StripBinFolder(toolsFolder), "INC"), device);
}

void MergeArmDefineLevels(const CommandContext& ctx, ListText defines, ListText undefines,
                          bool targetUndefines, DefineList& list) {
  // Each level first adds its defines, then its undefines remove entries from the list built so
  // far, so a lower level can undefine a name that a higher level defined.
  auto level = [&](const OptionBlock& b) {
    ParseDefineList(defines(b).c_str(), list);
    ApplyUndefineList(undefines(b).c_str(), list);
  };
  // Without targetUndefines the target level's undefines are ignored; the compiler passes false,
  // the assembler true.
  if (targetUndefines) level(ctx.g_WorkOptions);
  else ParseDefineList(defines(ctx.g_WorkOptions).c_str(), list);
  if (ctx.IsGroupNode()) {
    level(ctx.g_ParentOptions);
  } else if (ctx.IsFileNode()) {
    // A file node takes the group level only when the context has group options, then its own
    // level last.
    if (ctx.g_pCmdGroupOptions) level(ctx.g_ParentOptions);
    level(ctx.g_TargetLevelOptions);
  }
}

void AppendDefinePiece(CommandContext& ctx, const DefineList& list,
                       std::string (*format)(std::string_view name, std::string_view value),
                       DefineArguments arguments) {
  NoteDroppedEntries(ctx, list, "Define");
  std::string piece;
  std::vector<std::string> args;
  for (int i = 0; i < list.count; ++i) {
    const DefineEntry& e = list.entries[i];
    if (e.removed) continue;
    if (!piece.empty()) piece += ' ';
    piece += format(list.Name(e), list.Value(e));
    // The callback runs only for surviving entries, so the shown piece and the argument list cover
    // the same entries.
    if (arguments) arguments(list.Name(e), list.Value(e), args);
  }
  if (!arguments) {
    // Without a callback the whole piece is handed to AppendControl.
    ctx.AppendControl(piece);
    return;
  }
  // The collected arguments are added only when the shown piece was taken.
  if (!ctx.AppendShown(piece)) return;
  for (std::string& a : args) ctx.AddArgument(std::move(a));
}

bool ArmBigEndian(const CommandContext& ctx) {
  return (ctx.g_WorkOptions.lst.GLFLAGS & kGlFlagsBigEndian) != 0;
}

std::string ArmNodeFileName(const CommandContext& ctx, std::string_view ext) {
  const FileRec* file = ctx.CmdFile();
  // Without a file (a target or group preview) the name is "*", giving for example "*.o".
  std::string name = file ? std::string(GetFileNamePart(file->name.view())) : std::string("*");
  ChangeFileExt(name, ext);
  return name;
}

void MakeArmObjectName(CommandContext& ctx) {
  // The object folder is prefixed as it stands, so its separator, if any, must already be part of
  // it.
  ctx.g_szObjFileName = ctx.g_szObjFolder + ArmNodeFileName(ctx, "o");
}

void BuildArmNodeLine(CommandContext& ctx, NodeRec* node, TargetRec* target, bool withObjectName,
                      void (*body)(CommandContext&)) {
  // The context must be set before anything reads CmdFile or the option levels.
  ctx.SetCommandContext(node, target);
  const FileRec* file = ctx.CmdFile();
  if (withObjectName && file) ctx.SetObjFolder(file->path.view());
  body(ctx);
  // A stale object name from an earlier node is cleared when none applies.
  if (!(withObjectName && file)) ctx.g_szObjFileName.clear();
}

}  // namespace pm2
