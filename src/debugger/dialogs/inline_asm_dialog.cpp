#include "debugger/dialogs/inline_asm_dialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "debugger/dialogs/driver_line.h"

namespace pm2 {

std::string InlineAsmCommand(const std::string& text) {
  const std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return "asm " + text.substr(b, 126) + "\n";
}

InlineAssembler::InlineAssembler(DebugDialogContext ctx, QWidget* parent)
    : QDialog(parent), m_ctx(std::move(ctx)), m_current(new QLabel(this)), m_address(new QLineEdit(this)),
      m_instruction(new QLineEdit(this)), m_state(new QLabel(this)) {
  setObjectName("InlineAssembler");
  m_ctx.asking = static_cast<QWidget*>(this);
  setWindowTitle("Inline Assembler");
  m_current->setObjectName("CurrentInstruction");
  m_address->setObjectName("AsmAddress");
  m_instruction->setObjectName("AsmInstruction");
  m_state->setObjectName("AsmState");
  m_current->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_address->setMaxLength(128);
  m_instruction->setMaxLength(128);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Current Assembly Address:", this), 0, 0);
  grid->addWidget(m_current, 0, 1);
  grid->addWidget(new QLabel("Address:", this), 1, 0);
  grid->addWidget(m_address, 1, 1);
  grid->addWidget(new QLabel("Enter New Instruction:", this), 2, 0);
  grid->addWidget(m_instruction, 2, 1);
  grid->addWidget(m_state, 3, 0, 1, 2);
  m_address->installEventFilter(this);
  connect(m_address, &QLineEdit::returnPressed, this, [this] { SetAddress(); });
  connect(m_instruction, &QLineEdit::returnPressed, this, [this] { Assemble(); });
  DebugInterface* r = m_ctx.R();
  if (r) {
    if (r->shownAddress == 0xFFFFFFFFu && r->DbgControl) r->shownAddress = uint32_t(r->DbgControl(12, 0, 0));
    const uint32_t address = r->shownAddress;
    ShowInstruction(address);
    const std::string text = m_ctx.AddressText(address);
    m_address->setText(QString::fromLocal8Bit(text.c_str()));
    Take({Line{InlineAsmCommand(text), Then::Nothing, {}}});
  }
  resize(460, 130);
  m_initialising = false;
  m_instruction->setFocus();
}

void InlineAssembler::ShowInstruction(uint32_t address) {
  DebugInterface* r = m_ctx.R();
  if (!r) return;
  if (m_ctx.service) m_ctx.service(40, reinterpret_cast<intptr_t>(&address));
  char text[257] = {};
  if (r->DbgControl) r->DbgControl(kDbgCtlInstructionText, reinterpret_cast<intptr_t>(&address), reinterpret_cast<intptr_t>(text));
  text[256] = 0;
  m_current->setText(QString::fromLocal8Bit(text));
}

bool InlineAssembler::Take(const std::vector<Line>& lines) {
  m_refusedAtOnce = false;
  // A line refused at once leaves those after it unsent (an instruction
  // after a refused address would go elsewhere).
  for (std::size_t i = 0; i < lines.size() && !m_refusedAtOnce; ++i) Send(lines[i]);
  ShowState();
  return !m_refusedAtOnce;
}

void InlineAssembler::Send(const Line& line) {
  const uint64_t number = ++m_sent;
  // Answered at once, Done has run when this returns; answered later, it
  // runs on this thread while the dialog lives.
  if (AskDriverLine(m_ctx.R(), line.command, this,
                    [this, line, number](const DriverLineOutcome& outcome) { Done(line, number, outcome); }))
    ++m_waiting;
}

void InlineAssembler::Done(const Line& line, uint64_t number, const DriverLineOutcome& outcome) {
  if (outcome.later) --m_waiting;
  if (outcome.result != 0) {
    if (!outcome.later || number > m_quietThrough) Refused(line, outcome);
  } else if (DebugInterface* r = m_ctx.R(); r && r->DbgControl && line.then != Then::Nothing) {
    const uint32_t next = uint32_t(r->DbgControl(12, 0, 0));
    ShowInstruction(next);
    // The field moves on past the instruction written, unless the user
    // has typed another address into it meanwhile.
    if (line.then == Then::NextInstruction && !m_address->isModified())
      m_address->setText(QString::fromLocal8Bit(m_ctx.AddressText(next).c_str()));
  }
  if (outcome.later) ShowState();
}

void InlineAssembler::Refused(const Line& line, const DriverLineOutcome& outcome) {
  if (outcome.later) m_quietThrough = m_sent;
  if (!outcome.later) m_refusedAtOnce = true;
  // The refused instruction stays in its field, to be mended (unless the
  // user has typed another there meanwhile).
  if (line.then == Then::NextInstruction && m_instruction->text().isEmpty())
    m_instruction->setText(QString::fromLocal8Bit(line.instruction.c_str()));
  std::string text = outcome.refusal.empty() ? line.command : outcome.refusal;
  if (!outcome.later) {
    // The driver's own words for the answer (IDE service 35).
    char buffer[1024] = {};
    std::snprintf(buffer, sizeof buffer, "%s", line.command.c_str());
    intptr_t record[2] = {outcome.result, reinterpret_cast<intptr_t>(buffer)};
    if (m_ctx.service) m_ctx.service(35, reinterpret_cast<intptr_t>(record));
    buffer[sizeof buffer - 1] = 0;
    text = buffer;
  }
  m_ctx.Beep();
  m_ctx.Message(text);
}

void InlineAssembler::ShowState() {
  QString text;
  if (m_waiting == 1) text = "Waits for the driver";
  if (m_waiting > 1) text = QString("Waits for the driver (%1 lines)").arg(m_waiting);
  m_state->setText(text);
}

bool InlineAssembler::SetAddress() {
  const std::string command = InlineAsmCommand(m_address->text().toStdString());
  if (command.empty()) {
    m_ctx.Beep();
    return false;
  }
  m_address->setModified(false);
  return Take({Line{command, Then::ShowAddress, {}}});
}

bool InlineAssembler::Assemble() {
  std::vector<Line> lines;
  // The instruction goes where the Address field says, whatever moved the
  // driver's assembly address since (a typed command, a stop); behind a
  // line still under way, where that one leaves it (the field shows it
  // once it is done), unless the user typed another address since.
  if (!Waiting() || m_address->isModified()) {
    if (std::string at = InlineAsmCommand(m_address->text().toStdString()); !at.empty())
      lines.push_back(Line{std::move(at), Then::Nothing, {}});
    m_address->setModified(false);
  }
  const std::string typed = m_instruction->text().toStdString();
  const std::string command = InlineAsmCommand(typed);
  if (command.empty()) {
    Take(lines);
    m_ctx.Beep();
    return false;
  }
  lines.push_back(Line{command, Then::NextInstruction, typed});
  // Taken: the field is free for the next one (a refused one comes back,
  // as does one left unsent behind an address refused at once).
  m_instruction->clear();
  const bool taken = Take(lines);
  if (!taken && m_instruction->text().isEmpty()) m_instruction->setText(QString::fromStdString(typed));
  return taken;
}

void InlineAssembler::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // The two edits act on their own Enter; anywhere else it beeps.
    if (focusWidget() != m_address && focusWidget() != m_instruction) m_ctx.Beep();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool InlineAssembler::eventFilter(QObject* o, QEvent* e) {
  // (Behind a line under way the field still shows where that one began,
  // and moves on once it is done: only an address typed there is set.)
  if (o == m_address && e->type() == QEvent::FocusOut && !m_initialising && (!Waiting() || m_address->isModified()))
    SetAddress();
  return QDialog::eventFilter(o, e);
}

void InlineAssembler::closeEvent(QCloseEvent* e) {
  m_initialising = true;  // leaving the address edit sets nothing now
  QDialog::closeEvent(e);
}

}  // namespace pm2
