// A rebuild of an ARM-GNU target whose fields hold quotes and
// backslashes: each field's text reaches gcc as exactly its own argument
// (the stand-in gcc reads its command file as gcc does and writes down what
// it got), and the build fails or succeeds as its tools did.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "builder/commands/arm_gnu_command.h"
#include "builder/driver/build_driver.h"
#include "builder/driver/tools_project.h"
#include "project/model/project_records.h"

namespace pm2 {
namespace {

using Arguments = std::vector<std::string>;

// The gcc runs the stand-in wrote down, each as its arguments.
std::vector<Arguments> GccRuns(const std::string& text) {
  // Reads the record line by line. A line that does not start with a tab names a program. Each
  // tab-led line after it is one argument of that program's run, kept without its tab.
  std::vector<Arguments> runs;
  std::istringstream in(text);
  std::string line;
  // True while the latest program line named gcc. Argument lines under any other program name are
  // skipped, so only gcc's runs are returned.
  bool gcc = false;
  while (std::getline(in, line)) {
    // An empty line also lands here and clears gcc. Tab lines after it are then not added to the
    // previous run.
    if (line.empty() || line[0] != '\t') {
      gcc = line == "arm-uclibc-gcc";
      // runs.back() below is only reached after at least one emplace here, because gcc starts
      // false.
      if (gcc) runs.emplace_back();
    } else if (gcc) {
      runs.back().push_back(line.substr(1));
    }
  }
  return runs;
}

// Marks the include option in the expected rows. The test replaces every argument equal to it with
// -I plus the install root's ARM/INC folder, which is known only at run time.
const char kInc[] = "-I<toolset include folder>";

struct FieldRow {
  const char* name;
  void (*set)(OptionBlock&);
  // Empty when the build must end before gcc is ever run.
  std::vector<Arguments> gcc;  // its runs: compiling Main.c, linking
  const char* last;            // the build's last line
};

// Compile arguments shared by every row's Main.c run; With appends the row's defines, output and
// source after them.
const Arguments kCompile{"-c", "-mcpu=arm7tdmi", "-gdwarf-2", "-MD", "-Wall", "-mapcs-frame", kInc};
Arguments With(Arguments head, const Arguments& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

const FieldRow kFieldRows[] = {
    {"DefineWithAQuoteInsideItsQuotedValue", [](OptionBlock& o) { o.cGnu.ACDEFN = OptString("V=\"a\\\"b\""); }, {},
     "Target not created\n"},
    {"DefineEndingInABackslash", [](OptionBlock& o) { o.cGnu.ACDEFN = OptString("DIR=C:\\tmp\\"); },
     {With(kCompile, {"-DDIR=C:\\tmp\\", "-o", "./Obj/Main.o", "-x", "c", "Main.c"}),
      {"-Wl,-Ttext=0x00", "-o", "./Obj/Blinky.elf", "./Obj/Main.o"}},
     "\".\\Obj\\Blinky.elf\" - 0 Error(s), 0 Warning(s).\n"},
    {"DefinesEachEndingInABackslash", [](OptionBlock& o) { o.cGnu.ACDEFN = OptString("W=a\\ DIR=C:\\tmp\\"); },
     {With(kCompile, {"-DW=a\\", "-DDIR=C:\\tmp\\", "-o", "./Obj/Main.o", "-x", "c", "Main.c"}),
      {"-Wl,-Ttext=0x00", "-o", "./Obj/Blinky.elf", "./Obj/Main.o"}},
     "\".\\Obj\\Blinky.elf\" - 0 Error(s), 0 Warning(s).\n"},
    {"ExecutableNamedWithAQuote", [](OptionBlock& o) { o.out.OUTNAME = OptString("q\"x"); },
     {With(kCompile, {"-o", "./Obj/Main.o", "-x", "c", "Main.c"}),
      {"-Wl,-Ttext=0x00", "-o", "./Obj/q\"x.elf", "./Obj/Main.o"}},
     "\".\\Obj\\q\"x.elf\" - 0 Error(s), 0 Warning(s).\n"},
    {"IncludeLibraryBeginningWithAQuote",
     [](OptionBlock& o) {
       o.lGnu.ALDICLB = OptString("\"q");
       // With no-start-files set, the link run is expected to end with -nostartfiles after the
       // -l"q library.
       o.lGnu.ALDFLAG[0] |= kGnuLdNoStartFiles;
     },
     {With(kCompile, {"-o", "./Obj/Main.o", "-x", "c", "Main.c"}),
      {"-Wl,-Ttext=0x00", "-o", "./Obj/Blinky.elf", "./Obj/Main.o", "-l\"q", "-nostartfiles"}},
     "\".\\Obj\\Blinky.elf\" - 0 Error(s), 0 Warning(s).\n"},
};

// Both tool folders point at the install's ARM/GNU/bin. The Windows-form ".\Obj\" output folder
// shows up in the expected arguments as ./Obj/.
struct GnuTarget : ToolsProject {
  GnuTarget() {
    SetUpProject(kToolsetArmGnu, "ARM/");
    info.makerFolder = info.secondToolsFolder = test::InstallRoot() + "ARM/GNU/bin/";
    opts->out.OUTDIR = OptString(".\\Obj\\");
    opts->lst.LSTDIR = OptString(".\\Obj\\");
    Add("Main.c", kFileC);
  }
};

class GnuFieldRows : public ::testing::TestWithParam<FieldRow> {};
TEST_P(GnuFieldRows, ReachGccWhole) {
  const FieldRow& row = GetParam();
  GnuTarget f;
  row.set(*f.opts);
  const std::string record = f.dir / "arguments.txt";
  // Set only for this scope, naming the file that the recorded runs are written to.
  ScopedEnv recorded("PM2_STANDIN", ("arguments " + record).c_str());
  BuildDriver driver(f.Deps());
  driver.BuildTarget(f.project, f.target, kBuildModeRebuild);
  // Copies the row so that the shared table keeps its marker for other runs.
  std::vector<Arguments> expected = row.gcc;
  for (Arguments& run : expected)
    for (std::string& a : run)
      if (a == kInc) a = "-I" + test::InstallRoot() + "ARM/INC";
  // Compares every gcc run, argument by argument, in run order.
  EXPECT_EQ(GccRuns(ReadFile(record)), expected);
  ASSERT_FALSE(f.Lines().empty());
  // On failure, prints all of the build's lines, not just the last.
  EXPECT_EQ(f.Lines().back(), row.last) << ::testing::PrintToString(f.Lines());
}
// Names each instance after its row, so a failing field is named in the output.
INSTANTIATE_TEST_SUITE_P(Rows, GnuFieldRows, ::testing::ValuesIn(kFieldRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pm2
