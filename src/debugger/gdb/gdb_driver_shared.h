#pragma once
// What the GDB driver's slots (gdb_driver.cpp) and its own command lines,
// the tool box's and the inline assembler's (gdb_driver_own_commands.cpp),
// share. The driver library's own: no other part includes it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "debugger/gdb/arm/inline_asm.h"
#include "debugger/gdb/commands/command_language.h"
#include "debugger/gdb/elf/elf_arm_code.h"
#include "debugger/gdb/target/gdb_target.h"
#include "driver_abi/debug_interface.h"

namespace pm2::gdb::driver {

// ---- gdb_driver.cpp

// The driver record the IDE reads, and the session's target.
extern DebugInterface g_record;
extern std::unique_ptr<GdbTarget> g_target;
// Which instruction set the program's code is in, by address.
extern std::shared_ptr<ElfArmCode> g_code;
// The words of the last refused command (DbgControl 7).
extern std::string g_refusal;
// A write of the driver's own or of a typed command (memory, code, a
// register): the windows refresh as after a write of their own (IDE
// service 22 with flag 0x2, the views keep their places); the listing is
// read again, as the write may have been to code.
// (A typed line's write is told on the driver's request thread: the
// listing, the window's, is forgotten at its next read.)
extern std::atomic<bool> g_listingStale;

// A text on the command page.
void Print(const std::string& text);
// After a write of the driver's own: the windows refresh (see g_listingStale).
void AfterWrite();
// An expression of the IDE in gdb's form (register names as the register
// page shows them); a refused one is said on the command page when `say`.
bool IdeExpression(const char* text, std::string* out, bool say);

// ---- gdb_driver_own_commands.cpp

// A tool-box line of a file the request thread runs, handed to the
// window's thread (kDbgNotifyWindowLines), and where it came from; or,
// with `showCode`, the address of an "asm" line typed on the command page
// and made on the request thread, which the disassembly window goes to
// (IDE service 40, the window's own call).
struct WindowLine {
  std::string line, file;
  int number;
  std::optional<uint32_t> showCode;
};
void HandToWindow(WindowLine line);
// The tool-box lines handed to the window's thread, done there in order.
void RunWindowLines();
// A line handed over as the last session ended is none of the next one's.
void ForgetWindowLines();

// The driver's own commands of the tool box; true when the line was one,
// *result 0 when it was done.
bool ToolBoxCommand(const std::string& line, CommandOrigin origin, int32_t* result);
// Whether the line is one of the tool box's or the inline assembler's.
bool IsOwnCommand(const std::string& line);
// A line of a file the request thread runs: made there (an "asm" line) or
// handed to the window's thread (a tool-box line); false when it is none
// of the driver's own.
bool OwnLineOffWindow(const std::string& line, const std::string& file, int number, int* result);

// The inline assembler of the session, and why there is none (asked once
// a session).
extern std::unique_ptr<InlineAsm> g_asm;
extern std::string g_asmMissing;
// A typed "asm" line made on the request thread: the assembler's address
// it left (bit 32 set; 0 none), which the disassembly window goes to after
// the windows' read again at its end.
extern std::atomic<uint64_t> g_asmShown;
// "asm <address>" and "asm <instruction>"; true when the line was one.
bool AsmCommand(const std::string& line, int32_t* result, bool byEvents = false,
                GdbTarget::LineAnswered answered = nullptr, bool typed = false);
// The target runs: the inline assembler's address is the next stop's PC.
void ForgetAsmAddress();
// The inline assembler over this session's target and program file.
void StartInlineAsm(const std::string& program);

}  // namespace pm2::gdb::driver
