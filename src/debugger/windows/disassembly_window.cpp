/*
 * Shows a scrolling disassembly listing for the debugger record the host hands over. A
 * RecordDisasmSource reads lines through that record, and a DisasmCache keeps the lines in view
 * plus the cursor. Painting, scroll bars, keys, mouse, wheel and menu commands all move the cache
 * first, then call SetThumb and UpdateLines to resync the thumb and repaint. SyncTrace switches
 * the vertical bar between address positions and history indexes as history lines come and go.
 * m_sentTo and m_codeAsked hold a navigation the driver has not answered yet; a later
 * ScrollToAddressAndSelect with mode 2 finishes it, and any user scroll drops it.
 */
#include "debugger/windows/disassembly_window.h"

#include <QPointer>

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QGlyphRun>
#include <QIcon>
#include <QPixmap>
#include <QRawFont>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "driver_abi/debug_records.h"
#include "debugger/driver_shared/command_arguments.h"
#include "debugger/model/disasm_find.h"
#include "debugger/model/disasm_range.h"
#include "toolkit/controls/value_tip.h"
#include "toolkit/controls/window_font_qt.h"
#include "toolkit/controls/qt_bridge.h"

namespace pm2 {

namespace {

// Gutter fills of a code line by its marker bits 0x0C.
const QColor kGutterFill[4] = {QColor(192, 192, 192), QColor(255, 128, 0), QColor(0, 255, 255), QColor(0, 128, 0)};

// Horizontal scroll range in character columns; PaintLine shifts text left by the bar's value
// times the character width.
constexpr int kHorzMax = 2500;
// The last display mode's command: the address ranges follow it on the menu.
constexpr int kCmdAssemblyMode = 35003;
// A drag beyond the first or last line scrolls a line at each tick.
constexpr int kDragTickMs = 200;

// Text and background of a line kind: entries of the window's colours.
struct KindLook {
  uint16_t kind;
  int text;
  int back;
  // True only for the fallback in LookOf, so only kinds missing from kKinds get gutter marks and
  // breakpoint queries in PaintLine.
  bool code;
};
// Source, other and the three trace kinds use the colours listed here; any other kind is drawn as
// code.
const KindLook kKinds[] = {{kDisasmSource, kDisSourceText, kDisBack, false},
                           {kDisasmOther, kDisSourceText, kDisBack, false},
                           {kDisasmTrace1, kDisCodeText, kDisTraceBack, false},
                           {kDisasmTrace2, kDisCodeText, kDisTraceBack, false},
                           {kDisasmTrace3, kDisSourceText, kDisTraceBack, false}};

// Linear search of the short table; a kind not listed (such as kDisasmCode) gets code text on the
// plain background with code set.
KindLook LookOf(uint16_t kind) {
  for (const KindLook& k : kKinds)
    if (k.kind == kind) return k;
  return {kind, kDisCodeText, kDisBack, true};
}

}  // namespace

// The icon is drawn once, on the first call, into a function-local static; every later call
// returns that same QIcon.
const QIcon& DisassemblyWindowIcon() {
  static const QIcon icon = [] {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // A sheet with four lines of code, the third marked by the yellow arrow.
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(3, 0, 12, 15);
    for (int row = 0; row < 4; ++row) {
      p.setPen(row % 2 ? QColor(128, 0, 0) : QColor(0, 0, 128));
      p.drawLine(6, 3 + row * 3, row % 2 ? 11 : 13, 3 + row * 3);
    }
    // Seven points outline an arrow pointing right, its tip at (6, 9), across the sheet's left
    // edge.
    const QPoint arrow[] = {{0, 7}, {3, 7}, {3, 5}, {6, 9}, {3, 13}, {3, 11}, {0, 11}};
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 0));
    p.drawPolygon(arrow, 7);
    return QIcon(pm);
  }();
  return icon;
}

// Member order matters: the source must exist before the cache is built on it, and the cache must
// exist before ApplyRange reads its visible count.
DisassemblyView::DisassemblyView(const DisassemblyHost& host, QWidget* parent)
    : QWidget(parent),
      m_host(host),
      m_source(std::make_unique<RecordDisasmSource>(host.record)),
      m_vbar(new QScrollBar(Qt::Vertical, this)),
      m_hbar(new QScrollBar(Qt::Horizontal, this)),
      m_dragTimer(new QTimer(this)) {
  // Bookmarks are the host's list when it gives one, else a list the view owns; all bookmark code
  // goes through this pointer.
  m_bookmarks = host.bookmarks ? host.bookmarks : &m_ownBookmarks;
  setObjectName("DisassemblyView");
  setFocusPolicy(Qt::StrongFocus);
  // The font is set before the ValueTip is made, since the tip takes the window's font.
  SetListingFont(WindowFixedFont());
  const WindowFonts defaults;
  for (std::size_t i = 0; i < m_colours.size(); ++i) m_colours[i] = ColourOfRecord(defaults.disassemblyColours[i]);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without a record the listing starts at 0 and family 3 is used, matching Family().
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  // The first code address of the family.
  m_start = r ? DisasmStartAddress(r->family, r->version, r->pc) : 0;
  m_cache = std::make_unique<DisasmCache>(*m_source, m_start, DisasmCodeMask(r ? r->family : 3));
  m_tip = new ValueTip(this, font());
  m_range = r ? DisasmRangeIndex(r->windowFlags) : 0;
  ApplyRange();
  m_hbar->setRange(0, kHorzMax);
  // Single-shot: DragTick restarts the timer itself only while the pointer stays at an edge, so
  // the drag stops scrolling once it leaves the edge band.
  m_dragTimer->setSingleShot(true);
  m_dragTimer->setInterval(kDragTickMs);
  connect(m_dragTimer, &QTimer::timeout, this, [this] { DragTick(); });
  // Only single and page steps move the cache here; thumb drags go through sliderMoved and
  // sliderReleased, and other actions return untouched.
  connect(m_vbar, &QScrollBar::actionTriggered, this, [this](int action) {
    bool ok = true;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: ok = m_cache->LineDown(); break;
      case QAbstractSlider::SliderSingleStepSub: ok = m_cache->LineUp(); break;
      case QAbstractSlider::SliderPageStepAdd: ok = m_cache->PageDown(); break;
      case QAbstractSlider::SliderPageStepSub: ok = m_cache->PageUp(); break;
      default: return;
    }
    // A refused step still resyncs the thumb and repaints, so the bar snaps back to where the
    // listing really is.
    if (!ok) Beep();
    m_pcFollow = false;
    SetThumb();
    UpdateLines();
  });
  // While the thumb is dragged nothing scrolls: the tip only shows the address the release would
  // go to.
  connect(m_vbar, &QScrollBar::sliderMoved, this, [this](int pos) {
    DebugInterface* rec = m_host.record ? m_host.record() : nullptr;
    char buf[80] = {};
    if (m_trace) return;  // a history index, not an address
    const uint32_t first = m_cache->Size() ? m_cache->Line(0).address : m_start;
    // The thumb position is mapped back to an address relative to the first line shown.
    const uint32_t address = DisasmThumbAddress(Family(), 0, first, uint32_t(pos));
    // The driver formats the address when it can; otherwise it shows as eight hex digits, e.g.
    // 0x00001234.
    if (rec && rec->DbgFormatAddress)
      rec->DbgFormatAddress(0, address, 0, buf);
    else
      std::snprintf(buf, sizeof buf, "0x%08X", address);
    m_tip->ShowText(QString("Addr=") + buf);
  });
  connect(m_vbar, &QScrollBar::sliderReleased, this, [this] { OnThumbReleased(); });
  // The horizontal position only shifts where PaintLine draws text, so a repaint is enough.
  connect(m_hbar, &QScrollBar::valueChanged, this, [this] { update(); });
}

DisassemblyView::~DisassemblyView() = default;

// Taken by value so the style changes stay local; BuildGlyphs must run after setFont because it
// reads font().
void DisassemblyView::SetListingFont(QFont font) {
  // Listing text needs no shaping: plain glyphs a character each draw faster.
  font.setStyleStrategy(QFont::PreferNoShaping);
  font.setKerning(false);
  setFont(font);
  BuildGlyphs();
}

// Colours always apply; the font-dependent rebuild happens only when the font really changed.
void DisassemblyView::ApplySettings(const WindowFonts& settings) {
  for (std::size_t i = 0; i < m_colours.size(); ++i) m_colours[i] = ColourOfRecord(settings.disassemblyColours[i]);
  const QFont font = FontOfEntry(settings.disassembly, WindowFixedFont());
  if (font != this->font()) {
    SetListingFont(font);
    // The tip shows its text in the window's font: made again with it.
    delete m_tip;
    m_tip = new ValueTip(this, this->font());
    Relayout();
  }
  update();
}

// Fills m_glyphs with the glyph index of each printable ASCII character 32..126 (95 entries) for
// DrawText's fast path. If the raw font is invalid, a character is unmapped or the advances
// differ, m_glyphs stays empty and DrawText falls back to QPainter::drawText.
void DisassemblyView::BuildGlyphs() {
  m_glyphs.clear();
  m_raw = std::make_unique<QRawFont>(QRawFont::fromFont(font()));
  if (!m_raw->isValid()) return;
  QString ascii;
  for (char c = 32; c < 127; ++c) ascii += QChar(c);
  const QList<quint32> glyphs = m_raw->glyphIndexesForString(ascii);
  if (glyphs.size() != ascii.size()) return;
  const QList<QPointF> advances = m_raw->advancesForGlyphIndexes(glyphs);
  for (const QPointF& a : advances)
    if (a.x() != advances[0].x() || glyphs[advances.indexOf(a)] == 0) return;  // not fixed-pitch, or a missing glyph
  // One advance serves every column, since all advances were checked equal.
  m_advance = advances[0].x();
  m_glyphs.assign(glyphs.begin(), glyphs.end());
}

// Fast path: column i is drawn at x + i * advance, so with advance 7 and x = 20 the 'r' of "mov
// r1" (index 4) lands at 48. Any character outside 32..126, or no glyph table, sends the whole
// string to drawText, decoded as local 8-bit text.
void DisassemblyView::DrawText(QPainter& p, int x, int baseline, const std::string& text) {
  bool ascii = !m_glyphs.empty();
  for (char c : text) ascii &= c >= 32 && c < 127;
  if (!ascii) {
    p.drawText(x, baseline, QString::fromLocal8Bit(text.c_str()));
    return;
  }
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(qsizetype(text.size()));
  positions.reserve(qsizetype(text.size()));
  for (size_t i = 0; i < text.size(); ++i) {
    // Spaces add no glyph but still take their column, because positions come from the index i.
    if (text[i] == ' ') continue;
    glyphs.push_back(m_glyphs[size_t(text[i] - 32)]);
    positions.push_back(QPointF(x + qreal(i) * m_advance, baseline));
  }
  if (glyphs.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(*m_raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  // Positions are already absolute, so the run is placed at the origin.
  p.drawGlyphRun(QPointF(0, 0), run);
}

// Invalidates only the area left of the vertical bar and above the horizontal bar.
void DisassemblyView::UpdateLines() {
  // The lines and their gutter only: the scroll bars keep their pixels.
  const Geometry g = Layout();
  update(QRect(0, 0, g.text.right() + 1, g.text.height()));
}

void DisassemblyView::Beep() {
  if (m_host.beep) m_host.beep();
}

// Worked example: height 15 and average width 8 give a gutter of 4 + 8 + 2 = 14; a text height of
// 100 gives 6 full lines plus a partial one, so visible = 7.
DisassemblyView::Geometry DisassemblyView::Layout() const {
  Geometry g;
  const QFontMetrics fm(font());
  g.lineHeight = std::max(1, fm.height());
  g.charWidth = std::max(1, fm.averageCharWidth());
  g.gutter = g.charWidth / 2 + g.charWidth + 2;
  const int w = width() - m_vbar->sizeHint().width();
  const int h = height() - m_hbar->sizeHint().height();
  g.text = QRect(g.gutter, 0, std::max(0, w - g.gutter), std::max(0, h));
  g.visible = std::max(1, h / g.lineHeight + (h % g.lineHeight ? 1 : 0));
  return g;
}

// Only fully shown lines count: with line height 15 and text height 100, y = 95 gives i = 6, but 7
// * 15 = 105 > 100, so -1. End and request lines cannot be picked either.
int DisassemblyView::LineAt(QPoint at) const {
  const Geometry g = Layout();
  const int i = at.y() / g.lineHeight;
  if (at.y() < 0 || (i + 1) * g.lineHeight > g.text.height() || i >= m_cache->Visible()) return -1;
  if (m_cache->Line(i).kind == kDisasmEnd || m_cache->Line(i).kind == kDisasmRequest) return -1;
  return i;
}

// The bars take the right and bottom edges; the cache is resized to the visible count, and the
// scroll range is recomputed from that count.
void DisassemblyView::Relayout() {
  const Geometry g = Layout();
  const int vw = m_vbar->sizeHint().width(), hh = m_hbar->sizeHint().height();
  m_vbar->setGeometry(width() - vw, 0, vw, height() - hh);
  m_hbar->setGeometry(0, height() - hh, width() - vw, hh);
  m_cache->Resize(g.visible);
  ApplyRange();
}

// Emptiness is judged before the cache is resized. A listing with no lines, or only a request
// line, is filled at the PC once the host reports the session active.
void DisassemblyView::resizeEvent(QResizeEvent*) {
  const bool empty = m_cache->Size() == 0 || m_cache->Line(0).kind == kDisasmRequest;
  Relayout();
  if (empty && m_host.active && m_host.active()) {
    DebugInterface* r = m_host.record();
    m_cache->GotoAddress(r ? r->pc : m_start);
    SetThumb();
  }
}

int DisassemblyView::Family() const {
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  return r ? r->family : 3;
}

// Signals are blocked so setting the range cannot fire the bar's handlers. The maximum comes from
// the history entry count in trace mode, else from the chosen address range.
void DisassemblyView::ApplyRange() {
  const QSignalBlocker block(m_vbar);
  const int visible = std::max(1, m_cache->Visible());
  m_vbar->setRange(0, m_trace ? DisasmTraceScrollMax(m_traceEntries, visible) : DisasmScrollMax(m_range, visible));
  m_vbar->setPageStep(visible);
}

// SyncTrace runs first so the range matches the mode before the value is set. The value is the
// first line's line field in trace mode, else the first line's address scaled for the family.
void DisassemblyView::SetThumb() {
  if (m_cache->Size() == 0) return;
  SyncTrace();
  const QSignalBlocker block(m_vbar);
  const DisasmLine& first = m_cache->Line(0);
  m_vbar->setValue(m_trace ? int(first.line) : int(DisasmScrollPosition(Family(), first.address)));
}

// Walks from the last line to the first, so firstCode ends as the address of the earliest line
// that is neither history nor placeholder. Acts only when the presence of history lines differs
// from m_trace. Entering trace mode needs the driver's descriptor, whose word at index 8 gives the
// entry count; with no descriptor m_trace stays false.
void DisassemblyView::SyncTrace() {
  bool history = false;
  uint32_t firstCode = m_start;
  for (int i = m_cache->Size() - 1; i >= 0; --i) {
    const DisasmLine& l = m_cache->Line(i);
    if (DisasmCache::IsTrace(l))
      history = true;
    else if (l.kind != kDisasmEnd && l.kind != kDisasmRequest)
      firstCode = l.address;
  }
  if (history == m_trace) return;
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  const uint32_t* descriptor = nullptr;
  if (history && r && r->DbgTraceInfo)
    descriptor = reinterpret_cast<const uint32_t*>(r->DbgTraceInfo(reinterpret_cast<void*>(uintptr_t(firstCode))));
  m_trace = descriptor != nullptr;
  m_traceEntries = descriptor ? descriptor[8] : 0;
  ApplyRange();
}

void DisassemblyView::OnThumbReleased() {
  m_sentTo.reset();  // the user takes the view elsewhere
  m_codeAsked.reset();
  m_tip->Hide();
  const int pos = m_vbar->value();
  // In trace mode the thumb value is a history index, not an address.
  if (m_trace) {
    const bool ok = m_cache->GotoHistoryIndex(uint32_t(pos));
    SetThumb();
    UpdateLines();
    if (!ok) Beep();
    return;
  }
  // Where gdb has answered the listing only in part, the code there may
  // come with the rest: the view goes there at the driver's "read again".
  const uint32_t first = m_cache->Size() ? m_cache->Line(0).address : m_start;
  const uint32_t address = DisasmThumbAddress(Family(), 0, first, uint32_t(pos));
  // The address is kept so the driver's later "read again" (ScrollToAddressAndSelect, mode 2)
  // tries the listing there again.
  if (ShowCodeLine(address) == CodeShown::NotYet) m_codeAsked = CodeAsked{std::string(), address};
}

// An index outside the table, or a range not offered, is ignored. The choice goes into both
// m_range and the record's window flags.
void DisassemblyView::SetRange(int index) {
  if (index < 0 || index >= kDisasmRangeCount || !DisasmRangeAt(index).offered) return;
  m_range = index;
  if (DebugInterface* r = m_host.record ? m_host.record() : nullptr)
    r->windowFlags = WithDisasmRange(r->windowFlags, index);
  // Leave the trace view: the listing at the base.
  m_trace = false;
  ApplyRange();
  // Refilling from 0 puts the listing at the start of the new range.
  m_cache->Refill(0);
  SetThumb();
  UpdateLines();
}

// Refused with a beep when there is no record, the target is executing, or the cache has no
// history to show.
void DisassemblyView::ShowTraceRecords() {
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  if (!r || (r->flags & kDbgFlagExecuting) || !m_cache->ShowTraceRecords()) {
    Beep();
    return;
  }
  // SyncTrace acts only when history presence differs from m_trace; clearing it forces the
  // descriptor, and so the entry count, to be read again.
  m_trace = false;  // the history may have grown: its descriptor is asked again
  SetThumb();
  UpdateLines();
}

void DisassemblyView::NoteSentTo(uint32_t address) {
  m_sentTo = address;
  // Shown once an instruction's line at the address is: a source line
  // there may be all gdb has answered so far, and one read from a chunk
  // that began at the address, which no other chunk lists.
  for (int i = 0; i < std::min(m_cache->Size(), m_cache->Visible()); ++i) {
    // Only lines in view, up to min(Size, Visible), are checked.
    const DisasmLine& l = m_cache->Line(i);
    if (l.kind != kDisasmEnd && l.kind != kDisasmRequest && l.kind != kDisasmSource && l.address == address) {
      m_sentTo.reset();
      return;
    }
  }
}

// The driver is notified through kDbgCtlProgramCounter before the cache moves; following the PC
// ends here.
void DisassemblyView::GotoAddress(uint32_t address) {
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  if (r && r->DbgControl) r->DbgControl(kDbgCtlProgramCounter, 0, 0);
  m_pcFollow = false;
  m_cache->GotoAddress(address);
  NoteSentTo(address);
  SetThumb();
  UpdateLines();
}

// With no PC line in view (or no record) this is a plain GotoAddress. Otherwise the lines in view
// are read again in place instead of jumping.
void DisassemblyView::GotoAddressIfCached(uint32_t address) {
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  const int pc = m_cache->PcLine();
  if (pc < 0 || !r) {
    GotoAddress(address);
  } else {
    if (r->DbgControl) r->DbgControl(kDbgCtlProgramCounter, 0, 0);
    // The lines are read again from the first one (the second when the PC
    // sits on the last line), so the view does not jump.
    const int from = m_cache->Visible() > 3 && pc == m_cache->Visible() - 1 ? 1 : 0;
    RefillKeepingCursor(m_cache->Line(from));
    m_cache->UpdateLineStates();
    SetThumb();
  }
  NoteSentTo(address);
  // The arrow is navy while the view follows the program counter here,
  // and takes its own colour again once the address is shown.
  m_pcFollow = true;
  // repaint is synchronous, so the navy arrow is really drawn while m_pcFollow is true; the
  // UpdateLines after it schedules the normal yellow arrow.
  repaint();
  m_pcFollow = false;
  UpdateLines();
}

// first is taken by value because callers pass a line of the cache itself, and the refill
// overwrites it. A match needs kind, address and line all equal; with no match the cursor keeps
// its index.
void DisassemblyView::RefillKeepingCursor(DisasmLine first) {
  // The driver may list the lines differently now (a source line more):
  // the cursor stays on its line where that is still shown.
  const int cursor = m_cache->Cursor();
  const DisasmLine was = cursor >= 0 ? m_cache->Line(cursor) : DisasmLine{};
  m_cache->FillBackFrom(first, 0);
  int at = cursor;
  for (int i = 0; cursor >= 0 && i < m_cache->Visible(); ++i)
    if (m_cache->Line(i).kind == was.kind && m_cache->Line(i).address == was.address &&
        m_cache->Line(i).line == was.line) {
      at = i;
      break;
    }
  m_cache->SetCursor(at);
}

void DisassemblyView::ScrollToAddress(uint32_t address) {
  m_pcFollow = false;
  m_cache->ScrollToAddress(address);
  NoteSentTo(address);
  SetThumb();
  UpdateLines();
}

// In mode 2, the driver's "read again", a pending Show Code comes first, then a pending sent-to
// address, then an in-place refill. Any other mode scrolls to the address.
void DisassemblyView::ScrollToAddressAndSelect(uint32_t address, int mode) {
  m_pcFollow = false;
  if (mode == 2 && m_codeAsked) {
    // A Show Code at Address that gdb had not answered: asked again.
    CodeAsked asked = *m_codeAsked;
    m_codeAsked.reset();
    const CodeShown shown = ShowCodeAsked(&asked);
    // Still unanswered: the request stays pending, and the steps below still run. Shown or refused
    // ends here.
    if (shown == CodeShown::NotYet) m_codeAsked = asked;
    if (shown != CodeShown::NotYet) return;
  }
  if (mode == 2 && m_sentTo) {
    // Sent there before gdb had answered: the lines are read there now.
    ScrollToAddress(*m_sentTo);
    return;
  }
  if (mode == 2) {
    // Filled again from the first line: the view keeps its place (and goes
    // back to it when gdb had not answered the lines yet).
    if (m_cache->Size() > 0 && m_cache->Line(0).kind != kDisasmRequest && m_cache->Line(0).kind != kDisasmEnd) {
      const uint32_t first = m_cache->Line(0).address;
      RefillKeepingCursor(m_cache->Line(0));
      NoteSentTo(first);
    }
  } else {
    m_cache->ScrollToAddress(address);
    NoteSentTo(address);
  }
  SetThumb();
  UpdateLines();
}

// Returns whether the cache found a code line at the address; the thumb and lines are resynced
// either way.
bool DisassemblyView::ScrollToCodeAddress(uint32_t address) {
  m_pcFollow = false;
  const bool ok = m_cache->ScrollToCodeAddress(address);
  SetThumb();
  UpdateLines();
  return ok;
}

void DisassemblyView::UpdateLineStates() {
  m_cache->UpdateLineStates();
  UpdateLines();
}

// Class1 wins over Class2; 0 means no cursor or neither bit.
int DisassemblyView::CursorLineKind() const {
  const int c = m_cache->Cursor();
  if (c < 0) return 0;
  const uint16_t state = m_cache->Line(c).state;
  if (state & kDisasmClass1) return 1;
  return state & kDisasmClass2 ? 2 : 0;
}

bool DisassemblyView::CursorHasBreakpoint() const {
  uint32_t at = 0;
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  if (!CursorAddress(&at) || !r || !r->DbgBreakpoint) return false;
  // Query op 1; an answer of 1 or 2 counts as a breakpoint at the address.
  const uint32_t state = r->DbgBreakpoint(at, 1);
  return state == 1 || state == 2;
}

bool DisassemblyView::CursorLineBreakpoint(int op) {
  uint32_t at = 0;
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  if (!CursorAddress(&at) || !r || !r->DbgBreakpoint) return false;
  // The caller's op 1 maps to driver op 2 and anything else to op 3; uint32_t(-1) means the driver
  // refused. Line states are refreshed either way.
  const bool ok = r->DbgBreakpoint(at, op == 1 ? 2 : 3) != uint32_t(-1);
  UpdateLineStates();
  return ok;
}

// The mode sits in bits 7..9 of the record's window flags; with no record the mixed mode is
// reported.
int DisassemblyView::Mode() const {
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  return r ? int((r->windowFlags >> 7) & 7) : kDisasmModeMixed;
}

void DisassemblyView::SetMode(int mode) {
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  if (!r) return;
  if (Mode() == mode) return;
  // Example: flags 0x1A5 and mode 2 give (0x1A5 & ~0x380) | 0x100 = 0x125.
  r->windowFlags = (r->windowFlags & ~(7u << 7)) | (uint32_t(mode & 7) << 7);
  // Trace mode shows the history only when the target is stopped and the cache has history;
  // otherwise the normal listing below is used.
  if (mode == kDisasmModeTrace && !(r->flags & kDbgFlagExecuting) && m_cache->ShowTraceRecords()) {
    m_trace = false;
    SetThumb();
    UpdateLines();
    return;
  }
  // The program's listing around the first line that is not history.
  uint32_t at = r->pc;
  for (int i = 0; i < m_cache->Size(); ++i) {
    const DisasmLine& l = m_cache->Line(i);
    if (!DisasmCache::IsTrace(l) && l.kind != kDisasmEnd && l.kind != kDisasmRequest) {
      at = l.address;
      break;
    }
  }
  m_cache->ScrollToAddress(at);
  SetThumb();
  UpdateLines();
}

// ------------------------------------------------------------------ painting

void DisassemblyView::paintEvent(QPaintEvent*) {
  // The text area's background is filled once; PaintLine then paints only lines that exist, up to
  // the visible count.
  QPainter p(this);
  p.save();
  const Geometry g = Layout();
  p.fillRect(QRect(0, 0, g.text.right() + 1, g.text.height()), m_colours[kDisBack]);
  p.setFont(font());
  const int ascent = QFontMetrics(font()).ascent();
  for (int i = 0; i < m_cache->Visible() && i < m_cache->Size(); ++i) PaintLine(p, g, i, ascent);
  p.restore();
}

void DisassemblyView::PaintLine(QPainter& p, const Geometry& g, int i, int ascent) {
  const DisasmLine& line = m_cache->Line(i);
  if (line.kind == kDisasmEnd || line.kind == kDisasmRequest) return;  // the background stays
  const int top = i * g.lineHeight;
  const KindLook look = LookOf(line.kind);
  QColor back = m_colours[std::size_t(look.back)];
  unsigned marks = 0;
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  // Marks: the low nibble of DbgBreakpoint op 7, 0x40 for a code line and 0x80 (below) for the PC
  // line. Non-code lines never query the driver.
  if (look.code) marks = (r && r->DbgBreakpoint ? r->DbgBreakpoint(line.address, 7) & 0x0F : 0) | 0x40;
  if (i == m_cache->Cursor()) back = m_colours[kDisCursorBack];
  if (line.state & kDisasmPc) marks |= 0x80;
  const QRect text(g.gutter, top, g.text.width(), g.lineHeight);
  // Lines on the plain background need no fill of their own.
  if (back != m_colours[kDisBack]) p.fillRect(text, back);
  p.setPen(m_colours[std::size_t(look.text)]);
  // The gutter is painted after the text, over what scrolled left of it.
  DrawText(p, g.gutter - m_hbar->value() * g.charWidth, top + ascent, m_cache->Text(i));
  if (Selected(line)) {
    // NotDestination inverts whatever is already drawn. The mode is reset so the gutter is painted
    // normally.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(text, Qt::black);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  PaintGutter(p, QRect(0, top, g.gutter, g.lineHeight), i, marks);
}

void DisassemblyView::PaintGutter(QPainter& p, const QRect& r, int i, unsigned marks) {
  const int w = r.width(), h = r.height(), L = r.left(), T = r.top();
  if (marks & 0x40)
    p.fillRect(r, kGutterFill[(marks >> 2) & 3]);
  else {
    p.fillRect(r, QColor(192, 192, 192));
    p.fillRect(r, QBrush(QColor(160, 160, 160), Qt::Dense5Pattern));
  }
  if (marks & 0x03) {
    p.setPen(Qt::black);
    p.setBrush(marks & 0x01 ? QColor(255, 0, 0) : QColor(255, 255, 255));
    p.drawRoundedRect(QRect(L + 3, T, w - 4, h - 1), 2, 2);
  }
  // A bookmark inside the line's addresses.
  const DisasmLine& line = m_cache->Line(i);
  // A code line spans from its address to the next code line's address. An end of 0 means no next
  // one was found, so every bookmark from the address on matches.
  if (line.kind == kDisasmCode && !m_bookmarks->empty()) {
    const uint32_t end = NextCodeAddress(line);
    for (uint32_t b : *m_bookmarks)
      if (b >= line.address && (end == 0 || b < end)) {
        const int d = std::max(2, w - 3);
        p.setPen(Qt::black);
        p.setBrush(QColor(0, 255, 255));
        p.drawEllipse(QRect(L + 3, T + (h - d) / 2, d, d));
        break;
      }
  }
  if (marks & 0x80) {
    // Arrow sizes scale with the line: with h = 18 the shaft is 2 px each side of the middle and
    // the head 7 px.
    const int M = T + h / 2;
    const QPoint arrow[] = {{L + 1, M + 5 * h / 36},          {L + 1, M - 5 * h / 36},
                            {L + 5 * w / 9, M - 5 * h / 36},  {L + 5 * w / 9, M - 7 * h / 18},
                            {L + 5 * w / 9 + 7 * h / 18, M},  {L + 5 * w / 9, M + 7 * h / 18},
                            {L + 5 * w / 9, M + 5 * h / 36},  {L + 1, M + 5 * h / 36}};
    p.setPen(Qt::black);
    p.setBrush(m_pcFollow ? QColor(0, 0, 128) : QColor(255, 255, 0));
    p.drawPolygon(arrow, 8);
  }
}

// Walks the source at most 64 lines, skipping lines at the same address such as source lines.
// Returns 0 at an end or request line, or when no other code line comes within 64.
uint32_t DisassemblyView::NextCodeAddress(const DisasmLine& line) const {
  DisasmLine next = line;
  for (int guard = 0; guard < 64; ++guard) {
    m_source->Next(next);
    if (next.kind == kDisasmEnd || next.kind == kDisasmRequest) return 0;
    if (next.kind == kDisasmCode && next.address != line.address) return next.address;
  }
  return 0;
}

// ------------------------------------------------------------------ input

void DisassemblyView::keyPressEvent(QKeyEvent* e) {
  // Any key drops pending navigation, even keys that do nothing below.
  m_sentTo.reset();  // the user takes the view elsewhere
  m_codeAsked.reset();
  bool ok = true;
  switch (e->key()) {
    case Qt::Key_PageUp:
    // Home and End page rather than jump to an end.
    case Qt::Key_Home: ok = m_cache->PageUp(); break;
    case Qt::Key_PageDown:
    case Qt::Key_End: ok = m_cache->PageDown(); break;
    case Qt::Key_Up: ok = m_cache->LineUp(); break;
    case Qt::Key_Down: ok = m_cache->LineDown(); break;
    // Left and Right move one column and leave the cursor and selection alone.
    case Qt::Key_Left: m_hbar->setValue(m_hbar->value() - 1); return;
    case Qt::Key_Right: m_hbar->setValue(m_hbar->value() + 1); return;
    case Qt::Key_Escape: return;
    default: QWidget::keyPressEvent(e); return;
  }
  if (!ok) Beep();
  m_pcFollow = false;
  // Shift extends the selection from its anchor; without it the selection restarts at the cursor.
  FollowSelection(e->modifiers() & Qt::ShiftModifier);
  SetThumb();
  UpdateLines();
}

// Passes the cursor line's item to the host when the line is a register line. On leaving one, -1
// is sent once; m_registerTied keeps it from repeating.
void DisassemblyView::TieRegister() {
  const int c = m_cache->Cursor();
  const bool onItem = c >= 0 && (m_cache->Line(c).state & kDisasmRegister);
  if (!m_host.registerTie) return;
  if (onItem) {
    m_host.registerTie(int64_t(m_cache->Line(c).item));
    m_registerTied = true;
  } else if (m_registerTied) {
    m_host.registerTie(-1);
    m_registerTied = false;
  }
}

// An anchor of kind kDisasmRequest means none is set yet, so the first extend anchors at the
// cursor line. A plain move anchors there and clears the end, which leaves nothing selected.
void DisassemblyView::FollowSelection(bool extend) {
  TieRegister();
  const int c = m_cache->Cursor();
  if (c < 0) return;
  const DisasmLine& line = m_cache->Line(c);
  if (extend) {
    if (m_anchor.kind == kDisasmRequest) m_anchor = line;
    m_end = line;
  } else {
    m_anchor = line;
    m_end = DisasmLine{};
  }
}

bool DisassemblyView::Selected(const DisasmLine& line) const {
  // No selection when either end is unset or both ends are the same line.
  if (m_anchor.kind == kDisasmRequest || m_end.kind == kDisasmRequest || CompareLines(m_anchor, m_end) == 0) return false;
  // Opposite signs, or a zero, mean the line lies between anchor and end in either direction, both
  // ends included.
  return CompareLines(m_end, line) * CompareLines(m_anchor, line) <= 0;
}

void DisassemblyView::mouseMoveEvent(QMouseEvent* e) {
  // Moves count only while a left-button drag that began on a line is in progress.
  if (!(e->buttons() & Qt::LeftButton) || !m_dragging) return;
  // The drag follows the pointer on the timer, not on every move.
  m_dragAt = e->position().toPoint();
  if (!m_dragTimer->isActive()) m_dragTimer->start();
}

void DisassemblyView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) m_dragging = false;
}

void DisassemblyView::DragTick() {
  m_dragTimer->stop();
  const Geometry g = Layout();
  const QRect client(0, 0, g.text.right() + 1, g.text.height());
  // A pointer outside the text area stops the drag ticks, because the timer is not restarted.
  if (!m_dragging || !client.contains(m_dragAt)) return;
  const int y = m_dragAt.y();
  // The last fully shown line, at least 0.
  const int last = std::max(0, std::min(m_cache->Visible(), g.text.height() / g.lineHeight) - 1);
  // The band inside the first and last line heights selects without scrolling.
  if (y >= g.lineHeight && y < g.text.height() - g.lineHeight) {
    // Inside: the line under the pointer ends the selection.
    const int i = LineAt(QPoint(g.gutter, y));
    if (i >= 0) {
      m_cache->SetCursor(i);
      FollowSelection(true);
      UpdateLines();
    }
    return;
  }
  // At the top or bottom edge: a line further each tick.
  const bool up = y < g.lineHeight;
  // The cursor is set to the edge line before the move and again after it, so it stays on that
  // edge while the listing moves a line.
  m_cache->SetCursor(up ? 0 : last);
  if (up)
    m_cache->LineUp();
  else
    m_cache->LineDown();
  m_cache->SetCursor(up ? 0 : last);
  FollowSelection(true);
  SetThumb();
  UpdateLines();
  m_dragTimer->start();
}

void DisassemblyView::mousePressEvent(QMouseEvent* e) {
  // Focus is taken for any button; only the left button selects, and a click off a line beeps.
  setFocus();
  if (e->button() != Qt::LeftButton) return;
  const int i = LineAt(e->position().toPoint());
  if (i < 0) {
    Beep();
    return;
  }
  m_dragging = true;
  m_cache->SetCursor(i);
  FollowSelection(e->modifiers() & Qt::ShiftModifier);
  UpdateLines();
}

// Toggles a breakpoint (op 3) on the line. Other, end and request lines are refused, as are source
// lines the driver cannot break on.
void DisassemblyView::mouseDoubleClickEvent(QMouseEvent* e) {
  const int i = LineAt(e->position().toPoint());
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  if (i < 0 || !r || !r->DbgBreakpoint) {
    Beep();
    return;
  }
  const DisasmLine& line = m_cache->Line(i);
  if (line.kind == kDisasmOther || line.kind == kDisasmEnd ||
      (line.kind == kDisasmSource &&
       !(r->DbgCanBreakOnSourceLine && r->DbgCanBreakOnSourceLine(int32_t(line.file), intptr_t(line.line), 0)))) {
    Beep();
    return;
  }
  if (r->DbgBreakpoint(line.address, 3) == uint32_t(-1)) {
    Beep();
    return;
  }
  m_cache->UpdateLineStates();
  m_cache->SetCursor(i);
  if (m_host.breakpointsChanged) m_host.breakpointsChanged();
  UpdateLines();
}

void DisassemblyView::wheelEvent(QWheelEvent* e) {
  e->accept();
  // m_wheel keeps partial notches until a whole notch adds up; negative steps scroll down.
  const int steps = m_wheel.Take(e->angleDelta().y());
  if (steps == 0) return;  // a sideways step, or less than a notch so far
  m_sentTo.reset();  // the user takes the view elsewhere
  m_codeAsked.reset();
  const bool down = steps < 0;
  bool ok = true;
  for (int i = 0; i < std::abs(steps) && ok; ++i) {
    // Only Ctrl alone pages; any other modifier set scrolls two lines per notch. The loop stops at
    // the first refused move.
    if (e->modifiers() == Qt::ControlModifier)
      ok = down ? m_cache->PageDown() : m_cache->PageUp();
    else
      ok = down ? (m_cache->LineDown() && m_cache->LineDown()) : (m_cache->LineUp() && m_cache->LineUp());
  }
  if (!ok) Beep();
  m_pcFollow = false;
  SetThumb();
  UpdateLines();
}

void DisassemblyView::contextMenuEvent(QContextMenuEvent* e) {
  // The cursor moves to the clicked line first, so the menu's commands act on it; a click off a
  // line keeps the old cursor.
  const int i = LineAt(e->pos());
  if (i >= 0) m_cache->SetCursor(i);
  UpdateLines();
  QMenu* menu = BuildContextMenu();
  // The menu deletes itself once closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

// Only code lines give an address; every other kind leaves *address untouched and returns false.
bool DisassemblyView::CursorAddress(uint32_t* address) const {
  const int c = m_cache->Cursor();
  if (c < 0 || m_cache->Line(c).kind != kDisasmCode) return false;
  *address = m_cache->Line(c).address;
  return true;
}

// ------------------------------------------------------------------ commands

bool DisassemblyView::FrameEnabled(int id) const {
  return m_host.frameCommandEnabled && m_host.frameCommandEnabled(id);
}

void DisassemblyView::RunFrame(int id) {
  if (m_host.runFrameCommand) m_host.runFrameCommand(id);
}

// Rows with no text become separators. Each action carries its command id as data, and the
// address-range submenu is inserted right after Assembly Mode.
QMenu* DisassemblyView::BuildContextMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName("DisassemblyMenu");
  uint32_t at = 0;
  const bool code = CursorAddress(&at);
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  const bool running = r && (r->flags & kDbgFlagExecuting);
  const bool hasBreak = CursorHasBreakpoint();
  // The command table: text, id, enabled, checked (-1: not checkable), action.
  struct Row {
    const char* text;
    int id;
    bool enabled;
    int checked;
    std::function<void()> run;
  };
  const int mode = Mode();
  const Row rows[] = {
      {"Trace Mode", 35001, true, mode == 0, [this] { SetMode(kDisasmModeTrace); }},
      {"Mixed Mode", 35002, true, mode == 1, [this] { SetMode(kDisasmModeMixed); }},
      {"Assembly Mode", 35003, true, mode == 2, [this] { SetMode(kDisasmModeAssembly); }},
      {nullptr, 0, false, -1, {}},
      {"View &Trace Records", 35043, FrameEnabled(35043), -1, [this] { RunFrame(35043); }},
      {"T&race Recording", 35019, FrameEnabled(35019), FrameEnabled(35019) && r && (r->traceOn & 1), [this] { RunFrame(35019); }},
      {nullptr, 0, false, -1, {}},
      {"Load Hex or Object file...", 32703, true, -1, [this] { LoadFile(); }},
      {"Run till Cursor line", 32796, code && !running, -1, [this] { RunToCursor(); }},
      {"Insert/Remove Breakpoint", 32765, code, -1, [this] { ToggleBreakpoint(); }},
      {"Enable/Disable Breakpoint", 35017, hasBreak, -1, [this] { EnableBreakpoint(); }},
      {nullptr, 0, false, -1, {}},
      {"Copy", 57634, CanCopy(), -1, [this] { Copy(); }},
      {"Find...", 57636, true, -1, [this] { FindText(std::string()); }},
      {nullptr, 0, false, -1, {}},
      {"Set/Clear Bookmark", 45027, code, -1, [this] { ToggleBookmark(); }},
      {"Next Bookmark", 45028, !m_bookmarks->empty(), -1, [this] { NextBookmark(true); }},
      {"Previous Bookmark", 45029, !m_bookmarks->empty(), -1, [this] { NextBookmark(false); }},
      {"Clear All Bookmarks", 45030, !m_bookmarks->empty(), -1, [this] { ClearBookmarks(); }},
      {nullptr, 0, false, -1, {}},
      {"Clear Code Coverage", 317, true, -1, [this] { ClearCoverage(); }},
      {nullptr, 0, false, -1, {}},
      {"Show Code at Address...", 35403, true, -1, [this] { ShowCodeAt(); }},
      {"Show Next Statement", 35072, FrameEnabled(35072), -1, [this] { RunFrame(35072); }},
      {"Show Source Code", 35411, FrameEnabled(35411), -1, [this] { RunFrame(35411); }},
      {"Set Program Counter", 35413, FrameEnabled(35413), -1, [this] { RunFrame(35413); }},
      {"Inline Assembly...", 35082, FrameEnabled(35082), -1, [this] { RunFrame(35082); }},
  };
  for (const Row& row : rows) {
    if (!row.text) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(row.text);
    a->setData(row.id);
    a->setEnabled(row.enabled);
    if (row.checked >= 0) {
      a->setCheckable(true);
      a->setChecked(row.checked != 0);
    }
    connect(a, &QAction::triggered, this, row.run);
    if (row.id != kCmdAssemblyMode) continue;
    // The scroll bar's address ranges.
    QMenu* ranges = menu->addMenu("Address Range");
    for (int i = 0; i < kDisasmRangeCount; ++i) {
      const DisasmRange& range = DisasmRangeAt(i);
      QAction* item = ranges->addAction(range.text);
      item->setData(range.command);
      item->setEnabled(range.offered);
      item->setCheckable(true);
      item->setChecked(i == m_range);
      connect(item, &QAction::triggered, this, [this, i] { SetRange(i); });
    }
  }
  return menu;
}

void DisassemblyView::ToggleBreakpoint() {
  uint32_t at = 0;
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  if (!CursorAddress(&at) || !r || !r->DbgBreakpoint) return;
  // A refusal beeps, but the host is notified and states refreshed anyway.
  if (r->DbgBreakpoint(at, 3) == uint32_t(-1)) Beep();
  if (m_host.breakpointsChanged) m_host.breakpointsChanged();
  UpdateLineStates();
}

void DisassemblyView::EnableBreakpoint() {
  uint32_t at = 0;
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  if (!CursorAddress(&at) || !r || !r->DbgBreakpoint) return;
  if (r->DbgBreakpoint(at, 2) == uint32_t(-1)) Beep();
  if (m_host.breakpointsChanged) m_host.breakpointsChanged();
  UpdateLineStates();
}

void DisassemblyView::RunToCursor() {
  uint32_t at = 0;
  if (CursorAddress(&at) && m_host.runToCursor) m_host.runToCursor(at);
}

bool DisassemblyView::CanCopy() const { return m_cache->Cursor() >= 0; }

// Lines are walked through the source, not the cache, so a selection reaching beyond the view is
// copied whole. Lines are joined by CRLF.
void DisassemblyView::Copy() {
  if (!m_host.copy) return;
  const int c = m_cache->Cursor();
  if (m_anchor.kind == kDisasmRequest || m_end.kind == kDisasmRequest) {
    // No selection: the cursor line alone.
    if (c >= 0) m_host.copy(m_cache->Text(c));
    return;
  }
  DisasmLine line = CompareLines(m_anchor, m_end) <= 0 ? m_anchor : m_end;
  const DisasmLine last = CompareLines(m_anchor, m_end) <= 0 ? m_end : m_anchor;
  // Collected in blocks; a long walk shows its progress and can be cancelled.
  std::string result;
  std::string block;
  block.reserve(100000);
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<OperationProgress> progress =
      m_host.progress ? m_host.progress("Prepare clipboard content", "Cancel") : nullptr;
  bool first = true;
  while (line.kind != kDisasmEnd && line.kind != kDisasmRequest && CompareLines(line, last) <= 0) {
    const std::string text = m_source->Text(line);
    // The block is flushed into the result before it would reach 99995 bytes.
    if (block.size() + text.size() + 2 >= 99995) {
      result += block;
      block.clear();
    }
    if (!first) block += "\r\n";
    first = false;
    block += text;
    if (progress) {
      char label[80];
      std::snprintf(label, sizeof label, "Adding content at address 0x%06X ...", line.address);
      progress->SetText(label);
      // A cancel returns before the host copy call, so the clipboard receives nothing.
      if (!progress->Update(int(clock.elapsed() / 1000 % 60), 60)) return;
    }
    m_source->Next(line);
  }
  result += block;
  m_host.copy(result);
}

void DisassemblyView::FindText(const std::string& text) {
  // An empty text opens the host's Find dialog instead of searching.
  if (text.empty()) {
    if (m_host.openFind) m_host.openFind();
    return;
  }
  Find(text, m_search.down, m_search.matchCase, m_search.wholeWord);
}

void DisassemblyView::ClearCoverage() {
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  if (m_host.waitCursor) m_host.waitCursor(true);
  // DbgEnum with 7 runs inside the wait cursor; the host then hears of changed breakpoints, and
  // line states are read again.
  if (r && r->DbgEnum) r->DbgEnum(7, 0, 0);
  if (m_host.waitCursor) m_host.waitCursor(false);
  if (m_host.breakpointsChanged) m_host.breakpointsChanged();
  UpdateLineStates();
}

void DisassemblyView::Find(const std::string& what, bool down, bool matchCase, bool wholeWord) {
  // Options are stored before the empty checks, so a later FindText reuses them.
  m_search = Search{down, matchCase, wholeWord};
  if (what.empty() || m_cache->Size() == 0) return;
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  // The program's own code: qemu's address space has no end to search to.
  std::vector<MapRun> code;
  if (r && r->DbgControl)
    code = ProgramCodeRuns(r->family, r->version, [r](uint32_t base, uint32_t* count) -> const uint16_t* {
      DbgMemorySpaceRecord space{};
      r->DbgControl(4, intptr_t(base), reinterpret_cast<intptr_t>(&space));
      *count = space.count;
      return space.attributes;
    });
  // A long search shows where it is and can be cancelled. The progress
  // holds the main window, so it goes while a question or a message stands
  // open (they belong to the main window), and starts again after.
  QElapsedTimer clock;
  clock.start();
  const std::string title = "Find '" + what + "'";
  // The progress, a question and a message let events run: the window may
  // go meanwhile (the session ends, a modeless Find dialog outlives it), and
  // the search then ends at once without touching it again.
  const QPointer<DisassemblyView> self(this);
  const auto startProgress = [&]() -> std::unique_ptr<OperationProgress> {
    return self && m_host.progress ? m_host.progress(title, "Cancel") : nullptr;
  };
  std::unique_ptr<OperationProgress> progress = startProgress();
  DisasmFindHooks hooks;
  hooks.ask = [&](const std::string& question) {
    progress.reset();
    // self is checked again after the question, since the window may have gone while it stood
    // open.
    const bool yes = self && m_host.question && m_host.question(question);
    if (!self) return false;
    clock.restart();  // the time the question stood open is no search time
    progress = startProgress();
    return yes;
  };
  hooks.message = [&](const std::string& text) {
    progress.reset();
    if (self && m_host.message) m_host.message(text);
  };
  // Once the window is gone, every pair compares equal.
  hooks.compare = [this, &self](const DisasmLine& a, const DisasmLine& b) { return self ? CompareLines(a, b) : 0; };
  hooks.tick = [&](uint32_t address) {
    if (!self) return false;
    if (!progress) return true;
    char label[80];
    std::snprintf(label, sizeof label, "Searching at address 0x%06X ...", address);
    progress->SetText(label);
    // The bar shows 64 ms steps modulo 60, so it wraps about every 3.8 s.
    const bool goOn = progress->Update(int(clock.elapsed() / 64 % 60), 60);
    return goOn && self;
  };
  const DisasmLine origin = m_cache->Line(std::max(0, m_cache->Cursor()));
  DisasmLine hit{};
  const DisasmFindText text{what, down, matchCase, wholeWord};
  const DisasmFindEnd found = FindInListing(*m_source, origin, code, m_start, text, hooks, &hit);
  if (!self || found != DisasmFindEnd::Found) return;
  // The hit becomes the first line with the cursor on it, and the selection restarts there.
  m_cache->FillBackFrom(hit, 0);
  m_cache->SetCursor(0);
  FollowSelection(false);
  SetThumb();
  UpdateLines();
}

void DisassemblyView::LoadFile() {
  std::string path;
  if (!m_host.askFile || !m_host.askFile(&path)) return;
  std::string doubled;
  // Backslashes are doubled because the path goes inside a quoted command: dir\file becomes
  // dir\\file.
  for (char c : path) {
    doubled += c;
    if (c == '\\') doubled += '\\';
  }
  if (m_host.execute) m_host.execute("Load \"" + doubled + "\" \n");
  // The listing is read again from its start address after the load.
  m_cache->Refill(m_start);
  UpdateLines();
}

// Removes a bookmark inside the cursor line's address span, else inserts the cursor address in
// sorted place. The list stays ascending, which NextBookmark's bound searches need.
void DisassemblyView::ToggleBookmark() {
  uint32_t at = 0;
  if (!CursorAddress(&at)) return;
  const uint32_t end = NextCodeAddress(m_cache->Line(m_cache->Cursor()));
  auto inside = std::find_if(m_bookmarks->begin(), m_bookmarks->end(),
                             [&](uint32_t b) { return b >= at && (end == 0 || b < end); });
  if (inside != m_bookmarks->end())
    m_bookmarks->erase(inside);
  else
    m_bookmarks->insert(std::upper_bound(m_bookmarks->begin(), m_bookmarks->end(), at), at);
  UpdateLines();
}

// Forward picks the first bookmark after the current line's address, wrapping to the first;
// backward picks the last one before it, wrapping to the last. One the listing cannot show is
// erased and the loop tries again, ending when the list is empty.
void DisassemblyView::NextBookmark(bool forward) {
  while (!m_bookmarks->empty()) {
    // With no cursor (-1) the first line's address is used.
    const int c = std::clamp(m_cache->Cursor(), 0, m_cache->Visible() - 1);
    const uint32_t here = m_cache->Line(c).address;
    uint32_t target;
    if (forward) {
      auto it = std::upper_bound(m_bookmarks->begin(), m_bookmarks->end(), here);
      target = it == m_bookmarks->end() ? m_bookmarks->front() : *it;
    } else {
      auto it = std::lower_bound(m_bookmarks->begin(), m_bookmarks->end(), here);
      target = it == m_bookmarks->begin() ? m_bookmarks->back() : *(it - 1);
    }
    if (m_cache->ScrollToCodeAddress(target)) {
      m_cache->SetCursor(0);
      SetThumb();
      UpdateLines();
      return;
    }
    // A bookmark the listing no longer has goes.
    m_bookmarks->erase(std::find(m_bookmarks->begin(), m_bookmarks->end(), target));
  }
}

void DisassemblyView::ClearBookmarks() {
  m_bookmarks->clear();
  UpdateLines();
}

void DisassemblyView::ShowCodeAt() {
  std::string text;
  if (!m_host.askText || !m_host.askText("Show Code at Address", "Address:", &text) || text.empty()) return;
  // A new request replaces any older pending one.
  m_codeAsked.reset();
  CodeAsked asked{text, std::nullopt};
  if (ShowCodeAsked(&asked) == CodeShown::NotYet) m_codeAsked = asked;
}

DisassemblyView::CodeShown DisassemblyView::ShowCodeLine(uint32_t address) {
  // Shown means the cache found a code line there; the view has already moved.
  if (ScrollToCodeAddress(address)) return CodeShown::Shown;
  // gdb has answered the listing there only in part so far: its code may
  // be there once it has. Only a listing it has answered has no code.
  if (m_cache->CodeNotAnsweredYet()) return CodeShown::NotYet;
  Beep();
  return CodeShown::Refused;
}

DisassemblyView::CodeShown DisassemblyView::ShowCodeAsked(CodeAsked* asked) {
  // Once an address is known, a retry only looks at the listing there.
  if (asked->address) return ShowCodeLine(*asked->address);
  const std::string& text = asked->text;
  DebugInterface* r = m_host.record ? m_host.record() : nullptr;
  uint8_t result[52] = {};
  const int32_t evaluated =
      r && r->DbgControl ? r->DbgControl(kDbgCtlEvalAddress, intptr_t(text.c_str()), intptr_t(result)) : -1;
  // gdb has not answered yet: the window stays as it is and asks again
  // when the driver says it can.
  if (evaluated == kDbgEvalNotAnsweredYet) return CodeShown::NotYet;
  if (evaluated == 0) {
    uint32_t address;
    // On success the driver puts the address in bytes 12..15 of the result.
    std::memcpy(&address, result + 12, 4);
    asked->address = address;
    return ShowCodeLine(address);
  }
  // A text the driver cannot evaluate goes to it as its own command, which
  // reports the address it names. A driver that names none (a typo, a
  // command it does not know) leaves the view where it was: no position to
  // walk the listing to.
  // An address never opens with an assignment's operator: "U += 2" sets
  // the program's variable U, and the window only reads.
  if (!r || !m_host.execute || OpensWithAssignment(text)) {
    Beep();
    return CodeShown::Refused;
  }
  constexpr uint32_t kNoneReported = 0xFFFFFFFFu;
  const uint32_t before = r->shownAddress;
  // The marker value tells whether the command reported an address; when none comes, the earlier
  // value is restored.
  r->shownAddress = kNoneReported;
  m_host.execute("U " + text + "\n");
  const uint32_t reported = r->shownAddress;
  if (reported == kNoneReported) {
    r->shownAddress = before;
    Beep();
    return CodeShown::Refused;
  }
  // Asked again, the listing is looked at there, not the command run again.
  asked->address = reported;
  return ShowCodeLine(reported);
}

}  // namespace pm2
