/*
 * Implements the check list box. The rows live in m_items, and the scroll bar's value is the index
 * of the top shown row; RowRect, CheckRect and RowAt all derive positions from that value and
 * RowHeight. SetItems and resizeEvent call UpdateScroll before EnsureVisible, because
 * EnsureVisible reads VisibleRows and the current value. Selection changes go through SetSelected,
 * which fires onSelected. A check click only calls onCheckClicked and changes no state; the owner
 * passes new states back through SetItems.
 */
#include "toolkit/customize/check_list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "toolkit/controls/qt_bridge.h"

namespace pm2 {
namespace {
constexpr int kBorder = 2;  // the sunken client edge
constexpr int kBox = 13;    // a check box's side
}  // namespace

SECCheckListBox::SECCheckListBox(bool withChecks, QWidget* parent)
    : QWidget(parent), m_checks(withChecks), m_scroll(new QScrollBar(Qt::Vertical, this)) {
  m_scroll->hide();
  QObject::connect(m_scroll, &QScrollBar::valueChanged, this, [this] { update(); });
  setFont(DefaultGuiFont());
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SECCheckListBox::SetItems(std::vector<Item> items, int selected) {
  m_items = std::move(items);
  // A selection outside the new rows becomes -1 (none); e.g. selected 5 with 3 items gives -1, and
  // EnsureVisible then does nothing.
  m_selected = selected >= 0 && selected < int(m_items.size()) ? selected : -1;
  UpdateScroll();
  EnsureVisible(m_selected);
  update();
}

// Counts whole rows only, and at least one, so a box shorter than a row still pages by one; e.g.
// height 100 and row height 17 give (100 - 4) / 17 = 5.
int SECCheckListBox::VisibleRows() const { return std::max(1, (height() - 2 * kBorder) / RowHeight()); }

void SECCheckListBox::UpdateScroll() {
  // A list longer than the box scrolls by rows.
  const int extra = int(m_items.size()) - VisibleRows();
  // e.g. 12 items with 5 visible give a range of 0..7, so the last value shows rows 7..11; a list
  // that fits gets range 0..0 and a hidden bar.
  m_scroll->setRange(0, std::max(0, extra));
  m_scroll->setPageStep(VisibleRows());
  m_scroll->setVisible(extra > 0);
  const int w = m_scroll->sizeHint().width();
  m_scroll->setGeometry(width() - kBorder - w, kBorder, w, height() - 2 * kBorder);
}

void SECCheckListBox::EnsureVisible(int row) {
  if (row < 0) return;
  // Scrolls the least amount: a row above the top becomes the top, and a row below becomes the
  // bottom; e.g. 5 visible, top 0, row 8 gives value 4 (rows 4..8).
  if (row < m_scroll->value()) m_scroll->setValue(row);
  else if (row >= m_scroll->value() + VisibleRows()) m_scroll->setValue(row - VisibleRows() + 1);
}

void SECCheckListBox::resizeEvent(QResizeEvent*) {
  UpdateScroll();
  EnsureVisible(m_selected);
}

void SECCheckListBox::wheelEvent(QWheelEvent* e) {
  e->accept();
  // A unit of 40 against a 120 notch gives three rows per notch. A positive delta (away from the
  // user) lowers the value and scrolls up; QScrollBar clamps the value to its range.
  if (const int lines = m_wheel.Take(e->angleDelta().y())) m_scroll->setValue(m_scroll->value() - lines);
}

void SECCheckListBox::SetSelected(int row) {
  // -1 clears the selection. Rows out of range or equal to the current one are ignored, so
  // onSelected fires only on a real change.
  if (row < -1 || row >= int(m_items.size()) || row == m_selected) return;
  m_selected = row;
  EnsureVisible(row);
  update();
  if (onSelected) onSelected(row);
}

// At least 16 pixels, so the 13-pixel box fits with room above and below.
int SECCheckListBox::RowHeight() const { return std::max(fontMetrics().height() + 2, kBox + 3); }

QRect SECCheckListBox::RowRect(int row) const {
  const int scrollCx = m_scroll->isVisible() ? m_scroll->width() : 0;
  // Rows above the top get negative tops and fall outside the widget; the width leaves out the
  // scroll bar while it is shown.
  return QRect(kBorder, kBorder + (row - m_scroll->value()) * RowHeight(), width() - 2 * kBorder - scrollCx,
               RowHeight());
}

QRect SECCheckListBox::CheckRect(int row) const {
  const QRect r = RowRect(row);
  return QRect(r.left() + 2, r.top() + (r.height() - kBox) / 2, kBox, kBox);
}

int SECCheckListBox::RowAt(QPoint p) const {
  if (p.y() < kBorder) return -1;
  // A point on the scroll bar picks no row.
  if (m_scroll->isVisible() && p.x() >= m_scroll->x()) return -1;
  // e.g. y 40, row height 17, value 3: (40 - 2) / 17 = 2, plus 3 gives row 5. A point below the
  // last item gives -1.
  const int row = (p.y() - kBorder) / RowHeight() + m_scroll->value();
  return row < int(m_items.size()) ? row : -1;
}

void SECCheckListBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), SysQColor(SysColor::Window));
  // Sunken client edge.
  p.setPen(SysQColor(SysColor::BtnShadow));
  p.drawLine(0, 0, width() - 1, 0);
  p.drawLine(0, 0, 0, height() - 1);
  p.setPen(SysQColor(SysColor::DkShadow3D));
  p.drawLine(1, 1, width() - 2, 1);
  p.drawLine(1, 1, 1, height() - 2);
  p.setPen(SysQColor(SysColor::BtnHighlight));
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
  p.setPen(SysQColor(SysColor::Light3D));
  p.drawLine(1, height() - 2, width() - 2, height() - 2);
  p.drawLine(width() - 2, 1, width() - 2, height() - 2);
  // The clip keeps rows off the sunken edge, and a partly visible last row is cut at the border.
  p.setClipRect(rect().adjusted(kBorder, kBorder, -kBorder, -kBorder));
  for (int i = m_scroll->value(); i < int(m_items.size()); ++i) {
    const QRect r = RowRect(i);
    // Rows are laid out top down, so the first one starting below the widget ends the loop.
    if (r.top() >= height()) break;
    int textLeft = r.left() + 2;
    if (m_checks) {
      const QRect box = CheckRect(i);
      p.fillRect(box, SysQColor(SysColor::Window));
      p.setPen(SysQColor(SysColor::BtnShadow));
      p.drawLine(box.topLeft(), box.topRight());
      p.drawLine(box.topLeft(), box.bottomLeft());
      p.setPen(SysQColor(SysColor::BtnHighlight));
      p.drawLine(box.bottomLeft(), box.bottomRight());
      p.drawLine(box.topRight(), box.bottomRight());
      p.setPen(SysQColor(SysColor::DkShadow3D));
      p.drawLine(box.left() + 1, box.top() + 1, box.right() - 1, box.top() + 1);
      p.drawLine(box.left() + 1, box.top() + 1, box.left() + 1, box.bottom() - 1);
      if (m_items[std::size_t(i)].checked) {
        // The classic tick: a 7-pixel hook, three pixels thick.
        p.setPen(SysQColor(SysColor::WindowText));
        const int x = box.left() + 3, y = box.top() + 5;
        for (int k = 0; k < 3; ++k) {
          p.drawLine(x, y + k, x + 2, y + 2 + k);
          p.drawLine(x + 2, y + 2 + k, x + 6, y - 2 + k);
        }
      }
      textLeft = box.right() + 5;
    }
    const QRect text(textLeft, r.top(), r.right() - textLeft, r.height());
    const bool sel = i == m_selected;
    const QRect back = p.fontMetrics().boundingRect(ToQString(m_items[std::size_t(i)].text)).adjusted(-2, 0, 2, 0);
    // The highlight spans the text's width plus 2 pixels each side. It is capped at the text
    // rectangle plus its left margin, so a long item's highlight stops at the row's edge.
    const QRect hi(text.left() - 2, r.top(), std::min(back.width(), text.width() + 2), r.height());
    // Without focus the selection shows in the button face colour, with normal text.
    if (sel) p.fillRect(hi, SysQColor(hasFocus() ? SysColor::Highlight : SysColor::BtnFace));
    p.setPen(SysQColor(sel && hasFocus() ? SysColor::HighlightText : SysColor::WindowText));
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, ToQString(m_items[std::size_t(i)].text));
  }
}

void SECCheckListBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint pt = e->position().toPoint();
  const int row = RowAt(pt);
  if (row < 0) return;
  SetSelected(row);
  // The hit area is the box grown by one pixel on each side. The row is selected first, so
  // onSelected fires before onCheckClicked.
  if (m_checks && CheckRect(row).adjusted(-1, -1, 1, 1).contains(pt) && onCheckClicked) onCheckClicked(row);
}

void SECCheckListBox::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    // With no selection, Up and Down both pick row 0. On an empty list both ask for a row that
    // SetSelected ignores. Down on the last row repeats that row and is ignored.
    case Qt::Key_Up: SetSelected(std::max(0, m_selected - 1)); return;
    case Qt::Key_Down: SetSelected(std::min(int(m_items.size()) - 1, m_selected + 1)); return;
    case Qt::Key_Space:
      if (m_checks && m_selected >= 0 && onCheckClicked) onCheckClicked(m_selected);
      return;
    default: QWidget::keyPressEvent(e);
  }
}

}  // namespace pm2
