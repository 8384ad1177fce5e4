/*
 * Builds a preview of the command line that an options page's tool would get. PreviewToolOf picks
 * the tool for a page, and chooses the 251 locate and misc pages by toolset. BuildPreview finds
 * that tool's row in kTools and runs its builder inside an OptionsSession::PreviewScope, on a
 * context made by NewPreviewContext. MarkedPreviewPart then cuts the span between the context's
 * two preview marks out of the resulting text. Compiler and assembler rows build from the
 * session's node and target, and linker rows from a whole option block.
 */
#include "options/core/command_preview.h"

#include "builder/commands/arm_ads_command.h"
#include "builder/commands/arm_gnu_command.h"
#include "builder/commands/command_context.h"
#include "builder/commands/n166_linker.h"
#include "builder/commands/n51_linker.h"
#include "builder/commands/q166_command.h"
#include "builder/commands/q51_command.h"
#include "builder/commands/w166_command.h"
#include "builder/commands/w51_command.h"
#include "builder/commands/yq166_command.h"
#include "options/core/options_session.h"

namespace pm2 {

namespace {

using NodeBuilder = void (*)(CommandContext&, NodeRec*, TargetRec*, bool);
using BlockBuilder = void (*)(CommandContext&, OptionBlock&);

// Each row of kTools sets exactly one of node and block; BuildPreview runs node when it is set,
// else block.
struct ToolRow {
  PreviewTool tool;
  NodeBuilder node;
  BlockBuilder block;
};

// BuildPreview searches this table front to back and stops at the first row of the tool, so each
// tool appears once. It passes false as a node builder's last argument; the ARM rows ignore that
// and pass true.
const ToolRow kTools[] = {
    {PreviewTool::kQ51, MakeQ51CompilerCommand, nullptr},
    {PreviewTool::kQ251, MakeQ251CompilerCommand, nullptr},
    {PreviewTool::kQ166, MakeQ166CompilerCommand, nullptr},
    {PreviewTool::kYQ166, MakeYQ166CompilerCommand, nullptr},
    {PreviewTool::kW51, MakeW51AssemblerCommand, nullptr},
    {PreviewTool::kW166, MakeW166AssemblerCommand, nullptr},
    // The ARM lines name the object a file's line really writes ("-o
    // ./Obj/Blinky.o"): its folder comes from the file's path, as in the build.
    {PreviewTool::kGnuCc, [](CommandContext& c, NodeRec* n, TargetRec* t, bool) { MakeGnuCcCommand(c, n, t, true); },
     nullptr},
    {PreviewTool::kGnuAs, [](CommandContext& c, NodeRec* n, TargetRec* t, bool) { MakeGnuAsCommand(c, n, t, true); },
     nullptr},
    {PreviewTool::kAdsCc, [](CommandContext& c, NodeRec* n, TargetRec* t, bool) { MakeAdsCcCommand(c, n, t, true); },
     nullptr},
    {PreviewTool::kAdsAsm, [](CommandContext& c, NodeRec* n, TargetRec* t, bool) { MakeAdsAsmCommand(c, n, t, true); },
     nullptr},
    {PreviewTool::kNB51, nullptr, [](CommandContext& c, OptionBlock& b) { MakeNB51LinkerCommand(c, b, 0); }},
    {PreviewTool::kNX51, nullptr, [](CommandContext& c, OptionBlock& b) { MakeNX51LinkerCommand(c, b, 0); }},
    {PreviewTool::kN251, nullptr, [](CommandContext& c, OptionBlock& b) { MakeN251LinkerCommand(c, b, 0); }},
    {PreviewTool::kN166, nullptr, [](CommandContext& c, OptionBlock& b) { MakeN166LinkerCommand(c, b, 0); }},
    {PreviewTool::kGnuLd, nullptr, [](CommandContext& c, OptionBlock& b) { MakeGnuLdCommand(c, b, 0); }},
    {PreviewTool::kAdsLink, nullptr, [](CommandContext& c, OptionBlock& b) { MakeAdsLinkCommand(c, b, 0); }},
};

struct PageTool {
  PageId page;
  PreviewTool tool;
};
// kAsm251 shares the 51 assembler's tool. The 251 locate and misc pages are absent here because
// PreviewToolOf chooses their tool by toolset.
const PageTool kPageTools[] = {
    {PageId::kCompiler51, PreviewTool::kQ51},     {PageId::kCompiler251, PreviewTool::kQ251},
    {PageId::kCompiler166, PreviewTool::kQ166},   {PageId::kCompilerYq166, PreviewTool::kYQ166},
    {PageId::kAsm51, PreviewTool::kW51},          {PageId::kAsm251, PreviewTool::kW51},
    {PageId::kAsm166, PreviewTool::kW166},        {PageId::kLocate51, PreviewTool::kNB51},
    {PageId::kMisc51, PreviewTool::kNB51},        {PageId::kLocate166, PreviewTool::kN166},
    {PageId::kMisc166, PreviewTool::kN166},       {PageId::kArmGnuCompiler, PreviewTool::kGnuCc},
    {PageId::kArmGnuAsm, PreviewTool::kGnuAs},    {PageId::kArmGnuLinker, PreviewTool::kGnuLd},
    {PageId::kArmAdsCompiler, PreviewTool::kAdsCc}, {PageId::kArmAdsAsm, PreviewTool::kAdsAsm},
    {PageId::kArmAdsLinker, PreviewTool::kAdsLink},
};

}  // namespace

void PreviewContextDeleter::operator()(CommandContext* ctx) const { delete ctx; }

PreviewContextPtr NewPreviewContext(const std::string& toolsFolder) {
  PreviewContextPtr ctx(new CommandContext);
  ctx->m_szToolsFolder = toolsFolder;
  return ctx;
}

// Toolset 1 gives kN251 and any other toolset kNX51; for example, kMisc251 with toolset 0 previews
// kNX51.
PreviewTool PreviewToolOf(PageId page, uint16_t toolset) {
  if (page == PageId::kLocate251 || page == PageId::kMisc251)
    return toolset == 1 ? PreviewTool::kN251 : PreviewTool::kNX51;
  for (const PageTool& p : kPageTools)
    if (p.page == page) return p.tool;
  // BuildPreview finds no row for kNone and returns the text of the reset buffer.
  return PreviewTool::kNone;
}

std::string_view BuildPreview(CommandContext& ctx, OptionsSession& session, PreviewTool tool, OptionBlock* pageCopy) {
  // The buffer is reset first, so a tool without a row yields no text left over from the previous
  // preview.
  ctx.ResetBuffer();
  for (const ToolRow& row : kTools) {
    if (row.tool != tool) continue;
    // The scope covers this one build and ends at the break.
    OptionsSession::PreviewScope scope(session, pageCopy);
    if (row.node) {
      row.node(ctx, session.Node(), session.Target(), false);
    } else {
      // Without a page copy, the linkers build from the session's copy of the target's block.
      OptionBlock* block = pageCopy ? pageCopy : session.TargetCopy();
      // The linkers read the target's own level only.
      ctx.SetCommandContext(session.Target(), session.Target());
      row.block(ctx, *block);
    }
    break;
  }
  return ctx.Text();
}

std::string MarkedPreviewPart(const CommandContext& ctx) {
  const std::string_view line = ctx.Text();
  const int32_t from = ctx.g_nPreviewFrom, to = ctx.g_nPreviewTo;
  // Both marks must lie inside the text, with the end mark before its last character, because the
  // character at the end mark is replaced. For example, text "abcdef" with marks 1 and 4 yields
  // "bcd)", while an end mark of 6 yields an empty string.
  if (from < 0 || to <= from || std::size_t(to) >= line.size()) return std::string();
  // The character at the end mark becomes the closing parenthesis.
  return std::string(line.substr(std::size_t(from), std::size_t(to - from))) + ')';
}

}  // namespace pm2
