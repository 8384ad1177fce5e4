// The inline assembler: shows the current assembly address and the
// instruction there, takes a new address or instruction and hands each
// to the driver as an "asm" command; the disassembly window follows.
// A driver that asks its debugger for a line (an address evaluated, an
// instruction's bytes written) answers it later, by its event: the dialog
// goes on meanwhile and says that it waits; what is entered after it goes
// to the driver at once, behind it (as a user types ahead), and an
// instruction entered so goes where the one before it leaves the address.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "debugger/dialogs/dialog_context.h"

class QLabel;
class QLineEdit;

namespace pm2 {

struct DriverLineOutcome;

// "asm %s\n" with the text's leading blanks removed; "" for an empty text.
std::string InlineAsmCommand(const std::string& text);

class InlineAssembler : public QDialog {
 public:
  InlineAssembler(DebugDialogContext ctx, QWidget* parent = nullptr);

  QLabel* Current() const { return m_current; }
  QLineEdit* Address() const { return m_address; }
  QLineEdit* Instruction() const { return m_instruction; }
  // "Waits for the driver" while a line waits for its answer; "" else.
  QLabel* State() const { return m_state; }
  bool Waiting() const { return m_waiting > 0; }

  // False when refused at once (a beep and the driver's words); true when
  // done, or taken to be done once the lines before it are.
  bool SetAddress();
  bool Assemble();

 protected:
  void keyPressEvent(QKeyEvent*) override;
  bool eventFilter(QObject*, QEvent*) override;
  void closeEvent(QCloseEvent*) override;

 private:
  // What a line does once the driver has done it.
  enum class Then { Nothing, ShowAddress, NextInstruction };
  struct Line {
    std::string command;      // "asm ...\n"
    Then then = Then::Nothing;
    std::string instruction;  // NextInstruction: the text as entered
  };

  void ShowInstruction(uint32_t address);
  // Sends the lines in their order, up to one refused at once (false then).
  bool Take(const std::vector<Line>& lines);
  void Send(const Line& line);
  void Done(const Line& line, uint64_t number, const DriverLineOutcome& outcome);
  void Refused(const Line& line, const DriverLineOutcome& outcome);
  void ShowState();

  DebugDialogContext m_ctx;
  QLabel* m_current;
  QLineEdit* m_address;
  QLineEdit* m_instruction;
  QLabel* m_state;
  bool m_initialising = true;
  int m_waiting = 0;       // lines sent that wait for their answer
  uint64_t m_sent = 0;     // lines sent so far (each answer knows its number)
  // A refusal answered later: the lines sent before it was known were
  // meant for where the refused one would have led, and the driver refuses
  // their instructions too (saying so on the command page); the first
  // refusal alone beeps and shows its words.
  uint64_t m_quietThrough = 0;
  bool m_refusedAtOnce = false;
};

}  // namespace pm2
