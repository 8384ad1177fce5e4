// What the user types on the command page, in the real main frame with the
// GDB driver on the example under qemu: assignments in every form of C's,
// variables named like the page's words, "U address" moving the disassembly
// window, and the inline assembler writing where its Address field shows.
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <string>

#include "debugger/dialogs/debug_dialogs.h"
#include "debugger/dialogs/inline_asm_dialog.h"
#include "debugger/ui/debug_commands.h"
#include "debugger/ui/debug_windows.h"
#include "debugger/windows/command_window.h"
#include "debugger/windows/disassembly_window.h"
#include "gdb_frame_fixture.h"

namespace pm2 {
// Named: the program's test files are compiled as one file in CI.
namespace gdb_command_page_frame_test {

constexpr CommandId kInlineAssembler = 35082;

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

class GdbCommandPageFrameTest : public test::GdbExampleFrameTest {
 protected:
  void Type(const std::string& line) {
    CommandWindow* page = f->Debugger()->CommandPage();
    page->Input()->setText(QString::fromStdString(line));
    QTest::keyClick(page->Input(), Qt::Key_Return);
  }
  // The program with variables named like the page's words, and one not.
  bool StartWithWordVariables() {
    std::ofstream(dir + "Blinky.c", std::ios::app) << "int U = 1, MAP = 1, PA = 1, LOAD = 1, x1 = 1;\n";
    return StartAtMain();
  }
  uint32_t WordAt(uint32_t address) { return Evaluate(("*(unsigned int *)" + Hex(address)).c_str()); }
  // The disassembly window is open and shows the code at the address.
  bool DisassemblyShows(uint32_t address) {
    DisassemblyView* d = f->Debugger()->Windows().Disassembly();
    if (!d) return false;
    for (int i = 0; i < std::min(d->Cache().Size(), d->Cache().Visible()); ++i)
      if (d->Cache().Line(i).kind == kDisasmCode && d->Cache().Line(i).address == address) return true;
    return false;
  }
};

TEST_F(GdbCommandPageFrameTest, EveryAssignmentSetsItsVariable) {
  ASSERT_TRUE(StartWithWordVariables());
  struct Row {
    const char* typed;
    const char* variable;
    uint32_t value;
  } rows[] = {
      {"x1 = 6", "x1", 6},      {"x1 += 2", "x1", 8},     {"x1 -= 3", "x1", 5},     {"x1 *= 4", "x1", 20},
      {"x1 >>= 2", "x1", 5},    {"x1 ^= 0xF", "x1", 10},  {"(U) = 6", "U", 6},      {"(U) += 2", "U", 8},
      {"(U) <<= 1", "U", 16},   {"(U) |= 1", "U", 17},    {"MAP = 5", "MAP", 5},    {"PA = 5", "PA", 5},
      {"LOAD = 5", "LOAD", 5},  {"LOAD += 1", "LOAD", 6}, {"U += 2", "U", 19},     {"U >>= 1", "U", 9},
  };
  for (const Row& r : rows) {
    Type(r.typed);
    EXPECT_EQ(Evaluate(r.variable), r.value) << r.typed << "\n" << Commands();
  }
  EXPECT_EQ(Commands().find("***"), std::string::npos) << Commands();
}

TEST_F(GdbCommandPageFrameTest, UMovesTheDisassemblyWindowToItsAddress) {
  ASSERT_TRUE(StartAtMain());
  const uint32_t ledOff = Evaluate("&LED_Off"), vectors = 0;
  const struct {
    std::string typed;
    uint32_t address;
  } rows[] = {{"U LED_Off", ledOff}, {"U " + Hex(vectors), vectors}, {"u LED_Off", ledOff}};
  for (const auto& r : rows) {
    Type(r.typed);
    EXPECT_TRUE(test::WaitFor([&] { return DisassemblyShows(r.address); }))
        << r.typed << "\n" << Commands()
        << (f->Debugger()->Windows().Disassembly() ? test::ListingLines(f->Debugger()->Windows().Disassembly()->Cache())
                                                   : "no disassembly window");
  }
}

// A command typed on the page between the address and the instruction (as
// a user looks at the code first): the instruction goes where the dialog
// shows, and the Address field moves on past each one.
TEST_F(GdbCommandPageFrameTest, TheInlineAssemblerWritesWhereItsAddressFieldShows) {
  ASSERT_TRUE(StartAtMain());
  DebugInterface* r = f->Debugger()->Session().Record();
  char missing[257] = {};
  if (r->DbgControl(kDbgCtlAssemblerMissing, 0, reinterpret_cast<intptr_t>(missing)) != 0) GTEST_SKIP() << missing;
  const uint32_t at = Evaluate("&LED_Count"), pc = r->pc, atPc = WordAt(pc);
  ASSERT_TRUE(f->ExecuteCommand(kInlineAssembler));
  InlineAssembler* dlg = f->Debugger()->Dialogs()->InlineAsm();
  ASSERT_NE(dlg, nullptr);
  // Each line is answered once gdb has made it.
  const auto answered = [&] { return test::WaitFor([&] { return !dlg->Waiting(); }); };
  ASSERT_TRUE(answered());
  dlg->Address()->setText(QString::fromStdString(Hex(at)));
  ASSERT_TRUE(dlg->SetAddress()) << Commands();
  ASSERT_TRUE(answered());
  Type("x/2xh " + Hex(at));
  const struct {
    const char* instruction;
    uint32_t word;
  } rows[] = {{"mov r0, r0", 0xE1A00000u}, {"mov r1, r1", 0xE1A01001u}};
  for (std::size_t i = 0; i < 2; ++i) {
    dlg->Instruction()->setText(rows[i].instruction);
    ASSERT_TRUE(dlg->Assemble()) << Commands();
    ASSERT_TRUE(answered()) << Commands();
    EXPECT_EQ(WordAt(at + 4 * uint32_t(i)), rows[i].word) << rows[i].instruction;
    EXPECT_EQ(dlg->Address()->text().toStdString(), Hex(at + 4 * uint32_t(i + 1))) << rows[i].instruction;
  }
  EXPECT_EQ(WordAt(pc), atPc) << "the program counter's instruction was written";
}

}  // namespace gdb_command_page_frame_test
}  // namespace pm2
