/*
 * Shows the program's and tools' versions in a read-only fixed-font text with OK and Copy buttons,
 * and refreshes it as tools answer. The constructor shows the given info at once, then starts one
 * QProcess per tool program. Answered takes that tool's version from the first line of its output
 * and redraws the whole text. The destructor kills every run that was started.
 */
#include "shell/frame/about_dialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "toolkit/controls/qt_bridge.h"

namespace pm2 {

AboutDialog::AboutDialog(AboutInfo info, std::vector<QString> programs, QWidget* parent, int boundMs)
    : QDialog(parent), m_info(std::move(info)) {
  setObjectName("AboutDialog");
  setWindowTitle("About Pelmora2");
  auto* layout = new QVBoxLayout(this);
  m_text = new QPlainTextEdit(this);
  m_text->setObjectName("AboutText");
  m_text->setReadOnly(true);
  m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(m_text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // The versions go to the clipboard only when asked, so that they can be
  // pasted into a report; what the user had there is never replaced unasked.
  QPushButton* copy = buttons->addButton("&Copy", QDialogButtonBox::ActionRole);
  copy->setObjectName("AboutCopy");
  copy->setAutoDefault(false);
  connect(copy, &QPushButton::clicked, this, [this] {
    if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(m_text->toPlainText());
  });
  layout->addWidget(buttons);
  resize(520, 300);
  ShowText();
  // Only indices present in both lists are asked: with three tools and two programs, tool 2 keeps
  // the version it was given.
  for (std::size_t i = 0; i < programs.size() && i < m_info.tools.size(); ++i)
    if (!programs[i].isEmpty()) Ask(i, programs[i], boundMs);
}

AboutDialog::~AboutDialog() {
  // A tool still telling its version is ended with the box.
  for (QProcess* run : m_runs) {
    run->disconnect();
    run->kill();
    run->waitForFinished(0);
  }
}

void AboutDialog::Ask(std::size_t tool, const QString& program, int boundMs) {
  auto* run = new QProcess(this);
  m_runs.push_back(run);
  ++m_asking;
  connect(run, &QProcess::finished, this, [this, tool, run] { Answered(tool, run); });
  // Qt emits no finished signal for a process that never starts, so that case is answered here;
  // other errors are followed by finished, which answers them.
  connect(run, &QProcess::errorOccurred, this, [this, tool, run](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) Answered(tool, run);
  });
  // The kill makes finished arrive with a crash exit status, so Answered leaves that tool's
  // version as it was; on a run that has already ended it does nothing.
  QTimer::singleShot(boundMs, run, [run] { run->kill(); });
  run->start(program, {"--version"});
}

void AboutDialog::Answered(std::size_t tool, QProcess* run) {
  // Disconnecting first keeps a later signal of the same run from answering twice and lowering
  // m_asking again.
  run->disconnect();
  --m_asking;
  if (run->exitStatus() == QProcess::NormalExit && run->error() != QProcess::FailedToStart) {
    const QString first = QString::fromLocal8Bit(run->readAllStandardOutput()).section('\n', 0, 0);
    m_info.tools[tool].version = VersionFromBanner(FromQString(first));
  }
  ShowText();
}

void AboutDialog::ShowText() {
  const std::string text = AboutText(m_info);
  m_text->setPlainText(ToQString(text));
}

}  // namespace pm2
