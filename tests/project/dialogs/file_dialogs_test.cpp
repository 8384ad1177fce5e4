/*
 * Tests for the add-files dialog, the file-type chooser, the file-types options page, the books
 * window and the import of an old project file. The add-files dialog is driven through
 * QFileDialog's child widgets, found by their object names. Its adder is replaced by Recorder, so
 * each added file becomes a path in a vector instead of a project entry. Because QFileSystemModel
 * lists a folder in the background, tests that click or select rows first wait up to 20000 ms for
 * the folder's two entries. Message boxes and beeps are collected by the shell of DialogTest and
 * checked by their text.
 */
#include <QAbstractProxyModel>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QListView>
#include <QFile>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "project/dialogs/add_files_dialog.h"
#include "project/dialogs/book_view.h"
#include "project/dialogs/dialog_test_util.h"
#include "project/dialogs/file_type_dialog.h"

namespace pm2 {
namespace {

class FileDialogsTest : public DialogTest {
 protected:
  // Empty files of these names in the folder.
  static bool MakeFiles(const QTemporaryDir& dir, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      QFile f(dir.filePath(n));
      if (!f.open(QIODevice::WriteOnly)) return false;
    }
    return true;
  }
  // An adder that takes every file and notes its path.
  static std::function<bool(const std::string&, const std::string&)> Recorder(std::vector<std::string>* added) {
    return [added](const std::string& folder, const std::string& name) {
      added->push_back(folder + name);
      return true;
    };
  }
};

TEST_F(FileDialogsTest, AddStaysOpenAndAddsEverySelectedFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(MakeFiles(dir, {"a.c", "b.c", "c.c"}));
  ProjectRec* p = OpenProject((dir.path() + "/demo.pm2").toLocal8Bit().constData());
  std::vector<std::string> added;
  AddFilesDialog dlg("Source Group 1", ProjectAddFilesFilter(p, false), dir.path());
  dlg.SetAdder(Recorder(&added));
  dlg.show();
  QApplication::processEvents();
  EXPECT_EQ(dlg.windowTitle(), "Add Files to Group 'Source Group 1'");
  dlg.selectNameFilter(dlg.nameFilters().back());
  QLineEdit* name = dlg.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  // Three quoted names in the name field select three files at once.
  name->setText("\"a.c\" \"b.c\" \"c.c\"");
  QApplication::processEvents();
  dlg.accept();
  // Accept adds the files and leaves the dialog open; only reject closes it.
  EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open after Add";
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0], (dir.path() + "/a.c").toStdString());
  EXPECT_EQ(dlg.AddedCount(), 3);
  // Expects six name filters when ProjectAddFilesFilter is given false.
  EXPECT_EQ(dlg.nameFilters().size(), 6) << "no C++ row without a 166 target";
  dlg.reject();
}

// After an Add the dialog still shows its Add button, ready for the next
// choice, and one Esc closes it.
TEST_F(FileDialogsTest, AddKeepsItsButtonAndOneEscCloses) {
  QTemporaryDir dir;
  ASSERT_TRUE(MakeFiles(dir, {"a.c", "b.c"}));
  ProjectRec* p = OpenProject((dir.path() + "/demo.pm2").toLocal8Bit().constData());
  std::vector<std::string> added;
  AddFilesDialog dlg("Source Group 1", ProjectAddFilesFilter(p, false), dir.path());
  dlg.SetAdder(Recorder(&added));
  dlg.show();
  QApplication::processEvents();
  dlg.selectNameFilter(dlg.nameFilters().back());
  QLineEdit* name = dlg.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  // Sends a press and a release directly to the widget, without going through the window system.
  auto key = [](QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  };
  name->setFocus();
  for (QChar c : QString("a.c")) {
    // Characters are sent as key presses that carry only text and no key code.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(name, &press);
  }
  QApplication::processEvents();
  key(name, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(added.size(), 1u);
  ASSERT_TRUE(dlg.isVisible());
  auto* box = dlg.findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(box, nullptr);
  QPushButton* accept = box->button(QDialogButtonBox::Open);
  // The accept button may sit under the Open or the Save role, so both are tried.
  if (!accept) accept = box->button(QDialogButtonBox::Save);
  ASSERT_NE(accept, nullptr);
  EXPECT_TRUE(accept->isVisible());
  EXPECT_EQ(accept->text(), "Add");
  // Escape goes to the widget that has focus, as a typed key would.
  key(QApplication::focusWidget() ? QApplication::focusWidget() : &dlg, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(dlg.isVisible());
}

// A row of the file system's model as a view of the dialog shows it (the
// dialog's views read the model through a proxy).
QModelIndex Shown(QAbstractItemView* view, const QModelIndex& source) {
  if (auto* proxy = qobject_cast<QAbstractProxyModel*>(view->model())) return proxy->mapFromSource(source);
  return view->model() == source.model() ? source : QModelIndex();
}

// Qt names its accept button "Open" whenever the selection is a folder (an
// empty name, the folder row chosen); the dialog's button stays "Add".
TEST_F(FileDialogsTest, ButtonStaysAddWhateverIsChosen) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  ASSERT_TRUE(MakeFiles(dir, {"a.c"}));
  ProjectRec* p = OpenProject((dir.path() + "/demo.pm2").toLocal8Bit().constData());
  std::vector<std::string> added;
  AddFilesDialog dlg("Source Group 1", ProjectAddFilesFilter(p, false), dir.path());
  dlg.SetAdder(Recorder(&added));
  dlg.show();
  dlg.selectNameFilter(dlg.nameFilters().back());
  auto* model = dlg.findChild<QFileSystemModel*>();
  auto* view = dlg.findChild<QListView*>("listView");
  auto* box = dlg.findChild<QDialogButtonBox*>("buttonBox");
  QLineEdit* name = dlg.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_TRUE(model && view && box && name);
  const QModelIndex folder = model->index(dir.path());
  QElapsedTimer t;
  t.start();
  while (model->rowCount(folder) < 2 && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  struct Row {
    const char* name;
    const char* choose;  // the row chosen in the list; null: the name emptied
  };
  // A null choose means the name field is emptied instead of a row being chosen.
  const Row rows[] = {{"file chosen", "a.c"}, {"folder chosen", "sub"}, {"name emptied", nullptr},
                      {"file added by a double click", "a.c"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Only the row named with "double" takes this branch. It switches to the detail view and
    // expects exactly one add from the double click.
    if (r.choose && std::string(r.name).find("double") != std::string::npos) {
      // As a user with the detail view: one click chooses, a double click adds.
      dlg.setViewMode(QFileDialog::Detail);
      auto* tree = dlg.findChild<QTreeView*>("treeView");
      ASSERT_NE(tree, nullptr);
      QApplication::processEvents();
      const QModelIndex i = model->index(dir.filePath(r.choose));
      const QPoint at = tree->visualRect(Shown(tree, i)).center();
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      EXPECT_EQ(1u, added.size());
    } else if (r.choose) {
      const QModelIndex i = model->index(dir.filePath(r.choose));
      view->selectionModel()->setCurrentIndex(Shown(view, i), QItemSelectionModel::ClearAndSelect);
    } else {
      name->clear();
    }
    // Two rounds of events let the dialog relabel its button after the selection change before the
    // label is checked.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(box->button(QDialogButtonBox::Open)->text().toStdString(), "Add");
  }
  dlg.reject();
}

// A folder chosen together with files is passed over: Add adds the files
// instead of entering the folder; a folder alone is entered.
TEST_F(FileDialogsTest, FolderBesideChosenFilesIsPassedOver) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  ASSERT_TRUE(MakeFiles(dir, {"a.c", "sub/b.c"}));
  ProjectRec* p = OpenProject((dir.path() + "/demo.pm2").toLocal8Bit().constData());
  std::vector<std::string> added;
  AddFilesDialog dlg("Source Group 1", ProjectAddFilesFilter(p, false), dir.path());
  dlg.SetAdder(Recorder(&added));
  dlg.show();
  dlg.selectNameFilter(dlg.nameFilters().back());
  auto* model = dlg.findChild<QFileSystemModel*>();
  auto* view = dlg.findChild<QListView*>("listView");
  ASSERT_NE(model, nullptr);
  ASSERT_NE(view, nullptr);
  const QModelIndex folder = model->index(dir.path());
  QElapsedTimer t;
  t.start();
  while (model->rowCount(folder) < 2 && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Exactly "sub" and "a.c" must be listed before rows are selected.
  ASSERT_EQ(model->rowCount(folder), 2) << "the folder's entries are listed";
  QItemSelection both;
  for (const char* n : {"sub", "a.c"}) {
    const QModelIndex i = Shown(view, model->index(dir.filePath(n)));
    both.select(i, i);
  }
  view->selectionModel()->select(both, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  dlg.accept();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0], dir.filePath("a.c").toStdString());
  // Paths are compared after canonicalPath, so a temporary path reached through a symbolic link
  // still compares equal.
  EXPECT_EQ(QDir(dlg.directory()).canonicalPath(), QDir(dir.path()).canonicalPath()) << "the folder is not entered";
  // The folder alone is entered.
  const QModelIndex sub = Shown(view, model->index(dir.filePath("sub")));
  view->selectionModel()->select(sub, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  dlg.accept();
  // The folder alone is entered and nothing more is added, so the count stays 1.
  EXPECT_EQ(added.size(), 1u);
  EXPECT_EQ(QDir(dlg.directory()).canonicalPath(), QDir(dir.filePath("sub")).canonicalPath());
  dlg.reject();
}

TEST_F(FileDialogsTest, FileTypeDialogOffersCppOnlyFor166) {
  // Without the last flag the chooser offers six types; with it, seven.
  FileTypeDialog d51("x.q", "", 0, false);
  EXPECT_EQ(d51.Types()->count(), 6);
  FileTypeDialog d166("x.q", "", 0, true);
  ASSERT_EQ(d166.Types()->count(), 7);
  d166.show();
  // Row 5 of the seven-row list maps to kFileCustom.
  d166.Types()->setCurrentIndex(5);
  EXPECT_EQ(d166.ChosenType(), kFileCustom);
  SendKey(&d166, Qt::Key_Escape);
  EXPECT_TRUE(d166.isVisible()) << "Escape only beeps";
  EXPECT_EQ(shell.beeps, 1);
  EXPECT_EQ(d166.windowTitle(), "Select File Type for 'x.q'");
}

TEST_F(FileDialogsTest, FileTypesPageStoresEditedAndUnsetFilters) {
  ProjectRec* p = OpenProject();
  p->filters[kFilterAsm] = OptString("*.w51");
  // An empty filter shows its default in the page and stores it on Confirm, as "*.plm" does below.
  p->filters[kFilterPlm] = OptString();
  FileTypesPage page(p);
  EXPECT_EQ(page.Edit(1)->text(), "*.w51");
  EXPECT_EQ(page.Edit(5)->text(), "*.plm");
  page.show();
  page.Edit(0)->setFocus();
  page.Edit(0)->selectAll();
  // Two spaces before ';' make the filter invalid, so Confirm fails and shows the example box.
  TypeText(page.Edit(0), "*.c  ;*.h");
  EXPECT_FALSE(page.Confirm());
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0], "Invalid Filter - Example: '*.asm; *.a; *.s'");
  page.Edit(0)->selectAll();
  TypeText(page.Edit(0), "*.c; *.h");
  EXPECT_TRUE(page.Confirm());
  EXPECT_EQ(p->filters[kFilterC].str(), "*.c; *.h");
  EXPECT_EQ(p->filters[kFilterPlm].str(), "*.plm") << "an unset filter gets its default";
  EXPECT_EQ(p->filters[kFilterAsm].str(), "*.w51");
}

// The options file keeps a filter in parentheses: one with a bracket
// without its partner would read back as another ("*.c;*.x)" as "*.c;*.x",
// "*.lib;*.l(" as "*.lib;*.l()"), so it is refused naming its field.
TEST_F(FileDialogsTest, FileTypesPageRefusesAFilterTheOptionsFileCannotHold) {
  // Edit index and filter constant name the same field. An empty message means the text is stored.
  const struct {
    const char* name;
    int edit;
    int filter;
    const char* typed;
    const char* message;  // "" when stored
  } rows[] = {
      {"ClosingParenthesis", 0, kFilterC, "*.c;*.x)",
       "The text of 'C Source' cannot be stored: it holds a ')' without its '('."},
      {"OpeningParenthesis", 3, kFilterLibrary, "*.lib;*.l(",
       "The text of 'Library' cannot be stored: it holds a '(' without its ')'."},
      {"Balanced", 3, kFilterLibrary, "*.lib;*.l(1)", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // A fresh project per row, so the value before the edit is the default of that filter.
    ProjectRec* p = OpenProject();
    const std::string before = p->filters[r.filter].str();
    shell.boxes.clear();
    FileTypesPage page(p);
    page.show();
    page.Edit(r.edit)->setFocus();
    page.Edit(r.edit)->selectAll();
    TypeText(page.Edit(r.edit), r.typed);
    // Confirm must succeed exactly when no message is expected.
    EXPECT_EQ(page.Confirm(), *r.message == '\0');
    if (*r.message) {
      EXPECT_EQ(shell.boxes, std::vector<std::string>{r.message});
      EXPECT_EQ(p->filters[r.filter].str(), before);
    } else {
      EXPECT_TRUE(shell.boxes.empty());
      EXPECT_EQ(p->filters[r.filter].str(), r.typed);
    }
  }
}

TEST_F(FileDialogsTest, BooksWindowOpensBooksButNotCategories) {
  EnvironmentInfo env;
  // One general book; the toolset's book below has a path relative to the toolset's root folder.
  env.generalBooks = {{"/opt/pm2/doc/ide.pdf", "IDE Guide", 7}};
  env.toolsets[3] = std::make_unique<ToolsetInfo>();
  env.toolsets[3]->rootFolder = "/opt/pm2/ARM/";
  env.toolsets[3]->books = {{"HLP/gnu.pdf", "GNU Tools", 6}};
  ProjectRec* p = OpenProject();
  p->curTarget->toolset = 3;
  BookView view;
  view.resize(240, 200);
  std::vector<std::string> opened;
  bool succeed = true;
  // Records each path and returns succeed, so the test can make an open fail.
  view.SetOpener([&](const std::string& path) {
    opened.push_back(path);
    return succeed;
  });
  view.Fill(&env, p);
  view.show();
  // The first root row is a category node. Opening it calls the opener zero times.
  HTREEITEM category = view.Tree()->GetRootItem();
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(view.Tree()->GetItemText(category), "Pelmora2");
  view.Tree()->SelectItem(category);
  view.OpenSelectedBook();
  EXPECT_TRUE(opened.empty()) << "a category node opens nothing";
  SECTreeCtrl* tree = view.Tree();
  HTREEITEM gnu = nullptr;
  // Searches each category's children for the book titled "GNU Tools".
  for (HTREEITEM c = tree->GetRootItem(); c && !gnu; c = tree->GetNextSiblingItem(c))
    for (HTREEITEM b = tree->GetChildItem(c); b && !gnu; b = tree->GetNextSiblingItem(b))
      if (tree->GetItemText(b) == "GNU Tools") gnu = b;
  ASSERT_NE(gnu, nullptr);
  tree->SelectItem(gnu);
  // The opener now fails. The path is still joined from the root folder and the book's relative
  // path, and the box reports it.
  succeed = false;
  view.OpenSelectedBook();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "/opt/pm2/ARM/HLP/gnu.pdf");
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0], "Can't open file '/opt/pm2/ARM/HLP/gnu.pdf'");
}

}  // namespace
}  // namespace pm2

#include "project/dialogs/old_project_import.h"
#include "project/import/old_ini_import.h"
#include "project/model/option_defaults.h"
#include "toolkit/controls/browse_edit.h"

namespace pm2 {
namespace {

TEST_F(FileDialogsTest, OldProjectImportChecksFolderAndReports) {
  QTemporaryDir dir, other;
  // Both folders get the same file, so the only difference between the two picks is the folder.
  for (QTemporaryDir* d : {&dir, &other}) {
    QFile f(d->filePath("old.prj"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[PROJ]\r\nF=main.c\xFF" "3 0 1\r\n");
  }
  ProjectRec* p = OpenProject((dir.path() + "/new.pm2").toLocal8Bit().constData());
  p->curTarget->toolset = 3;
  ResetTargetOptions(p->curTarget, kToolsetUndefined);
  QString pick = other.filePath("old.prj");
  // The picker is replaced so that no file dialog opens. It returns whatever pick holds when it is
  // called.
  SetPicker([&](const PickerRequest& r) -> std::optional<QString> {
    EXPECT_EQ(r.title, "Import Pelmora1 Project");
    return pick;
  });
  // The project lives in dir, so a file from the other folder is refused with
  // kOldIniNotInProjectFolder.
  EXPECT_FALSE(RunOldProjectImport(nullptr, p));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0], kOldIniNotInProjectFolder);
  pick = dir.filePath("old.prj");
  // The file in the project's own folder imports, and main.c becomes the first file of the first
  // group.
  EXPECT_TRUE(RunOldProjectImport(nullptr, p));
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[1], kOldIniImportDone);
  ASSERT_NE(p->firstGroup->firstFile, nullptr);
  EXPECT_EQ(p->firstGroup->firstFile->name.str(), "main.c");
  // The picker captures the local pick by reference, so it is removed before the test ends.
  SetPicker(nullptr);
}

}  // namespace
}  // namespace pm2
