/*
 * Folder and file pickers behind browse edits: line edits that place a "..." button beside
 * themselves, plus the folder browse of a list box editor's in-place edit. Each request goes
 * through RunPicker, which calls the function installed by SetPicker if one is set, and otherwise
 * opens a Qt file dialog prepared by PrepareFileDialog. SECDirSelectDlg wraps the folder request
 * with a modal result of 1 for a choice and 2 for a cancel, and trims trailing slashes that
 * GetFolder can add back. The edits take their start points from m_fs and write the chosen path
 * into their text.
 */
#include "toolkit/controls/browse_edit.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>

#include "toolkit/controls/file_dialogs.h"
#include "toolkit/controls/qt_bridge.h"
#include "toolkit/core/resources.h"

namespace pm2 {
namespace {

// One picker for the whole process, empty until SetPicker; RunPicker reads an empty function as
// "use the platform dialog".
PickerFunction& Picker() {
  static PickerFunction picker;
  return picker;
}

// Both kinds turn a cancel, and an empty choice, into nullopt, so callers test only the optional.
std::optional<QString> PlatformPicker(const PickerRequest& r) {
  QString result;
  if (r.kind == PickerRequest::Kind::Folder) {
    result = AskFolder(r.owner, r.title, r.startFolder);
  } else {
    // The start file is joined to the folder so the dialog opens with it named: folder "/src" and
    // file "a.c" give "/src/a.c". With no file the folder alone is used.
    const QString start = r.startFile.isEmpty() ? r.startFolder : QDir(r.startFolder).filePath(r.startFile);
    QFileDialog dlg(r.owner, r.title, start, r.filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(r.defaultExtension);
    PrepareFileDialog(dlg);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) result = dlg.selectedFiles().first();
  }
  if (result.isEmpty()) return std::nullopt;
  return result;
}

}  // namespace

// Installing an empty function brings back the platform dialogs.
void SetPicker(PickerFunction picker) { Picker() = std::move(picker); }

std::optional<QString> RunPicker(const PickerRequest& request) {
  return Picker() ? Picker()(request) : PlatformPicker(request);
}

// --- folder picker -------------------------------------------------------------------

int SECDirSelectDlg::DoModal() {
  PickerRequest r;
  r.kind = PickerRequest::Kind::Folder;
  r.title = m_title;
  // No initial folder: the dialog starts in the process's current directory.
  r.startFolder = m_initial.isEmpty() ? QDir::currentPath() : m_initial;
  r.owner = m_owner;
  std::optional<QString> chosen = RunPicker(r);
  // 2 for a cancel, 1 for a choice; callers compare the result with 1.
  if (!chosen) return 2;
  // Trailing slashes are then trimmed, but a lone root survives the size check: "/home/u//"
  // becomes "/home/u", "/" stays "/".
  m_path = *chosen;
  while (m_path.size() > 1 && m_path.endsWith('/')) m_path.chop(1);
  return 1;
}

QString SECDirSelectDlg::GetFolder() const {
  // Nothing chosen yet: no folder, not the root that a bare separator names.
  if (m_path.isEmpty()) return {};
  // Bit 0 of the mode asks for a trailing separator: "/home/u" is returned as "/home/u/".
  if ((m_mode & 1) && !m_path.endsWith('/')) return m_path + '/';
  return m_path;
}

// --- browse edits ----------------------------------------------------------------------

SECBrowseEditBase::SECBrowseEditBase(QWidget* parent) : QLineEdit(parent) {}

// The button is a child of the dialog, not of the edit, so it is removed explicitly when the edit
// goes.
SECBrowseEditBase::~SECBrowseEditBase() {
  if (m_button) m_button->deleteLater();
}

bool SECBrowseEditBase::Initialize() {
  QWidget* dialog = parentWidget();
  if (!dialog || m_button) return false;
  const QRect r = geometry();
  setGeometry(r.x(), r.y(), r.width() - 26, r.height());
  m_button = new QPushButton("...", dialog);
  m_button->setObjectName("SECBrowseButton");
  m_button->setGeometry(r.right() - 24, r.y(), 25, r.height());
  m_button->setFocusPolicy(Qt::StrongFocus);
  m_button->setEnabled(isEnabled());
  // The button starts as visible and enabled as the edit; changeEvent, showEvent and hideEvent
  // keep it so.
  m_button->setVisible(isVisibleTo(dialog));
  // Tab goes from the edit straight to its button.
  QWidget::setTabOrder(this, m_button);
  connect(m_button, &QPushButton::clicked, this, [this] { OnBrowse(); });
  return true;
}

void SECBrowseEditBase::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange && m_button) m_button->setEnabled(isEnabled());
  QLineEdit::changeEvent(e);
}

void SECBrowseEditBase::showEvent(QShowEvent* e) {
  if (m_button) m_button->show();
  QLineEdit::showEvent(e);
}

void SECBrowseEditBase::hideEvent(QHideEvent* e) {
  if (m_button) m_button->hide();
  QLineEdit::hideEvent(e);
}

SECBrowseDirEdit::SECBrowseDirEdit(QWidget* parent) : SECBrowseEditBase(parent) {
  m_title = ToQString(ToolkitResources().String(kIdsSelectFolder));
}

void SECBrowseDirEdit::OnBrowse() {
  // m_fs derives the folder to open from the current text.
  const QString start = ToQString(m_fs.StartFolder(FromQString(text())));
  SECDirSelectDlg dlg(m_title, parentWidget(), start, m_mode);
  if (dlg.DoModal() == 1) setText(dlg.GetFolder());
}

SECBrowseFileEdit::SECBrowseFileEdit(QWidget* parent) : SECBrowseEditBase(parent) {
  m_title = ToQString(ToolkitResources().String(kIdsSelectFile));
}

// "Text (*.c)|*.c|All (*.*)|*.*||" becomes "Text (*.c);;All (*)": each name loses its own
// bracketed part (only when '(' is not its first character), semicolons between patterns become
// spaces, "*.*" becomes "*", and the first empty name ends the list.
QString SECBrowseFileEdit::ToQtFilter(const std::string& stored) {
  // "Text (*.c)|*.c|All (*.*)|*.*||": pairs of name and patterns.
  QStringList parts = ToQString(stored).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    patterns.replace("*.*", "*");
    QString name = parts[i];
    const int paren = name.indexOf('(');
    if (paren > 0) name = name.left(paren).trimmed();
    out << name + " (" + patterns + ")";
  }
  return out.join(";;");
}

void SECBrowseFileEdit::OnBrowse() {
  std::string folder;
  const std::string file = m_fs.StartFile(FromQString(text()), &folder);
  PickerRequest r;
  r.kind = PickerRequest::Kind::OpenFile;
  r.title = m_title;
  // The start folder is m_fs's folder if given, else the start file's absolute directory, else
  // empty.
  r.startFolder = ToQString(folder.empty() ? (file.empty() ? std::string() : FromQString(QFileInfo(ToQString(file)).absolutePath())) : folder);
  r.startFile = file.empty() ? QString() : QFileInfo(ToQString(file)).fileName();
  r.filter = ToQtFilter(m_filter);
  r.owner = this;
  if (std::optional<QString> chosen = RunPicker(r)) setText(*chosen);
}

// Works only while an in-place edit is open. A chosen folder replaces its text, selected; focus
// goes back to the edit either way, so it stays open for Enter or Escape.
void SECListBoxDirEditor::OnBrowse() {
  SECListBoxEdit* edit = InPlaceEdit();
  if (!edit) return;
  const QString start = ToQString(m_fs.StartFolder(FromQString(edit->text())));
  SECDirSelectDlg dlg(ToQString(ToolkitResources().String(kIdsBrowseFolder)), this, start);
  if (dlg.DoModal() == 1) {
    edit->setText(dlg.GetFolder());
    edit->selectAll();
  }
  edit->setFocus();
}

}  // namespace pm2
