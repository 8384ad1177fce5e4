// The run control judged against the walk's own reading of the example's
// sources and the program file's line table (read by gdb in a process of
// the walk's own), never against where the program says it stopped: Go
// with a breakpoint the walk set stops on that breakpoint's line; Step
// into a call stops on the called function's first line with code; Step
// Out stops in the caller right after the call's line (the address the
// call returns to); Step Over stops on the next line with code; Stop
// Running leaves the target standing in the code the running loop runs
// (its own lines, or those of a function it calls, and theirs in turn).
#pragma once

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "walk_target_outcomes.h"

namespace pm2::test {

// The lines of a text, the first at index 0.
inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The lines of a function's definition in a C source: from the line that
// names it (not indented, `name(` on it, not a declaration ending with
// ';' before its body) to the first closing brace at a line's start
// after it, or to its own line where its body closes there.
struct FunctionLines {
  long first = 0, last = 0;
};
inline FunctionLines FunctionIn(const std::string& text, const std::string& name) {
  const std::vector<std::string> lines = TextLines(text);
  FunctionLines f;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (!f.first) {
      const size_t at = l.find(name + "(");
      // (The name before the line's first bracket: the one defined there.)
      const bool word = at != std::string::npos && l.find('(') == at + name.size() &&
                        (at == 0 || !(std::isalnum(static_cast<unsigned char>(l[at - 1])) || l[at - 1] == '_'));
      const size_t open = l.find('{');
      if (word && !std::isspace(static_cast<unsigned char>(l[0])) &&
          (open != std::string::npos || l.find(';') == std::string::npos))
        f.first = long(i) + 1;
      // (A function on one line ends on it.)
      if (f.first && open != std::string::npos && l.rfind('}') != std::string::npos && l.rfind('}') > open)
        return {f.first, f.first};
      continue;
    }
    if (!l.empty() && l[0] == '}') {
      f.last = long(i) + 1;
      return f;
    }
  }
  return {};
}

// The names lines `first`..`last` call: each word followed by '(' that
// is no word of C's own.
inline std::set<std::string> CallsIn(const std::string& text, long first, long last) {
  static const std::set<std::string> own = {"if", "while", "for", "switch", "return", "sizeof"};
  const std::vector<std::string> lines = TextLines(text);
  std::set<std::string> calls;
  for (long n = std::max(first, 1L); n <= last && n <= long(lines.size()); ++n) {
    const std::string& l = lines[size_t(n - 1)];
    for (size_t at = 0; at < l.size();) {
      if (!(std::isalpha(static_cast<unsigned char>(l[at])) || l[at] == '_')) {
        ++at;
        continue;
      }
      size_t end = at;
      while (end < l.size() && (std::isalnum(static_cast<unsigned char>(l[end])) || l[end] == '_')) ++end;
      size_t next = end;
      while (next < l.size() && l[next] == ' ') ++next;
      if (next < l.size() && l[next] == '(' && !own.count(l.substr(at, end - at))) calls.insert(l.substr(at, end - at));
      at = end;
    }
  }
  return calls;
}

// The first line with code after `line`, up to `last` (0 none).
inline uint32_t NextCodeLine(const std::vector<LineRow>& rows, uint32_t line, uint32_t last) {
  uint32_t next = 0;
  for (const LineRow& r : rows)
    if (r.line > line && r.line <= last && (!next || r.line < next)) next = r.line;
  return next;
}

// The address right after the code of line `line`: the first row above
// its last address (where a call that ends the line returns to).
inline std::optional<uint32_t> AddressAfterLine(const std::vector<LineRow>& rows, uint32_t line) {
  std::optional<uint32_t> end;
  for (const LineRow& r : rows)
    if (r.line == line && (!end || r.address > *end)) end = r.address;
  if (!end) return std::nullopt;
  std::optional<uint32_t> after;
  for (const LineRow& r : rows)
    if (r.address > *end && (!after || r.address < *after)) after = r.address;
  return after;
}

// The file and line the program file's line tables (one for each file)
// give an address: the file whose last row at or below it holds a line
// (a row of line 0 ends a run of code).
struct SourcePlace {
  std::string file;
  uint32_t line = 0;
};
inline SourcePlace PlaceOfAddress(const std::map<std::string, std::vector<LineRow>>& tables, uint32_t address) {
  for (const auto& [file, rows] : tables) {
    const LineRow* last = nullptr;
    for (const LineRow& r : rows)
      if (r.address <= address && (!last || r.address >= last->address)) last = &r;
    if (last && last->line != 0) return {file, LineOfAddress(rows, address)};
  }
  return {};
}

// The status bar's text of a program counter, as the walk writes it.
inline std::string PcStatus(uint32_t pc) { return "PC: " + HexOf(pc); }

// The rows of each of `files` in `program`, as ProgramLineRows reads
// them, by one gdb for all of them (each start reads the program file
// again, and the GUI thread waits for it): each answer is a line of its
// own, "^done,lines=[...]" or "^error,..." for a file gdb does not know.
inline std::map<std::string, std::vector<LineRow>> ProgramLineTables(const std::string& program,
                                                                     const std::vector<std::string>& files) {
  std::map<std::string, std::vector<LineRow>> tables;
  QStringList arguments = {"-batch", "-nx", "-iex", "set debuginfod enabled off"};
  for (const std::string& file : files) {
    if (file.find_first_of("\"\\") != std::string::npos) return {};
    arguments << "-ex" << QString::fromStdString("interpreter-exec mi \"-symbol-list-lines \\\"" + file + "\\\"\"");
  }
  if (program.empty()) return {};
  QProcess gdb;
  gdb.setProcessChannelMode(QProcess::SeparateChannels);
  gdb.setStandardInputFile(QProcess::nullDevice());
  gdb.start("/usr/bin/gdb-multiarch", arguments << QString::fromStdString(program));
  if (!gdb.waitForStarted(-1) || !gdb.waitForFinished(-1)) return {};
  size_t n = 0;
  for (const std::string& line : TextLines(gdb.readAllStandardOutput().toStdString()))
    if (n < files.size() && (line.rfind("^done", 0) == 0 || line.rfind("^error", 0) == 0))
      tables[files[n++]] = line.rfind("^done,lines=[", 0) == 0 ? LineRowsOf(line) : std::vector<LineRow>();
  return tables;
}

// Where a stop must be, as the walk worked it out before the command.
struct StopExpected {
  std::string asked;  // the command and what it was given, in a user's words
  std::string file;
  std::vector<uint32_t> addresses;
  uint32_t line = 0;
  // Instead of the addresses: any address these rows give the line (a
  // step into a function stops past its prologue, inside its first line).
  std::vector<LineRow> rows;
};
// Where the program shows the target standing: the driver's program
// counter, the status bar, the editors' arrow ("" none).
struct StopShown {
  uint32_t pc = 0;
  std::string status;
  std::string arrowFile;
  long arrow = 0;
};
inline std::string JudgeStop(const StopExpected& e, const StopShown& s) {
  const std::string where = "line " + std::to_string(e.line) + " of '" + e.file + "'";
  const bool at = e.rows.empty() ? std::find(e.addresses.begin(), e.addresses.end(), s.pc) != e.addresses.end()
                                 : LineOfAddress(e.rows, s.pc) == e.line;
  if (!at)
    return e.asked + ": the target stopped at " + HexOf(s.pc) + ", no address the program file's line table gives " +
           where;
  if (s.status != PcStatus(s.pc)) return e.asked + ": the status bar shows '" + s.status + "'";
  if (s.arrowFile != e.file || s.arrow != long(e.line))
    return e.asked + ": the arrow stands " +
           (s.arrowFile.empty() ? std::string("nowhere")
                                : "on line " + std::to_string(s.arrow) + " of '" + s.arrowFile + "'") +
           ", not on " + where;
  return {};
}

// The lines the running loop runs: its own and those of each function
// it calls, and theirs in turn, in the files the walk read.
struct LoopLines {
  std::string file;
  long first = 0, last = 0;
};
inline std::vector<LoopLines> RunningLoopLines(const std::map<std::string, std::string>& texts,
                                               const LoopLines& loop) {
  std::vector<LoopLines> spans = {loop};
  std::set<std::string> seen;
  for (size_t i = 0; i < spans.size(); ++i) {
    const auto text = texts.find(spans[i].file);
    if (text == texts.end()) continue;
    for (const std::string& name : CallsIn(text->second, spans[i].first, spans[i].last)) {
      if (!seen.insert(name).second) continue;
      for (const auto& [file, source] : texts)
        if (const FunctionLines f = FunctionIn(source, name); f.first) spans.push_back({file, f.first, f.last});
    }
  }
  return spans;
}
// Stop Running: the target stands still, at a place of the running
// loop's lines, the status bar naming it.
inline std::string JudgeStoppedRunning(bool running, const SourcePlace& at, uint32_t pc, const std::string& status,
                                       const std::vector<LoopLines>& spans) {
  if (running) return "Stop Running: the target still runs";
  bool inside = false;
  for (const LoopLines& s : spans)
    inside = inside || (s.file == at.file && long(at.line) >= s.first && long(at.line) <= s.last);
  if (!inside)
    return "Stop Running: the target stands at " + HexOf(pc) +
           (at.file.empty() ? std::string(", in no line of the example's sources")
                            : ", line " + std::to_string(at.line) + " of '" + at.file + "'") +
           ", outside the lines the running loop runs";
  if (status != PcStatus(pc)) return "Stop Running: the status bar shows '" + status + "'";
  return {};
}

}  // namespace pm2::test
