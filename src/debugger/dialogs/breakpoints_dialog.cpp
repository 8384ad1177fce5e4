/*
 * Shows the driver's breakpoint chain as a checked list and defines new breakpoints from the
 * fields. The chain is reached through DbgBreakpointList (open, head, kill, close), and each row
 * carries its record's pointer, so rows and chain must stay in step. Renumber writes chain
 * positions into the records at open, refresh and close. A definition goes to DbgBreakpointDefine
 * and is answered either at once, when its row is updated or appended, or later by the driver's
 * event, counted in m_waiting and ending in Answered. m_closing keeps Close from running twice and
 * stops refreshes and refusal boxes after it.
 */
#include "debugger/dialogs/breakpoints_dialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <array>

#include "debugger/dialogs/breakpoints_check_list.h"
#include "debugger/dialogs/driver_line.h"
#include "project/edit/stored_setters.h"

namespace pm2 {

namespace {

// Records walked per list: a driver list that loops is cut here.
constexpr int kMaxBreakpoints = 10000;

// The up-down control of a number field: its arrows, and Up and Down in
// the field, step the number inside 1..32767.
class UpDown : public QWidget {
 public:
  // The control names itself after its field ("CountUpDown"), and filters the field's events so Up
  // and Down keys step as the arrow buttons do.
  UpDown(QLineEdit* buddy, QWidget* parent) : QWidget(parent), m_buddy(buddy) {
    setObjectName(buddy->objectName() + "UpDown");
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setObjectName("Up");
    down->setObjectName("Down");
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    m_buttons = {up, down};
    buddy->installEventFilter(this);
  }
  void Step(int delta) {
    // A disabled field is left alone by the buttons and the keys alike. The text is stepped as a
    // string by StepBpNumber.
    if (!m_buddy->isEnabled()) return;
    m_buddy->setText(QString::fromStdString(StepBpNumber(m_buddy->text().toStdString(), delta)));
  }
  // Beside the field, as high as it is.
  void Place() {
    const QRect f = m_buddy->geometry();
    setGeometry(f.right() + 1, f.top(), 16, f.height());
    // The field's height is split with the odd pixel going to the lower arrow: a 21-high field
    // gives an up arrow of 10 and a down arrow of 10..20.
    m_buttons[0]->setGeometry(0, 0, 16, f.height() / 2);
    m_buttons[1]->setGeometry(0, f.height() / 2, 16, f.height() - f.height() / 2);
    // The control follows the field's enabled state here, and later through the EnabledChange
    // filter.
    setEnabled(m_buddy->isEnabled());
  }

 protected:
  // Other keys return false so the field still gets them; Up and Down are consumed, so the field
  // never moves its cursor on them.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::EnabledChange) setEnabled(m_buddy->isEnabled());
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(o, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    Step(key == Qt::Key_Up ? 1 : -1);
    return true;
  }

 private:
  QLineEdit* m_buddy;
  std::array<QToolButton*, 2> m_buttons{};
};

}  // namespace

BreakpointsDialog::BreakpointsDialog(DebugDialogContext ctx, QWidget* parent)
    : QDialog(parent), m_ctx(std::move(ctx)), m_list(new BpCheckList(this)), m_expr(new QLineEdit(this)),
      m_count(new QLineEdit("1", this)), m_command(new QLineEdit(this)), m_size(new QLineEdit("1", this)),
      m_read(new QCheckBox("&Read", this)), m_write(new QCheckBox("&Write", this)),
      m_bytes(new QRadioButton("&Bytes", this)), m_objects(new QRadioButton("Ob&jects", this)),
      m_define(new QPushButton("&Define", this)), m_kill(new QPushButton("&Kill Selected", this)),
      m_killAll(new QPushButton("Kill &All", this)), m_close(new QPushButton("&Close", this)),
      m_state(new QLabel(this)) {
  setObjectName("BreakpointsDialog");
  setWindowTitle("Breakpoints");
  m_list->setObjectName("BreakpointList");
  m_expr->setObjectName("Expression");
  m_count->setObjectName("Count");
  m_command->setObjectName("Command");
  m_size->setObjectName("Size");
  m_state->setObjectName("DefineState");
  // The caps match the copies LinePicked takes: 256 characters of text, and 5 digits for numbers
  // up to 32767.
  m_expr->setMaxLength(256);
  m_command->setMaxLength(256);
  m_count->setMaxLength(5);
  m_size->setMaxLength(5);
  m_countUpDown = new UpDown(m_count, this);
  m_sizeUpDown = new UpDown(m_size, this);
  // The pair is kept exclusive by hand (the clicked handlers below) so both can be left unchecked,
  // which UpdateSizeControls needs when no access is ticked.
  m_bytes->setAutoExclusive(false);
  m_objects->setAutoExclusive(false);
  // Layout and the buddies use these labels by index, so their order is fixed.
  for (const char* text : {"Current Breakpoints:", "&Expression:", "C&ount:", "Co&mmand:", "Access:", "Si&ze:"})
    m_labels.push_back(new QLabel(text, this));
  // The labels' keys go to their fields.
  static_cast<QLabel*>(m_labels[1])->setBuddy(m_expr);
  static_cast<QLabel*>(m_labels[2])->setBuddy(m_count);
  static_cast<QLabel*>(m_labels[3])->setBuddy(m_command);
  static_cast<QLabel*>(m_labels[5])->setBuddy(m_size);
  // No button takes Return; keyPressEvent chooses Define or Close instead.
  for (QPushButton* b : {m_define, m_kill, m_killAll, m_close}) b->setAutoDefault(false);

  m_list->selectionChanged = [this] { SelectionChanged(); };
  m_list->doubleClicked = [this](int row) { LinePicked(row); };
  connect(m_expr, &QLineEdit::textChanged, this, [this] { m_define->setEnabled(!m_expr->text().isEmpty()); });
  connect(m_read, &QCheckBox::toggled, this, [this] { UpdateSizeControls(); });
  connect(m_write, &QCheckBox::toggled, this, [this] { UpdateSizeControls(); });
  connect(m_bytes, &QRadioButton::clicked, this, [this] { m_objects->setChecked(!m_bytes->isChecked()); });
  connect(m_objects, &QRadioButton::clicked, this, [this] { m_bytes->setChecked(!m_objects->isChecked()); });
  connect(m_define, &QPushButton::clicked, this, [this] { Define(); });
  connect(m_kill, &QPushButton::clicked, this, [this] { KillSelected(); });
  connect(m_killAll, &QPushButton::clicked, this, [this] { KillAll(); });
  connect(m_close, &QPushButton::clicked, this, [this] { Close(); });

  // The driver is told the list opens before the chain is read; Renumber runs before Fill so the
  // record numbers match row positions.
  if (DebugInterface* r = m_ctx.R(); r && r->DbgBreakpointList) r->DbgBreakpointList(kDbgBpListOpen, 0, 0, nullptr);
  Renumber();
  Fill();
  // The expression starts empty and no textChanged has fired yet, so Define starts disabled here.
  m_define->setEnabled(false);
  UpdateSizeControls();
  resize(560, 400);
  Layout();
  m_expr->setFocus();
}

// Null when there is no driver or it has no list entry; otherwise the head comes back as the
// entry's integer answer.
DbgBreakpointRecord* BreakpointsDialog::Head() const {
  DebugInterface* r = m_ctx.R();
  if (!r || !r->DbgBreakpointList) return nullptr;
  return reinterpret_cast<DbgBreakpointRecord*>(r->DbgBreakpointList(kDbgBpListHead, 0, 0, nullptr));
}

void BreakpointsDialog::Renumber() {
  int n = 0;
  // Records are numbered from 0 in chain order. A chain that loops stops at kMaxBreakpoints, and
  // records past that keep their old numbers.
  for (DbgBreakpointRecord* bp = Head(); bp && n < kMaxBreakpoints; bp = bp->next, ++n) bp->number = uint32_t(n);
}

std::string BreakpointsDialog::Line(const DbgBreakpointRecord& bp) const {
  return BreakpointLine(bp, [this, &bp](uint32_t a) {
    std::string text = m_ctx.AddressText(a);
    // An execution breakpoint on a source line names the file and the line.
    DebugInterface* r = m_ctx.R();
    if ((bp.flags & kDbgBpTypeMask) == 0 && r && r->DbgFindSource && r->DbgFindSource(a) == 0 && r->srcFile &&
        r->srcLine > 0) {
      std::string file = static_cast<const char*>(r->srcFile);
      const std::size_t cut = file.find_last_of("/\\");
      if (cut != std::string::npos) file.erase(0, cut + 1);
      text += " (" + file + ", line " + std::to_string(r->srcLine) + ")";
    }
    return text;
  });
}

// The rows are rebuilt from the chain with nothing selected, so Kill is disabled until a row is
// picked.
void BreakpointsDialog::Fill() {
  m_list->Clear();
  int n = 0;
  for (DbgBreakpointRecord* bp = Head(); bp && n < kMaxBreakpoints; bp = bp->next, ++n)
    m_list->Insert(-1, BpCheckList::Line{Line(*bp), (bp->flags & kDbgBpEnabled) != 0, bp});
  m_list->Select(-1);
  m_kill->setEnabled(false);
}

void BreakpointsDialog::SelectionChanged() {
  const int row = m_list->Selected();
  // The selected row's check box reaches its record here, as the enabled bit; a row whose box
  // changed but was never selected keeps its old flag.
  if (row >= 0) {
    auto* bp = static_cast<DbgBreakpointRecord*>(m_list->At(row).data);
    if (bp) {
      if (m_list->At(row).checked)
        bp->flags |= kDbgBpEnabled;
      else
        bp->flags &= ~uint32_t(kDbgBpEnabled);
    }
  }
  m_kill->setEnabled(row >= 0);
}

void BreakpointsDialog::LinePicked(int row) {
  auto* bp = static_cast<DbgBreakpointRecord*>(m_list->At(row).data);
  if (!bp) return;
  m_count->setText(QString::number(bp->passCount));
  // The command is cut to kBpDriverTextMax and the expression to 256 before they reach the fields.
  m_command->setText(QString::fromLocal8Bit(BpCommandForEdit(bp->command ? std::string(bp->command).substr(0, kBpDriverTextMax) : "").c_str()));
  m_expr->setText(bp->expression ? QString::fromLocal8Bit(std::string(bp->expression).substr(0, 256).c_str()) : QString());
  m_read->setChecked(false);
  m_write->setChecked(false);
  m_bytes->setChecked(false);
  m_objects->setChecked(false);
  m_size->clear();
  // Access fields are cleared first and filled only for a type 2 record. Size shows count for
  // objects and length for bytes; access bit 1 is read and bit 2 is write.
  if ((bp->flags & kDbgBpTypeMask) == 2) {
    const bool objects = (bp->flags & kDbgBpObjects) != 0;
    m_objects->setChecked(objects);
    m_bytes->setChecked(!objects);
    m_size->setText(QString::number(objects ? bp->count : bp->length));
    m_read->setChecked(bp->access & 1);
    m_write->setChecked(bp->access & 2);
  }
  UpdateSizeControls();
}

void BreakpointsDialog::UpdateSizeControls() {
  // With no access ticked, neither unit is checked. With access and no unit chosen, Objects
  // becomes the unit. Size and the units are enabled only with access.
  const bool access = m_read->isChecked() || m_write->isChecked();
  if (!access) {
    m_bytes->setChecked(false);
    m_objects->setChecked(false);
  } else if (!m_bytes->isChecked() && !m_objects->isChecked()) {
    m_objects->setChecked(true);
  }
  for (QWidget* w : {static_cast<QWidget*>(m_size), static_cast<QWidget*>(m_bytes), static_cast<QWidget*>(m_objects)})
    w->setEnabled(access);
}

void BreakpointsDialog::Define() {
  BpDefinition def;
  def.expression = m_expr->text().toStdString();
  def.command = m_command->text().toStdString();
  def.count = m_count->text().toStdString();
  def.size = m_size->text().toStdString();
  def.read = m_read->isChecked();
  def.write = m_write->isChecked();
  def.objects = m_objects->isChecked();
  BpRequestBuilder b;
  // BuildBreakpointRequest checks the count and size texts; a bad one beeps and takes the focus
  // without sending anything.
  switch (BuildBreakpointRequest(def, &b)) {
    case BpFieldError::Count:
      m_ctx.Beep();
      m_ctx.Message("Invalid number");
      m_count->setFocus();
      return;
    case BpFieldError::Size:
      m_ctx.Beep();
      m_ctx.Message("Invalid number");
      m_size->setFocus();
      return;
    case BpFieldError::None:
      break;
  }
  // The session keeps its breakpoints with the target in the options file:
  // a text the file could not give back as typed is refused here.
  for (auto [kind, field] : {std::pair{DebugWindowText::kBreakpointExpression, m_expr},
                             std::pair{DebugWindowText::kBreakpointCommand, m_command}})
    if (const std::string why = DebugWindowTextRefusal(kind, field->text().toStdString()); !why.empty()) {
      m_ctx.Beep();
      m_ctx.Message(why);
      field->setFocus();
      return;
    }
  DebugInterface* r = m_ctx.R();
  if (!r || !r->DbgBreakpointDefine) {
    m_ctx.Beep();
    m_ctx.Message("Breakpoint definition error");
    return;
  }
  // The driver's reason for a refusal goes with the message ("an
  // assignment is not allowed"), the command page has it too.
  // A driver that asks its debugger answers later, by its event; one
  // still busy with changes asked before, that takes no such record,
  // answers "nothing to add" and the row comes with the list read again
  // (service 14, Refresh).
  b.request.byte52 = kDbgDefineByEvents;
  // The refusal text is taken only when the context gives refusalOf to wrap the call.
  std::string why;
  // The first callback makes the call, its return being the driver's answer. The result tells
  // whether the answer comes later by event; then the last callback runs with def captured by
  // value, since the fields are cleared meanwhile.
  const bool later = AskDriverByEvents(
      [&](DbgLineAnswered* record) {
        b.request.answered = record;
        intptr_t answer = 0;
        auto define = [&] { answer = r->DbgBreakpointDefine(0, 0, 0, &b.request); };
        if (m_ctx.refusalOf)
          why = m_ctx.refusalOf(define);
        else
          define();
        return answer;
      },
      this,
      [this, def](const DriverLineOutcome& outcome) {
        if (outcome.later) Answered(def, outcome);
      });
  // A deferred definition is counted, shown as waiting, and its fields cleared for the next one.
  if (later) {
    ++m_waiting;
    ShowState();
    ClearDefinition();
    return;
  }
  if (b.request.error) {
    m_ctx.Beep();
    m_ctx.Message(why.empty() ? std::string("Breakpoint definition error") : "Breakpoint definition error: " + why);
    return;
  }
  // Outcome 2 adds no row. Outcome 1 with the record already listed replaces that row in place:
  // the new line is inserted before it, then the old row, now at at+1, is removed. Otherwise the
  // row is appended and numbered by position, so with 3 rows the record gets 3, as Renumber would
  // give it.
  if (b.request.outcome != 2 && b.request.result) {
    DbgBreakpointRecord* bp = b.request.result;
    const BpCheckList::Line line{Line(*bp), (bp->flags & kDbgBpEnabled) != 0, bp};
    int at = -1;
    if (b.request.outcome == 1)
      for (int i = 0; i < m_list->Count(); ++i)
        if (m_list->At(i).data == bp) at = i;
    if (at >= 0) {
      m_list->Insert(at, line);
      m_list->Remove(at + 1);
    } else {
      bp->number = uint32_t(m_list->Count());
      m_list->Insert(-1, BpCheckList::Line{Line(*bp), line.checked, bp});
    }
  }
  m_list->Select(-1);
  m_kill->setEnabled(false);
  ClearDefinition();
}

// Count and size keep their values; UpdateSizeControls clears the units because access is now off.
void BreakpointsDialog::ClearDefinition() {
  m_command->clear();
  m_expr->clear();
  m_read->setChecked(false);
  m_write->setChecked(false);
  UpdateSizeControls();
}

void BreakpointsDialog::Answered(const BpDefinition& def, const DriverLineOutcome& outcome) {
  // The count drops even after Close, so Waiting stays true only while answers are outstanding.
  --m_waiting;
  ShowState();
  if (m_closing) return;
  if (outcome.result == 0) {
    // The list as the driver has it now, the new row in it.
    Refresh();
    return;
  }
  // Refused: the definition comes back to its fields to be mended, unless
  // the user has begun another there meanwhile.
  if (m_expr->text().isEmpty()) ShowDefinition(def);
  Say(outcome.refusal.empty() ? std::string("Breakpoint definition error")
                              : "Breakpoint definition error: " + outcome.refusal);
}

void BreakpointsDialog::Say(const std::string& text) {
  m_toSay.push_back(text);
  // A refusal that arrives while a box is open (Message's own loop runs Answered) is queued and
  // returns. The outer loop says it after the current box closes. Closing drops any not yet said.
  if (m_saying) return;
  // The box's own loop may take the next refusal: it waits for this box.
  m_saying = true;
  while (!m_toSay.empty() && !m_closing) {
    const std::string next = std::move(m_toSay.front());
    m_toSay.pop_front();
    m_ctx.Beep();
    m_ctx.Message(next);
  }
  m_toSay.clear();
  m_saying = false;
}

void BreakpointsDialog::ShowDefinition(const BpDefinition& def) {
  m_expr->setText(QString::fromStdString(def.expression));
  m_command->setText(QString::fromStdString(def.command));
  m_count->setText(QString::fromStdString(def.count));
  m_read->setChecked(def.read);
  m_write->setChecked(def.write);
  // UpdateSizeControls runs first because it picks Objects as the default; the given unit and size
  // are set after it.
  UpdateSizeControls();
  if (def.read || def.write) {
    m_objects->setChecked(def.objects);
    m_bytes->setChecked(!def.objects);
    m_size->setText(QString::fromStdString(def.size));
  }
  m_expr->setFocus();
}

void BreakpointsDialog::ShowState() {
  QString text;
  if (m_waiting == 1) text = "Waits for the driver";
  // Three waiting definitions show "Waits for the driver (3 definitions)"; none shows an empty
  // label.
  if (m_waiting > 1) text = QString("Waits for the driver (%1 definitions)").arg(m_waiting);
  m_state->setText(text);
}

void BreakpointsDialog::KillSelected() {
  const int row = m_list->Selected();
  DebugInterface* r = m_ctx.R();
  // With no selection or no driver there is only a beep.
  if (row < 0 || !r || !r->DbgBreakpointList) return m_ctx.Beep();
  // The driver kills the record the row points at, then the row goes. Numbers are not renumbered
  // until a refresh or Close.
  r->DbgBreakpointList(kDbgBpListKill, 0, 0, m_list->At(row).data);
  m_list->Remove(row);
  m_kill->setEnabled(false);
  if (m_list->Count() > 0) m_list->Select(m_list->Count() - 1);
}

void BreakpointsDialog::KillAll() {
  DebugInterface* r = m_ctx.R();
  if (r && r->DbgBreakpointList) {
    int n = 0;
    for (DbgBreakpointRecord* bp = Head(); bp && n < kMaxBreakpoints; ++n) {
      // next is read before the kill, so the walk never reads from a killed record.
      DbgBreakpointRecord* next = bp->next;
      r->DbgBreakpointList(kDbgBpListKill, 0, 0, bp);
      bp = next;
    }
  }
  // The list is rebuilt even without a driver.
  Fill();
}

void BreakpointsDialog::Close() {
  if (m_closing) return;
  m_closing = true;
  // Records are renumbered by position before the driver is told the list closes; service 14 then
  // asks for the refresh.
  Renumber();
  if (DebugInterface* r = m_ctx.R(); r && r->DbgBreakpointList) r->DbgBreakpointList(kDbgBpListClose, 0, 0, nullptr);
  if (m_ctx.service) m_ctx.service(14, 0);
  accept();
}

// Escape and the title bar's close both end in Close, so the same close steps run.
void BreakpointsDialog::reject() { Close(); }

void BreakpointsDialog::Refresh() {
  if (m_closing) return;
  Renumber();
  Fill();
}

void BreakpointsDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Return defines when there is an expression and closes otherwise.
    if (!m_expr->text().isEmpty())
      Define();
    else
      Close();
    return;
  }
  if (e->key() == Qt::Key_Escape) return Close();
  QDialog::keyPressEvent(e);
}

void BreakpointsDialog::resizeEvent(QResizeEvent*) { Layout(); }

// The one geometry: the list across the top, the definition fields below
// in two columns, the buttons along the bottom.
void BreakpointsDialog::Layout() {
  // With rowH 21 and buttonsH 25 in a 560 by 400 dialog, fieldsH is 100, listBottom is 251, and
  // the list is 222 high, never less than 40.
  const int w = width(), h = height(), m = 8;
  const int rowH = m_expr->sizeHint().height();
  const int fieldsH = 4 * (rowH + 4);
  const int buttonsH = m_define->sizeHint().height();
  const int labelW = 90;
  m_labels[0]->setGeometry(m, m, w - 2 * m, rowH);
  const int listBottom = h - m - buttonsH - m - fieldsH - m;
  m_list->setGeometry(m, m + rowH, w - 2 * m, std::max(40, listBottom - m - rowH));
  int y = listBottom + m;
  const int fieldW = w - 2 * m - labelW;
  m_labels[1]->setGeometry(m, y, labelW, rowH);
  m_expr->setGeometry(m + labelW, y, fieldW, rowH);
  y += rowH + 4;
  m_labels[2]->setGeometry(m, y, labelW, rowH);
  m_count->setGeometry(m + labelW, y, 70, rowH);
  m_labels[5]->setGeometry(m + labelW + 90, y, 40, rowH);
  m_size->setGeometry(m + labelW + 130, y, 70, rowH);
  m_bytes->setGeometry(m + labelW + 210, y, 70, rowH);
  m_objects->setGeometry(m + labelW + 280, y, 80, rowH);
  // Count and size are narrowed by 16 to leave room for their up-down controls. Place reads the
  // fields' geometry, so it must follow this.
  m_count->setGeometry(m + labelW, y, 70 - 16, rowH);
  m_size->setGeometry(m + labelW + 130, y, 70 - 16, rowH);
  static_cast<UpDown*>(m_countUpDown)->Place();
  static_cast<UpDown*>(m_sizeUpDown)->Place();
  y += rowH + 4;
  m_labels[3]->setGeometry(m, y, labelW, rowH);
  m_command->setGeometry(m + labelW, y, fieldW, rowH);
  y += rowH + 4;
  m_labels[4]->setGeometry(m, y, labelW, rowH);
  m_read->setGeometry(m + labelW, y, 80, rowH);
  m_write->setGeometry(m + labelW + 80, y, 80, rowH);
  m_state->setGeometry(m + labelW + 170, y, std::max(0, w - m - (m + labelW + 170)), rowH);
  int x = m;
  // Four buttons share the width with three gaps: at 560 wide each is (560-16-24)/4 = 130.
  const int bw = (w - 2 * m - 3 * m) / 4;
  for (QPushButton* b : {m_define, m_kill, m_killAll, m_close}) {
    b->setGeometry(x, h - m - buttonsH, bw, buttonsH);
    x += bw + m;
  }
}

}  // namespace pm2
