/*
 * Keeps the disassembly lines a view shows in step with a driver. RecordDisasmSource forwards each
 * line call to the record's function pointers. DisasmCache holds Visible()+2 slots of lines with
 * their texts. Every fill runs through FillFrom, which walks Next from one line and pads the slots
 * past the listing's end with end lines. Line scrolling shifts the slots and fetches only the new
 * one. The cursor is a view row or -1, and fills move or forget it. Resize must come first,
 * because the fill and scroll calls do nothing while there are no slots.
 */
#include "debugger/model/disasm_cache.h"

#include <algorithm>
#include <cstring>

namespace pm2 {

namespace {
// An end-of-listing line for slots past the end; Fetch gives it empty text and length 0.
DisasmLine EndLine() {
  DisasmLine l{};
  l.kind = kDisasmEnd;
  return l;
}
}  // namespace

// Without a record or the driver's function, the line becomes an end line so walks stop. Each
// kDbgEvalNotAnsweredYet answer is counted for LinesNotAnsweredYet.
void RecordDisasmSource::Next(DisasmLine& line) {
  DebugInterface* r = Record();
  if (r && r->DbgGetDisasmLine) {
    if (r->DbgGetDisasmLine(&line) == kDbgEvalNotAnsweredYet) ++m_notAnsweredYet;
  } else {
    line.kind = kDisasmEnd;
  }
}
void RecordDisasmSource::Prev(DisasmLine& line) {
  DebugInterface* r = Record();
  if (r && r->DbgPrevDisasmLine) {
    if (r->DbgPrevDisasmLine(&line) == kDbgEvalNotAnsweredYet) ++m_notAnsweredYet;
  } else {
    line.kind = kDisasmEnd;
  }
}
void RecordDisasmSource::Refresh(DisasmLine& line) {
  DebugInterface* r = Record();
  if (r && r->DbgRefreshDisasmLine) r->DbgRefreshDisasmLine(&line);
}
// Empty text when there is no record, no function or no text.
std::string RecordDisasmSource::Text(DisasmLine& line) {
  DebugInterface* r = Record();
  if (!r || !r->DbgDisasmLineText) return {};
  const char* text = reinterpret_cast<const char*>(r->DbgDisasmLineText(&line));
  return text ? std::string(text) : std::string();
}
// Both request words get the same address. A zeroed line given to Next afterwards comes back as
// the first line there.
void RecordDisasmSource::Request(uint32_t address) {
  DebugInterface* r = Record();
  if (!r) return;
  r->disasmRequest[0] = address;
  r->disasmRequest[1] = address;
}

void RecordDisasmSource::Shown(uint32_t address) {
  if (DebugInterface* r = Record()) r->shownAddress = address;
}

// Keeps at least one visible line. Example: visible 20 gives 22 slots; the old first line is put
// back and the lines below it are fetched again. If that line was still a request or end line, the
// slots stay blank until a fill.
void DisasmCache::Resize(int visible) {
  visible = std::max(1, visible);
  if (visible == m_visible) return;
  const DisasmLine first = m_lines.empty() ? DisasmLine{} : m_lines[0];
  m_visible = visible;
  m_lines.assign(size_t(visible + 2), DisasmLine{});
  m_texts.assign(size_t(visible + 2), std::string());
  m_lines[0] = first;
  m_cursor = -1;
  if (first.kind == kDisasmRequest || first.kind == kDisasmEnd) return;  // nothing shown yet
  FillFrom(first);
}

// Slots past the end keep no text. Other slots get their states refreshed before the text is read,
// and length is the text's size after truncation (a 300-character text keeps 256).
void DisasmCache::Fetch(int slot, const DisasmLine& line) {
  DisasmLine& l = m_lines[size_t(slot)];
  l = line;
  if (Ends(l)) {
    m_texts[size_t(slot)].clear();
    l.length = 0;
    return;
  }
  m_source.Refresh(l);
  std::string text = m_source.Text(l);
  if (text.size() > kMaxText) text.resize(kMaxText);
  l.length = uint16_t(text.size());
  m_texts[size_t(slot)] = std::move(text);
}

// Fills every slot from record downward, calling Next after each fetch. The first line that ends
// the listing keeps its slot, and every slot after it becomes an end line.
void DisasmCache::FillFrom(DisasmLine record) {
  for (int i = 0; i < Size(); ++i) {
    Fetch(i, record);
    if (Ends(record)) {
      // The rest of the cache is past the end.
      for (int k = i + 1; k < Size(); ++k) Fetch(k, EndLine());
      return;
    }
    m_source.Next(record);
  }
}

// Searches only lines above the last slot, stopping at the listing's end. A line marked
// kDisasmAsked at the address means the view already shows it: the view is refetched from its own
// first line, and the cursor, if shown, moves to that row.
void DisasmCache::Refill(uint32_t address) {
  if (m_lines.empty()) return;
  m_source.Shown(address);
  // Already in view: the view stays.
  for (int i = 0; i + 1 < Size(); ++i) {
    DisasmLine& l = m_lines[size_t(i)];
    if (Ends(l)) break;
    m_source.Refresh(l);
    if (l.state & kDisasmAsked && l.address == address) {
      int keep = m_cursor;
      FillFrom(m_lines[0]);
      m_cursor = keep >= 0 ? i : -1;
      return;
    }
  }
  // Not in view: the address is asked for anew, and a shown cursor goes to the first visible line
  // the driver marks as asked.
  m_source.Request(address);
  DisasmLine request{};
  request.address = address;
  m_source.Next(request);
  FillFrom(request);
  for (int i = 0; i < m_visible; ++i)
    if (m_lines[size_t(i)].state & kDisasmAsked) {
      if (m_cursor >= 0) m_cursor = i;
      break;
    }
}

// Steps back at most n lines. At the listing's start the last good line is kept, and a request
// line is turned back into the first line at the request. A shown cursor goes to row steps, the
// number of lines actually stepped back.
void DisasmCache::FillBackFrom(DisasmLine record, int n) {
  if (m_lines.empty()) return;
  int steps = 0;
  for (; steps < n; ++steps) {
    DisasmLine before = record;
    m_source.Prev(record);
    if (record.kind == kDisasmEnd) {
      record = before;
      break;
    }
    if (record.kind == kDisasmRequest) {
      m_source.Next(record);
      break;
    }
  }
  if (m_cursor >= 0) m_cursor = steps;
  FillFrom(record);
}

void DisasmCache::ScrollToAddress(uint32_t address) {
  if (m_lines.empty()) return;
  m_source.Request(address);
  DisasmLine request{};
  request.address = address;
  m_source.Next(request);
  // The start address goes to the top; any other address goes visible/3 lines down, e.g. row 7 of
  // a 21-line view when enough lines lie above it.
  FillBackFrom(request, address == m_start ? 0 : m_visible / 3);
}

int DisasmCache::PcLine() const {
  for (int i = 0; i < std::min(Size(), m_visible); ++i)
    if (m_lines[size_t(i)].state & kDisasmPc) return i;
  return -1;
}

void DisasmCache::UpdateLineStates() {
  for (int i = 0; i < Size(); ++i)
    if (!Ends(m_lines[size_t(i)])) m_source.Refresh(m_lines[size_t(i)]);
}

// States are refreshed first so the PC mark is current. A PC already on a visible row at pc only
// nudges the view; otherwise the cursor is forgotten and the PC is placed a third of the way down.
void DisasmCache::GotoAddress(uint32_t pc) {
  if (m_lines.empty()) return;
  UpdateLineStates();
  int at = PcLine();
  if (at >= 0 && m_lines[size_t(at)].address == pc) {
    // Keep the PC in the upper part of a large view: lines come in below.
    while (m_visible > 8 && at * 23 > m_visible * 20) {
      DisasmLine next = m_lines.back();
      m_source.Next(next);
      if (Ends(m_lines.back()) || next.kind == kDisasmEnd) break;
      m_lines.erase(m_lines.begin());
      m_texts.erase(m_texts.begin());
      m_lines.emplace_back();
      m_texts.emplace_back();
      Fetch(Size() - 1, next);
      --at;
    }
    // LineDown is called once for a PC on the last visible row. It scrolls the view unless it can
    // move a shown cursor instead.
    if (m_visible > 3 && at == m_visible - 1) LineDown();
    UpdateLineStates();
    return;
  }
  m_cursor = -1;
  ScrollToAddress(pc);
}

// A shown cursor below the top moves first. Otherwise the line before the first slot is fetched in
// front and the last slot dropped; this is refused at the listing's start.
bool DisasmCache::LineUp() {
  if (m_lines.empty()) return false;
  if (m_cursor > 0) {
    --m_cursor;
    return true;
  }
  DisasmLine first = m_lines[0];
  m_source.Prev(first);
  if (Ends(first)) return false;
  m_lines.pop_back();
  m_texts.pop_back();
  m_lines.insert(m_lines.begin(), DisasmLine{});
  m_texts.insert(m_texts.begin(), std::string());
  Fetch(0, first);
  return true;
}

bool DisasmCache::LineDown() {
  if (m_lines.empty()) return false;
  // A shown cursor moves down as far as row visible-2; beyond that the view scrolls.
  if (m_cursor >= 0 && m_cursor < m_visible - 2) {
    ++m_cursor;
    return true;
  }
  DisasmLine last = m_lines.back();
  // Views of three lines or more refuse once the second slot ends, so the first row stays a
  // listing line. Smaller views refuse as soon as no line follows.
  if (m_visible >= 3) {
    if (Ends(m_lines[1])) return false;
  }
  if (Ends(last)) {
    if (m_visible < 3) return false;
  } else {
    m_source.Next(last);
    if (m_visible < 3 && last.kind == kDisasmEnd) return false;
  }
  m_lines.erase(m_lines.begin());
  m_texts.erase(m_texts.begin());
  m_lines.emplace_back();
  m_texts.emplace_back();
  // The new last slot becomes an end line when the slot above it ends, so no listing line ever
  // follows end padding.
  Fetch(Size() - 1, Ends(m_lines[size_t(Size() - 2)]) ? EndLine() : last);
  return true;
}

// Small views scroll one line. Otherwise the last visible row becomes row 0, e.g. row 19 of a
// 20-line view. Refused when that row or row 1 ends, or nothing follows it.
bool DisasmCache::PageDown() {
  if (m_lines.empty()) return false;
  if (m_visible < 3) return LineDown();
  DisasmLine from = m_lines[size_t(m_visible - 1)];
  if (Ends(from)) return false;
  if (Ends(m_lines[1])) return false;
  m_source.Next(from);
  if (Ends(from)) return false;
  // The old last line becomes the first.
  FillFrom(m_lines[size_t(m_visible - 1)]);
  return true;
}

// Steps back up to visible-1 lines so the old first line lands on the last visible row. Fewer
// steps happen at the listing's start, and none refuses. The cursor keeps its row.
bool DisasmCache::PageUp() {
  if (m_lines.empty()) return false;
  DisasmLine record = m_lines[0];
  int steps = 0;
  for (int i = 0; i < m_visible - 1; ++i) {
    DisasmLine before = record;
    m_source.Prev(record);
    if (Ends(record)) {
      record = before;
      break;
    }
    ++steps;
  }
  if (steps == 0) return false;
  const int cursor = m_cursor;
  FillFrom(record);
  m_cursor = cursor;
  return true;
}

bool DisasmCache::ScrollToCodeAddress(uint32_t address) {
  const uint64_t notAnsweredBefore = m_source.LinesNotAnsweredYet();
  m_codeNotAnsweredYet = false;
  const bool shown = WalkToCodeAddress(address);
  // Set only when the walk failed while the driver answered some line late during it.
  m_codeNotAnsweredYet = !shown && m_source.LinesNotAnsweredYet() != notAnsweredBefore;
  return shown;
}

bool DisasmCache::WalkToCodeAddress(uint32_t address) {
  if (m_lines.empty()) return false;
  // Compared within the family's code addresses (sums in 64 bits: ARM's
  // reach the top of the 4 GB space).
  const uint64_t low = address & m_mask, start = m_start & m_mask;
  auto code = [this](const DisasmLine& l) { return uint64_t(l.address & m_mask); };
  // An address at or before the start shows the start, with the address's bits above the mask.
  // Example: mask 0xFFFFFF, start 0x1000 and address 0x01000800 give Refill(0x01001000).
  if (low <= start) {
    Refill((m_start & m_mask) | (address & ~m_mask));
    return true;
  }
  DisasmLine walk = m_lines[0];
  // An address further below the view than the walk back covers is asked
  // for near it: walking the listing there line by line may take a million
  // lines.
  const bool farBelow = !Ends(walk) && code(walk) + 256 < low;
  if (Ends(walk) || farBelow) {
    m_source.Request(address > 256 ? address - 256 : m_start);
    walk = DisasmLine{};
    m_source.Next(walk);
  } else if (code(walk) <= low) {
    // Steps back until the walk lies more than 256 below the address, or reaches the start or the
    // listing's first line. This way the forward walk begins below the line that holds the
    // address.
    for (int guard = 0; guard < 100000 && code(walk) + 256 >= low; ++guard) {
      DisasmLine before = walk;
      m_source.Prev(walk);
      if (Ends(walk) || code(walk) <= start) {
        if (Ends(walk)) walk = before;
        break;
      }
    }
  } else {
    // The first line lies past the address: the walk starts 256 below the address, or at the start
    // when less than 256 lies between them.
    const uint32_t from = low >= start + 256 ? address - 256 : m_start;
    m_source.Request(from);
    walk = DisasmLine{};
    m_source.Next(walk);
  }
  if (Ends(walk)) return false;
  // Walks forward to the last line whose code address is not past the target. A request or end
  // line stops the walk, and addresses going backwards give false.
  for (int guard = 0; guard < 1000000; ++guard) {
    DisasmLine next = walk;
    const uint64_t notAnswered = m_source.LinesNotAnsweredYet();
    m_source.Next(next);
    // A listing that ends before the address because the driver has not
    // read the rest yet has not been walked to it: the line below is not
    // the address's.
    if (next.kind == kDisasmEnd && code(walk) < low && m_source.LinesNotAnsweredYet() != notAnswered) return false;
    if (next.kind == kDisasmEnd || (next.kind == kDisasmRequest)) break;
    if (next.address < walk.address) return false;
    if (code(next) > low) break;
    walk = next;
  }
  // A walk that started past the address found no line for it.
  if (code(walk) > low) return false;
  m_source.Shown(walk.address);
  FillFrom(walk);
  return true;
}

bool DisasmCache::ShowTraceRecords() {
  if (m_lines.empty()) return false;
  // A request for the history's end, stepped back to its last entry.
  DisasmLine last{};
  last.kind = kDisasmTrace1;
  last.item = 0;
  m_source.Prev(last);
  if (!IsTrace(last)) return false;
  m_cursor = -1;
  FillBackFrom(last, m_visible / 3);
  UpdateLineStates();
  return true;
}

// Walks the history from the first visible line by the lines' index field, forward or back, until
// a line carries index. A walk that leaves the history short of index gives false; one that steps
// over index stops at the first line beyond it.
bool DisasmCache::GotoHistoryIndex(uint32_t index) {
  if (m_lines.empty() || !IsTrace(m_lines[0])) return false;
  DisasmLine walk = m_lines[0];
  const bool forward = walk.line < index;
  for (int guard = 0; guard < 1000000 && walk.line != index; ++guard) {
    DisasmLine next = walk;
    if (forward)
      m_source.Next(next);
    else
      m_source.Prev(next);
    if (!IsTrace(next)) break;
    walk = next;
  }
  if (walk.line != index && (forward ? walk.line < index : walk.line > index)) return false;
  // An entry's source line stands before its instruction.
  for (DisasmLine before = walk; walk.line == index;) {
    m_source.Prev(before);
    if (!IsTrace(before) || before.line != index) break;
    walk = before;
  }
  FillFrom(walk);
  return true;
}

// Example: a and b are two lines of one address, a first. Walking forward from a meets b, giving
// -1. Leaving the address or the listing first, or going 64 lines without meeting b, counts a as
// later and gives 1.
int DisasmCache::CompareRecords(const DisasmLine& a, const DisasmLine& b) {
  const bool traceA = IsTrace(a), traceB = IsTrace(b);
  if (traceA != traceB) return traceA ? -1 : 1;
  const bool same = a.kind == b.kind && a.address == b.address && a.item == b.item && a.line == b.line;
  if (same) return 0;
  if (traceA) {
    if (a.item != b.item) return a.item < b.item ? -1 : 1;
  } else if (a.address != b.address) {
    return a.address < b.address ? -1 : 1;
  }
  // One entry or one address: walk forward from a while it stays.
  DisasmLine walk = a;
  for (int guard = 0; guard < 64; ++guard) {
    m_source.Next(walk);
    if (Ends(walk) || (traceA ? walk.item != a.item : walk.address != a.address)) return 1;
    if (walk.kind == b.kind && walk.line == b.line && walk.item == b.item) return -1;
  }
  return 1;
}

}  // namespace pm2
