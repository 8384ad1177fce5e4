/*
 * Shows one output page as a self-painted list of lines, and keeps the tab window's scroll bars in
 * step with it. Lines pass through the OutputPane rules_ (via AppendOutputLine), which call back
 * into the sink methods here, and those fill the OutputListModel. The model is painted by
 * PaintOutputLines. SyncScrollBars copies the model's positions into the parent tab window's bars,
 * and only while this page is the active one. While redrawing is off, changes only set dirty_;
 * while it is on, a burst of added lines shares a single queued bar sync. Keys, mouse and wheel
 * become model calls, each followed by a bar sync and a repaint.
 */
#include "shell/output/out_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "builder/runner/build_log.h"
#include "project/model/app_state.h"
#include "shell/output/out_view_paint.h"
#include "toolkit/controls/qt_bridge.h"

namespace pm2 {

COutView::COutView(PaneKind kind, BuildLog* log, ShellServices& shell, QWidget* parent)
    : QWidget(parent), kind_(kind), log_(log), shell_(shell), rules_(kind, *this, log), font_(DefaultFont()) {
  // Strong focus lets both clicks and Tab give the page focus, which it needs for keys and for the
  // focused look that paintEvent passes on.
  setFocusPolicy(Qt::StrongFocus);
  // Qt then skips erasing the background, so the paint has to cover every pixel of the rectangle
  // it is given.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Done here so the model has measures before the first line arrives.
  Relayout();
}

COutView::~COutView() {
  // Only the build page touches the log, and only when it was given one.
  if (kind_ == PaneKind::kBuild && log_) log_->CloseWithoutTrailer();
}

QFont COutView::DefaultFont() {
  QFont f("DejaVu Sans Mono");
  f.setStyleHint(QFont::TypeWriter);
  f.setPixelSize(12);
  return f;
}

void COutView::ApplyFont(const QFont* font) {
  font_ = font && !font->family().isEmpty() ? *font : DefaultFont();
  Relayout();
}

void COutView::Relayout() {
  const QFontMetrics fm(font_);
  OutputListMetrics m;
  // One pixel is added to the font height: a font 15 px high gives rows 16 px apart.
  m.lineHeight = fm.height() + 1;
  m.charWidth = fm.averageCharWidth();
  // The fractional width is kept beside the rounded one in the same metrics.
  m.exactCharWidth = QFontMetricsF(font_).averageCharWidth();
  m.clientWidth = width();
  m.clientHeight = height();
  model_.SetMetrics(m);
  SyncScrollBars();
  update();
}

// ---------------------------------------------------------------- sink

void COutView::Clear() {
  model_.Clear();
  // Any change held back while redrawing was off is dropped, since the lines it concerned are
  // gone.
  redraw_ = true;
  dirty_ = false;
  update();
  SyncScrollBars();
}

void COutView::SetRedraw(bool on) {
  // Repeats are ignored, so two redraw-off texts need only one redraw-on.
  if (redraw_ == on) return;
  redraw_ = on;
  // Catch-up work happens only if lines changed while redrawing was off.
  if (on && dirty_) {
    dirty_ = false;
    SyncScrollBars();
    update();
  }
}

void COutView::AddLine(std::string text) {
  model_.AddLine(std::move(text));
  Changed();
}

void COutView::LongestLineChanged(size_t chars) {
  model_.SetLongest(chars);
  Changed();
}

void COutView::Changed() {
  if (!redraw_) {
    dirty_ = true;
    return;
  }
  SyncScrollBarsLater();
}

void COutView::SyncScrollBarsLater() {
  // The first change of a lot asks for the repaint as well; the paint reads
  // the model as it is then.
  if (barsPending_) return;
  // The flag is set before the call is queued, so the rest of the burst returns at the check
  // above.
  barsPending_ = true;
  update();
  QMetaObject::invokeMethod(
      this,
      [this] {
        // A direct SyncScrollBars (from a scroll, a key or a find) may already have run and
        // cleared the flag, and then the queued call does nothing.
        if (!barsPending_) return;
        SyncScrollBars();
        update();
      },
      Qt::QueuedConnection);
}

// ---------------------------------------------------------------- bars

QScrollBar* COutView::Bar(int bar) const {
  // The bars belong to the parent tab window. Null comes back when the parent is not a SECTabWnd
  // or this page is not its active one; showEvent catches up later.
  auto* tabs = dynamic_cast<SECTabWnd*>(parentWidget());
  if (!tabs || tabs->GetActiveWnd() != this) return nullptr;
  return tabs->GetScrollBar(bar, const_cast<COutView*>(this));
}

void COutView::SyncScrollBars() {
  // Cleared first so that a queued sync still waiting finds nothing left to do.
  barsPending_ = false;
  // Setting a range or value can report back through OnTabWndScroll; while this flag is up, those
  // reports are ignored, so the model is not moved by its own echo.
  syncing_ = true;
  auto put = [](QScrollBar* bar, const OutputScrollRange& r) {
    if (!bar) return;
    // Each property is written only when it differs, which avoids needless change signals.
    if (bar->minimum() != r.min || bar->maximum() != r.max) bar->setRange(r.min, r.max);
    if (bar->pageStep() != r.page) bar->setPageStep(r.page);
    if (bar->singleStep() != r.singleStep) bar->setSingleStep(r.singleStep);
    if (bar->value() != r.pos) bar->setValue(r.pos);
  };
  put(Bar(0), model_.HorzRange());
  put(Bar(1), model_.VertRange());
  syncing_ = false;
}

void COutView::OnTabWndScroll(int bar, int value) {
  if (syncing_) return;
  // Bar 0 is horizontal; any other number is taken as the vertical bar.
  if (bar == 0) model_.SetHorzPos(value);
  else model_.SetTopIndex(value);
  // Moved before the queued sync: the bars still have the ranges from
  // before the last lines arrived.
  if (barsPending_) SyncScrollBars();
  update();
}

// ---------------------------------------------------------------- commands

void COutView::JumpToMessageSource(int index, int mode) {
  if (!jump_) {
    // Only an open-source jump beeps; a help jump without a target does nothing.
    if (mode == 0) shell_.Beep();
    return;
  }
  pm2::JumpToMessageSource(model_.Lines(), index, mode, shell_, *jump_);
}

bool COutView::Copy() {
  // With nothing selected, the clipboard is left as it was.
  if (model_.SelectedCount() == 0) return false;
  QApplication::clipboard()->setText(ToQString(model_.SelectedText()));
  return true;
}

bool COutView::FindNext(const std::string& text, const FindOptions& options) {
  const int hit = FindOutputLine(model_.Lines(), model_.FirstSelected(), text, options, shell_);
  if (hit < 0) return false;
  // The hit becomes the only selected line, and the bars take whatever position the model now
  // holds.
  model_.SelectOnly(hit);
  SyncScrollBars();
  update();
  return true;
}

// ---------------------------------------------------------------- events

void COutView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // Focus is passed in so the list can paint differently with and without it; the focus events
  // below only ask for a repaint.
  PaintOutputLines(p, model_, font_, e->rect(), hasFocus());
}

void COutView::resizeEvent(QResizeEvent*) { Relayout(); }

void COutView::showEvent(QShowEvent*) {
  // The bars were another page's while this one was hidden.
  SyncScrollBars();
}

void COutView::keyPressEvent(QKeyEvent* e) {
  // Caret keys share one path; Shift and Ctrl go to the model unchanged.
  static constexpr struct {
    int key;
    OutputCaretMove move;
  } kMoves[] = {{Qt::Key_Up, OutputCaretMove::kUp},         {Qt::Key_Down, OutputCaretMove::kDown},
                {Qt::Key_PageUp, OutputCaretMove::kPageUp}, {Qt::Key_PageDown, OutputCaretMove::kPageDown},
                {Qt::Key_Home, OutputCaretMove::kHome},     {Qt::Key_End, OutputCaretMove::kEnd}};
  const bool shift = e->modifiers() & Qt::ShiftModifier, ctrl = e->modifiers() & Qt::ControlModifier;
  for (const auto& m : kMoves) {
    if (m.key != e->key()) continue;
    model_.MoveCaret(m.move, shift, ctrl);
    SyncScrollBars();
    update();
    return;
  }
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      SyncScrollBars();
      JumpToMessageSource(model_.CurrentLine(), 0);
      return;
    case Qt::Key_Space:
      model_.SpaceAtCaret(ctrl);
      update();
      return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // Horizontal arrows scroll by one average character width: with charWidth 7, Left moves the
      // position by −7.
      const int step = model_.Metrics().charWidth * (e->key() == Qt::Key_Left ? -1 : 1);
      model_.SetHorzPos(model_.HorzPos() + step);
      SyncScrollBars();
      update();
      return;
    }
    case Qt::Key_F1:
      e->accept();  // the help runs when the key is released
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void COutView::keyReleaseEvent(QKeyEvent* e) {
  // Auto-repeats are skipped, so holding F1 down jumps once.
  if (e->key() == Qt::Key_F1 && !e->isAutoRepeat()) {
    JumpToMessageSource(model_.CurrentLine(), 1);
    return;
  }
  QWidget::keyReleaseEvent(e);
}

void COutView::mousePressEvent(QMouseEvent* e) {
  // Any button takes focus; only the left one selects.
  setFocus(Qt::MouseFocusReason);
  if (e->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(e);
    return;
  }
  const int index = model_.HitTest(int(e->position().y()));
  // A press below the last line selects nothing and starts no drag.
  if (index < 0) return;
  model_.Click(index, e->modifiers() & Qt::ShiftModifier, e->modifiers() & Qt::ControlModifier);
  // A Ctrl-click changes one line only, so no drag selection follows it.
  dragging_ = !(e->modifiers() & Qt::ControlModifier);
  update();
}

void COutView::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
  const int y = int(e->position().y());
  int index = model_.HitTest(y);
  // Above the page the drag goes to the line before the top, so the list can scroll up: with
  // TopIndex 10, y −3 drags to 9. Below the last line it goes to the last line.
  if (index < 0) index = y < 0 ? model_.TopIndex() - 1 : model_.Count() - 1;
  model_.DragTo(index);
  SyncScrollBars();
  update();
}

void COutView::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void COutView::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press selects like the first, then the line is followed.
  mousePressEvent(e);
  // The jump follows only a left double click on a line.
  if (e->button() != Qt::LeftButton || model_.HitTest(int(e->position().y())) < 0) return;
  // The press just made re-armed dragging; clearing it stops a later move from extending the
  // selection.
  dragging_ = false;
  JumpToMessageSource(model_.CurrentLine(), 0);
}

void COutView::wheelEvent(QWheelEvent* e) {
  // Deltas smaller than a notch are kept in wheel_ until they add up to one.
  const int notches = wheel_.Take(e->angleDelta().y());
  if (notches == 0) return;
  // With Ctrl a notch scrolls a page: 2 notches with 30 visible lines move the top index by −60.
  const int step = (e->modifiers() & Qt::ControlModifier) ? model_.VisibleLines() : 1;
  model_.SetTopIndex(model_.TopIndex() - notches * step);
  SyncScrollBars();
  update();
}

void COutView::focusInEvent(QFocusEvent*) { update(); }
void COutView::focusOutEvent(QFocusEvent*) { update(); }

}  // namespace pm2
