/*
 * Shows the halted target's call stack as a two-column list of callee and caller texts. Refresh
 * reads the driver record through a pointer to a pointer, so it always sees the current record. It
 * first lets the driver prepare, either through askDriver or the kDbgCtlBeforeCallStack control,
 * then builds rows with FillCallStack and repaints them through Show. Show stores each row's index
 * as its item data. A double-click reads that index back and passes the row's calling address to
 * showSource, beeping when that fails.
 */
#include "debugger/windows/call_stack_window.h"

#include <QMouseEvent>
#include <QResizeEvent>

namespace pm2 {

CallStackWindow::CallStackWindow(DebugInterface* const* record, std::function<bool(uint32_t)> showSource,
                                 std::function<void()> beep, std::function<void()> askDriver, QWidget* parent)
    : SECTreeCtrl(parent, TVS_SHOWSELALWAYS, TVXS_COLUMNHEADER),
      m_record(record),
      m_showSource(std::move(showSource)),
      m_beep(std::move(beep)),
      m_askDriver(std::move(askDriver)) {
  setObjectName("CallStack");
  EnableSubItemText(true);
  // The column text and width are set through SetColumnInfo whether or not a column already
  // existed.
  if (GetColumnCount() == 0) InsertColumn(0, "Callee", LVCFMT_LEFT, 150);
  ListColumnDesc name;
  name.mask = LVCF_TEXT | LVCF_WIDTH;
  name.text = "Callee";
  name.width = 150;
  SetColumnInfo(0, name);
  InsertColumn(1, "Caller", LVCFMT_LEFT, 150);
  // Rows select whole from any cell, between grid lines; the callee column
  // takes what the caller column leaves.
  ModifyListStyleEx(0, LVXS_FULLROWSELECT | LVXS_GRIDLINES | LVXS_FILLLABELCOLUMN);
}

void CallStackWindow::Refresh() {
  DebugInterface* r = *m_record;
  std::vector<CallStackRow> rows;
  // With no record, no active session or a target that is executing, rows stays empty, so the list
  // is cleared.
  if (r && (r->flags & kDbgFlagActive) && !(r->flags & kDbgFlagExecuting)) {
    if (m_askDriver)
      m_askDriver();
    else if (r->DbgControl)
      r->DbgControl(kDbgCtlBeforeCallStack, 0, 0);
    bool notYet = false;
    rows = FillCallStack(*r, &notYet);
    // A name the driver has not answered yet: the page keeps what it shows
    // until the driver says to read again, not the bare addresses for a
    // moment.
    if (notYet && !m_rows.empty()) return;
  }
  m_rows = std::move(rows);
  Show();
}

void CallStackWindow::Clear() {
  m_rows.clear();
  Show();
}

void CallStackWindow::Show() {
  DeleteAllItems();
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    HTREEITEM item = InsertItem(m_rows[i].calledText, nullptr, TVI_LAST());
    SetItemData(item, std::intptr_t(i));
    SetItemText(item, 1, m_rows[i].callingText);
  }
  update();
}

// Beeps for an index out of range, a row with no calling address (zero), or an address showSource
// refuses.
bool CallStackWindow::ShowCallingPlace(int row) {
  if (row < 0 || std::size_t(row) >= m_rows.size() || m_rows[std::size_t(row)].calling == 0 ||
      !m_showSource(m_rows[std::size_t(row)].calling)) {
    m_beep();
    return false;
  }
  return true;
}

void CallStackWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  unsigned flags = 0;
  HTREEITEM item = HitTest(int(e->position().x()), int(e->position().y()), &flags);
  if (item) SelectItem(item);
  HTREEITEM selected = GetCaretItem();
  ShowCallingPlace(selected ? int(GetItemData(selected)) : -1);
}

void CallStackWindow::resizeEvent(QResizeEvent* e) {
  SECTreeCtrl::resizeEvent(e);
  // Each column gets half the width, so the columns follow the window as it resizes.
  const int half = e->size().width() / 2;
  SetColumnWidth(0, half);
  SetColumnWidth(1, half);
}

}  // namespace pm2
