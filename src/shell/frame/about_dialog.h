// The About box: the program's version and the current toolset's tools in
// one read-only text, copied to the clipboard by its Copy button.
// Each tool's version is what the tool tells of itself ("--version"); the
// tools are asked all at once while the box is up, and each answer fills
// its line when it comes, so a tool that never answers holds nothing: its
// version stays blank once its time is up.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "shell/frame/about_text.h"

class QPlainTextEdit;
class QProcess;

namespace pm2 {

class AboutDialog : public QDialog {
 public:
  // `programs[i]` is the program to ask for info.tools[i]'s version (none
  // when empty or missing); each has `boundMs` to answer.
  AboutDialog(AboutInfo info, std::vector<QString> programs, QWidget* parent = nullptr,
              int boundMs = kVersionBoundMs);
  ~AboutDialog() override;
  QPlainTextEdit* Text() const { return m_text; }
  // Tools asked whose answer has not come and whose time is not up.
  int Asking() const { return m_asking; }
  // How long a tool has to tell its version.
  static constexpr int kVersionBoundMs = 2000;

 private:
  void Ask(std::size_t tool, const QString& program, int boundMs);
  void Answered(std::size_t tool, QProcess* run);
  void ShowText();

  AboutInfo m_info;
  QPlainTextEdit* m_text = nullptr;
  int m_asking = 0;
  std::vector<QProcess*> m_runs;
};

}  // namespace pm2
