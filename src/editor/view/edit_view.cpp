/*
 * Hosts the editing engine in a Qt scroll area: paint, resize, key, mouse, wheel, focus, timer,
 * context-menu and drag-and-drop events become engine calls. The engine answers through the
 * EditHost methods, which repaint, place the caret, set the scroll bars and turn its reports into
 * signals. The engine must exist before any font is applied, because the font's cell width and
 * line height become its metrics. A file-wide pointer to the dragging view lets a drop in any
 * editor window and the drag's own end agree on which of them removes moved text. EditControl is a
 * view that owns its text and shared state.
 */
#include "editor/view/edit_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLayout>
#include <algorithm>
#include <cmath>
#include <QDateTime>
#include <QDrag>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include "editor/view/edit_keys_qt.h"
#include "editor/view/qt_clipboard.h"
#include "editor/view/typed_text.h"
#include "editor/view/edit_view_paint.h"
#include "editor/view/margin_cursor.h"

namespace pm2 {

namespace {
// The window a running text drag started from; a drop compares itself with
// it to recognise a move inside one window. One drag runs at a time.
EditView* g_dragSource = nullptr;

// Each whole wheel step scrolls this many lines: two steps upward make six ScrollLineUp calls.
constexpr int kWheelLines = 3;

// Scroll-bar actions as the engine's scroll request codes.
struct ActionRow {
  int action;
  int code;
};
// OnScrollAction looks each action up here; an action missing from the table, such as jumping to
// the minimum or maximum, is ignored.
constexpr ActionRow kActions[] = {
    {QAbstractSlider::SliderSingleStepSub, 0}, {QAbstractSlider::SliderSingleStepAdd, 1},
    {QAbstractSlider::SliderPageStepSub, 2},   {QAbstractSlider::SliderPageStepAdd, 3},
    {QAbstractSlider::SliderMove, 5},
};
}  // namespace

EditView::EditView(CEditTextBuffer* text, EditShared* shared, QWidget* parent)
    : QAbstractScrollArea(parent), m_text(text), m_shared(shared) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  // Both bars stay shown at every size, so the viewport's size does not change as the text grows
  // or shrinks.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  // Tracking delivers moves without a button held, which UpdateCursorShape needs to switch between
  // margin, arrow and I-beam cursors.
  viewport()->setMouseTracking(true);
  // The view paints every pixel of each update, so Qt skips clearing the background first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);
  // The engine must exist before ApplyTextFont below, which passes it the cell width, line height
  // and client size.
  m_engine = std::make_unique<EditEngine>(text, shared, this);
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int a) { OnScrollAction(Qt::Vertical, a); });
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int a) { OnScrollAction(Qt::Horizontal, a); });
  ApplyTextFont();
}

EditView::~EditView() {
  // A drop arriving later must not find a source pointer to a view that is gone.
  if (g_dragSource == this) g_dragSource = nullptr;
  DetachShared();
}

void EditView::DetachShared() {
  // The shared last-focus pointer is cleared only when it names this view's engine, so other views
  // sharing the state keep theirs.
  if (m_shared && m_shared->pLastFocus == m_engine.get()) m_shared->pLastFocus = nullptr;
  m_shared = nullptr;
}

void EditView::ApplyTextFont() {
  // The settings are bounded before use: a size of 0 or less becomes 1 point and a weight of 0
  // becomes 100, since QFont weights run from 100 to 900.
  QFont f(QString::fromStdString(m_text->m_fontFace));
  f.setPointSize(std::max(m_text->m_nFontSize, 1));
  f.setWeight(QFont::Weight(std::clamp(m_text->m_nFontWeight, 100, 900)));
  f.setItalic(m_text->m_bItalic != 0);
  SetEditorFont(f);
}

bool IsFixedPitchFont(const QFont& font) {
  QFontInfo info(font);
  // Either the resolved font or its family's database entry reporting fixed pitch is enough.
  if (info.fixedPitch() || QFontDatabase::isFixedPitch(info.family())) return true;
  // Some monospace fonts do not say so: equal advances decide.
  QFontMetricsF fm(font);
  return fm.horizontalAdvance(QLatin1Char('i')) == fm.horizontalAdvance(QLatin1Char('W'));
}

void EditView::SetEditorFont(const QFont& font) {
  QFont f = font;
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setKerning(false);
  // Asking for fixed pitch is only a hint; when the resolved font still has uneven advances,
  // another font takes its place.
  if (!IsFixedPitchFont(f)) {
    // The system's fixed font, else the first installed fixed-pitch family:
    // a fallback that is itself proportional would give ragged columns.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!IsFixedPitchFont(fixed)) {
      const QStringList families = QFontDatabase::families();
      for (const QString& family : families)
        if (QFontDatabase::isFixedPitch(family)) {
          fixed = QFont(family);
          break;
        }
    }
    // The replacement keeps the requested size when it is positive (a pixel-sized font reports
    // -1), and takes the weight and slant too.
    fixed.setPointSize(f.pointSize() > 0 ? f.pointSize() : fixed.pointSize());
    fixed.setWeight(f.weight());
    fixed.setItalic(f.italic());
    f = fixed;
  }
  // Cells are whole pixels: the letter spacing makes every character's
  // advance exactly one cell, so that runs drawn at cell positions meet.
  qreal advance = QFontMetricsF(f).horizontalAdvance(QLatin1Char('x'));
  // For an advance of 7.4 pixels the cell is 8 and 0.6 pixels of letter spacing are added; for
  // 8.005 the cell is also 8, but the 0.005 excess is within the 0.01 tolerance and no spacing is
  // set. The cell is never below 1.
  int cell = std::max(int(std::ceil(advance - 0.01)), 1);
  if (cell - advance > 0.01) f.setLetterSpacing(QFont::AbsoluteSpacing, cell - advance);
  m_font = f;
  // The ascent is read after the spacing is set, and the line height handed to the engine is at
  // least 1.
  QFontMetrics fm(m_font);
  m_ascent = fm.ascent();
  m_engine->SetMetrics(cell, std::max(fm.lineSpacing(), 1));
  // New metrics change how many rows and columns fit, so the client size is passed again and the
  // caret re-placed before the repaint.
  m_engine->SetClientSize(viewport()->width(), viewport()->height());
  m_engine->UpdateCaret();
  viewport()->update();
}

void EditView::ResetView() {
  // InitView comes first; the client size and caret then follow the reset state, as in
  // SetEditorFont.
  m_engine->InitView();
  m_engine->SetClientSize(viewport()->width(), viewport()->height());
  m_engine->UpdateCaret();
  viewport()->update();
}

// ---- EditHost ----

void EditView::InvalidateAll() { viewport()->update(); }

void EditView::InvalidateRect(int x, int y, int width, int height) {
  viewport()->update(QRect(x, y, width, height));
}

void EditView::PlaceCaret(int x, int y, bool visible) {
  if (!m_engine) return;
  // The caret is a 2-pixel-wide bar one line tall; a hidden caret is an empty rect, and an
  // unchanged one repaints nothing.
  QRect next = visible ? QRect(x, y, 2, m_engine->State().nLineHeight) : QRect();
  if (next == m_caret) return;
  // Both the old and the new caret rects are repainted so the old bar is erased.
  if (!m_caret.isEmpty()) viewport()->update(m_caret);
  m_caret = next;
  if (!m_caret.isEmpty()) viewport()->update(m_caret);
}

void EditView::ScrollBarsChanged() {
  // While the bars are being set, this returns at once and OnScrollAction ignores actions, so
  // values written from the engine are not sent back to it.
  if (!m_engine || m_syncingBars) return;
  m_syncingBars = true;
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, m_engine->VScrollMax());
  v->setPageStep(m_engine->VScrollPage());
  v->setSingleStep(1);
  v->setValue(m_engine->VScrollPos());
  QScrollBar* h = horizontalScrollBar();
  // The horizontal range does not follow the text: it always spans kMaxLineColumns columns with a
  // page of 32, and its value is the engine's left column.
  h->setRange(0, kMaxLineColumns);
  h->setPageStep(32);
  h->setValue(m_engine->State().nLeftCol);
  m_syncingBars = false;
}

void EditView::CaretPlaced() {
  const EditState& s = m_engine->State();
  // The signal goes out only when line or column differ from the last told position; the column
  // starts at -1 so the first call always emits.
  if (s.nCaretLine == m_placedLine && s.nCaretCol == m_placedCol) return;
  m_placedLine = s.nCaretLine;
  m_placedCol = s.nCaretCol;
  emit caretMoved();
}

void EditView::ShowMessage(int id, const std::string& text) {
  // The owner that shows the message beeps with its box; a view nobody
  // listens to at least beeps.
  if (!isSignalConnected(QMetaMethod::fromSignal(&EditView::message))) QApplication::beep();
  // The message bytes are read as Latin-1 for the signal's QString.
  emit message(id, QString::fromLatin1(text.data(), qsizetype(text.size())));
}

// Only kHintCaretMoved counts as a caret move; every other hint is reported as a text change.
void EditView::Notify(int hint) {
  if (hint == kHintCaretMoved)
    emit caretMoved();
  else
    emit textChanged();
}

// A bar action becomes the engine's request code plus the slider position; afterwards the bar is
// moved to where the engine settled, which can differ from where the user dragged it.
void EditView::OnScrollAction(Qt::Orientation o, int action) {
  if (m_syncingBars) return;
  int code = -1;
  for (const ActionRow& r : kActions)
    if (r.action == action) code = r.code;
  if (code < 0) return;
  QScrollBar* bar = o == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
  if (o == Qt::Vertical)
    m_engine->OnVScroll(code, bar->sliderPosition());
  else
    m_engine->OnHScroll(code, bar->sliderPosition());
  // The engine decides where the bar stands.
  bar->setSliderPosition(o == Qt::Vertical ? m_engine->VScrollPos() : m_engine->State().nLeftCol);
}

// ---- events ----

void EditView::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  // PaintEditRows draws only the damaged rect, with both carets and the margin painter passed
  // along.
  PaintEditRows(p, *m_engine, e->rect(), m_font, m_ascent, m_caret, m_dropCaret, m_marginPainter);
}

void EditView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // The engine is told the viewport's size, not the widget's, since the bars take part of the
  // widget.
  m_engine->SetClientSize(viewport()->width(), viewport()->height());
}

bool EditView::focusNextPrevChild(bool) { return false; }  // Tab is a command here

void EditView::keyPressEvent(QKeyEvent* e) {
  // Shift+F10 asks for the context menu as the Menu key does; the platform
  // turns only the latter into a context-menu event.
  if (e->key() == Qt::Key_F10 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
    // The menu opens at the caret, not the mouse; the event takes that point in the view's
    // coordinates and the global point from the viewport's.
    const QPoint at = KeyboardMenuPoint();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, viewport()->mapTo(this, at), viewport()->mapToGlobal(at),
                           e->modifiers());
    QCoreApplication::sendEvent(this, &menu);
    e->accept();
    return;
  }
  EditKey key = EditKeyFromQt(e->key());
  uint32_t mods = EditModsFromQt(unsigned(e->modifiers()));
  // Keys the engine knows as commands go first; only when it declines does the key fall through to
  // typing.
  if (key != kKeyNone && m_engine->OnKey(key, mods)) {
    e->accept();
    return;
  }
  // Return, Enter and Escape reach the engine as characters 13 and 27 rather than as text.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    m_engine->OnChar(13);
  } else if (e->key() == Qt::Key_Escape) {
    m_engine->OnChar(27);
  } else if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !e->text().isEmpty()) {
    TypeText(e->text());
  } else {
    // Anything not used above, such as Ctrl or Alt combinations that carry text, goes to the base
    // class unaccepted.
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  e->accept();
}

void EditView::TypeText(const QString& typed) {
  // All-ASCII input skips the whole-text scan of TypedTextFormOf, since ASCII characters become
  // the same bytes in every form.
  bool ascii = true;
  for (QChar ch : typed) ascii &= ch.unicode() < 0x80;
  // Beyond ASCII the text's own encoding decides the bytes (a UTF-8 file
  // stays UTF-8); each byte is typed as a character of its own column.
  int refused = 0;
  const std::string bytes =
      TypedBytes(typed, ascii ? TypedTextForm::Ascii : TypedTextFormOf(*m_text), &refused);
  // The cast through unsigned char keeps bytes of 0x80 and above positive for OnChar.
  for (char c : bytes) m_engine->OnChar(int(static_cast<unsigned char>(c)));
  if (refused > 0)
    ShowMessage(kEditOk, "A typed character was left out: this text holds bytes that are no UTF-8, so it is "
                         "Windows-1252 text, and Windows-1252 has no such character.");
}

void EditView::mousePressEvent(QMouseEvent* e) {
  // Only the left button reaches the engine; right clicks are left to the context-menu event.
  if (e->button() != Qt::LeftButton) return;
  QPoint pt = e->position().toPoint();
  m_lastMouse = pt;
  // A true result means the press landed on the selection: nothing more happens until the mouse
  // moves far enough to start a text drag, or is released.
  bool drag = m_engine->OnLButtonDown(pt.x(), pt.y(), e->modifiers() & Qt::ShiftModifier,
                                      e->modifiers() & Qt::AltModifier);
  if (drag) {
    m_dragPending = true;
    m_pressPoint = pt;
    return;
  }
  // While the engine holds the capture, the timer keeps extending the selection from the last
  // mouse point even when the mouse rests outside the text.
  if (m_engine->State().bCapture) m_dragTimer.start(kDragTimerMs, this);
}

void EditView::mouseMoveEvent(QMouseEvent* e) {
  QPoint pt = e->position().toPoint();
  m_lastMouse = pt;
  if (m_dragPending && (e->buttons() & Qt::LeftButton)) {
    // A move shorter than the platform's drag distance neither drags nor selects; the press stays
    // pending.
    if ((pt - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
      m_dragPending = false;
      StartTextDrag();
    }
    return;
  }
  // The selection extends only while the engine has captured and the left button is still down;
  // the cursor shape is updated either way.
  if (m_engine->State().bCapture && (e->buttons() & Qt::LeftButton))
    m_engine->OnMouseMove(pt.x(), pt.y());
  UpdateCursorShape(pt);
}

void EditView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  QPoint pt = e->position().toPoint();
  // The autoscroll timer stops before the release is handled so no tick runs after the engine lets
  // the capture go.
  m_dragTimer.stop();
  // A press on the selection that never became a drag ends through DragFinished instead of
  // OnLButtonUp.
  if (m_dragPending) {
    m_dragPending = false;
    m_engine->DragFinished(false, pt.x(), pt.y());
    return;
  }
  m_engine->OnLButtonUp(pt.x(), pt.y());
}

void EditView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // Stopping the timer first keeps a late tick from extending the double click's own selection.
  m_dragTimer.stop();
  m_engine->OnLButtonDblClk(int(e->position().x()), int(e->position().y()));
}

void EditView::wheelEvent(QWheelEvent* e) {
  // Take keeps any remainder under a whole step in m_wheel for later events; positive steps scroll
  // up.
  const int steps = m_wheel.Take(e->angleDelta().y());
  for (int i = 0; i < std::abs(steps) * kWheelLines; ++i)
    steps > 0 ? m_engine->ScrollLineUp() : m_engine->ScrollLineDown();
  e->accept();
}

void EditView::timerEvent(QTimerEvent* e) {
  // Two timers share this handler: the drop-edge scroll timer is checked first, and any other
  // unknown timer id is ignored.
  if (e->timerId() == m_dropScrollTimer.timerId()) {
    DropScrollTick();
    return;
  }
  if (e->timerId() != m_dragTimer.timerId()) return;
  // Once the engine has released its capture, the timer stops itself at the next tick.
  if (!m_engine->State().bCapture) {
    m_dragTimer.stop();
    return;
  }
  m_engine->OnTimerTick(m_lastMouse.x(), m_lastMouse.y());
}

void EditView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  m_engine->OnSetFocus();
}

void EditView::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  m_engine->OnKillFocus();
}

bool EditView::viewportEvent(QEvent* e) {
  // Wheel events go to the engine's line scrolling, not the scroll bar.
  if (e->type() == QEvent::Wheel) {
    // Returning true keeps the base class from also handling the wheel on the viewport.
    wheelEvent(static_cast<QWheelEvent*>(e));
    return true;
  }
  return QAbstractScrollArea::viewportEvent(e);
}

void EditView::UpdateCursorShape(const QPoint& p) {
  // The margin is tested before the selection, so a selected row's margin still shows the margin
  // cursor.
  if (m_engine->IsPointInMargin(p.x()))
    viewport()->setCursor(EditMarginCursor());
  else if (m_engine->IsPointInSelection(p.x(), p.y()))
    viewport()->setCursor(Qt::ArrowCursor);
  else
    viewport()->setCursor(Qt::IBeamCursor);
}

// ---- context menu ----

namespace {
struct MenuRow {
  int command;  // 0: a separator
  const char* label;
};
constexpr MenuRow kMenu[] = {
    {kCmdEditUndo, "&Undo"},   {kCmdEditRedo, "&Redo"},   {0, nullptr},
    {kCmdEditCut, "Cu&t"},     {kCmdEditCopy, "&Copy"},   {kCmdEditPaste, "&Paste"},
    {0, nullptr},              {kCmdToggleBookmark, "Toggle &Bookmark"},
};
}  // namespace

bool EditView::BuildContextMenu(QMenu& menu) {
  // Rows with command 0 become separators; every other row becomes an action enabled by the engine
  // that runs its command when triggered.
  for (const MenuRow& row : kMenu) {
    if (!row.command) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(QString::fromLatin1(row.label));
    a->setData(row.command);  // the command, for whoever draws the menu
    a->setEnabled(m_engine->IsCommandEnabled(row.command));
    int id = row.command;
    connect(a, &QAction::triggered, this, [this, id] { m_engine->RunCommand(id); });
  }
  // This version always returns true; a derived view can return false to show no menu.
  return true;
}

QPoint EditView::KeyboardMenuPoint() const {
  const EditEngine::ClientPoint caret = m_engine->CaretClientPoint();
  // Right and bottom are the last pixel inside the viewport, never below 0 for an empty viewport.
  const int right = std::max(0, viewport()->width() - 1), bottom = std::max(0, viewport()->height() - 1);
  // With a 400x300 viewport, left margin 40, line height 16 and the caret at (-50, 290), x is
  // clamped to 40 and y from 306 to 299.
  const int x = std::clamp(caret.x, std::min(m_engine->State().nLeftMargin, right), right);
  const int y = std::clamp(caret.y + m_engine->State().nLineHeight, 0, bottom);
  return QPoint(x, y);
}

void EditView::contextMenuEvent(QContextMenuEvent* e) {
  QPoint at = e->pos();
  if (e->reason() == QContextMenuEvent::Keyboard) {
    at = KeyboardMenuPoint();  // the caret stays where it is
  } else {
    at = viewport()->mapFrom(this, e->pos());
    // A menu opened by the mouse first moves the caret to the clicked point, so commands that use
    // the caret act there.
    m_engine->PointToCaretNearest(at.x(), at.y());
  }
  // On the heap: what the menu's loop takes up (a close posted just before
  // the click, Exit's) may close the window, and the view's children go
  // with it; a menu on this frame's stack was then freed a second time.
  QPointer<QMenu> menu = new QMenu(this);
  if (BuildContextMenu(*menu)) menu->exec(viewport()->mapToGlobal(at));
  delete menu;  // null when it went with the view
}

// ---- drag and drop ----

void EditView::StartTextDrag() {
  // The engine reports whether the selection is a column block; such text carries
  // kColumnBlockMarker on a line of its own before it, so a drop can tell.
  bool column = false;
  std::string text = m_engine->GetSelectedText(&column);
  if (column) text = std::string(kColumnBlockMarker) + "\r\n" + text;
  auto* data = new QMimeData;
  PutEditText(data, text);
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // Set only for the blocking exec below; a drop in any editor window reads it to find the source
  // engine and to mark the text as already moved.
  g_dragSource = this;
  m_droppedOnSelf = false;
  // exec runs its own event loop until the drop ends; Move is the default, Copy when the target
  // chooses it.
  Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  g_dragSource = nullptr;
  // A move into an editor window took the text away in the drop; a move
  // into another program takes it away here.
  if (action == Qt::MoveAction && !m_droppedOnSelf && m_engine->HasSelection())
    m_engine->DeleteSelection(true);
  // A drag dropped nowhere still tells the engine it is over, using the last known mouse point.
  if (action == Qt::IgnoreAction) m_engine->DragFinished(false, m_lastMouse.x(), m_lastMouse.y());
}

void EditView::dragEnterEvent(QDragEnterEvent* e) {
  // Only editor text is accepted, and never into a read-only text.
  if (!HasEditText(e->mimeData()) || m_text->IsReadOnly()) {
    e->ignore();
    return;
  }
  // Ctrl held copies; otherwise the text moves.
  e->setDropAction(e->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
  e->accept();
}

void EditView::dragMoveEvent(QDragMoveEvent* e) {
  if (!HasEditText(e->mimeData()) || m_text->IsReadOnly()) {
    e->ignore();
    return;
  }
  const EditState& s = m_engine->State();
  QPoint pt = e->position().toPoint();
  // Hovering at an edge scrolls, first after a short delay, then at a
  // steady pace while the point rests there (the timer keeps it going).
  m_dropPoint = pt;
  // On entering an edge the view scrolls one tick right away and starts the timer at half the
  // steady interval; DropScrollTick stops the timer once the point leaves the edge.
  if (DragScrollCode(pt.x(), pt.y(), viewport()->width(), viewport()->height(), kDragScrollInset) !=
      kNoDragScroll) {
    if (!m_dropScrollTimer.isActive()) m_dropScrollTimer.start(kDragScrollIntervalMs / 2, this);
    DropScrollTick();
  }
  // The drop caret snaps to the nearest column boundary: with a cell width of 8 and left margin
  // 40, x = 63 gives (63 - 40 + 4) / 8 = 3.
  int cw = std::max(s.nCharWidth, 1);
  int col = std::max((pt.x() - s.nLeftMargin + cw / 2) / cw, 0);
  int row = std::max(pt.y() / std::max(s.nLineHeight, 1), 0);
  // A row whose bottom would pass the text height moves up one: with line height 16 and text
  // height 60, y = 50 gives row 3, whose bottom at 64 exceeds 60, so row 2.
  if ((row + 1) * s.nLineHeight > s.nTextHeight && row > 0) --row;
  QRect next(col * cw + s.nLeftMargin, row * s.nLineHeight, 2, s.nLineHeight);
  // Only a changed drop caret repaints, both its old and its new rect.
  if (next != m_dropCaret) {
    viewport()->update(m_dropCaret);
    m_dropCaret = next;
    viewport()->update(m_dropCaret);
  }
  e->setDropAction(e->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
  e->accept();
}

void EditView::DropScrollTick() {
  // The code is recomputed from the stored point, since the timer fires without a new drag event.
  uint16_t code =
      DragScrollCode(m_dropPoint.x(), m_dropPoint.y(), viewport()->width(), viewport()->height(), kDragScrollInset);
  qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (code == kNoDragScroll) {
    m_dropScroll.Tick(code, now);
    m_dropScrollTimer.stop();
    return;
  }
  // Only when the window can scroll that way.
  int h = DragScrollHorizontal(code), v = DragScrollVertical(code);
  // The false call only asks whether the view can scroll that way; the clock then decides whether
  // this tick is due, and only then does the true call scroll.
  if (!m_engine->OnDragScroll(h, v, false)) return;
  if (m_dropScroll.Tick(code, now)) m_engine->OnDragScroll(h, v, true);
}

void EditView::dragLeaveEvent(QDragLeaveEvent*) {
  m_dropScrollTimer.stop();
  m_dropScroll.Reset();
  // The old drop caret's rect is repainted before it is cleared so its bar is erased.
  viewport()->update(m_dropCaret);
  m_dropCaret = QRect();
}

void EditView::dropEvent(QDropEvent* e) {
  m_dropScrollTimer.stop();
  m_dropScroll.Reset();
  viewport()->update(m_dropCaret);
  m_dropCaret = QRect();
  // Data without editor text gives no value and the drop is refused.
  std::optional<std::string> text = TakeEditText(e->mimeData());
  // The source is null for a drag from another program; DropText then gets no source engine.
  EditView* source = g_dragSource;
  bool move = !(e->modifiers() & Qt::ControlModifier);
  QPoint pt = e->position().toPoint();
  if (!text || !m_engine->DropText(pt.x(), pt.y(), *text, move, source ? source->m_engine.get() : nullptr)) {
    e->ignore();
    return;
  }
  // Marking the source tells its StartTextDrag that the drop already took the text away, so it
  // does not delete the selection a second time.
  if (source) source->m_droppedOnSelf = true;
  e->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
  e->accept();
  // After a drop, the receiving view takes the keyboard focus.
  setFocus();
}

// ---- the control with its own text ----

EditControl::EditControl(QWidget* parent, EditEnvironment env)
    : EditControl(std::make_unique<CEditTextBuffer>(std::move(env)), std::make_unique<EditShared>(),
                  parent) {}

// text.get() and shared.get() go to the base, which is built first, before the members take
// ownership, so both pointers are still set when read.
EditControl::EditControl(std::unique_ptr<CEditTextBuffer> text, std::unique_ptr<EditShared> shared,
                         QWidget* parent)
    : EditView(text.get(), shared.get(), parent),
      m_ownText(std::move(text)),
      m_ownShared(std::move(shared)) {}

// The shared state is forgotten here, before m_ownShared is destroyed, because the base destructor
// runs only after the members are gone.
EditControl::~EditControl() { DetachShared(); }

// The profile section is set before the settings load; the engine is then told of a text change
// and the font is applied again, since the settings carry face, size, weight and italic.
void EditControl::SetLanguage(const std::string& section) {
  Text().SetProfileSection(section);
  Text().LoadSettings();
  Engine().TextChangedFrom(1);
  ApplyTextFont();
}

int EditControl::Open(const std::string& path) {
  // The view is reset whatever the load returned, and the load's code is passed on.
  int rc = Text().LoadFile(path);
  ResetView();
  return rc;
}

int EditControl::Save(const std::string& path) { return Text().SaveFile(path); }

bool EditControl::IsModified() const { return m_ownText->IsModified() != 0; }

void EditControl::GotoLine(int lineNumber, int column) { Engine().GotoLine(lineNumber, column); }

}  // namespace pm2

namespace pm2 {

void EditControl::keyPressEvent(QKeyEvent* e) {
  EditView::keyPressEvent(e);
  if (e->key() != Qt::Key_Escape) return;
  // Escape first goes to the engine as usual; a dialog holding the control is then rejected,
  // unless the control is itself the top-level window.
  if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && window() != this) dialog->reject();
}

}  // namespace pm2
