// The GDB driver's own command lines beside gdb's: the tool box's
// (DEFINE BUTTON, KILL BUTTON) and the inline assembler's "asm", typed,
// asked by the IDE or met in a file the driver runs.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "debugger/gdb/arm/arm_assembler.h"
#include "debugger/gdb/commands/tool_box_line.h"
#include "debugger/gdb/commands/expression_effects.h"
#include "debugger/gdb/gdb_driver_shared.h"

namespace pm2::gdb::driver {

namespace {

// The inline assembler's "asm" command over the target toolchain's
// assembler; the text of the last command it refused (DbgControl 7).
pm2::gdb::ArmAssembler g_assembler;

// The lines handed to the window's thread (HandToWindow), in order.
std::mutex g_windowLinesMutex;
std::deque<WindowLine> g_windowLines;

// The "asm" lines posted so far, each numbered; the last of them that a
// refused one before it leaves without its instruction (the request
// thread's; 0 none). Entered before that refusal was known, such a line
// was meant for where the refused one would have led: its instruction is
// not written, an address it sets is set, and the lines after that one go
// on from there.
std::atomic<uint64_t> g_asmLinesPosted{0};
std::atomic<uint64_t> g_asmRefusedThrough{0};

// An "asm" line whose caller takes its outcome by events, at a stop: it
// asks gdb (an address expression evaluated, the instruction's bytes
// written), so it goes to the request thread behind the window's changes
// asked before it, and the window goes on at once. The status line says
// "Command: waits for gdb" and how it ended, a refusal is said on the
// command page, and `answered` (if any) gets the result and the refusal's
// words there. A typed one moves the disassembly window to the address it
// left once the windows have read again. kLineAnsweredLater when queued.
int32_t PostAsmLine(const std::string& argument, bool typed, GdbTarget::LineAnswered answered) {
  GdbTarget* target = g_target.get();
  auto refusal = std::make_shared<std::string>();
  const uint64_t number = ++g_asmLinesPosted;
  const bool queued = target->PostWindowChange(
      GdbTarget::WindowChange::Command,
      [target, argument, typed, refusal, number] {
        std::string why;
        const bool afterRefused = number <= g_asmRefusedThrough;
        // The session's end closes the request thread before the assembler goes.
        const int result =
            g_asm ? g_asm->Run(argument, target->Pc(), &why,
                               afterRefused ? "not written, as an asm line asked before it was refused" : "")
                  : 1;
        if (result != 0) {
          if (!afterRefused) g_asmRefusedThrough = g_asmLinesPosted.load();
          *refusal = why.empty() ? std::string("asm: no debug session") : why;
          Print("*** error: " + *refusal + "\n");
          return false;
        }
        if (afterRefused) g_asmRefusedThrough = 0;  // an address set: the lines after it go from there
        if (typed) g_asmShown = (uint64_t(1) << 32) | g_asm->Address(target->Pc());
        return true;
      },
      [answered = std::move(answered), refusal](bool made) {
        // Not made and nothing refused: given up (Esc) before it reached
        // gdb, or the session ended first.
        if (!made && refusal->empty()) *refusal = "asm: given up before it reached gdb";
        if (answered) answered(made ? 0 : 1, *refusal);
      });
  if (queued) return GdbTarget::kLineAnsweredLater;
  g_refusal = "asm: the driver's request thread has ended";
  Print("*** error: " + g_refusal + "\n");
  return 1;
}

}  // namespace

std::unique_ptr<pm2::gdb::InlineAsm> g_asm;
std::string g_asmMissing;
std::atomic<uint64_t> g_asmShown{0};

// The driver's own commands of the tool box (tool_box_line.h) hand the
// button to the IDE (services 32, 33). True when the line was one of them;
// *result 0 when it was done.
bool ToolBoxCommand(const std::string& line, pm2::gdb::CommandOrigin origin, int32_t* result) {
  using Kind = pm2::gdb::ToolBoxLine::Kind;
  pm2::gdb::ToolBoxLine t = pm2::gdb::ReadToolBoxLine(line, origin);
  if (t.kind == Kind::None) return false;
  if (t.kind == Kind::Define && !g_record.IdeServiceCall) t = pm2::gdb::ReadToolBoxLine("DEFINE BUTTON", origin);
  *result = 1;
  if (t.kind == Kind::Refused) {
    if (t.kept) g_refusal = t.refusal;
    Print("*** error: " + t.refusal + "\n");
  } else if (t.kind == Kind::Define) {
    const char* words[2] = {t.label.c_str(), t.command.c_str()};
    *result = g_record.IdeServiceCall(32, reinterpret_cast<intptr_t>(words)) ? 0 : 1;
  } else {
    *result = g_record.IdeServiceCall && g_record.IdeServiceCall(33, t.number) ? 0 : 1;
  }
  return true;
}

bool IsOwnCommand(const std::string& line) {
  std::string argument;
  return pm2::gdb::IsToolBoxLine(line) || pm2::gdb::InlineAsm::IsCommand(line, &argument);
}

// The tool-box lines handed to the window's thread, done there in order;
// a refused one is said with its file and line as the file's run says it.
void RunWindowLines() {
  std::deque<WindowLine> lines;
  {
    std::lock_guard<std::mutex> lock(g_windowLinesMutex);
    lines.swap(g_windowLines);
  }
  for (const WindowLine& w : lines) {
    if (w.showCode) {
      uint32_t address = *w.showCode;
      if (g_record.IdeServiceCall) g_record.IdeServiceCall(40, reinterpret_cast<intptr_t>(&address));
      continue;
    }
    int32_t result = 0;
    g_refusal.clear();
    if (ToolBoxCommand(w.line, pm2::gdb::CommandOrigin::File, &result) && result != 0)
      Print("*** error in '" + w.file + "', line " + std::to_string(w.number) + ": the line failed\n");
  }
}

// A line of a file the request thread runs, which is one of the driver's own:
// false when it is none.
bool OwnLineOffWindow(const std::string& line, const std::string& file, int number, int* result) {
  *result = 1;
  if (!IsOwnCommand(line)) return false;
  std::string argument, why;
  if (pm2::gdb::InlineAsm::IsCommand(line, &argument)) {
    *result = g_asm && g_target ? g_asm->Run(argument, g_target->Pc(), &why) : 1;
    if (*result != 0) Print("*** error: " + (why.empty() ? std::string("asm: no debug session") : why) + "\n");
    return true;
  }
  *result = 0;
  HandToWindow(WindowLine{line, file, number, std::nullopt});
  return true;
}

void ForgetWindowLines() {
  std::lock_guard<std::mutex> lock(g_windowLinesMutex);
  g_windowLines.clear();
}

void HandToWindow(WindowLine line) {
  {
    std::lock_guard<std::mutex> lock(g_windowLinesMutex);
    g_windowLines.push_back(std::move(line));
  }
  if (g_record.PostNotify) g_record.PostNotify(kDbgNotifyWindowLines, 0);
}

// "asm <address>" and "asm <instruction>" of the inline assembler; true
// when the line was one, *result 0 when it was done. A refused one is said
// on the command page and kept for DbgControl 7. `byEvents`: the caller
// takes its outcome by events, and at a stop it is made on the request
// thread (PostAsmLine, *result kLineAnsweredLater); `typed`: on the
// command page.
bool AsmCommand(const std::string& line, int32_t* result, bool byEvents, GdbTarget::LineAnswered answered,
                bool typed) {
  std::string argument;
  if (!pm2::gdb::InlineAsm::IsCommand(line, &argument)) return false;
  if (byEvents && g_asm && g_target && g_target->PostsWindowChange()) {
    *result = PostAsmLine(argument, typed, std::move(answered));
    return true;
  }
  if (!g_asm || !g_target) {
    g_refusal = "asm: no debug session";
    *result = 1;
  } else {
    *result = g_asm->Run(argument, g_target->Pc(), &g_refusal);
  }
  if (*result != 0) Print("*** error: " + g_refusal + "\n");
  return true;
}

// The target runs: the inline assembler's address is the next stop's PC.
void ForgetAsmAddress() {
  if (g_asm) g_asm->Forget();
}

// The inline assembler over this session's target and program file.
void StartInlineAsm(const std::string& program) {
  pm2::gdb::InlineAsm::Target t;
  // An address expression is a value of the program. A text that assigns
  // ("ldr r0, =label") or calls in any form ("f(1)", "(f)(1)") is no
  // address and is never evaluated, as gdb would write or run the program.
  t.address = [](const std::string& text, uint64_t* value, std::string* unanswered) {
    std::string expression, error;
    bool late = false;
    if (!g_target || !IdeExpression(text.c_str(), &expression, false) ||
        !pm2::gdb::ReadOnlyExpressionFault(expression).empty())
      return false;
    if (g_target->Evaluate(expression, value, nullptr, &error, &late)) return true;
    if (late)
      *unanswered = "gdb gave no answer on the value of '" + text + "' (" + error +
                    "): it is neither set as the address nor assembled; nothing written";
    return false;
  };
  t.write = [](uint32_t address, const std::vector<uint8_t>& bytes, std::string* err) {
    if (!g_target || !g_target->Halted()) {
      *err = g_target ? g_target->NotHaltedText() : "no session";
      return false;
    }
    if (!g_target->Write(address, uint32_t(bytes.size()), bytes.data())) return false;
    // The listing shows the new code, the memory window the new bytes:
    // now, or, for a line of a file the request thread runs, once the
    // windows read again at the file's end (the request thread never
    // waits for the window's).
    if (g_target->MakingWindowChange()) {
      g_listingStale = true;
      g_record.pc = g_target->Pc();
      return true;
    }
    AfterWrite();
    return true;
  };
  t.assemble = [](const pm2::gdb::AsmLine& line, std::vector<uint8_t>* bytes, std::string* err) {
    return g_assembler.Assemble(line, bytes, err);
  };
  auto code = std::make_shared<pm2::gdb::ElfArmCode>(pm2::gdb::ElfArmCode::FromFile(program));
  g_code = code;
  t.thumbAt = [code](uint32_t address) { return code->ThumbAt(address); };
  t.dataAt = [code](uint32_t address) { return code->DataAt(address); };
  t.stops = [] { return g_target ? g_target->StandsSeen() : 0; };
  t.arch = code->Arch();
  t.symbols = program;
  g_asm = std::make_unique<pm2::gdb::InlineAsm>(std::move(t));
  g_asmMissing = g_assembler.Missing();
  g_refusal.clear();
}

}  // namespace pm2::gdb::driver
