// The GDB driver's inline assembler ("asm" over the target toolchain's
// assembler) and the errors of the function editor's Include with their
// lines: the pieces alone, then the driver on the example in qemu.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>

#include "debugger/gdb/arm/arm_assembler.h"
#include "debugger/gdb/process/child_process.h"
#include "debugger/gdb/elf/elf_arm_code.h"
#include "debugger/gdb/arm/inline_asm.h"
#include "debugger/model/command_output.h"
#include "gdb_session_fixture.h"
#include "hang_guard.h"

namespace pm2 {
namespace {

using gdb::AsmLine;
using gdb::InlineAsm;

bool HaveAssembler() { return gdb::ArmAssembler().Missing().empty(); }

// ---- the tools' words

TEST(GnuToolMessage, KeepsTheMessageWithoutTheTemporaryFiles) {
  struct Row {
    const char* name;
    const char* output;
    const char* message;
  } rows[] = {
      {"assembler error", "/tmp/pm2asmX/line.s: Assembler messages:\n/tmp/pm2asmX/line.s:4: Error: bad instruction `foo r0'\n",
       "Error: bad instruction `foo r0'"},
      {"linker error", "arm-none-eabi-ld: /tmp/pm2asmX/line.o:(.text+0x0): undefined reference to `Nowhere'\n",
       "undefined reference to `Nowhere'"},
      {"two errors", "l.s: Assembler messages:\nl.s:4: Error: one\nl.s:5: Error: two\n", "Error: one; Error: two"},
      {"nothing said", "", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(gdb::GnuToolMessage(r.output), r.message) << r.name;
}

// ---- the "asm" command against a target of the test's own

struct FakeTarget {
  std::map<std::string, uint64_t> symbols;       // address expressions
  std::map<uint32_t, std::vector<uint8_t>> written;
  std::vector<AsmLine> assembled;
  std::vector<uint8_t> bytes = {1, 2, 3, 4};      // what a line makes
  std::string refusal;                           // a line refused with this
  uint64_t stops = 0;                            // the target's stops so far
  bool thumbFrom0x1000 = false;
  std::vector<uint32_t> data;                    // bytes the program file marks data
  std::string unanswered;                        // no answer on any text, in these words

  InlineAsm Make() {
    InlineAsm::Target t;
    t.address = [this](const std::string& text, uint64_t* v, std::string* late) {
      if (!unanswered.empty()) {
        *late = unanswered;
        return false;
      }
      auto it = symbols.find(text);
      if (it == symbols.end()) return false;
      *v = it->second;
      return true;
    };
    t.write = [this](uint32_t a, const std::vector<uint8_t>& b, std::string*) {
      written[a] = b;
      return true;
    };
    t.assemble = [this](const AsmLine& l, std::vector<uint8_t>* b, std::string* err) {
      assembled.push_back(l);
      if (!refusal.empty()) {
        *err = refusal;
        return false;
      }
      *b = bytes;
      return true;
    };
    t.thumbAt = [this](uint32_t a) { return thumbFrom0x1000 && a >= 0x1000; };
    t.dataAt = [this](uint32_t a) { return std::find(data.begin(), data.end(), a) != data.end(); };
    t.stops = [this] { return stops; };
    t.arch = "armv4t";
    t.symbols = "/p/Blinky.elf";
    return InlineAsm(std::move(t));
  }
};

TEST(InlineAsmCommand, TellsAsmCommandsFromOthers) {
  struct Row {
    const char* line;
    bool command;
    const char* argument;
  } rows[] = {
      {"asm mov r0, #1\n", true, "mov r0, #1"},
      {"  ASM   0x230  \r\n", true, "0x230"},
      {"asm\n", true, ""},
      {"asmx 1", false, ""},
      {"BS main", false, ""},
      {"as", false, ""},
  };
  for (const Row& r : rows) {
    std::string argument;
    EXPECT_EQ(InlineAsm::IsCommand(r.line, &argument), r.command) << r.line;
    if (r.command) {
      EXPECT_EQ(argument, r.argument) << r.line;
    }
  }
}

TEST(InlineAsmCommand, AnAddressIsSetAndEachInstructionMovesPastItsBytes) {
  FakeTarget f;
  f.symbols["LED_On"] = 0x364;
  InlineAsm a = f.Make();
  // Until one is set the address is the program counter.
  EXPECT_EQ(a.Address(0x220), 0x220u);
  ASSERT_EQ(a.Run("LED_On", 0x220), 0);
  EXPECT_EQ(a.Address(0x220), 0x364u);
  EXPECT_TRUE(f.written.empty());
  ASSERT_EQ(a.Run("mov r0, #1", 0x220), 0);
  ASSERT_EQ(f.assembled.size(), 1u);
  EXPECT_EQ(f.assembled[0].text, "mov r0, #1");
  EXPECT_EQ(f.assembled[0].address, 0x364u);
  EXPECT_FALSE(f.assembled[0].thumb);
  EXPECT_EQ(f.assembled[0].arch, "armv4t");
  EXPECT_EQ(f.assembled[0].symbols, "/p/Blinky.elf");
  EXPECT_EQ(f.written[0x364], f.bytes);
  EXPECT_EQ(a.Address(0x220), 0x368u);
  // A refused line writes nothing, keeps the address and says the
  // assembler's own words.
  f.refusal = "Error: bad instruction `foo r0'";
  std::string why;
  EXPECT_EQ(a.Run("foo r0", 0x220, &why), 1);
  EXPECT_EQ(why, "asm: Error: bad instruction `foo r0'");
  EXPECT_EQ(a.Address(0x220), 0x368u);
  EXPECT_EQ(f.written.size(), 1u);
  EXPECT_EQ(a.Run("", 0x220, &why), 1);
  EXPECT_EQ(why, "asm: an address or an instruction is needed");
}

// Behind a refused line (the words it is refused with given): an
// instruction is refused, nothing assembled or written; an address is set.
TEST(InlineAsmCommand, BehindARefusedLineAnAddressIsSetAndAnInstructionRefused) {
  FakeTarget f;
  f.symbols["LED_On"] = 0x364;
  InlineAsm a = f.Make();
  std::string why;
  EXPECT_EQ(a.Run("mov r0, #1", 0x220, &why, "not written"), 1);
  EXPECT_EQ(why, "asm: not written");
  EXPECT_TRUE(f.assembled.empty());
  EXPECT_TRUE(f.written.empty());
  EXPECT_EQ(a.Run("LED_On", 0x220, &why, "not written"), 0);
  EXPECT_EQ(a.Address(0x220), 0x364u);
}

// A text the target gave no answer on (a slow gdb) is no instruction: it
// is refused with the target's words, nothing assembled, the address kept.
TEST(InlineAsmCommand, ATextTheTargetDidNotAnswerIsNeitherAnAddressNorAnInstruction) {
  FakeTarget f;
  f.unanswered = "no answer on 'LED_On'";
  InlineAsm a = f.Make();
  std::string why;
  EXPECT_EQ(a.Run("LED_On", 0x220, &why), 1);
  EXPECT_EQ(why, "asm: no answer on 'LED_On'");
  EXPECT_TRUE(f.assembled.empty());
  EXPECT_EQ(a.Address(0x220), 0x220u);
  // A plain number needs no answer.
  EXPECT_EQ(a.Run("0x364", 0x220, &why), 0);
  EXPECT_EQ(a.Address(0x220), 0x364u);
}

// While the program runs the target evaluates nothing: the dialog's own
// address text (from the program counter) is still an address, never an
// instruction for the assembler.
TEST(InlineAsmCommand, APlainNumberIsAnAddressWhenTheTargetEvaluatesNothing) {
  FakeTarget f;  // no symbols: nothing evaluates
  InlineAsm a = f.Make();
  struct Row {
    const char* text;
    int result;
    uint32_t address;
  } rows[] = {
      {"0x00000364", 0, 0x364},
      {"0X1A0", 0, 0x1A0},
      {"868", 0, 868},
      {"0x100000000", 1, 868},  // past the target's addresses: refused, the address kept
  };
  for (const Row& r : rows) {
    EXPECT_EQ(a.Run(r.text, 0x220), r.result) << r.text;
    EXPECT_EQ(a.Address(0x220), r.address) << r.text;
  }
  EXPECT_TRUE(f.assembled.empty());
  EXPECT_TRUE(f.written.empty());
}

TEST(InlineAsmCommand, ThumbCodeIsAssembledAsThumbOnItsHalfword) {
  FakeTarget f;
  f.thumbFrom0x1000 = true;
  f.bytes = {0x01, 0x20};
  f.symbols["Thumb_Fn"] = 0x1000;
  InlineAsm a = f.Make();
  ASSERT_EQ(a.Run("Thumb_Fn", 0), 0);
  ASSERT_EQ(a.Run("movs r0, #1", 0), 0);
  ASSERT_EQ(f.assembled.size(), 1u);
  EXPECT_TRUE(f.assembled[0].thumb);
  EXPECT_EQ(f.assembled[0].address, 0x1000u);
  EXPECT_EQ(a.Address(0), 0x1002u);
}

// Every byte an instruction would write is checked before it is written:
// on its state's boundary, none of it data, none of it code of the other
// state. A refused one writes nothing and keeps the address.
TEST(InlineAsmCommand, AnInstructionIsWrittenOnlyWhereAllItsBytesMayTakeIt) {
  struct Row {
    const char* name;
    uint32_t at;
    std::vector<uint8_t> bytes;
    const char* error;  // "" written
  } rows[] = {
      {"ARM word", 0x300, {0, 0, 0xA0, 0xE1}, ""},
      {"ARM halfway into a word", 0x2FE, {0, 0, 0xA0, 0xE1},
       "asm: 0x000002FE is not on a 4-byte boundary, where ARM code takes its instructions: nothing written"},
      {"ARM over a pool word", 0x304, {0, 0, 0xA0, 0xE1},
       "asm: 0x00000304 holds data (a literal pool, so marked in the program file), not an instruction: nothing "
       "written; the memory window changes data"},
      {"ARM inside a pool word", 0x306, {0, 0, 0xA0, 0xE1},
       "asm: 0x00000306 holds data (a literal pool, so marked in the program file), not an instruction: nothing "
       "written; the memory window changes data"},
      {"Thumb halfword before a pool", 0x1336, {0xC0, 0x46}, ""},
      {"Thumb halfway into a halfword", 0x1337, {0xC0, 0x46},
       "asm: 0x00001337 is not on a 2-byte boundary, where Thumb code takes its instructions: nothing written"},
      {"Thumb call reaching into a pool", 0x1336, {0xFF, 0xF7, 0x2B, 0xFF},
       "asm: 0x00001338 holds data (a literal pool, so marked in the program file), not an instruction: nothing "
       "written; the memory window changes data"},
      {"ARM reaching into Thumb code", 0xFFC, {0, 0, 0, 0, 0, 0, 0xA0, 0xE1},
       "asm: 0x00001000 holds Thumb code, where an ARM instruction of 8 bytes from 0x00000FFC would reach: nothing "
       "written"},
  };
  for (const Row& r : rows) {
    FakeTarget f;
    f.thumbFrom0x1000 = true;
    f.data = {0x304, 0x305, 0x306, 0x307, 0x1338, 0x1339, 0x133A, 0x133B};
    f.bytes = r.bytes;
    InlineAsm a = f.Make();
    ASSERT_EQ(a.Run(std::to_string(r.at), 0), 0) << r.name;
    std::string why;
    EXPECT_EQ(a.Run("some instruction", 0, &why), *r.error ? 1 : 0) << r.name;
    EXPECT_EQ(why, r.error) << r.name;
    EXPECT_EQ(f.written.size(), *r.error ? 0u : 1u) << r.name;
    EXPECT_EQ(a.Address(0), *r.error ? r.at : r.at + uint32_t(r.bytes.size())) << r.name;
  }
}

// The address set stays through whatever leaves the target standing (a
// typed command of gdb's), and gives way to the program counter at the
// target's next stop.
TEST(InlineAsmCommand, TheAddressSetGivesWayToThePcOnlyAtTheNextStop) {
  FakeTarget f;
  InlineAsm a = f.Make();
  ASSERT_EQ(a.Run("0x36E", 0x190), 0);
  EXPECT_EQ(a.Address(0x190), 0x36Eu);
  f.stops = 1;
  EXPECT_EQ(a.Address(0x190), 0x190u);
}

// ---- the program file's code

TEST(ElfArmCode, TellsArmFromThumbCodeAndNamesTheArchitecture) {
  if (ExampleFolder().empty()) GTEST_SKIP() << "the example does not build here";
  struct Row {
    const char* name;
    std::string folder;
    bool mainThumb;
  } rows[] = {{"ARM build", ExampleFolder(), false}, {"Thumb build", ThumbExampleFolder(), true}};
  for (const Row& r : rows) {
    if (r.folder.empty()) continue;
    const gdb::ElfArmCode code = gdb::ElfArmCode::FromFile(r.folder + "Obj/Blinky.elf");
    EXPECT_EQ(code.Arch(), "armv4t") << r.name;
    // The vectors and start-up code are ARM in both.
    EXPECT_FALSE(code.ThumbAt(0)) << r.name;
    // main's address as the symbol table gives it (odd for Thumb).
    std::string out;
    gdb::ChildProcess nm;
    std::string err;
    ASSERT_TRUE(nm.Start({"arm-none-eabi-nm", r.folder + "Obj/Blinky.elf"}, true, &err)) << err;
    nm.CloseInput();
    char chunk[4096];
    for (ssize_t n; (n = read(nm.OutFd(), chunk, sizeof chunk)) > 0;) out.append(chunk, std::size_t(n));
    nm.Wait(60000);
    const std::size_t at = out.find(" T main\n");
    ASSERT_NE(at, std::string::npos) << r.name;
    const uint32_t main = uint32_t(std::stoul(out.substr(out.rfind('\n', at) + 1, 8), nullptr, 16)) & ~1u;
    EXPECT_EQ(code.ThumbAt(main), r.mainThumb) << r.name;
    EXPECT_EQ(code.ThumbAt(main + 2), r.mainThumb) << r.name;
  }
  EXPECT_TRUE(gdb::ElfArmCode::FromBytes("not an ELF file").Arch().empty());
  EXPECT_FALSE(gdb::ElfArmCode::FromBytes("not an ELF file").ThumbAt(0));
}

TEST(ElfArmCode, MarchNames) {
  EXPECT_EQ(gdb::ArmMarchName(2, 0), "armv4t");
  EXPECT_EQ(gdb::ArmMarchName(10, 'M'), "armv7-m");
  EXPECT_EQ(gdb::ArmMarchName(10, 'A'), "armv7-a");
  EXPECT_EQ(gdb::ArmMarchName(13, 'M'), "armv7e-m");
  EXPECT_EQ(gdb::ArmMarchName(99, 0), "");
}

// ---- the driver on the example in qemu

class GdbInlineAsmTest : public GdbSessionTest {
 protected:
  int Exec(const std::string& line) {
    return int(session->Record()->DbgControl(kDbgCtlExecNow, reinterpret_cast<intptr_t>(line.c_str()), 0));
  }
  uint32_t AssemblyAddress() { return uint32_t(session->Record()->DbgControl(kDbgCtlAssemblyAddress, 0, 0)); }
  std::string InstructionText(uint32_t address) {
    char text[257] = {};
    session->Record()->DbgControl(kDbgCtlInstructionText, reinterpret_cast<intptr_t>(&address),
                                  reinterpret_cast<intptr_t>(text));
    return text;
  }
};

TEST_F(GdbInlineAsmTest, WritesMovR0AndReadsItBack) {
  if (!HaveAssembler()) GTEST_SKIP() << gdb::ArmAssembler().Missing();
  session->StartDebugger();
  ASSERT_TRUE(session->SessionActive()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
  DebugInterface* r = session->Record();
  char why[257] = {};
  EXPECT_EQ(r->DbgControl(kDbgCtlAssemblerMissing, 0, reinterpret_cast<intptr_t>(why)), 0) << why;
  const uint32_t at = Evaluate("&LED_Count");
  const uint32_t ledOn = Evaluate("&LED_On");
  // The address by a function's name, then the instruction there.
  ASSERT_EQ(Exec("asm LED_Count\n"), 0) << CommandTexts();
  EXPECT_EQ(AssemblyAddress(), at);
  ASSERT_EQ(Exec("asm mov r0, #1\n"), 0) << CommandTexts();
  EXPECT_EQ(Word(at), 0xE3A00001u);  // mov r0, #1 in ARM state
  EXPECT_EQ(AssemblyAddress(), at + 4);
  const std::string shown = InstructionText(at);
  EXPECT_NE(shown.find("mov"), std::string::npos) << shown;
  EXPECT_NE(shown.find("r0, #1"), std::string::npos) << shown;
  // A call by the program's own symbol reaches it from the new place.
  ASSERT_EQ(Exec("asm bl LED_On\n"), 0) << CommandTexts();
  const uint32_t bl = Word(at + 4);
  EXPECT_EQ(bl >> 24, 0xEBu) << std::hex << bl;
  const int32_t offset = int32_t(bl << 8) >> 6;
  EXPECT_EQ(at + 4 + 8 + uint32_t(offset), ledOn) << std::hex << bl;
  EXPECT_EQ(AssemblyAddress(), at + 8);
  // A refused line: the assembler's own message for the dialog (IDE
  // service 35, DbgControl 7) and the command page; nothing moves.
  const uint32_t before = Word(at + 8);
  const int refused = Exec("asm foo r0, #1\n");
  EXPECT_NE(refused, 0);
  char text[1024] = "asm foo r0, #1\n";
  r->DbgControl(kDbgCtlResultText, refused, reinterpret_cast<intptr_t>(text));
  EXPECT_STREQ(text, "asm: Error: bad instruction `foo r0,#1'");
  EXPECT_NE(CommandTexts().find("*** error: asm: Error: bad instruction `foo r0,#1'"), std::string::npos)
      << CommandTexts();
  EXPECT_EQ(Word(at + 8), before);
  EXPECT_EQ(AssemblyAddress(), at + 8);
  // A call is never evaluated as an address (gdb would run the program's
  // function and take its result): the assembler refuses it.
  EXPECT_NE(Exec("asm LED_Count()\n"), 0);
  EXPECT_EQ(AssemblyAddress(), at + 8);
  // After a step the assembly address is the program counter again.
  session->Step(kDbgStepInstruction);
  ASSERT_TRUE(WaitFor([&] { return !session->TargetExecuting(); }));
  EXPECT_EQ(AssemblyAddress(), r->pc);
  // Another refused command's text is its own again.
  char other[1024] = "BS nowhere_at_all\n";
  const int bs = Exec(other);
  EXPECT_NE(bs, 0);
  r->DbgControl(kDbgCtlResultText, bs, reinterpret_cast<intptr_t>(other));
  EXPECT_STREQ(other, "BS nowhere_at_all\n");
}

// A command typed between "asm address" and the instruction leaves the
// address: the instruction is written there, not at the program counter;
// an ARM address off its word is refused.
TEST_F(GdbInlineAsmTest, ATypedCommandLeavesTheAddressAndAnArmAddressOffItsWordIsRefused) {
  if (!HaveAssembler()) GTEST_SKIP() << gdb::ArmAssembler().Missing();
  session->StartDebugger();
  ASSERT_TRUE(session->SessionActive()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
  DebugInterface* r = session->Record();
  const uint32_t at = Evaluate("&LED_Count"), pc = r->pc, atPc = Word(pc);
  ASSERT_EQ(Exec("asm LED_Count\n"), 0) << CommandTexts();
  const std::string typed = "x/2xh " + std::to_string(at);
  ASSERT_EQ(r->DbgExecCommand(typed.c_str(), int32_t(typed.size())), 0) << CommandTexts();
  EXPECT_EQ(AssemblyAddress(), at);
  ASSERT_EQ(Exec("asm mov r0, #1\n"), 0) << CommandTexts();
  EXPECT_EQ(Word(at), 0xE3A00001u);
  EXPECT_EQ(Word(pc), atPc);
  // Half a word on: nothing is written.
  const uint32_t next = Word(at + 4);
  ASSERT_EQ(Exec("asm " + std::to_string(at + 2) + "\n"), 0) << CommandTexts();
  EXPECT_NE(Exec("asm mov r0, r1\n"), 0);
  EXPECT_TRUE(Said("not on a 4-byte boundary")) << CommandTexts();
  EXPECT_EQ(Word(at), 0xE3A00001u);
  EXPECT_EQ(Word(at + 4), next);
}

TEST_F(GdbInlineAsmTest, ThumbCodeTakesThumbInstructions) {
  if (!HaveAssembler()) GTEST_SKIP() << gdb::ArmAssembler().Missing();
  if (ThumbExampleFolder().empty()) GTEST_SKIP() << "the example does not build for Thumb here";
  project = MakeExampleProject(ThumbExampleFolder());
  app->State().m_pProject = project;
  Params("-sim");
  session->StartDebugger();
  ASSERT_TRUE(session->SessionActive()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
  const uint32_t at = Evaluate("&LED_Count") & ~1u;
  ASSERT_EQ(Exec("asm LED_Count\n"), 0) << CommandTexts();
  // The ARM7 manuals' form and the one the disassembly shows.
  ASSERT_EQ(Exec("asm mov r0, #1\n"), 0) << CommandTexts();
  ASSERT_EQ(Exec("asm movs r1, #2\n"), 0) << CommandTexts();
  EXPECT_EQ(Word(at), 0x21022001u);
  EXPECT_EQ(AssemblyAddress(), at + 4);
  // Halfway into a halfword: refused, nothing written.
  ASSERT_EQ(Exec("asm " + std::to_string(at + 1) + "\n"), 0) << CommandTexts();
  EXPECT_NE(Exec("asm movs r0, #3\n"), 0);
  EXPECT_TRUE(Said("not on a 2-byte boundary, where Thumb code takes its instructions")) << CommandTexts();
  EXPECT_EQ(Word(at), 0x21022001u);
  // A call (4 bytes) from the halfword before Timer_Init's literal pool
  // would cover half of its first word.
  const auto code = gdb::ElfArmCode::FromFile(ThumbExampleFolder() + "Obj/Blinky.elf");
  uint32_t pool = Evaluate("&Timer_Init") & ~1u;
  while (!code.DataAt(pool) && pool < 0x10000) pool += 2;
  const uint32_t poolWord = Word(pool);
  ASSERT_EQ(Exec("asm " + std::to_string(pool - 2) + "\n"), 0) << CommandTexts();
  EXPECT_NE(Exec("asm bl main\n"), 0);
  EXPECT_TRUE(Said("holds data (a literal pool")) << CommandTexts();
  EXPECT_EQ(Word(pool), poolWord);
}

// The function editor's compile: the error of the file's second line with
// its number, for the error list (IDE service 41) and the command page.
class IncludeErrorFrame : public RoutingFrame {
 public:
  intptr_t DebugService(int code, intptr_t arg) override {
    if (code == 41) {
      const auto* record = reinterpret_cast<const intptr_t*>(arg);
      errors.push_back({uint32_t(record[0]), reinterpret_cast<const char*>(record[1])});
      return 1;
    }
    return RoutingFrame::DebugService(code, arg);
  }
  std::vector<std::pair<uint32_t, std::string>> errors;
};

class GdbIncludeTest : public GdbSessionTest {
 protected:
  void SetUp() override {
    GdbSessionTest::SetUp();
    if (IsSkipped() || !session) return;
    frame.session = session.get();
    app->SetFrame(&frame);
  }
  void TearDown() override {
    if (session) {
      session->StopDebugger();
      app->SetFrame(&routed);
    }
    GdbSessionTest::TearDown();
  }
  // What the command page got (through this test's frame).
  std::string Texts() const {
    std::string all;
    for (const std::string& t : frame.commandLines) all += t;
    for (const std::string& t : hub.Texts(kNotifyCommandText2)) all += t;
    return all;
  }
  IncludeErrorFrame frame;
};

TEST_F(GdbIncludeTest, FunctionsErrorsCarryTheirLineNumbers) {
  session->StartDebugger();
  ASSERT_TRUE(session->SessionActive()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
  DebugInterface* r = session->Record();
  const std::string file = ExampleFolder() + "Functions.ini";
  std::ofstream(file) << "print 1\nno_such_command 5\n\nprint 2\n";
  const std::string include = "Include \"" + file + "\"\n";
  // Compiled from the function editor (its flag set during the call).
  r->flags |= kDbgFlagFunctionCompile;
  EXPECT_NE(r->DbgExecCommand(include.c_str(), int32_t(include.size())), 0);
  r->flags &= ~uint32_t(kDbgFlagFunctionCompile);
  ASSERT_EQ(frame.errors.size(), 1u) << Texts();
  EXPECT_EQ(frame.errors[0].first, 2u);
  // A file's line that is none of gdb's commands a file may give is not sent.
  EXPECT_EQ(frame.errors[0].second.rfind("*** error in 'Functions.ini', line 2: 'no_such_command' is not sent to gdb", 0),
            0u)
      << frame.errors[0].second;
  // The command page's line leads a double click to the same line.
  const std::string texts = Texts();
  const std::size_t at = texts.find("*** error in 'Functions.ini', line 2: ");
  ASSERT_NE(at, std::string::npos) << texts;
  uint32_t line = 0;
  EXPECT_TRUE(CommandErrorLine(texts.substr(at, texts.find('\n', at) - at), &line));
  EXPECT_EQ(line, 2u);
  // The lines before and after it ran.
  EXPECT_NE(texts.find("$1 = 1"), std::string::npos) << texts;
  EXPECT_NE(texts.find("$2 = 2"), std::string::npos) << texts;
  // An Include from elsewhere (an init file) leaves the error list alone.
  EXPECT_NE(r->DbgExecCommand(include.c_str(), int32_t(include.size())), 0);
  EXPECT_EQ(frame.errors.size(), 1u);
}

// Seeded random damage of a good function editor's file: cut at any
// length, bytes overwritten with junk, NULs, a very long line, a line ended
// by a bare CR. Each compile ends; every error it lists names the file and
// one of its lines, and a compile that fails names the file; the file stays
// as it was, and gdb still answers after all of them.
TEST_F(GdbIncludeTest, DamagedFunctionFilesCompileWithErrorsNamingTheirLines) {
  session->StartDebugger();
  ASSERT_TRUE(session->SessionActive()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
  DebugInterface* r = session->Record();
  const std::string file = ExampleFolder() + "Functions.ini";
  const std::string good = "print 1\r\nprint pattern_step\r\n// kept\r\nBS LED_On\r\nBK *\r\nprint 2\r\n";
  std::mt19937 random(115);
  auto below = [&](std::size_t n) { return std::size_t(random() % (n ? n : 1)); };
  int listed = 0;  // rounds whose errors named lines
  for (int round = 0; round < 50; ++round) {
    std::string bad = good;
    switch (round % 5) {
      case 0: bad.resize(below(bad.size())); break;
      case 1:
        for (int k = 0; k < 1 + int(below(12)); ++k) bad[below(bad.size())] = char(random());
        break;
      case 2: bad.insert(below(bad.size()), std::string(1 + below(3), '\0')); break;
      case 3: bad.insert(below(bad.size()), std::string(20000 + below(500), '(')); break;
      default: bad.insert(bad.find("\r\nBS"), "\rprint 3"); break;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
    const std::size_t lines = std::size_t(std::count(bad.begin(), bad.end(), '\n')) + 1;
    frame.errors.clear();
    const std::string include = "Include \"" + file + "\"\n";
    r->flags |= kDbgFlagFunctionCompile;
    int answer = 0;
    {
      test::HangGuard guard("the compile of damaged function file round " + std::to_string(round));
      answer = r->DbgExecCommand(include.c_str(), int32_t(include.size()));
    }
    r->flags &= ~uint32_t(kDbgFlagFunctionCompile);
    listed += !frame.errors.empty();
    for (const auto& [line, text] : frame.errors) {
      EXPECT_EQ(text.rfind("*** error in 'Functions.ini', line " + std::to_string(line) + ": ", 0), 0u)
          << "round " << round << ": " << text.substr(0, 200);
      EXPECT_TRUE(line >= 1 && line <= lines) << "round " << round << ": line " << line;
    }
    if (answer != 0) {
      char text[1024] = {};
      std::snprintf(text, sizeof text, "%s", include.c_str());
      r->DbgControl(kDbgCtlResultText, answer, reinterpret_cast<intptr_t>(text));
      EXPECT_NE(std::string(text).find(file), std::string::npos) << "round " << round << ": " << text;
    }
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bad) << "round " << round;
  }
  EXPECT_GT(listed, 10) << "the damage made too few errors to judge";
  EXPECT_EQ(Evaluate("2+3"), 5u) << Texts().substr(0, 2000);
}

}  // namespace
}  // namespace pm2
