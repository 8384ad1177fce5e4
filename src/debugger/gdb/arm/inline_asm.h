// The GDB driver's "asm" command, which the inline assembler sends: "asm
// <address>" sets the assembly address; "asm <instruction>" assembles the
// instruction at that address (Thumb where the program's code is Thumb),
// writes its bytes into the target and moves the address past them. An
// instruction is refused, nothing written, where it would not stand on
// its state's boundary (2 bytes for Thumb, 4 for ARM) or where any of its
// bytes would fall on what the program file marks data (a literal pool)
// or on code of the other state. A
// text that is a value of the program (an address expression) is an
// address; anything else is an instruction.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "debugger/gdb/arm/arm_assembler.h"

namespace pm2::gdb {

class InlineAsm {
 public:
  struct Target {
    // The value of an address expression; false when the text is none,
    // or, with *unanswered set (the words to refuse it with), when the
    // target gave no answer on it: then it is neither an address nor an
    // instruction.
    std::function<bool(const std::string& text, uint64_t* value, std::string* unanswered)> address;
    // Writes the bytes; false with the reason in *err.
    std::function<bool(uint32_t address, const std::vector<uint8_t>& bytes, std::string* err)> write;
    std::function<bool(const AsmLine& line, std::vector<uint8_t>* bytes, std::string* err)> assemble;
    std::function<bool(uint32_t address)> thumbAt;
    // True where the program file marks data (a literal pool): no
    // instruction set is known there, and an instruction would overwrite
    // a value the code loads.
    std::function<bool(uint32_t address)> dataAt;
    // How often the target has stopped after a run so far: an address set
    // before the target ran again gives way to the program counter. Null:
    // the address stays until Forget.
    std::function<uint64_t()> stops;
    std::string arch;     // the assembler's -march ("" its default)
    std::string symbols;  // the program file
  };
  explicit InlineAsm(Target target) : m_target(std::move(target)) {}

  // True when `line` is an "asm" command (the word in any case, then a
  // blank or the end); *argument is the rest without its blanks and line end.
  static bool IsCommand(const std::string& line, std::string* argument);

  // The command's argument: 0 when done, else 1 with *why (when given)
  // saying why. A line of a file the driver's request thread runs and the
  // window's own may come at once: the address is kept under a lock, and
  // each run is told its own refusal.
  // `noInstruction`, when not empty: an instruction is refused with these
  // words, nothing written (an address is set as ever).
  int Run(const std::string& argument, uint32_t pc, std::string* why = nullptr, const std::string& noInstruction = {});
  // The assembly address: the one set since the target last ran, else the
  // program counter.
  uint32_t Address(uint32_t pc) const;
  // A new session: no address set.
  void Forget();

 private:
  int Refuse(const std::string& why, std::string* out) const;
  void Set(uint32_t address);
  // Why the `size` bytes of an instruction at `address` (its state
  // `thumb`) must not be written there; "" when they may.
  std::string PlaceFault(uint32_t address, uint32_t size, bool thumb) const;

  Target m_target;
  mutable std::mutex m_mutex;  // the address and what it was set at
  uint32_t m_address = 0;
  bool m_known = false;
  uint64_t m_stopsAt = 0;  // the target's stops when the address was set
};

}  // namespace pm2::gdb
