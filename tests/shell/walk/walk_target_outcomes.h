// The debugger's commands that change the target, judged against the
// walk's own account of what was asked: an instruction typed into the
// inline assembler is written, as the toolchain encodes it, at the address
// the dialog showed and nowhere else, and the dialog's Address moves on to
// the next instruction; Run to Cursor line stops the target at the line
// (or the disassembly's row) pointed at, by the program file's line table
// as the walk reads it; Reset CPU puts the target at its reset address.
// The encodings are the walk's own (the ARM and Thumb encodings of a
// register move, fixed by the architecture); which of the two applies at
// an address is read from the program file's own marks by the
// toolchain's nm, in a process of the walk's own.
#pragma once

#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "walk_debug_outcomes.h"

namespace pm2::test {

// An instruction the walk types, with the bytes it must leave in memory
// (little-endian, as the example's target keeps them).
struct KnownInstruction {
  const char* text;
  std::vector<uint8_t> bytes;
};
// Two for each instruction set, so that one of them differs from what
// stands at the address (a write that writes nothing is seen).
inline const std::vector<KnownInstruction>& KnownInstructions(bool thumb) {
  static const std::vector<KnownInstruction> arm = {{"mov r1, r1", {0x01, 0x10, 0xA0, 0xE1}},
                                                    {"mov r2, r2", {0x02, 0x20, 0xA0, 0xE1}}};
  static const std::vector<KnownInstruction> thumbRows = {{"movs r0, r3", {0x18, 0x00}},
                                                          {"movs r1, r2", {0x11, 0x00}}};
  return thumb ? thumbRows : arm;
}

// The address a field of the debugger shows ("0x000001A4", or with a
// prefix of the driver's before it): its last hexadecimal number.
inline std::optional<uint32_t> AddressInField(const std::string& text) {
  size_t at = text.rfind("0x");
  if (at == std::string::npos) at = text.rfind("0X");
  if (at == std::string::npos || at + 2 >= text.size()) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str() + at + 2, &end, 16);
  if (end == text.c_str() + at + 2) return std::nullopt;
  return uint32_t(value);
}

// The mark the program file's mapping symbols give `address` in nm's
// listing ("<hex> t $a" ARM, "$t" Thumb, "$d" data, sorted or not): 'a',
// 't' or 'd' of the nearest mark at or below it, 0 where none is.
inline char MappingMarkIn(const std::string& listing, uint32_t address) {
  char mark = 0;
  uint32_t best = 0;
  size_t from = 0;
  while (from < listing.size()) {
    size_t end = listing.find('\n', from);
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(from, end - from);
    from = end + 1;
    const size_t name = line.rfind(" $");
    if (name == std::string::npos || name + 2 >= line.size()) continue;
    const char kind = line[name + 2];
    if (kind != 'a' && kind != 't' && kind != 'd') continue;
    if (name + 3 < line.size() && line[name + 3] != '.') continue;
    char* stop = nullptr;
    const unsigned long at = std::strtoul(line.c_str(), &stop, 16);
    if (stop == line.c_str() || at > address || (mark && at < best)) continue;
    best = uint32_t(at), mark = kind;
  }
  return mark;
}
// The same, nm run on `program` by the walk itself (0: no answer).
inline char MappingMarkAt(const std::string& program, uint32_t address) {
  if (program.empty()) return 0;
  QProcess nm;
  nm.setStandardInputFile(QProcess::nullDevice());
  nm.start("arm-none-eabi-nm", {"--special-syms", QString::fromStdString(program)});
  if (!nm.waitForStarted(-1) || !nm.waitForFinished(-1)) return 0;
  return MappingMarkIn(nm.readAllStandardOutput().toStdString(), address);
}

inline std::string HexOf(uint32_t value, int digits = 8) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, unsigned(value));
  return text;
}

// The inline assembler given `typed` (whose bytes are `expected`) with
// the Address field showing `at`: the bytes read from `from` before and
// after are the same but for the instruction's, which are `expected`, and
// the field then shows the address right after them (`fieldAfter`).
inline std::string JudgeAssembled(const std::string& typed, uint32_t at, const std::vector<uint8_t>& expected,
                                  uint32_t from, const std::vector<uint8_t>& before,
                                  const std::vector<uint8_t>& after, const std::string& fieldAfter) {
  const std::string asked = "the instruction '" + typed + "' typed into the Inline Assembler whose Address showed " +
                            HexOf(at);
  if (after.size() != before.size()) return asked + ": the target's memory could not be read back";
  for (size_t i = 0; i < before.size(); ++i) {
    const uint32_t address = from + uint32_t(i);
    const bool own = address >= at && address - at < expected.size();
    const uint8_t want = own ? expected[address - at] : before[i];
    if (after[i] != want)
      return asked + ": the byte at " + HexOf(address) + " is " + HexOf(after[i], 2) + ", expected " +
             HexOf(want, 2) + (own ? " (the instruction's own)" : " (as it was: the instruction is not written there)");
  }
  const uint32_t next = at + uint32_t(expected.size());
  if (const std::optional<uint32_t> shown = AddressInField(fieldAfter); !shown || *shown != next)
    return asked + ": the Address field then shows '" + fieldAfter + "', not the next instruction's address " +
           HexOf(next);
  return {};
}

// Run to Cursor line given on `asked` (a line, or a row of the
// disassembly), whose addresses are `addresses`, on line `line` of its
// file: the target stopped at one of them, the status bar names it, the
// arrow stands on the line.
inline std::string JudgeRanToCursor(const std::string& asked, const std::vector<uint32_t>& addresses, long line,
                                    const PcShown& shown) {
  const std::string pc = "PC: " + HexOf(shown.pc);
  if (std::find(addresses.begin(), addresses.end(), shown.pc) == addresses.end())
    return "Run to Cursor line " + asked + ": the target stopped at " + HexOf(shown.pc) +
           ", no address of what was pointed at";
  if (shown.status != pc) return "Run to Cursor line " + asked + ": the status bar shows '" + shown.status + "'";
  if (line > 0 && shown.arrow != line)
    return "Run to Cursor line " + asked + ": the arrow stands on line " + std::to_string(shown.arrow);
  return {};
}

// Where the example's target (an ARM7) starts after a reset: its reset
// vector, the first word of its address space.
inline constexpr uint32_t kResetAddress = 0;
// Reset CPU: the program counter at the reset address, the status bar
// naming it, and the disassembly window (`pcRow`: the address of its
// row of the program counter where it is shown) showing it there.
inline std::string JudgeReset(uint32_t pc, const std::string& status, std::optional<uint32_t> pcRow) {
  if (pc != kResetAddress)
    return "Reset CPU: the program counter is " + HexOf(pc) + ", not the reset address " + HexOf(kResetAddress);
  if (status != "PC: " + HexOf(kResetAddress)) return "Reset CPU: the status bar shows '" + status + "'";
  if (pcRow && *pcRow != kResetAddress)
    return "Reset CPU: the disassembly window shows the program counter's row " +
           (*pcRow == ~0u ? std::string("nowhere") : "at " + HexOf(*pcRow));
  return {};
}

}  // namespace pm2::test
