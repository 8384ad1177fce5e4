// The program's file dialogs: made alike wherever they are asked for.
// Qt's own file dialog names each file's type from the MIME database's
// description, whose first use in a run parses the whole database on the
// window's thread (seconds on a loaded machine, with the dialog not yet
// drawn); ours names it from the file's suffix, as the dialog's Type column
// showed it without that database. The header's icon is kept once for every
// dialog (KeepHeaderIcon).
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace pm2 {

// Before the dialog is shown: the file types by suffix, the header's icon
// kept. Every file dialog the program opens is prepared so.
void PrepareFileDialog(QFileDialog& dialog);

// The file's type as the dialogs name it ("Folder", "C File", "File").
QString FileTypeName(const QString& path);

// The dialogs Qt's static functions open, prepared; an empty text when the
// user cancels.
QString AskOpenFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
QString AskSaveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
QString AskFolder(QWidget* parent, const QString& title, const QString& folder);

}  // namespace pm2
