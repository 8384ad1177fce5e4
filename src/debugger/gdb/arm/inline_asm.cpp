#include "debugger/gdb/arm/inline_asm.h"

#include <strings.h>

#include <cstdio>

namespace pm2::gdb {

namespace {

std::string Hex8(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

// A plain number ("0x00000364", "868") is an address whatever the target
// can evaluate: while the program runs gdb evaluates nothing, and the
// dialog's own address text (taken from the program counter) would else
// go to the assembler as an instruction.
bool PlainNumber(const std::string& text, uint64_t* value) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::size_t from = hex ? 2 : 0;
  if (text.size() == from || text.size() - from > 16) return false;
  uint64_t v = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    if (!hex && v > (UINT64_MAX - uint64_t(d)) / 10) return false;
    v = v * (hex ? 16 : 10) + uint64_t(d);
  }
  *value = v;
  return true;
}

}  // namespace

bool InlineAsm::IsCommand(const std::string& line, std::string* argument) {
  const std::size_t b = line.find_first_not_of(" \t");
  if (b == std::string::npos || line.size() - b < 3 || strncasecmp(line.c_str() + b, "asm", 3) != 0) return false;
  const std::size_t rest = b + 3;
  if (rest < line.size() && line[rest] != ' ' && line[rest] != '\t' && line[rest] != '\r' && line[rest] != '\n')
    return false;
  std::string text = line.substr(rest);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  text.erase(0, text.find_first_not_of(" \t"));
  *argument = text;
  return true;
}

int InlineAsm::Refuse(const std::string& why, std::string* out) const {
  if (out) *out = "asm: " + why;
  return 1;
}

void InlineAsm::Set(uint32_t address) {
  const uint64_t stops = m_target.stops ? m_target.stops() : 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_address = address;
  m_known = true;
  m_stopsAt = stops;
}

uint32_t InlineAsm::Address(uint32_t pc) const {
  const uint64_t stops = m_target.stops ? m_target.stops() : 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_known && (!m_target.stops || stops == m_stopsAt) ? m_address : pc;
}

void InlineAsm::Forget() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_known = false;
}

std::string InlineAsm::PlaceFault(uint32_t address, uint32_t size, bool thumb) const {
  const auto data = [](uint32_t at) {
    return Hex8(at) + " holds data (a literal pool, so marked in the program file), not an instruction: "
                      "nothing written; the memory window changes data";
  };
  // Data has no state: an address inside a pool is said to be data, not
  // to be off an ARM word's boundary.
  if (m_target.dataAt && m_target.dataAt(address)) return data(address);
  if (const uint32_t step = thumb ? 2u : 4u; (address & (step - 1)) != 0)
    return Hex8(address) + " is not on a " + std::to_string(step) + "-byte boundary, where " +
           (thumb ? "Thumb" : "ARM") + " code takes its instructions: nothing written";
  for (uint32_t i = 0; i < size; ++i) {
    const uint32_t at = address + i;
    if (m_target.dataAt && m_target.dataAt(at)) return data(at);
    if (m_target.thumbAt && m_target.thumbAt(at) != thumb)
      return Hex8(at) + " holds " + (thumb ? "ARM" : "Thumb") + " code, where " + (thumb ? "a Thumb" : "an ARM") +
             " instruction of " + std::to_string(size) + " bytes from " + Hex8(address) + " would reach: nothing written";
  }
  return {};
}

int InlineAsm::Run(const std::string& argument, uint32_t pc, std::string* why, const std::string& noInstruction) {
  if (why) why->clear();
  if (argument.empty()) return Refuse("an address or an instruction is needed", why);
  uint64_t value = 0;
  std::string unanswered;
  if (PlainNumber(argument, &value) || (m_target.address && m_target.address(argument, &value, &unanswered))) {
    if (value > 0xFFFFFFFFu) return Refuse("'" + argument + "' is no address of the target", why);
    Set(uint32_t(value));
    return 0;
  }
  // A name the target said nothing of would else go to the assembler (and
  // be refused as a bad instruction, or written as a label's instruction).
  if (!unanswered.empty()) return Refuse(unanswered, why);
  if (!noInstruction.empty()) return Refuse(noInstruction, why);
  AsmLine line;
  line.text = argument;
  line.address = Address(pc);
  // gdb gives a Thumb function's address even ("LED_On"): an odd one in
  // Thumb code is halfway into an instruction, and refused.
  line.thumb = m_target.thumbAt && m_target.thumbAt(line.address);
  // Nothing goes to the assembler where no instruction may stand.
  if (std::string fault = PlaceFault(line.address, 1, line.thumb); !fault.empty()) return Refuse(fault, why);
  line.arch = m_target.arch;
  line.symbols = m_target.symbols;
  std::vector<uint8_t> bytes;
  std::string err;
  if (!m_target.assemble || !m_target.assemble(line, &bytes, &err)) return Refuse(err, why);
  if (std::string fault = PlaceFault(line.address, uint32_t(bytes.size()), line.thumb); !fault.empty())
    return Refuse(fault, why);
  if (!m_target.write || !m_target.write(line.address, bytes, &err))
    return Refuse("cannot write " + std::to_string(bytes.size()) + " bytes at " + Hex8(line.address) +
                  (err.empty() ? "" : ": " + err), why);
  Set(line.address + uint32_t(bytes.size()));
  return 0;
}

}  // namespace pm2::gdb
