/*
 * Builds the command lines for GNU ARM gcc, as and ld. The compiler and assembler lines run
 * through BuildArmNodeLine with CcBody or AsBody, which append fixed switches, option bits,
 * include, misc and define pieces, an optional listing file and the object name in that order. The
 * linker line is built from a single option block; its mode decides whether the buffer is reset,
 * whether the preview shows line breaks, and whether the objects are listed or written as *.o.
 * Each piece keeps a shown form, quoted where needed, beside the raw argument the tool receives.
 */
#include "builder/commands/arm_gnu_command.h"

#include "builder/commands/arm_controls.h"
#include "builder/commands/command_context.h"
#include "builder/commands/compiler_includes.h"
#include "project/model/project_records.h"
#include "project/text/path_text.h"

namespace pm2 {

namespace {

using Ctx = CommandContext;

// The first word of ACCFLG holds the compiler's 2-bit switches and its 8-bit warning and optimize
// fields, at the kGnuCc positions.
uint32_t CcWord(const OptionBlock& b) { return FirstWord(b.cGnu.ACCFLG); }
void SetCcWord(OptionBlock& b, uint32_t w) { SetFirstWord(b.cGnu.ACCFLG, w); }

// Each row names a field of that word for ResolveInheritFields; the first number matches the width
// CcBody reads (2 or 8).
const InheritField kCcFields[] = {
    {CcWord, SetCcWord, kGnuCcApcsFrame, 2, 2},  {CcWord, SetCcWord, kGnuCcStackCheck, 2, 2},
    {CcWord, SetCcWord, kGnuCcReentrant, 2, 2},  {CcWord, SetCcWord, kGnuCcInterwork, 2, 2},
    {CcWord, SetCcWord, kGnuCcField8, 2, 2},     {CcWord, SetCcWord, kGnuCcAnsi, 2, 2},
    {CcWord, SetCcWord, kGnuCcOptimize, 8, 0},   {CcWord, SetCcWord, kGnuCcWarnings, 8, 0},
};

// The field value is the index, so 4 gives -O2; index 0 and values past the table add no switch.
const char* const kOptimize[] = {nullptr, "-O", "-O0", "-O1", "-O2", "-Os", "-O3"};
// For example, 2 gives -Wall.
const char* const kWarnings[] = {nullptr, "-w", "-Wall", "-pedantic"};

struct SwitchRow {
  int lo;
  const char* text;
};
// Any non-zero 2-bit value turns a switch on.
const SwitchRow kCcSwitches[] = {
    {kGnuCcApcsFrame, "-mapcs-frame"}, {kGnuCcStackCheck, "-mapcs-stack-check"},
    {kGnuCcReentrant, "-mapcs-reentrant"}, {kGnuCcInterwork, "-mthumb-interwork"},
    {kGnuCcAnsi, "-ansi"},
};

OptString CcMisc(const OptionBlock& b) { return b.cGnu.ACMISC; }
OptString CcDef(const OptionBlock& b) { return b.cGnu.ACDEFN; }
OptString CcUndef(const OptionBlock& b) { return b.cGnu.ACUDEF; }
OptString AsInc(const OptionBlock& b) { return b.aGnu.AAINCD; }
OptString AsMisc(const OptionBlock& b) { return b.aGnu.AAMISC; }
OptString AsDef(const OptionBlock& b) { return b.aGnu.AADEFN; }
OptString AsUndef(const OptionBlock& b) { return b.aGnu.AAUDEF; }

// The listing file: with the listing folder when it is not the project
// folder or the file has a path of its own. The line shows it as
// "=\"%s\"" after the listing letters.
std::string ListingFile(const Ctx& c) {
  const FileRec* file = c.CmdFile();
  std::string_view folder = c.g_WorkOptions.lst.LSTDIR.view();
  // The folder is left out for the project folder unless the file needs its own output name.
  bool withFolder = !IsProjectFolder(folder) || (file && NeedsOwnOutputName(file->path.view()));
  return (withFolder ? CommandPath(folder) : std::string()) + ArmNodeFileName(c, "lst");
}

// A symbol without a value is set to 0x01, so NAME gives --defsym NAME=0x01.
std::string_view SymbolValue(std::string_view value) { return value.empty() ? std::string_view("0x01") : value; }

std::string GnuSymbol(std::string_view name, std::string_view value) {
  return "--defsym " + DefineArgument("", name, SymbolValue(value));
}
void GnuSymbolArguments(std::string_view name, std::string_view value, std::vector<std::string>& out) {
  out.emplace_back("--defsym");
  // As an argument the pair is name=value with no quoting.
  out.push_back(std::string(name) + "=" + std::string(SymbolValue(value)));
}
void GnuDefineArguments(std::string_view name, std::string_view value, std::vector<std::string>& out) {
  // No '=' is added for an empty value, so the argument is just -DNAME.
  out.push_back("-D" + std::string(name) + (value.empty() ? std::string() : "=" + std::string(value)));
}

// gcc splits the text after "-Wa," and "-Wl," at each ','; a piece that
// holds one (a folder or a file named so) goes whole through -Xassembler
// or -Xlinker instead.
void AppendToTheAssembler(Ctx& c, const std::string& letters, const std::string& file) {
  const std::string shown = letters + "=" + QuotedPath(file);
  const std::string piece = letters + "=" + file;
  // For example, letters -alhs with file "a,b.lst" go as -Xassembler -alhs=a,b.lst rather than as
  // -Wa,-alhs=a,b.lst.
  if (piece.find(',') == std::string::npos) {
    c.AppendArgument("-Wa," + shown, "-Wa," + piece);
  } else if (c.AppendShown("-Xassembler " + shown)) {
    c.AddArgument("-Xassembler");
    c.AddArgument(piece);
  }
}

void CcBody(Ctx& c) {
  ResolveInheritFields(c, kCcFields);
  // The switches are read from the target-level block after ResolveInheritFields has run.
  const uint32_t w = CcWord(c.g_TargetLevelOptions);
  c.AppendControl("-c -mcpu=arm7tdmi");
  if (c.g_WorkOptions.out.flags.DEBUG) c.AppendControl("-gdwarf-2");
  if (ArmBigEndian(c)) c.AppendControl("-mbig-endian");
  c.AppendControl("-MD");
  uint32_t warn = BitField(w, kGnuCcWarnings, 8);
  if (warn < std::size(kWarnings) && kWarnings[warn]) c.AppendControl(kWarnings[warn]);
  uint32_t opt = BitField(w, kGnuCcOptimize, 8);
  if (opt < std::size(kOptimize) && kOptimize[opt]) c.AppendControl(kOptimize[opt]);
  for (const SwitchRow& row : kCcSwitches)
    if (BitField(w, row.lo, 2) != 0) c.AppendControl(row.text);
  AppendArmIncludeLevels(c, CompilerIncludeField(kToolsetArmGnu));
  AppendMiscLevels(c, CcMisc);
  AppendArmToolsetInclude(c);
  DefineList defines;
  MergeArmDefineLevels(c, CcDef, CcUndef, false, defines);
  AppendDefinePiece(c, defines, ArmCompilerDefine, GnuDefineArguments);
  // Only the low byte of GLFLAGS carries the listing selection, which GnuListingLetters turns into
  // letters.
  const uint32_t sel = c.g_WorkOptions.lst.GLFLAGS & 0xFF;
  if (sel & kGlListingOn) AppendToTheAssembler(c, "-a" + GnuListingLetters(sel), ListingFile(c));
  // GENASM is resolved just before use; when it is 1, the compiler stops at assembly with -S, and
  // no -o or object name is set here.
  ResolveInheritFields(c, std::span(&kGenAsmField, 1));
  if (c.g_TargetLevelOptions.prop.flags.GENASM != 1) {
    MakeArmObjectName(c);
    AppendOptionWithPath(c, "-o", c.g_szObjFileName);
  } else {
    c.AppendControl("-S");
  }
}

void AsBody(Ctx& c) {
  // "-m arm7tdmi" means the same to the assembler but is deprecated there
  // and earns a warning on every run.
  c.AppendControl("-mcpu=arm7tdmi");
  if (ArmBigEndian(c)) c.AppendControl("-EB");
  // The dependency file goes into the object folder, named after the node's file with ".d".
  AppendOptionWithPath(c, "--MD", c.g_szObjFolder + ArmNodeFileName(c, "d"));
  AppendArmIncludeLevels(c, AsInc);
  AppendMiscLevels(c, AsMisc);
  AppendArmToolsetInclude(c);
  DefineList symbols;
  // Unlike the compiler, the assembler applies the target level's undefines.
  MergeArmDefineLevels(c, AsDef, AsUndef, true, symbols);
  AppendDefinePiece(c, symbols, GnuSymbol, GnuSymbolArguments);
  const uint32_t sel = c.g_WorkOptions.lst.GLFLAGS & 0xFF;
  if (sel & kGlListingOn) {
    const std::string letters = "-a" + GnuListingLetters(sel);
    c.AppendArgument(letters + "=" + QuotedPath(ListingFile(c)), letters + "=" + ListingFile(c));
  }
  MakeArmObjectName(c);
  AppendOptionWithPath(c, "-o", c.g_szObjFileName);
}

}  // namespace

bool IsProjectFolder(std::string_view folder) {
  return folder.empty() || folder == ".\\" || folder == "./";
}

// Set bits 0x04, 0x02, 0x08 and 0x10 add l, h, m and s; clear bits 0x20, 0x40 and 0x80 add c, d
// and n. For example, 0x16 gives "lhscdn".
std::string GnuListingLetters(uint32_t selection) {
  struct Letter {
    uint32_t bit;
    bool whenSet;
    char letter;
  };
  static const Letter kLetters[] = {{0x04, true, 'l'},  {0x02, true, 'h'},  {0x08, true, 'm'},
                                    {0x10, true, 's'},  {0x20, false, 'c'}, {0x40, false, 'd'},
                                    {0x80, false, 'n'}};
  std::string s;
  for (const Letter& l : kLetters)
    if (((selection & l.bit) != 0) == l.whenSet) s += l.letter;
  return s;
}

void MakeGnuCcCommand(CommandContext& ctx, NodeRec* node, TargetRec* target, bool withObjectName) {
  BuildArmNodeLine(ctx, node, target, withObjectName, CcBody);
}

void MakeGnuAsCommand(CommandContext& ctx, NodeRec* node, TargetRec* target, bool withObjectName) {
  BuildArmNodeLine(ctx, node, target, withObjectName, AsBody);
}

void MakeGnuLdCommand(CommandContext& ctx, const OptionBlock& options, int mode,
                      std::span<const std::string> objects) {
  // Mode 2 appends to the existing buffer without preview line breaks; any other mode starts
  // afresh and breaks the preview, and mode 0 writes "*.o" instead of the objects.
  ctx.LoadWorkOptions(options);
  if (mode != 2) ctx.ResetBuffer();
  ctx.g_bArguments = true;
  const OptionBlock& b = ctx.g_WorkOptions;
  const LinkerArmGnuOpts& ld = b.lGnu;
  const bool breaks = mode != 2;
  auto lineBreak = [&] {
    if (breaks) ctx.AppendShown("\r\n", false);
  };
  // The trailing blank belongs only to the shown text.
  if (!ld.ALDSCAT.empty() && ctx.AppendShown("-T " + QuoteIfBlank(ld.ALDSCAT.view()) + " ")) {
    ctx.AddArgument("-T");
    ctx.AddArgument(ld.ALDSCAT.str());
  }
  if (b.lst.GLFLAGS & kGlFlagsBigEndian) ctx.AppendControl("-mbig-endian");
  // The linker's own arguments: the map file, then the sections' addresses;
  // each shown (quoted where it needs it) and as the linker gets it.
  struct Piece {
    std::string shown, argument;
    bool empty() const { return argument.empty(); }
  };
  Piece map;
  if (b.lst.GLFLAGS & kGlMapFile) {
    std::string name = b.out.OUTNAME.str();
    ChangeFileExt(name, "map");
    const std::string path = CommandPath(b.lst.LSTDIR.view()) + name;
    map = {"-Map=" + QuotedPath(path), "-Map=" + path};
  }
  auto address = [](const char* option, const OptString& field) -> Piece {
    return {option + QuoteIfBlank(field.view()), option + field.str()};
  };
  // Without a text address, the text section defaults to 0x00.
  const Piece text = ld.ALDTADR.empty() ? Piece{"-Ttext=0x00", "-Ttext=0x00"} : address("-Ttext=", ld.ALDTADR);
  const Piece data = ld.ALDDADR.empty() ? Piece{} : address("-Tdata=", ld.ALDDADR);
  const Piece bss = ld.ALDBSSR.empty() ? Piece{} : address("-Tbss=", ld.ALDBSSR);
  // A ',' in any piece sends every piece through -Xlinker, because -Wl, would split the group at
  // each comma.
  const bool comma = (map.argument + text.argument + data.argument + bss.argument).find(',') != std::string::npos;
  if (comma) {
    // A piece would split at its ',' in the group: each goes whole.
    for (const Piece* piece : std::initializer_list<const Piece*>{&map, &text, &data, &bss}) {
      if (piece->empty() || !ctx.AppendShown("-Xlinker " + piece->shown)) continue;
      ctx.AddArgument("-Xlinker");
      ctx.AddArgument(piece->argument);
    }
    lineBreak();
  } else {
    // One argument, shown in parts around the preview's line breaks.
    bool whole = ctx.AppendShown("-Wl,");
    std::string group = "-Wl,";
    if (!map.empty()) {
      // The map piece comes first and closes with ',', since the text address always follows it.
      whole = ctx.AppendShown(map.shown + ",", false) && whole;
      group += map.argument + ",";
      lineBreak();
    }
    whole = ctx.AppendShown(text.shown, false) && whole;
    group += text.argument;
    lineBreak();
    for (const Piece* piece : std::initializer_list<const Piece*>{&data, &bss}) {
      if (piece->empty()) continue;
      whole = ctx.AppendShown("," + piece->shown, false) && whole;
      group += "," + piece->argument;
    }
    if (whole) ctx.AddArgument(group);
  }
  if (ld.ALDFLAG[0] & kGnuLdGcSections) ctx.AppendControl("--gc-sections");
  std::string_view outDir = b.out.OUTDIR.view();
  AppendOptionWithPath(ctx, "-o",
                       (IsProjectFolder(outDir) ? std::string() : std::string(outDir)) + b.out.OUTNAME.str() + ".elf");
  lineBreak();
  if (!ld.ALDICDR.empty()) AppendOptionWithPath(ctx, "-L", ld.ALDICDR.view());
  if (mode == 0) {
    ctx.AppendControl("*.o");
  } else {
    // The build hands its objects in double quotes; a quote or a leading
    // '-' of the name itself must reach the linker as the name.
    for (std::string_view o : objects) {
      // One pair of surrounding quotes is stripped, so a quoted "-x.o" reaches the linker as
      // ./-x.o and is shown quoted.
      if (o.size() >= 2 && o.front() == '"' && o.back() == '"') o = o.substr(1, o.size() - 2);
      ctx.AppendArgument(QuotedPath(NotAnOption(o)), NotAnOption(o));
    }
  }
  if (!ld.ALDICLB.empty()) {
    AppendJoinedPath(ctx, "-l", ld.ALDICLB.view());
    lineBreak();
  }
  if (ld.ALDFLAG[0] & kGnuLdNoStartFiles) ctx.AppendControl("-nostartfiles");
  // -lc and -lgcc are named again because -nodefaultlibs drops them.
  if (ld.ALDFLAG[0] & kGnuLdNoDefaultLibs) ctx.AppendControl("-nodefaultlibs -lc -lgcc");
  if (!ld.ALDMISC.empty()) {
    // The misc text goes last, on its own preview line.
    lineBreak();
    ctx.AppendControl(ld.ALDMISC.view());
  }
}

}  // namespace pm2
