// ARM-GNU and ADS lines: each control of each tool's table set away from
// its default adds exactly its text; whole lines for a default target and
// for one with every option changed; inheritance over the three levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "builder/cmd_fixture.h"
#include "builder/commands/arm_ads_command.h"
#include "builder/commands/arm_controls.h"
#include "builder/commands/arm_gnu_command.h"
#include "builder/runner/command_line_split.h"

namespace pm2::test {
namespace {

using ArmBuilder = std::function<std::string(CmdFixture&)>;
// One row for CheckRows: the exact text the control should add to the line, and the change that
// moves that one control away from its default in the target-level option block.
struct ArmRow {
  const char* control;
  std::function<void(OptionBlock&)> set;
};

// Builds the ARM-GNU compiler line for the fixture's file and target into f.ctx and returns a copy
// of its text. The other three builders work the same way for their tools, so any builder can be
// passed wherever an ArmBuilder is expected.
std::string GnuCc(CmdFixture& f) {
  MakeGnuCcCommand(f.ctx, &f.file, &f.target, true);
  return std::string(f.ctx.Text());
}
std::string GnuAs(CmdFixture& f) {
  MakeGnuAsCommand(f.ctx, &f.file, &f.target, true);
  return std::string(f.ctx.Text());
}
std::string AdsCc(CmdFixture& f) {
  MakeAdsCcCommand(f.ctx, &f.file, &f.target, true);
  return std::string(f.ctx.Text());
}
std::string AdsAs(CmdFixture& f) {
  MakeAdsAsmCommand(f.ctx, &f.file, &f.target, true);
  return std::string(f.ctx.Text());
}

// Gives every prepared fixture the same tools folder. The default lines therefore end in
// "-IC:\Tools\ARM\INC", which is that folder with its "BIN" replaced by "INC". Fixtures that skip
// this keep whatever tools folder CmdFixture starts with.
void Prepare(CmdFixture& f) { f.ctx.m_szToolsFolder = "C:\\Tools\\ARM\\BIN\\"; }

// The baseline comes from an untouched fixture. Each row then gets a fresh fixture, so the rows'
// changes never add up. The row's line, with its control text taken out by WithoutControl, must
// equal the baseline. That holds only when the control adds exactly that text and leaves the rest
// of the line alone. For example, opt(4) must give the baseline with "-O2" added and nothing else
// changed.
void CheckRows(uint16_t toolset, const ArmBuilder& build, const std::vector<ArmRow>& rows) {
  CmdFixture base(toolset);
  Prepare(base);
  const std::string baseline = build(base);
  for (const ArmRow& r : rows) {
    CmdFixture f(toolset);
    Prepare(f);
    r.set(f.targetOpts);
    std::string line = build(f);
    EXPECT_EQ(WithoutControl(line, r.control), baseline) << r.control << ": " << line;
  }
}

// Reads the first word of the option bytes, replaces `width` bits starting at bit `lo` with `v`,
// and writes the word back. Only the first word is touched, so every field set through this must
// lie inside it.
void SetWord(uint8_t* bytes, int lo, int width, uint32_t v) {
  SetFirstWord(bytes, WithBitField(FirstWord(bytes), lo, width, v));
}

// The default target's object file is named after the source "main.c" as "main.o". The context
// also keeps that name apart from the line.
TEST(ArmGnuCc, DefaultLine) {
  CmdFixture f(kToolsetArmGnu);
  Prepare(f);
  EXPECT_EQ(GnuCc(f), "-c -mcpu=arm7tdmi -gdwarf-2 -MD -Wall -mapcs-frame -IC:\\Tools\\ARM\\INC -o main.o");
  EXPECT_EQ(f.ctx.g_szObjFileName, "main.o");
}

TEST(ArmGnuCc, EachControlAwayFromItsDefault) {
  // Each value from 1 to 6 of the 8-bit optimisation field gives one "-O" form. The baseline keeps
  // its default value, which adds no "-O" form at all.
  auto opt = [](uint32_t v) { return [v](OptionBlock& b) { SetWord(b.cGnu.ACCFLG, kGnuCcOptimize, 8, v); }; };
  // Sets a 2-bit switch field to 1, which turns that switch on.
  auto sw = [](int lo) { return [lo](OptionBlock& b) { SetWord(b.cGnu.ACCFLG, lo, 2, 1); }; };
  CheckRows(kToolsetArmGnu, GnuCc,
            {{"-mbig-endian", [](OptionBlock& b) { b.lst.GLFLAGS |= kGlFlagsBigEndian; }},
             {"-O", opt(1)}, {"-O0", opt(2)}, {"-O1", opt(3)}, {"-O2", opt(4)}, {"-Os", opt(5)},
             {"-O3", opt(6)},
             {"-mapcs-stack-check", sw(kGnuCcStackCheck)},
             {"-mapcs-reentrant", sw(kGnuCcReentrant)},
             {"-mthumb-interwork", sw(kGnuCcInterwork)},
             {"-ansi", sw(kGnuCcAnsi)},
             {"-Isrc", [](OptionBlock& b) { b.cGnu.ACINCD = OptString("src"); }},
             {"-fno-common", [](OptionBlock& b) { b.cGnu.ACMISC = OptString("-fno-common"); }},
             {"-DDEBUG=2", [](OptionBlock& b) { b.cGnu.ACDEFN = OptString("DEBUG=2"); }},
             {"-DNAME=\"a b\"", [](OptionBlock& b) { b.cGnu.ACDEFN = OptString("NAME=\"a b\""); }},
             {"-Wa,-alhms=\"main.lst\"", [](OptionBlock& b) { b.lst.GLFLAGS |= kGlListingOn; }}});
}

// These rows change text the default line already holds instead of adding text. The expected line
// is therefore the baseline with one piece replaced.
TEST(ArmGnuCc, WarningAndOutputForms) {
  struct {
    const char* name;
    std::function<void(CmdFixture&)> set;
    const char* from;
    const char* to;
  } rows[] = {
      {"no warnings", [](CmdFixture& f) { SetWord(f.targetOpts.cGnu.ACCFLG, kGnuCcWarnings, 8, 1); }, "-Wall", "-w"},
      {"pedantic", [](CmdFixture& f) { SetWord(f.targetOpts.cGnu.ACCFLG, kGnuCcWarnings, 8, 3); }, "-Wall", "-pedantic"},
      {"assembler output", [](CmdFixture& f) { f.targetOpts.prop.flags.GENASM = 1; }, "-o main.o", "-S"},
      {"no debug", [](CmdFixture& f) { f.targetOpts.out.flags.DEBUG = 0; }, "-gdwarf-2 ", ""},
      {"object folder", [](CmdFixture& f) { f.targetOpts.out.OUTDIR = OptString("obj\\"); }, "-o main.o", "-o obj\\main.o"},
  };
  CmdFixture base(kToolsetArmGnu);
  Prepare(base);
  const std::string baseline = GnuCc(base);
  for (const auto& r : rows) {
    CmdFixture f(kToolsetArmGnu);
    Prepare(f);
    r.set(f);
    std::string expected = baseline;
    // Only the first occurrence of `from` is replaced. If `from` is missing, find returns npos and
    // replace throws std::out_of_range, which fails the test with an exception rather than with a
    // mismatch. The "no debug" row removes "-gdwarf-2 " together with its blank, so no double
    // blank is left behind.
    expected.replace(expected.find(r.from), std::string(r.from).size(), r.to);
    EXPECT_EQ(GnuCc(f), expected) << r.name;
  }
}

// A zero at the group or file level means inherit from the level above. The file's value wins over
// the group's, and the group's wins over the target's. When every level is zero, no optimisation
// option is written.
TEST(ArmGnuCc, OptimisationInheritedOverLevels) {
  struct {
    const char* name;
    uint32_t target, group, file;
    const char* expected;  // "" none
  } rows[] = {{"file and group inherit the target", 4, 0, 0, "-O2"},
              {"file inherits the group", 4, 5, 0, "-Os"},
              {"file's own value", 4, 5, 6, "-O3"},
              {"nothing set anywhere", 0, 0, 0, ""}};
  for (const auto& r : rows) {
    CmdFixture f(kToolsetArmGnu);
    SetWord(f.targetOpts.cGnu.ACCFLG, kGnuCcOptimize, 8, r.target);
    SetWord(f.GroupBlock().cGnu.ACCFLG, kGnuCcOptimize, 8, r.group);
    SetWord(f.FileBlock().cGnu.ACCFLG, kGnuCcOptimize, 8, r.file);
    std::string line = GnuCc(f);
    // The plain form is searched as "-O " with its blank, so that "-O0" through "-O3" and "-Os" do
    // not count as it. Exactly one form may appear, namely the expected one. When the expected
    // value is "", no form may appear.
    for (const char* o : {"-O ", "-O0", "-O1", "-O2", "-Os", "-O3"}) {
      bool want = std::string(r.expected) == std::string(o);
      EXPECT_EQ(line.find(o) != std::string::npos, want) << r.name << ": " << line;
    }
  }
}

TEST(ArmGnuCc, IncludeFoldersOfLevelsAndToolset) {
  CmdFixture f(kToolsetArmGnu);
  // The folder mixes '/' and '\' and writes "bin" in lower case. The expected
  // "-I/opt/arm/INC/Philips" shows that both forms are handled and that the device name from
  // ORGREG is appended.
  f.ctx.m_szToolsFolder = "/opt/arm/bin\\";  // "BIN\" removed in any case
  f.target.ORGREG = OptString("Philips");
  // The target's list is split at ';' and blanks are trimmed, giving "-Iinc -Icommon". The group's
  // list is split at ',' and its empty pieces are dropped, giving "-Igrp".
  f.targetOpts.cGnu.ACINCD = OptString("inc;  common ");
  f.GroupBlock().cGnu.ACINCD = OptString(" ,grp,");
  f.FileBlock().cGnu.ACINCD = f.targetOpts.cGnu.ACINCD;  // the same stored text: not repeated
  std::string line = GnuCc(f);
  EXPECT_NE(line.find(" -Iinc -Icommon -Igrp "), std::string::npos) << line;
  // The second search starts just after the first match, so this checks that "-Iinc" appears only
  // once in the line.
  EXPECT_EQ(line.find("-Iinc", line.find("-Iinc") + 1), std::string::npos) << line;
  EXPECT_NE(line.find(" -I/opt/arm/INC/Philips "), std::string::npos) << line;

  // With USEENV set, the include folders come from ENVINC and ENVREG instead of the tools folder.
  // The device folder is written first, then ENVINC itself.
  CmdFixture own(kToolsetArmGnu);
  own.target.USEENV = 1;
  own.target.ENVINC = OptString("/env/inc/");
  own.target.ENVREG = OptString("\xFF" "NXP");
  std::string ownLine = GnuCc(own);
  EXPECT_NE(ownLine.find(" -I/env/inc/NXP -I/env/inc/ "), std::string::npos) << ownLine;
}

// The compiler gets the folder the dependency scan searches: the tools
// folder without its "BIN" in any case and with either separator, and no
// separator at the end (a trailing '\' is part of a name on this machine).
TEST(ArmToolsetInclude, BinRemovedAndNoSeparatorAtTheEnd) {
  // This local row type hides the file-level ArmRow. It holds the tools folder, the device and the
  // folder the line must name.
  struct ArmRow {
    const char* name;
    const char* tools;
    const char* device;
    const char* expected;
  } rows[] = {
      {"this machine", "/root/ARM/BIN/", "", "/root/ARM/INC"},
      {"this machine, device", "/root/ARM/bin/", "Philips", "/root/ARM/INC/Philips"},
      {"device with a final separator", "/root/ARM/Bin/", "Philips\\", "/root/ARM/INC/Philips"},
      {"windows form", "C:\\Tools\\ARM\\BIN\\", "", "C:\\Tools\\ARM\\INC"},
      {"windows form, device", "C:\\Tools\\ARM\\BIN\\", "Atmel", "C:\\Tools\\ARM\\INC\\Atmel"},
      {"no bin folder", "/opt/arm/", "", "/opt/arm/INC"},
      // A folder named with a blank is one word of the command line.
      {"blank in the folder", "/opt/my arm/BIN/", "", "\"/opt/my arm/INC\""},
  };
  for (const ArmRow& r : rows) {
    // The folder is checked on its own first. Then each compiler line of both toolsets must carry
    // it as " -I<folder> ". This ties the two toolsets' lines to the same function the dependency
    // scan uses.
    EXPECT_EQ(QuoteIfBlank(ToolsetIncludeFolder(r.tools, r.device)), r.expected) << r.name;
    for (uint16_t toolset : {kToolsetArmGnu, kToolsetArmAds}) {
      CmdFixture f(toolset);
      f.ctx.m_szToolsFolder = r.tools;
      f.target.ORGREG = OptString(r.device);
      if (toolset == kToolsetArmGnu) MakeGnuCcCommand(f.ctx, &f.file, &f.target, true);
      else MakeAdsCcCommand(f.ctx, &f.file, &f.target, true);
      const std::string line(f.ctx.Text());
      EXPECT_NE(line.find(std::string(" -I") + r.expected + " "), std::string::npos) << r.name << ": " << line;
    }
  }
}

TEST(ArmGnuCc, DefinesOfTheFileLevel) {
  CmdFixture f(kToolsetArmGnu);
  // The target's defines, "A" and "B=1", are combined with the file's "C". The file's undefine of
  // "A" then removes A from the line, as the checks below show, so only "-DB=1 -DC" remain.
  f.targetOpts.cGnu.ACDEFN = OptString("A, B=1");
  OptionBlock& file = f.FileBlock();
  file.cGnu.ACDEFN = OptString("C");
  file.cGnu.ACUDEF = OptString("A");
  std::string line = GnuCc(f);
  EXPECT_NE(line.find(" -DB=1 -DC "), std::string::npos) << line;
  EXPECT_EQ(line.find("-DA"), std::string::npos) << line;
}

// The default assembler line names its dependency file after the source with "--MD startup.d".
// There is no "-c", and no debug option is written.
TEST(ArmGnuAs, DefaultAndChangedLines) {
  CmdFixture f(kToolsetArmGnu);
  Prepare(f);
  f.file.name = OptString("startup.s");
  f.file.path = OptString(".\\startup.s");
  EXPECT_EQ(GnuAs(f), "-mcpu=arm7tdmi --MD startup.d -IC:\\Tools\\ARM\\INC -o startup.o");

  CmdFixture g(kToolsetArmGnu);
  Prepare(g);
  g.file.name = OptString("startup.s");
  g.file.path = OptString(".\\startup.s");
  // In the changed line, big-endian adds "-EB". The object folder is put in front of both the
  // dependency and the object names. The listing folder's '\' turns into '/' in "lst/startup.lst".
  g.targetOpts.lst.GLFLAGS |= kGlFlagsBigEndian | kGlListingOn;
  g.targetOpts.lst.LSTDIR = OptString("lst\\");
  g.targetOpts.out.OUTDIR = OptString("obj\\");
  g.targetOpts.aGnu.AAINCD = OptString("asm");
  g.targetOpts.aGnu.AAMISC = OptString("--gstabs");
  // STACK keeps its value in "--defsym STACK=0x100". RAM has no value and gets "=0x01". GONE is
  // dropped because the target's AAUDEF names it.
  g.targetOpts.aGnu.AADEFN = OptString("STACK=0x100, RAM, GONE");
  g.targetOpts.aGnu.AAUDEF = OptString("GONE");  // the target's undefines apply here
  EXPECT_EQ(GnuAs(g),
            "-mcpu=arm7tdmi -EB --MD obj\\startup.d -Iasm --gstabs -IC:\\Tools\\ARM\\INC "
            "--defsym STACK=0x100 --defsym RAM=0x01 -alhms=\"lst/startup.lst\" -o obj\\startup.o");
}

TEST(ArmGnuLd, PreviewAndBuildLines) {
  CmdFixture f(kToolsetArmGnu);
  // The third argument 0 with no object list gives the multi-line form, with parts separated by
  // "\r\n" and "*.o" standing for the objects.
  MakeGnuLdCommand(f.ctx, f.targetOpts, 0);
  EXPECT_EQ(std::string(f.ctx.Text()), "-Wl,-Ttext=0x00\r\n-o blinky.elf\r\n*.o");

  CmdFixture g(kToolsetArmGnu);
  OptionBlock& b = g.targetOpts;
  b.lGnu.ALDSCAT = OptString("link.ld");
  b.lst.GLFLAGS |= kGlFlagsBigEndian | kGlMapFile;
  b.lst.LSTDIR = OptString("lst/");
  b.lGnu.ALDTADR = OptString("0x100");
  b.lGnu.ALDDADR = OptString("0x4000");
  b.lGnu.ALDBSSR = OptString("0x5000");
  b.lGnu.ALDFLAG[0] |= kGnuLdGcSections | kGnuLdNoStartFiles | kGnuLdNoDefaultLibs;
  b.out.OUTDIR = OptString("obj/");
  b.lGnu.ALDICDR = OptString("libs");
  b.lGnu.ALDICLB = OptString("m");
  b.lGnu.ALDMISC = OptString("-v");
  const std::string objects[] = {"\"a.o\"", "\"b.o\""};
  MakeGnuLdCommand(g.ctx, b, 0);
  EXPECT_EQ(std::string(g.ctx.Text()),
            "-T link.ld -mbig-endian -Wl,-Map=\"lst/blinky.map\",\r\n-Ttext=0x100\r\n,-Tdata=0x4000,"
            "-Tbss=0x5000 --gc-sections -o obj/blinky.elf\r\n-L libs *.o -lm\r\n-nostartfiles "
            "-nodefaultlibs -lc -lgcc\r\n-v");
  // The buffer is cleared so that the second line does not follow the first in the same text.
  g.ctx.ResetBuffer();
  // The third argument 2 with an object list gives one line. Its parts are joined by blanks, and
  // the quoted object names take the place of "*.o".
  MakeGnuLdCommand(g.ctx, b, 2, objects);
  EXPECT_EQ(std::string(g.ctx.Text()),
            "-T link.ld -mbig-endian -Wl,-Map=\"lst/blinky.map\",-Ttext=0x100,-Tdata=0x4000,"
            "-Tbss=0x5000 --gc-sections -o obj/blinky.elf -L libs \"a.o\" \"b.o\" -lm -nostartfiles "
            "-nodefaultlibs -lc -lgcc -v");
}

// A source named with a quote: its object, dependency and listing names
// each come back whole from the compiler's and the assembler's lines.
TEST(ArmGnuCc, OutputNamesOfAFileNamedWithAQuote) {
  // The same checks run on both the compiler line and the assembler line.
  for (const ArmBuilder& build : {ArmBuilder(GnuCc), ArmBuilder(GnuAs)}) {
    CmdFixture f(kToolsetArmGnu);
    Prepare(f);
    f.file.name = OptString("q'uote\".c");
    f.file.path = OptString(".\\q'uote\".c");
    f.targetOpts.out.OUTDIR = OptString("obj/");
    f.targetOpts.lst.LSTDIR = OptString("lst/");
    f.targetOpts.lst.GLFLAGS |= kGlListingOn;
    const std::string line = build(f);
    const std::vector<std::string> words = SplitCommandLine(line);
    // Returns the word that follows `word`. It returns "" when `word` is absent or is the last
    // word.
    auto after = [&](const std::string& word) {
      const auto at = std::find(words.begin(), words.end(), word);
      return at == words.end() || at + 1 == words.end() ? std::string() : *(at + 1);
    };
    EXPECT_EQ(after("-o"), "obj/q'uote\".o") << line;
    const auto listing = std::find_if(words.begin(), words.end(), [](const std::string& w) {
      // rfind(x, 0) == 0 is a prefix test. The compiler passes its listing option as "-Wa,-a...",
      // while the assembler passes it as "-a...".
      return w.rfind("-Wa,-a", 0) == 0 || w.rfind("-a", 0) == 0;
    });
    ASSERT_NE(listing, words.end()) << line;
    EXPECT_TRUE(listing->ends_with("=lst/q'uote\".lst")) << line;
  }
}

// Each field's text comes back from the line's split as its own arguments,
// whatever quotes and backslashes it holds; the arguments after it stay
// theirs (a Define ending in '\\' took the "-o" into its value).
TEST(ArmGnuLines, EachFieldSplitsBackIntoItsOwnArguments) {
  struct Row {
    const char* name;
    ArmBuilder build;
    std::function<void(OptionBlock&)> set;
    std::vector<std::string> words;  // the field's arguments and the ones after them
  };
  // This builds the one-line linker form with no objects, so a field's words are followed only by
  // the options that come after it.
  const ArmBuilder ld = [](CmdFixture& f) {
    MakeGnuLdCommand(f.ctx, f.targetOpts, 2, {});
    return std::string(f.ctx.Text());
  };
  // Each row's words must appear in the split line in order, one after another. That proves the
  // field neither merged with its neighbours nor broke apart.
  const Row rows[] = {
      {"define ending in a backslash", GnuCc, [](OptionBlock& b) { b.cGnu.ACDEFN = OptString("W=a\\"); },
       {"-DW=a\\", "-o", "main.o"}},
      {"define of a folder", GnuCc, [](OptionBlock& b) { b.cGnu.ACDEFN = OptString("DIR=C:\\tmp\\, N"); },
       {"-DDIR=C:\\tmp\\", "-DN", "-o", "main.o"}},
      {"define quoted with a quote inside", GnuCc, [](OptionBlock& b) { b.cGnu.ACDEFN = OptString("V='\"a\\\"b\"'"); },
       {"-DV=\"a\\\"b\"", "-o", "main.o"}},
      {"assembler symbol ending in a backslash", GnuAs, [](OptionBlock& b) { b.aGnu.AADEFN = OptString("W=a\\"); },
       {"--defsym", "W=a\\", "-o", "main.o"}},
      {"executable named with a quote", ld,
       [](OptionBlock& b) {
         // The quote in the output name has to survive in both the map name and the executable
         // name.
         b.out.OUTNAME = OptString("q\"x");
         b.lst.LSTDIR = OptString("lst/");
         b.lst.GLFLAGS |= kGlMapFile;
       },
       {"-Wl,-Map=lst/q\"x.map,-Ttext=0x00", "-o", "q\"x.elf"}},
      {"library named with a quote", ld,
       [](OptionBlock& b) {
         // A library name beginning with a quote must not swallow the option that follows it.
         b.lGnu.ALDICLB = OptString("\"q");
         b.lGnu.ALDFLAG[0] |= kGnuLdNoStartFiles;
       },
       {"-l\"q", "-nostartfiles"}},
      {"text address with a blank", ld, [](OptionBlock& b) { b.lGnu.ALDTADR = OptString("0x0 -o x"); },
       {"-Wl,-Ttext=0x0 -o x", "-o", "blinky.elf"}},
      // gcc splits "-Wa," and "-Wl," texts at each ','.
      {"listing folder with a comma", GnuCc,
       [](OptionBlock& b) {
         // Because of the comma in the folder, the listing option cannot go inside "-Wa,". It is
         // passed as its own word after "-Xassembler".
         b.lst.LSTDIR = OptString("l,st/");
         b.lst.GLFLAGS |= kGlListingOn;
       },
       {"-Xassembler", "-alhms=l,st/main.lst", "-o", "main.o"}},
      {"executable named with a comma", ld,
       [](OptionBlock& b) {
         // A comma in the executable name moves the map, text and data options each into its own
         // "-Xlinker" pair.
         b.out.OUTNAME = OptString("a,b");
         b.lst.GLFLAGS |= kGlMapFile;
         b.lGnu.ALDDADR = OptString("0x4000");
       },
       {"-Xlinker", "-Map=./a,b.map", "-Xlinker", "-Ttext=0x00", "-Xlinker", "-Tdata=0x4000", "-o", "a,b.elf"}},
      {"bss address with a comma", ld, [](OptionBlock& b) { b.lGnu.ALDBSSR = OptString("0x8000,-q"); },
       {"-Xlinker", "-Ttext=0x00", "-Xlinker", "-Tbss=0x8000,-q", "-o", "blinky.elf"}},
  };
  for (const Row& row : rows) {
    CmdFixture f(kToolsetArmGnu);
    Prepare(f);
    row.set(f.targetOpts);
    const std::string line = row.build(f);
    const std::vector<std::string> words = SplitCommandLine(line);
    // std::search finds the row's words only as a contiguous run within the split line.
    EXPECT_NE(std::search(words.begin(), words.end(), row.words.begin(), row.words.end()), words.end())
        << row.name << ": " << line;
  }
}

// Objects named after unusual sources reach the linker as file names: a
// leading '-' is no option, a quote of the name stays the name's.
TEST(ArmGnuLd, ObjectsOfUnusualNames) {
  CmdFixture f(kToolsetArmGnu);
  // The names arrive already quoted. A name that begins with '-' must come back prefixed with
  // "./", and the quote inside "q'uote" must stay part of the name.
  const std::string objects[] = {"\"-o INJ.o\"", "\"./Obj/q'uote\".o\"", "\"./Obj/a.o\""};
  MakeGnuLdCommand(f.ctx, f.targetOpts, 2, objects);
  const std::vector<std::string> words = SplitCommandLine(f.ctx.Text());
  // This guarantees there are enough words to take the last three.
  ASSERT_GE(words.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(words.end() - 3, words.end()),
            (std::vector<std::string>{"./-o INJ.o", "./Obj/q'uote\".o", "./Obj/a.o"}));
}

TEST(ArmAdsCc, DefaultLineAndThumb) {
  CmdFixture f(kToolsetArmAds);
  Prepare(f);
  // The return value follows the thumb field. It is false for the default line and true once the
  // field is set. In that case the line starts with a blank.
  EXPECT_FALSE(MakeAdsCcCommand(f.ctx, &f.file, &f.target, true));
  EXPECT_EQ(std::string(f.ctx.Text()), "-c -g -O0 -IC:\\Tools\\ARM\\INC -o main.o");

  CmdFixture t(kToolsetArmAds);
  Prepare(t);
  SetWord(t.targetOpts.cAds.ADSCCFLG, kAdsCcThumb, 2, 1);
  EXPECT_TRUE(MakeAdsCcCommand(t.ctx, &t.file, &t.target, true));
  EXPECT_EQ(std::string(t.ctx.Text()), " -c -g -O0 -IC:\\Tools\\ARM\\INC -o main.o");
}

TEST(ArmAdsCc, EachControlAwayFromItsDefault) {
  // The same 2-bit switch setter, this time on the ADS compiler's flags.
  auto sw = [](int lo) { return [lo](OptionBlock& b) { SetWord(b.cAds.ADSCCFLG, lo, 2, 1); }; };
  CheckRows(kToolsetArmAds, AdsCc,
            {{"-cpu ARM7TDMI", [](OptionBlock& b) { b.tAds.ACPUTYP = OptString("ARM7TDMI"); }},
             {"-bi", [](OptionBlock& b) { b.lst.GLFLAGS |= kGlFlagsBigEndian; }},
             {"-W", [](OptionBlock& b) { SetWord(b.cAds.ADSCCFLG, kAdsCcWarnings, 3, 1); }},
             {"-Wabdfrvy+glpsu", [](OptionBlock& b) { SetWord(b.cAds.ADSCCFLG, kAdsCcWarnings, 3, 2); }},
             {"-Otime", sw(kAdsCcOtime)},
             {"-apcs /interwork", sw(kAdsCcInterwork)},
             {"-apcs /ropi", sw(kAdsCcRopi)},
             {"-apcs /rwpi", sw(kAdsCcRwpi)},
             {"-split_ldm", sw(kAdsCcSplitLdm)}, {"-zo", sw(kAdsCcZo)}, {"-strict", sw(kAdsCcStrict)},
             {"-fy", sw(kAdsCcFy)}, {"-zc", sw(kAdsCcZc)},
             {"-Iinc", [](OptionBlock& b) { b.cAds.ADSCINCD = OptString("inc"); }},
             {"-DX", [](OptionBlock& b) { b.cAds.ADSCDEFN = OptString("X"); }}});
}

TEST(ArmAdsAs, EveryOptionChanged) {
  CmdFixture f(kToolsetArmAds);
  Prepare(f);
  f.file.name = OptString("boot.s");
  f.file.path = OptString(".\\boot.s");
  OptionBlock& b = f.targetOpts;
  b.tAds.ACPUTYP = OptString("ARM7TDMI");
  b.lst.GLFLAGS |= kGlFlagsBigEndian;
  // Interwork, ropi, rwpi and swst are joined into a single "-apcs /interwork/ropi/rwpi/swst"
  // word. The other switches stay separate options.
  for (int lo : {kAdsAsInterwork, kAdsAsRopi, kAdsAsRwpi, kAdsAs16, kAdsAsSplitLdm, kAdsAsSwst, kAdsAsNoWarn})
    SetWord(b.aAds.ADSASFLG, lo, 2, 1);
  // The assembler define "SIZE=4" is written as a quoted "-PD \"SIZE SETA 4\"".
  b.aAds.ADSADEFN = OptString("SIZE=4");
  // Listing and cross-reference add "-liston -xref". The page sizes add "-length" and "-width".
  // The listing is named after the source, with no folder: "boot.lst".
  SetFirstWord(b.lst.ADSFLGA, kAdsLstOn | kAdsLstXref);
  b.lst.pageLength = 60;
  b.lst.pageWidth = 132;
  EXPECT_EQ(AdsAs(f),
            "-cpu ARM7TDMI -bi -g -16 -apcs /interwork/ropi/rwpi/swst -nowarn -split_ldm "
            "-IC:\\Tools\\ARM\\INC -PD \"SIZE SETA 4\" -liston -xref -length 60 -width 132 "
            "-list \"boot.lst\" -o boot.o");
}

TEST(ArmAdsLink, PreviewAndBuildLines) {
  CmdFixture f(kToolsetArmAds);
  MakeAdsLinkCommand(f.ctx, f.targetOpts, 0);
  // The default preview writes ro-base and entry from the same start address. It also turns on
  // every map and info option, with the map listed as "./blinky.map".
  EXPECT_EQ(std::string(f.ctx.Text()),
            "*.o -ro-base 0x00 -entry 0x00 -strict -map -xref -callgraph -symbols -info sizes "
            "-info totals -info unused -info veneers -list \"./blinky.map\"\r\n-o blinky.axf\r\n");

  CmdFixture g(kToolsetArmAds);
  OptionBlock& b = g.targetOpts;
  b.out.flags.DEBUG = 0;
  b.lAds.ADSLDTA = OptString("0x0");
  b.lAds.ADSLDDA = OptString("0x40000000");
  b.lAds.ADSLDFG[0] = kAdsLdRopi | kAdsLdRwpi | kAdsLdNoScanLib;
  b.lAds.ADSLDSC = OptString("map.sct");
  b.lAds.ADSLDMC = OptString("-first init.o");
  // A first word of 0 drops all map and info options that the default line had.
  SetFirstWord(b.lst.ADSFLGA, 0);
  b.out.OUTDIR = OptString("out\\");
  // The library name comes last, after the "-o" output. The scatter file and the misc text come
  // before it.
  b.lAds.ADSLDIB = OptString("c_t__un.l");
  const std::string objects[] = {"\"init.o\""};
  MakeAdsLinkCommand(g.ctx, b, 2, objects);
  EXPECT_EQ(std::string(g.ctx.Text()),
            "\"init.o\" -nodebug -ro-base 0x0 -entry 0x0 -rw-base 0x40000000 -ropi -rwpi -noscanlib "
            "-scatter map.sct -first init.o -o out\\blinky.axf c_t__un.l");
}

}  // namespace
}  // namespace pm2::test
