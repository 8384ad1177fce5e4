// The roads the sweep walks in the state as given, before its context menus
// (whose items hide the bars and change the pages' formats), to judge the
// debugger's commands against what the walk knows of the target
// (walk_debug_outcomes.h): a
// watch row of known value given each radix from its own menu; the
// program counter set on another line and set back; a byte written and
// shown in each format of one byte.
#pragma once

#include <QPointer>

#include "command_walk.h"
#include "walk_code_lines.h"
#include "walk_debug_outcomes.h"
#include "walk_stop_shown.h"

namespace pm2::test {

// A point on the disassembly window's code row of `address`, found by the
// window's own hit test; (-1, -1) where no such row is in sight.
inline QPoint DisassemblyRowPoint(DisassemblyView& view, uint32_t address) {
  for (int y = 0; y < view.height(); ++y)
    if (const int i = view.LineAt(QPoint(20, y));
        i >= 0 && view.Cache().Line(i).kind == kDisasmCode && view.Cache().Line(i).address == address)
      return QPoint(20, y + 2);
  return QPoint(-1, -1);
}

// In a session standing still where an editor shows the arrow: Set Program
// Counter from the editor's menu on the line with code next to the arrow's
// (by the walk's own reading of the program file's line table), then from
// the disassembly window's menu on the row of the address the target stood
// at, which brings it back there; each judged. One step: the target stands
// where it stood when the step ends.
inline std::string CommandWalk::SetTheProgramCounter(const std::string& step) {
  DebugSession& s = m_frame->Debugger()->Session();
  DebugInterface* r = s.Record();
  const ProjectRec* p = m_app->Project();
  if (!s.SessionActive() || s.TargetExecuting() || s.DriverBusy() || !r || !p || !p->curTarget) return {};
  const uint32_t where = r->pc;
  QPointer<EditorView> view;
  long arrow = 0;
  for (EditorDocument* doc : m_frame->Editors().Documents().Documents())
    if (EditorView* v = m_frame->Editors().ViewOf(doc); v && v->Margin().PcLine() != 0)
      view = v, arrow = long(v->Margin().PcLine());
  if (!view) return {};
  const std::string file = FileName(view->Document().Path());
  const std::vector<LineRow> rows = ProgramLineRows(ProgramFileOf(*p, *p->curTarget), file);
  const uint32_t line = AnotherCodeLine(rows, uint32_t(arrow));
  if (Tracing())
    std::fprintf(stderr, "walk: Set Program Counter from line %ld of '%s' (0x%X) to line %u (%zu rows)\n", arrow,
                 file.c_str(), unsigned(where), unsigned(line), rows.size());
  // (An arrow that has not followed the stop yet, or one in another file
  // than the stop's: not the place the walk knows the target at.)
  if (!line || LineOfAddress(rows, where) != uint32_t(arrow)) return {};
  const auto shown = [&] { return PcShown{r->pc, StatusPc(*m_frame), view ? long(view->Margin().PcLine()) : 0L}; };
  const auto standing = [&] { return s.SessionActive() && !s.TargetExecuting() && !s.DriverBusy(); };
  // The editor brought to the front, the line right-clicked.
  if (SECWorksheetWnd* sheet = m_frame->Editors().SheetOf(&view->Document()))
    m_frame->MdiClient()->setActiveSubWindow(sheet);
  QApplication::processEvents();
  const std::string place = "code@#" + std::to_string(line), item = "Set Program Counter";
  m_answers.ChooseInNextMenu(item);
  Menus().OpenMenu(place);
  if (Tracing())
    std::fprintf(stderr, "walk: %s:%s %s (menu shown %d, the editor in front '%s')\n", place.c_str(), item.c_str(),
                 m_answers.chosen ? "chosen" : "not chosen", int(m_answers.MenuShown()),
                 m_frame->Editors().ActivePath().c_str());
  if (!m_answers.chosen || !view || !standing()) return {};
  RanRecord::Line({"item", m_state, place + ":" + item, std::to_string(m_answers.chosen->id), step});
  const std::vector<uint32_t> addresses = AddressesOfLine(rows, line);
  const std::string onLine = "on line " + std::to_string(line) + " of '" + file + "' (the editor's menu)";
  (void)WaitFor([&] { return standing() && JudgePcSet(onLine, addresses, long(line), shown()).empty(); });
  if (Tracing())
    std::fprintf(stderr, "walk: the program counter set %s is 0x%X, the arrow on line %ld\n", onLine.c_str(),
                 unsigned(shown().pc), shown().arrow);
  if (std::string why = JudgePcSet(onLine, addresses, long(line), shown()); !why.empty()) return why;
  // Back at the stop: the disassembly window's row of that address.
  if (!m_frame->Debugger()->Windows().Disassembly()) Execute(32752, step);
  DisassemblyView* code = m_frame->Debugger()->Windows().Disassembly();
  // (The window reads its rows from the driver as they come: a slow gdb
  // answers them later.)
  // The window shows the new program counter; where the row of the
  // address the target stood at is above what it shows, it is scrolled up
  // line by line, as a user scrolls to it.
  QPoint at(-1, -1);
  const auto answered = [&] {
    const DisasmCache& c = code->Cache();
    for (int i = 0; i < std::min(c.Size(), c.Visible()); ++i)
      if (c.Line(i).kind == kDisasmRequest) return false;
    return c.Size() > 0;
  };
  if (code && WaitFor([&] { return code->isVisible() && answered(); })) {
    const DisasmCache& c = code->Cache();
    const bool above = c.Size() > 0 && c.Line(0).kind == kDisasmCode && c.Line(0).address > where;
    code->setFocus();
    for (int n = 0; above && n < 3 * c.Visible() && DisassemblyRowPoint(*code, where).x() < 0 && WaitFor(answered); ++n)
      QTest::keyClick(code, Qt::Key_Up);
    at = DisassemblyRowPoint(*code, where);
  }
  char address[16];
  std::snprintf(address, sizeof address, "0x%X", unsigned(where));
  if (at.x() >= 0) {
    m_answers.ChooseInNextMenu(item);
    RightClickAt(code, at);
    m_answers.AnswerShownMenu();
    if (m_answers.chosen) {
      RanRecord::Line({"item", m_state, "disassembly:" + item, std::to_string(m_answers.chosen->id), step});
      const std::string onRow = "on the disassembly window's row of " + std::string(address);
      // (The arrow the state showed may not have followed its stop yet: the
      // line is the one the line table gives that address.)
      const long back = long(LineOfAddress(rows, where));
      (void)WaitFor([&] { return standing() && JudgePcSet(onRow, {where}, back, shown()).empty(); });
      if (Tracing())
        std::fprintf(stderr, "walk: the program counter set %s is 0x%X, the arrow on line %ld\n", onRow.c_str(),
                     unsigned(shown().pc), shown().arrow);
      return JudgePcSet(onRow, {where}, back, shown());
    }
  }
  // (The row out of sight: the target brought back as a user types it.)
  if (Tracing()) {
    std::fprintf(stderr, "walk: no disassembly row of %s in sight:", address);
    for (int i = 0; code && i < std::min(code->Cache().Size(), code->Cache().Visible()); ++i)
      std::fprintf(stderr, " [%d 0x%X]", int(code->Cache().Line(i).kind), unsigned(code->Cache().Line(i).address));
    std::fprintf(stderr, " (visible %d)\n", code ? int(code->isVisible()) : -1);
  }
  if (!m_frame->Output() || !m_frame->Output()->isVisible()) Execute(35033, step);
  if (m_frame->Output()) m_frame->Output()->SelectPage(COutWin::kCommandPage);
  QApplication::processEvents();
  auto* page = dynamic_cast<CommandWindow*>(m_frame->Debugger()->CommandPage());
  if (!page || !page->Input()->isVisible()) return "no Command page to set the program counter back at";
  page->Input()->setFocus();
  QTest::keyClick(page->Input(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(page->Input(), QString::fromStdString("$=" + std::string(address)));
  QTest::keyClick(page->Input(), Qt::Key_Return);
  const bool back = WaitFor([&] { return standing() && r->pc == where; });
  if (Tracing()) {
    const std::string said = page->Text().toStdString();
    std::fprintf(stderr, "walk: the command page ends:\n%s\n", said.substr(said.size() > 600 ? said.size() - 600 : 0).c_str());
  }
  if (!back)
    return "the program counter typed back as " + std::string(address) + " on the Command page is " +
           std::to_string(r->pc);
  return {};
}

// The items of the memory window's menu a byte is shown by, in the order
// the walk chooses them, each with the format it leaves (the page as the
// state gave it, unsigned bytes in hexadecimal, at the end).
struct ByteFormatItem {
  const char* item;
  bool isSigned, decimal, ascii;
};
inline const std::vector<ByteFormatItem>& ByteFormatItems() {
  static const std::vector<ByteFormatItem> rows = {
      {"Decimal", false, true, false},       {"Signed>Char", true, true, false},
      {"Decimal", true, false, false},       {"Ascii", false, false, true},
      {"Unsigned>Char", false, false, false},
  };
  return rows;
}

// In a session standing still where a memory page shows values (unsigned
// bytes in hexadecimal chosen first): a byte whose signed and unsigned values differ written at
// its first value from its menu (Modify Memory at), then each format of
// one byte chosen from the same menu, the first value judged against that
// byte as the walk writes it in the format; the byte that was there
// written back. One step: the target's memory as it was.
inline std::string CommandWalk::ShowTheWrittenByte(const std::string& step) {
  DebugSession& s = m_frame->Debugger()->Session();
  MemoryPage* page = FirstShown<MemoryPage>();
  if (!s.SessionActive() || s.TargetExecuting() || s.DriverBusy() || !page || !page->Valid() || page->Rows().empty())
    return {};
  const QPointer<MemoryPage> alive(page);
  const auto first = [&](bool ascii) {
    const std::vector<std::string> rows = alive ? alive->Rows() : std::vector<std::string>();
    return rows.empty() ? std::string() : FirstMemoryValue(rows[0], ascii);
  };
  const auto choose = [&](const std::string& item) {
    m_answers.ChooseInNextMenu(item);
    Menus().OpenMenu("memory-value");
    if (m_answers.chosen)
      RanRecord::Line({"item", m_state, "memory-value:" + item, std::to_string(m_answers.chosen->id), step});
    return m_answers.chosen.has_value() && alive;
  };
  // The page shows unsigned bytes in hexadecimal first (the sweep's items
  // may have left another format), as a user sets it.
  if (page->Look().format != kMemUChar && !choose("Unsigned>Char")) return {};
  if (alive && alive->Look().decimal && !choose("Decimal")) return {};
  std::string was;
  (void)WaitFor([&] { return (was = first(false)).size() == 2; });
  char* end = nullptr;
  const unsigned long old = std::strtoul(was.c_str(), &end, 16);
  if (Tracing()) std::fprintf(stderr, "walk: the memory page's first byte is '%s'\n", was.c_str());
  if (was.size() != 2 || *end) return {};
  const auto write = [&](uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", unsigned(byte));
    m_answers.GiveNext(text);
    const bool written = choose("Modify Memory at*");
    m_answers.GiveNext("");
    return written && WaitFor([&] { return first(false) == ByteInFormat(byte, false, false, false); });
  };
  constexpr uint8_t kByte = 0xA5;
  if (!write(kByte)) return "the byte 0xA5 written at the memory page's first value (Modify Memory at) is not shown there: '" +
                            first(false) + "'";
  for (const ByteFormatItem& f : ByteFormatItems()) {
    if (!choose(f.item)) return {};
    const std::string expected = ByteInFormat(kByte, f.isSigned, f.decimal, f.ascii);
    (void)WaitFor([&] { return first(f.ascii) == expected; });
    if (Tracing()) std::fprintf(stderr, "walk: %s shows '%s' for 0xA5\n", f.item, first(f.ascii).c_str());
    if (first(f.ascii) != expected)
      return std::string(f.item) + " chosen on the memory page whose first byte the walk wrote as 0xA5: it shows '" +
             first(f.ascii) + "' (expected '" + expected + "')";
  }
  return write(uint8_t(old)) ? std::string() : "the byte " + was + " written back at the memory page's first value is not shown";
}

// In a session standing still, each watch row whose value the walk knows,
// right-clicked on its page: Hexadecimal Display, then Decimal Display
// (the row as a user leaves it), each judged as it is chosen.
inline bool CommandWalk::DebugCommandsJudged() {
  DebugSession& s = m_frame->Debugger()->Session();
  if (FrameHeld() || !m_frame->isVisible() || !s.SessionActive() || s.TargetExecuting()) return true;
  for (const KnownWatchValue& known : KnownWatchValues())
    for (const char* page : {"watch1@", "watch2@"}) {
      const std::string place = page + std::string(known.expression);
      if (Tracing()) std::fprintf(stderr, "walk: %s is %s\n", place.c_str(), WalkPlaces(m_frame).There(place) ? "there" : "not there");
      if (!WalkPlaces(m_frame).There(place)) continue;
      for (const char* item : {"Hexadecimal Display", "Decimal Display"})
        if (!SweepRun("ctx:" + place + ":" + item)) return false;
    }
  if (s.SessionActive() && !s.TargetExecuting() && ArrowShown(*m_frame) && !SweepRun("set-pc:")) return false;
  if (Tracing()) std::fprintf(stderr, "walk: a memory page %s\n", FirstShown<MemoryPage>() ? "shown" : "not shown");
  if (s.SessionActive() && !s.TargetExecuting() && FirstShown<MemoryPage>() && !SweepRun("memory-formats:"))
    return false;
  return true;
}

}  // namespace pm2::test
