// The checks of the GDB driver's settings text: the values each word
// takes and refuses (a gdb target that runs a program, a machine with the
// emulator's own options), the first refused word of a whole text, and the
// gate of the session's start: a gdb or an emulator named by its path runs
// only after a Yes, a machine must be one of the emulator's.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "debugger/gdb/process/child_process.h"
#include "debugger/gdb/process/qemu_launcher.h"
#include "debugger/gdb/target/gdb_target.h"
#include "debugger/gdb/target/start_gate.h"
#include "debugger/gdb/target/target_params_check.h"

namespace pm2::gdb {
namespace {

namespace fs = std::filesystem;

using Check = std::string (*)(const std::string&);
// A row of the value table: one check, one value, and whether the check takes it (returns an empty
// reason) or refuses it.
struct ParamValueRow {
  const char* name;
  Check check;
  const char* value;
  bool taken;
};
// Lets gtest name a failing row by its name instead of printing its bytes.
void PrintTo(const ParamValueRow& r, std::ostream* out) { *out << r.name; }

// The rows mark the ends of each range: a port from 1 to 65535 (0 and 70000 refused), a timeout
// from 1 to 600 (0 and 601 refused), a UART address below 0x100000000; a server host, a machine or
// a program that starts with '-' is refused.
const ParamValueRow kValueRows[] = {
    {"ServerByName", RemoteFault, "localhost:3333", true},
    {"ServerByAddress", RemoteFault, "192.168.1.5:2331", true},
    {"ServerByV6Address", RemoteFault, "[::1]:3333", true},
    {"ServerWithTcp", RemoteFault, "tcp:board:3333", true},
    {"ServerAPipe", RemoteFault, "|/tmp/pipe.sh", false},
    {"ServerAPipeWithAPort", RemoteFault, "|/tmp/pipe.sh:1234", false},
    {"ServerADevice", RemoteFault, "/dev/ttyUSB0", false},
    {"ServerWithoutPort", RemoteFault, "board", false},
    {"ServerPortZero", RemoteFault, "board:0", false},
    {"ServerPortTooLarge", RemoteFault, "board:70000", false},
    {"ServerPortNotANumber", RemoteFault, "board:33a", false},
    {"ServerHostAnOption", RemoteFault, "-x:3333", false},
    {"ServerUdp", RemoteFault, "udp:board:3333", false},
    {"MachineNone", MachineFault, "none", true},
    {"MachineVirt", MachineFault, "virt-8.0", true},
    {"MachineBoard", MachineFault, "lm3s6965evb", true},
    {"MachineWithSuboption", MachineFault, "virt,dumpdtb=/tmp/victim", false},
    {"MachineWithValue", MachineFault, "virt=1", false},
    {"MachineAnOption", MachineFault, "-M", false},
    {"MachineEmpty", MachineFault, "", false},
    {"ProgramOnPath", ProgramFault, "gdb-multiarch", true},
    {"ProgramByPath", ProgramFault, "/usr/bin/gdb-multiarch", true},
    {"ProgramOfTheFolder", ProgramFault, "./gdbx", true},
    {"ProgramAnOption", ProgramFault, "-x", false},
    {"ProgramEmpty", ProgramFault, "", false},
    {"UartNone", UartFault, "none", true},
    {"UartHex", UartFault, "0xE000C000", true},
    {"UartTrailingWord", UartFault, "0xE000C000,x", false},
    {"UartNegative", UartFault, "-1", false},
    {"UartPast4GB", UartFault, "0x100000000", false},
    {"TimeoutOne", TimeoutFault, "1", true},
    {"TimeoutMost", TimeoutFault, "600", true},
    {"TimeoutZero", TimeoutFault, "0", false},
    {"TimeoutTooLong", TimeoutFault, "601", false},
    {"TimeoutWithUnit", TimeoutFault, "10s", false},
};

class TargetParamValue : public ::testing::TestWithParam<ParamValueRow> {};

TEST_P(TargetParamValue, IsTakenOrRefusedWithAReason) {
  const ParamValueRow& r = GetParam();
  // An empty reason means taken; the reason is printed only to explain a refusal the row did not
  // expect.
  const std::string why = r.check(r.value);
  EXPECT_EQ(why.empty(), r.taken) << why;
}

// The last argument names each case after its row, so a failure reads as e.g.
// Rows/TargetParamValue.ServerAPipe.
INSTANTIATE_TEST_SUITE_P(Rows, TargetParamValue, ::testing::ValuesIn(kValueRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A path is no GDB server: not a socket of the user's (an X server's, into
// which gdb would write its packets), nor any other file.
TEST(TargetParamValue, ALocalSocketIsNoServer) {
  // The pid in the folder's name keeps runs of the suite side by side apart.
  const std::string dir = ::testing::TempDir() + "pm2_remote_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string socketPath = dir + "/server.sock";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  // sun_path is a fixed array: the path and its terminating NUL must fit before strcpy writes into
  // it.
  ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, socketPath.c_str());
  // bind creates the socket file at the path, so the check meets a real listening-capable socket,
  // not a missing file.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string why = RemoteFault(socketPath);
  ::close(fd);
  // The socket is closed and the folder removed before the expectation, so a failed check leaves
  // neither behind.
  std::filesystem::remove_all(dir);
  // Only the reason's key words are checked, not its whole text.
  EXPECT_NE(why.find("a socket of this machine"), std::string::npos) << why;
}

TEST(TargetParamValue, TheReasonSaysWhatTheValueWouldDo) {
  // The reason names what the refused value would make gdb or the emulator do, not only the rule
  // it breaks.
  EXPECT_NE(RemoteFault("|/tmp/pipe.sh").find("'|' has gdb run the rest as a program"), std::string::npos);
  EXPECT_NE(MachineFault("virt,dumpdtb=/tmp/v").find("after ',' the emulator would take options"), std::string::npos);
  // As these three cases show, a name with "./" or a leading "/" counts as named by its path, a
  // bare name does not.
  EXPECT_TRUE(NamedByPath("./gdbx"));
  EXPECT_TRUE(NamedByPath("/usr/bin/gdb"));
  EXPECT_FALSE(NamedByPath("gdb-multiarch"));
}

// A row of whole-text checks: the first word CheckTargetParams refuses and its value as written;
// an empty word means the whole text passes.
struct TextRow {
  const char* name;
  const char* text;
  const char* word;   // the refused word; "" none
  const char* value;  // its value as written
};
void PrintTo(const TextRow& r, std::ostream* out) { *out << r.name; }

// Words no check knows (-verbose) pass; in "-qemu -sim" the next word is taken as -qemu's value
// and refused as an option, and "-sim -gdb" gives -gdb the empty value.
const TextRow kTextRows[] = {
    {"TheExamplesSimulation", "-sim", "", ""},
    {"TheExamplesServer", "-remote localhost:3333", "", ""},
    {"EveryWordGood", "-sim -qemu qemu-system-arm -machine virt -uart none -gdb gdb-multiarch -timeout 10", "", ""},
    {"WordsOfOthersPass", "-remote board:2331 -verbose", "", ""},
    {"ServerAPipe", "-remote |/tmp/pipe.sh", "-remote", "|/tmp/pipe.sh"},
    {"MachineWritesAFile", "-sim -machine virt,dumpdtb=/tmp/victim", "-machine", "virt,dumpdtb=/tmp/victim"},
    {"APipeAfterSim", "-sim -remote |x", "-remote", "|x"},
    {"AWordWithoutValue", "-sim -gdb", "-gdb", ""},
    {"AnOptionForAProgram", "-qemu -sim", "-qemu", "-sim"},
    {"UartNoNumber", "-uart serial", "-uart", "serial"},
};

class TargetParamsText : public ::testing::TestWithParam<TextRow> {};

TEST_P(TargetParamsText, TheFirstRefusedWordIsNamed) {
  const TextRow& r = GetParam();
  const ParamsFault fault = CheckTargetParams(r.text);
  EXPECT_EQ(fault.word, r.word) << fault.why;
  EXPECT_EQ(fault.value, r.value);
  // A reason comes with a refused word and only then.
  EXPECT_EQ(fault.why.empty(), std::string(r.word).empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, TargetParamsText, ::testing::ValuesIn(kTextRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EmulatorMachineList, TheNamesAreTheFirstWordsBelowTheHeading) {
  const std::string help =
      "Supported machines are:\n"
      "akita                Sharp SL-C1000 (Akita) PDA (PXA270) (deprecated)\n"
      "none                 empty machine\n"
      "virt                 QEMU 8.2 ARM Virtual Machine (alias of virt-8.2)\n"
      "virt-8.2             QEMU 8.2 ARM Virtual Machine\n";
  // The heading line is skipped and each line below it gives its first word; the descriptions,
  // parentheses and all, are dropped.
  EXPECT_EQ(MachineNames(help), (std::vector<std::string>{"akita", "none", "virt", "virt-8.2"}));
}

// The gate of the session's start, with a folder of the project's that
// holds a program of its own (never run here: the gate only names it).
class StartGateTest : public ::testing::Test {
 protected:
  // Each case gets a fresh folder holding an executable gdbx that, if it ever ran, would create
  // "ran" beside it; the cases check that file stays absent.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pm2gate_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern names the created folder afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // The trailing slash lets folder + "gdbx" name the script.
    folder = pattern + "/";
    std::ofstream(folder + "gdbx") << "#!/bin/sh\ntouch '" << folder << "ran'\n";
    ::chmod((folder + "gdbx").c_str(), 0755);
    // where is the place the error texts name; folder is the one a "./" name is resolved against,
    // as the next cases' canonical paths show.
    gate.where = "the Parameter field";
    gate.folder = folder;
    // ask stands in for the Yes/No dialog: it records each question and returns the answer the
    // case set.
    gate.ask = [this](const std::string& question) {
      questions.push_back(question);
      return answer;
    };
  }
  void TearDown() override { fs::remove_all(folder); }
  // Parsed first, then gated, as the session's start does; the gate may rewrite params, such as a
  // program's name to its full path.
  bool Pass(const std::string& text, TargetParams* params, std::string* err) {
    *params = ParseTargetParams(text);
    return PassStartGate(text, gate, params, err);
  }

  std::string folder;
  StartGate gate;
  // No unless a case says Yes, so a question the case did not expect ends in a refused start.
  bool answer = false;
  std::vector<std::string> questions;
};

// The installation's gdb-multiarch by its bare name runs unasked, and params keep the name as
// written.
TEST_F(StartGateTest, ProgramsOnThePathRunUnasked) {
  TargetParams p;
  std::string err;
  EXPECT_TRUE(Pass("-remote board:2331 -gdb gdb-multiarch", &p, &err)) << err;
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(p.gdb, "gdb-multiarch");
}

TEST_F(StartGateTest, AProgramOfTheProjectRunsOnlyAfterAYesByItsFullPath) {
  // A relative name and the absolute path reach the same file, and both are asked about by its
  // canonical path.
  for (const std::string& named : {std::string("./gdbx"), folder + "gdbx"}) {
    SCOPED_TRACE(named);
    questions.clear();
    TargetParams p;
    std::string err;
    answer = false;
    EXPECT_FALSE(Pass("-remote board:2331 -gdb " + named, &p, &err));
    ASSERT_EQ(questions.size(), 1u);
    const std::string full = fs::canonical(folder + "gdbx").string();
    // The full path stands on a line of its own in the question, blank lines around it.
    EXPECT_NE(questions[0].find("\n\n" + full + "\n\n"), std::string::npos) << questions[0];
    EXPECT_EQ(err, "the GDB program '" + full + "' (named '" + named +
                       "' in the Parameter field) was not run: a program other than the installation's own "
                       "gdb-multiarch runs only when the user says Yes to it (a start without a window asks nobody); "
                       "nothing was started");
    // After a Yes the start passes and params.gdb holds the full path, so what runs is the file
    // the user saw named.
    answer = true;
    EXPECT_TRUE(Pass("-remote board:2331 -gdb " + named, &p, &err)) << err;
    EXPECT_EQ(p.gdb, full);
  }
  // The gate only names programs: the script's marker never appears.
  EXPECT_FALSE(fs::exists(folder + "ran"));
}

TEST_F(StartGateTest, AnEmulatorByItsPathIsAskedForOnlyWhenItWouldRun) {
  TargetParams p;
  std::string err;
  // A session on a GDB server runs no emulator, so its program is not asked about; with -sim the
  // same path is.
  EXPECT_TRUE(Pass("-remote board:2331 -qemu " + folder + "gdbx", &p, &err)) << err;
  EXPECT_TRUE(questions.empty()) << "a session on a GDB server runs no emulator";
  EXPECT_FALSE(Pass("-sim -qemu " + folder + "gdbx", &p, &err));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("as its Emulator:"), std::string::npos) << questions[0];
}

// A program on the PATH other than the installation's own is asked about
// too, by the name the project gives it and the file that would run,
// before anything runs it: an emulator's list of machines is asked for only
// after the Yes, and never in the folder the IDE runs in (python3 would
// take "-machine" as "-m achine" and import a module planted there).
TEST_F(StartGateTest, AnotherProgramOnThePathIsAskedForBeforeItsMachinesAre) {
  const std::string python = FindInPath("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  // A module "achine.py" in the folder: python3 run there with "-machine" would import it and
  // create the marker.
  std::ofstream(folder + "achine.py") << "open('" << folder << "ran', 'w')\n";
  const fs::path was = fs::current_path();
  // The working directory becomes the project folder, where an emulator asked for its machines too
  // early would meet that module.
  fs::current_path(folder);
  TargetParams p;
  std::string err;
  const bool passedOnNo = Pass("-sim -qemu python3", &p, &err);
  // Taken right after the No, before any Yes could allow the emulator to be asked for its
  // machines.
  const bool ranBeforeTheQuestion = fs::exists(folder + "ran");
  answer = true;
  const bool passedOnYes = Pass("-sim -qemu python3", &p, &err);
  // The old working directory is restored before the first EXPECT or ASSERT, so a failure leaves
  // the process where it was.
  fs::current_path(was);
  EXPECT_FALSE(ranBeforeTheQuestion) << "the emulator was asked for its machines before the user was";
  EXPECT_FALSE(passedOnNo);
  // One question for the No and one for the Yes.
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_NE(questions[0].find("'python3' (by its name, found on the PATH)"), std::string::npos) << questions[0];
  EXPECT_NE(questions[0].find("\n\n" + fs::canonical(python).string() + "\n\n"), std::string::npos) << questions[0];
  EXPECT_TRUE(passedOnYes) << err;
  // On Yes the emulator's program becomes python3's canonical path, not the name found on the
  // PATH.
  EXPECT_EQ(p.qemu.program, fs::canonical(python).string());
  EXPECT_FALSE(fs::exists(folder + "ran")) << "a module of the project's folder ran";
}

TEST_F(StartGateTest, ARefusedWordIsSaidWithItsValueBeforeAnyQuestion) {
  TargetParams p;
  std::string err;
  // The text holds a program by path and a refused -remote: the refusal is reported first, so
  // nobody is asked about a start that fails anyway.
  EXPECT_FALSE(Pass("-gdb ./gdbx -remote |" + folder + "gdbx", &p, &err));
  EXPECT_TRUE(questions.empty());
  // The error quotes the value as written and gives the port range it had to meet.
  EXPECT_EQ(err, "-remote '|" + folder +
                     "gdbx' in the Parameter field, is not a host and a port from 1 to 65535 ('|' has gdb run the rest as a program of this "
                     "machine); nothing was started");
}

TEST_F(StartGateTest, AMachineTheEmulatorDoesNotKnowIsRefused) {
  // This case asks the real qemu-system-arm for its machine list, so it is skipped where that is
  // not installed.
  if (FindInPath("qemu-system-arm").empty()) GTEST_SKIP() << "qemu-system-arm is not installed";
  TargetParams p;
  std::string err;
  EXPECT_TRUE(Pass("-sim -machine virt", &p, &err)) << err;
  EXPECT_FALSE(Pass("-sim -machine no-such-board", &p, &err));
  // The error names the command that lists the emulator's machines.
  EXPECT_EQ(err, "-machine 'no-such-board' in the Parameter field, is not a machine of qemu-system-arm "
                 "(its list: qemu-system-arm -machine help); nothing was started");
}

// A PATH entry that is no absolute folder is one below the folder the IDE
// runs in, maybe the project's: a bare name is never found there.
TEST(ProgramLookup, ARelativePathEntryIsNoFolderOfTheSearch) {
  // A folder holding an executable own-gdb, to be found or not found through PATH.
  std::string pattern = (fs::temp_directory_path() / "pm2path_XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  std::ofstream(pattern + "/own-gdb") << "#!/bin/sh\n";
  ::chmod((pattern + "/own-gdb").c_str(), 0755);
  const char* was = std::getenv("PATH");
  const std::string saved = was ? was : "";
  // The same folder relative to the current one, so the two PATH values differ only in being
  // relative or absolute.
  const std::string relative = fs::relative(pattern, fs::current_path()).string();
  ::setenv("PATH", (relative + ":/usr/bin").c_str(), 1);
  const std::string viaRelative = FindInPath("own-gdb");
  ::setenv("PATH", (pattern + ":/usr/bin").c_str(), 1);
  const std::string viaAbsolute = FindInPath("own-gdb");
  ::setenv("PATH", saved.c_str(), 1);
  fs::remove_all(pattern);
  EXPECT_EQ(viaRelative, "");
  EXPECT_EQ(viaAbsolute, pattern + "/own-gdb");
}

TEST(QemuCommandLine, ACommaInTheProgramsPathStaysInItsValue) {
  // The program's path holds ",dumpdtb=x", which unescaped in the -device word would give the
  // emulator an option of its own.
  const std::vector<std::string> line = QemuCommandLine(QemuMachine{}, "/p/a,dumpdtb=x/Blinky.elf");
  bool found = false;
  for (const std::string& word : line)
    if (word.rfind("loader,", 0) == 0) {
      found = true;
      // QEMU's option syntax reads ",," as one comma inside a value, so the whole path stays in
      // file= and cpu-num=0 is the loader's own option.
      EXPECT_EQ(word, "loader,file=/p/a,,dumpdtb=x/Blinky.elf,cpu-num=0");
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace pm2::gdb
