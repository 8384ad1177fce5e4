// The debugger's commands judged against what the walk knows of the target
// itself, never against what a window showed before: a watch row whose
// value the walk knows from the source it wrote, right-clicked by its
// expression, shown in the radix chosen as the walk writes that number;
// the program counter set on a line, or on a row of the disassembly,
// against the program file's line table as the walk reads it and the
// address of the row it pointed at; a byte the walk wrote, shown in each
// format of one byte of the memory window.
#pragma once

#include <QApplication>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "debugger/session/debug_session.h"
#include "debugger/windows/debug_bar_window.h"
#include "debugger/windows/watch_window.h"
#include "shell/frame/frame_fixture.h"
#include "walk_menus.h"

namespace pm2::test {

// The watch rows whose values the walk knows: the records main it writes
// (command_walk_test.cpp) gives `sample.name` the text "walk" and never
// writes it again, so its second letter is 'a' at every stop.
struct KnownWatchValue {
  const char* expression;
  unsigned long long value;
};
inline const std::vector<KnownWatchValue>& KnownWatchValues() {
  static const std::vector<KnownWatchValue> rows = {{"sample.name[1]", 'a'}};
  return rows;
}
inline const KnownWatchValue* KnownValueOf(const std::string& expression) {
  for (const KnownWatchValue& k : KnownWatchValues())
    if (expression == k.expression) return &k;
  return nullptr;
}

// The first word of a watch value as the walk writes `value` in `radix`:
// "0x" and its hexadecimal digits, or its decimal digits.
inline std::string RadixWord(unsigned long long value, int radix) {
  char text[32];
  std::snprintf(text, sizeof text, radix == 16 ? "0x%llx" : "%llu", value);
  return text;
}
// A row of known value `value` after Hexadecimal (`radix` 16) or Decimal
// Display (10) was chosen on it: its value's first word is that number in
// that radix (hexadecimal digits of either case).
inline std::string JudgeKnownRadix(const std::string& row, unsigned long long value, int radix,
                                   const std::string& shown) {
  const std::string expected = RadixWord(value, radix), word = shown.substr(0, shown.find(' '));
  bool same = word.size() == expected.size();
  for (size_t i = 0; same && i < word.size(); ++i)
    same = std::tolower(static_cast<unsigned char>(word[i])) == expected[i];
  if (same) return {};
  return std::string(radix == 16 ? "Hexadecimal" : "Decimal") + " Display chosen on the watch row '" + row +
         "', whose value the walk knows is " + std::to_string(value) + ": the row shows '" + shown + "' (expected '" +
         expected + "')";
}

// The radix an item of a watch window's menu chooses (0: another item).
inline int RadixItem(std::string item) {
  item.erase(std::remove(item.begin(), item.end(), '&'), item.end());
  return item == "Hexadecimal Display" ? 16 : item == "Decimal Display" ? 10 : 0;
}

// The place "watch<n>@<expression>" right-clicked and `item` chosen there,
// in a session standing still, where the walk knows the row's value: the
// row read again shows it in the radix chosen (awaited: a slow gdb answers
// the window's read later, and the window reads again then).
inline std::string KnownRadixJudged(const std::string& place, const std::string& item, DebugSession& session) {
  const size_t at = place.find('@');
  const int radix = RadixItem(item);
  const KnownWatchValue* known = at == std::string::npos ? nullptr : KnownValueOf(place.substr(at + 1));
  const int page = place.rfind("watch1@", 0) == 0 ? 1 : place.rfind("watch2@", 0) == 0 ? 2 : 0;
  if (!radix || !known || !page || !session.SessionActive() || session.TargetExecuting()) return {};
  const auto shown = [&]() -> const WatchItem* {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* bar = dynamic_cast<DebugBarWindow*>(w))
        for (const auto& row : bar->Watch(page)->Model().Rows())
          if (row->expression == known->expression && !row->placeholder) return row.get();
    return nullptr;
  };
  (void)WaitFor([&] {
    const WatchItem* row = shown();
    return !row || JudgeKnownRadix(row->expression, known->value, radix, row->value).empty();
  });
  const WatchItem* row = shown();
  if (WalkTracing()) std::fprintf(stderr, "walk: %s shows '%s'\n", place.c_str(), row ? row->value.c_str() : "no row");
  return row ? JudgeKnownRadix(row->expression, known->value, radix, row->value) : std::string();
}

// A row of a program file's line table: an address and its source line.
struct LineRow {
  uint32_t address = 0;
  uint32_t line = 0;
};
// The rows of gdb's answer to "-symbol-list-lines" ({pc="0x...",line="n"}).
inline std::vector<LineRow> LineRowsOf(const std::string& answer) {
  std::vector<LineRow> rows;
  const std::string pcKey = "pc=\"", lineKey = "line=\"";
  for (size_t at = answer.find(pcKey); at != std::string::npos; at = answer.find(pcKey, at)) {
    at += pcKey.size();
    const size_t line = answer.find(lineKey, at);
    if (line == std::string::npos) break;
    rows.push_back({uint32_t(std::strtoul(answer.c_str() + at, nullptr, 16)),
                    uint32_t(std::strtoul(answer.c_str() + line + lineKey.size(), nullptr, 10))});
  }
  return rows;
}
// The rows of `file` in `program`, read by gdb in a process of the walk's
// own (the program under test is not asked); none where gdb could not.
inline std::vector<LineRow> ProgramLineRows(const std::string& program, const std::string& file) {
  if (program.empty() || file.find_first_of("\"\\") != std::string::npos) return {};
  QProcess gdb;
  gdb.setProcessChannelMode(QProcess::SeparateChannels);
  gdb.setStandardInputFile(QProcess::nullDevice());
  gdb.start("/usr/bin/gdb-multiarch",
            {"-batch", "-nx", "-iex", "set debuginfod enabled off", "-ex",
             QString::fromStdString("interpreter-exec mi \"-symbol-list-lines \\\"" + file + "\\\"\""),
             QString::fromStdString(program)});
  if (!gdb.waitForStarted(-1) || !gdb.waitForFinished(-1)) return {};
  const std::string answer = gdb.readAllStandardOutput().toStdString();
  const size_t done = answer.find("^done,lines=[");
  return done == std::string::npos ? std::vector<LineRow>() : LineRowsOf(answer.substr(done));
}
// The addresses the rows give line `line`.
inline std::vector<uint32_t> AddressesOfLine(const std::vector<LineRow>& rows, uint32_t line) {
  std::vector<uint32_t> out;
  for (const LineRow& r : rows)
    if (r.line == line) out.push_back(r.address);
  return out;
}
// The line the rows give an address: the last row at it or below it (0
// none).
inline uint32_t LineOfAddress(const std::vector<LineRow>& rows, uint32_t address) {
  uint32_t at = 0, line = 0;
  for (const LineRow& r : rows)
    if (r.address <= address && (line == 0 || r.address >= at)) at = r.address, line = r.line;
  return line;
}
// The line with code nearest below `line` (else above), 0 none.
inline uint32_t AnotherCodeLine(const std::vector<LineRow>& rows, uint32_t line) {
  uint32_t below = 0, above = 0;
  for (const LineRow& r : rows) {
    if (r.line > line && (!below || r.line < below)) below = r.line;
    if (r.line != 0 && r.line < line && r.line > above) above = r.line;
  }
  return below ? below : above;
}

// Where the program shows a stopped target standing after Set Program
// Counter: the driver's program counter, the status bar's text, the line
// of the editor's arrow in the file the walk pointed into (0 none).
struct PcShown {
  uint32_t pc = 0;
  std::string status;
  long arrow = 0;
};
// Set Program Counter given for `asked` (what the user pointed at), whose
// addresses are `addresses` (a line's, by the line table; a row's own
// one), on line `line` of the file (0: not known): the program counter is
// one of them, the status bar names it, and the arrow stands on the line.
inline std::string JudgePcSet(const std::string& asked, const std::vector<uint32_t>& addresses, long line,
                              const PcShown& shown) {
  char pc[32];
  std::snprintf(pc, sizeof pc, "PC: 0x%08X", unsigned(shown.pc));
  if (std::find(addresses.begin(), addresses.end(), shown.pc) == addresses.end())
    return "Set Program Counter " + asked + ": the program counter is " + std::string(pc + 4) +
           ", no address of what was pointed at";
  if (shown.status != pc) return "Set Program Counter " + asked + ": the status bar shows '" + shown.status + "'";
  if (line > 0 && shown.arrow != line)
    return "Set Program Counter " + asked + ": the arrow stands on line " + std::to_string(shown.arrow);
  return {};
}

// A byte the walk wrote into the target, as the memory window writes it
// in a format of one byte: hexadecimal digits in capitals, decimal ones
// three wide, a signed value's sign (or a blank) before its magnitude; in
// Ascii the letter, a dot for one outside the printable ones.
inline std::string ByteInFormat(uint8_t byte, bool isSigned, bool decimal, bool ascii) {
  if (ascii) return std::string(1, byte >= 0x20 && byte < 0x7F ? char(byte) : '.');
  const bool negative = isSigned && byte >= 0x80;
  const unsigned magnitude = negative ? 0x100u - byte : byte;
  char text[8];
  std::snprintf(text, sizeof text, decimal ? "%03u" : "%02X", magnitude);
  return isSigned ? (negative ? "-" : " ") + std::string(text) : std::string(text);
}
// The first value of a memory page's first row ("<address>: <values>"):
// a word up to its blank (a sign's blank kept before it), or one letter
// in Ascii.
inline std::string FirstMemoryValue(const std::string& row, bool ascii) {
  const size_t values = row.find(": ");
  if (values == std::string::npos || values + 2 >= row.size()) return {};
  const std::string rest = row.substr(values + 2);
  if (ascii) return rest.substr(0, 1);
  const size_t end = rest.find(' ', rest[0] == ' ' ? 1 : 0);
  return rest.substr(0, end);
}

}  // namespace pm2::test
