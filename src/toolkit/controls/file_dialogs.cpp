#include "toolkit/controls/file_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPointer>

#include <memory>

#include "toolkit/controls/kept_header_icon_model.h"

namespace pm2 {

namespace {

// Icons as Qt's provider gives them; the type from the name alone.
class FileTypesBySuffix : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override { return FileTypeName(info.filePath()); }
};

// One provider for every dialog of the run, gone with the application
// (its icons before the pixmaps can no longer be freed). The dialogs'
// models read it from their gathering threads while they live.
class ProviderHolder : public QObject {
 public:
  using QObject::QObject;
  FileTypesBySuffix provider;
};

QFileIconProvider& TheProvider() {
  static QPointer<ProviderHolder> holder;
  if (!holder) holder = new ProviderHolder(QCoreApplication::instance());
  return holder->provider;
}

QString Ask(QFileDialog& dialog) {
  PrepareFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

QString FileTypeName(const QString& path) {
  const QFileInfo info(path);
  if (info.isRoot()) return QCoreApplication::translate("FileDialogs", "Drive");
  if (info.isDir()) return QCoreApplication::translate("FileDialogs", "Folder");
  const QString suffix = info.suffix();
  if (suffix.isEmpty()) return QCoreApplication::translate("FileDialogs", "File");
  return QCoreApplication::translate("FileDialogs", "%1 File").arg(suffix.toUpper());
}

void PrepareFileDialog(QFileDialog& dialog) {
  dialog.setIconProvider(&TheProvider());
  KeepHeaderIcon(dialog);
}

QString AskOpenFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
  QFileDialog dialog(parent, title, folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Ask(dialog);
}

QString AskSaveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
  QFileDialog dialog(parent, title, folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  return Ask(dialog);
}

QString AskFolder(QWidget* parent, const QString& title, const QString& folder) {
  QFileDialog dialog(parent, title, folder);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return Ask(dialog);
}

}  // namespace pm2
