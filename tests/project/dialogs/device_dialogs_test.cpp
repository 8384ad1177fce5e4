/*
 * Tests for the device selection sheet, the device page of the target options and the device
 * database editor. Each test runs against two small databases that the fixture writes into a fresh
 * temporary folder: generic.cdb with three devices and arm.cdb with two. Every dialog is built
 * from the same list of titled paths. Tests read the dialogs' widgets and the texts collected in
 * shell.boxes. They check what Save wrote by reading the file back with a new DeviceDatabase.
 * Editor tests keep the order show, edit, accept or reject, then Save, and check the bytes on disk
 * only after the editor has left its scope.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/atomic_file.h"
#include "project/dialogs/device_db_editor.h"
#include "project/dialogs/device_selection.h"
#include "project/dialogs/dialog_test_util.h"
#include "project/model/option_block.h"

namespace pm2 {
namespace {

class DeviceDialogsTest : public DialogTest {
 protected:
  // The base SetUp runs first. The assertion stops the test before any file is written if the
  // temporary folder could not be made.
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    WriteDb("generic.cdb", {{"Intel", "8051", 0, "CPU=IRAM(0-0x7F) CLOCK(12000000)"},
                            {"Philips", "80C51MX2", 0, "CPU=IRAM(0-0xFF) MX"},
                            {"Intel", "80251SB", 1, "CPU=IRAM(0-0x3FF)"}});
    // The second entry's vendor is stored in lower case and the first test asks for its device in
    // lower case, so the sheet is expected to match names regardless of case.
    WriteDb("arm.cdb", {{"NXP", "LPC2138", 3, "CPU=IRAM(0x40000000-0x40007FFF) CLOCK(12000000)"},
                        {"nxp", "LPC2148", 3, "CPU=IRAM(0x40000000-0x40007FFF)"}});
    // Order matters: index 0 is generic.cdb and index 1 is arm.cdb. Tests pass 0 as the starting
    // index and expect the sheet to move to 1 when the target's device lives there.
    databases = {{Path("generic.cdb"), "Generic CPU Data Base"}, {Path("arm.cdb"), "ARM Devices"}};
  }
  // One device row for WriteDb. Its option holds a single KEY=value pair.
  struct Dev {
    const char* vendor;
    const char* device;
    uint16_t family;
    const char* option;  // KEY=value
  };
  std::string Path(const char* name) { return dir.filePath(name).toStdString(); }
  // Every entry gets the description "<device> description", which the update test expects to find
  // again in the editor.
  void WriteDb(const char* name, std::initializer_list<Dev> devices) {
    DeviceDatabase db(kPoolFindInFiles);
    for (const Dev& d : devices) {
      DeviceDbEntry* e = db.NewEntry(d.vendor, d.device, d.family, std::string(d.device) + " description");
      std::string opt = d.option;
      // Splits at the first '='. For "CPU=IRAM(0-0x7F) CLOCK(12000000)" the key is "CPU" and the
      // value is "IRAM(0-0x7F) CLOCK(12000000)".
      db.AddOption(e, opt.substr(0, opt.find('=')), opt.substr(opt.find('=') + 1));
      db.Append(e);
    }
    ASSERT_EQ(db.Write(Path(name)), kDeviceDbOk);
    // The entries are released explicitly, as every DeviceDatabase read back in these tests is
    // with Free.
    db.Free();
  }
  // Removed with its files when the fixture is destroyed, so no test sees another's edits.
  QTemporaryDir dir;
  std::vector<TitledPath> databases;
};

// The target names its device as "lpc2148", yet the sheet opens database 1 with the stored
// "LPC2148" chosen. The family label and the single toolset follow from that entry's family 3.
TEST_F(DeviceDialogsTest, SheetOpensTheDatabaseHoldingTheTargetsDevice) {
  ProjectRec* p = OpenProject();
  p->curTarget->VENDOR = OptString("NXP");
  p->curTarget->DEVICE = OptString("lpc2148");
  DeviceSheet sheet(databases, 0, p->curTarget);
  sheet.show();
  DeviceSelector* s = sheet.Selector();
  EXPECT_EQ(s->DatabaseIndex(), 1);
  ASSERT_NE(s->ChosenEntry(), nullptr);
  EXPECT_EQ(s->ChosenEntry()->device.str(), "LPC2148");
  EXPECT_EQ(s->FamilyLabel()->text(), "ARM");
  EXPECT_EQ(s->Toolsets()->count(), 1);
  EXPECT_EQ(s->Toolsets()->itemText(0), "ARM-Tools");
  // Choose the LPC2138 and confirm.
  ASSERT_TRUE(s->SelectDevice("NXP", "LPC2138"));
  sheet.accept();
  // ApplyTo copies the accepted choice into the target. The toolset becomes 3, the family field of
  // the LPC2138 entry.
  ASSERT_TRUE(sheet.ApplyTo(p->curTarget));
  EXPECT_EQ(p->curTarget->DEVICE.str(), "LPC2138");
  EXPECT_EQ(p->curTarget->toolset, 3);
  // No message box was raised anywhere in the lookup, selection or apply.
  EXPECT_TRUE(shell.boxes.empty());
}

// A target without a device opens the tree on its first vendor row, shown
// selected: the labels name that vendor and nothing more, and no device is
// chosen.
TEST_F(DeviceDialogsTest, SheetWithoutDeviceShowsTheVendorTheTreeSelects) {
  ProjectRec* p = OpenProject();
  DeviceSheet sheet(databases, 0, p->curTarget);
  sheet.show();
  DeviceSelector* s = sheet.Selector();
  // The caret item is the tree's current row. The test checks that it also carries the selected
  // state, not only the focus.
  HTREEITEM current = s->Tree()->GetCaretItem();
  ASSERT_NE(current, nullptr);
  EXPECT_NE(s->Tree()->GetItemState(current, TVIS_SELECTED), 0u);
  EXPECT_EQ(s->Tree()->GetItemText(current), "Intel");
  EXPECT_EQ(s->VendorLabel()->text(), "Intel");
  EXPECT_EQ(s->FamilyLabel()->text(), "");
  EXPECT_EQ(s->ChosenEntry(), nullptr);
  EXPECT_EQ(s->Toolsets()->count(), 0);
}

// A sheet first applies the 8051 so that the page opens on a chosen device. In kOptionsPage mode
// each checkbox click is written to the target at once and emits deviceApplied.
TEST_F(DeviceDialogsTest, DevicePageAppliesAtOnceAndKeepsExtendedToolBits) {
  ProjectRec* p = OpenProject();
  p->curTarget->VENDOR = OptString("Intel");
  p->curTarget->DEVICE = OptString("8051");
  DeviceSheet prepare(databases, 0, p->curTarget);
  ASSERT_TRUE(prepare.ApplyTo(p->curTarget));
  int applied = 0;
  DeviceSelector page(databases, 0, p->curTarget, DeviceSelector::kOptionsPage);
  QObject::connect(&page, &DeviceSelector::deviceApplied, [&] { ++applied; });
  page.show();
  EXPECT_TRUE(page.LinkerBox()->isVisible());
  // The assembler box stays disabled until the linker box is checked.
  EXPECT_FALSE(page.AssemblerBox()->isEnabled());
  page.LinkerBox()->click();
  page.AssemblerBox()->click();
  EXPECT_EQ(p->curTarget->pOpts->t51.T51FL & (kT51UseNx51 | kT51UseWx51), kT51UseNx51 | kT51UseWx51);
  // Three clicks give three applies: linker on, assembler on (both bits set), then linker off,
  // which also unchecks the assembler and clears both bits.
  page.LinkerBox()->click();
  EXPECT_FALSE(page.AssemblerBox()->isChecked());
  EXPECT_EQ(p->curTarget->pOpts->t51.T51FL & (kT51UseNx51 | kT51UseWx51), 0u);
  EXPECT_EQ(applied, 3);
  // Choosing the MX device of generic.cdb hides the extended-tool boxes.
  page.SelectDevice("Philips", "80C51MX2");
  EXPECT_FALSE(page.LinkerBox()->isVisible()) << "an MX device has no extended-tool boxes";
  // Unlike a fixed choice, the page keeps both databases listed and lets the user switch between
  // them.
  EXPECT_EQ(page.Databases()->count(), 2);
  EXPECT_TRUE(page.Databases()->isEnabled());
}

TEST_F(DeviceDialogsTest, MissingDatabaseIsReportedAndTreeStaysEmpty) {
  std::vector<TitledPath> missing = {{Path("none.cdb"), "Generic CPU Data Base"}};
  // A null target is accepted. The single box names the full path, and no root row is added to the
  // tree.
  DeviceSheet sheet(missing, 0, nullptr);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0], "Database file '" + Path("none.cdb") + "' not found !");
  EXPECT_EQ(sheet.Selector()->Tree()->GetRootItem(), nullptr);
}

// A damaged database in the editor: the message names the file and the
// record that is wrong; OK without an edit leaves the file as it was, and
// a saved edit keeps the damaged file as its backup.
TEST_F(DeviceDialogsTest, DamagedDatabaseIsNamedAndNotReplacedByAnEmptyList) {
  const std::string path = Path("generic.cdb");
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray damaged = f.readAll();
  // The existing comment gives the reason. The message below is expected to name the record
  // starting at byte 34.
  damaged[40] = char(damaged[40] ^ 0x55);  // inside the first entry: its checksum no longer holds
  // The damaged bytes are written back in place over the same length, so the file size does not
  // change.
  f.seek(0);
  f.write(damaged);
  f.close();
  // Returns the marker "(missing)" when the file cannot be opened, so a backup that was never made
  // can be compared like any content.
  auto onDisk = [](const std::string& p) {
    QFile g(QString::fromStdString(p));
    return g.open(QIODevice::ReadOnly) ? g.readAll() : QByteArray("(missing)");
  };
  {
    // Scoped so that the editor is destroyed before the file is read again.
    DeviceDbEditor editor(path);
    editor.show();
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0], "Error while reading database file '" + path +
                                  "' !\nThe record at byte 34 has a wrong checksum.\n"
                                  "The file is left as it is unless devices are added here and saved.");
    // Nothing was read from the damaged file, so the tree has no rows.
    EXPECT_EQ(editor.Tree()->GetRootItem(), nullptr);
    editor.accept();
    // Save still reports success even though nothing was edited and nothing is written.
    EXPECT_TRUE(editor.Save());
  }
  EXPECT_EQ(onDisk(path), damaged) << "OK without an edit writes nothing";
  EXPECT_EQ(onDisk(BackupNameOf(path)), QByteArray("(missing)"));

  // After one device is added and saved, the file holds only that device (Count 1), and the
  // damaged bytes move to BackupNameOf(path).
  DeviceDbEditor editor(path);
  editor.Vendor()->setText("Atmel");
  editor.Device()->setText("AT89C51");
  editor.OnAdd();
  editor.accept();
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(onDisk(BackupNameOf(path)), damaged) << "the damaged devices are kept";
  DeviceDatabase back(kPoolFindInFiles);
  ASSERT_EQ(back.Read(path), kDeviceDbOk);
  EXPECT_EQ(back.Count(), 1u);
  back.Free();

  // The device sheet names the file and the record as well.
  shell.boxes.clear();
  // The sheet is opened on the backup, which still holds the damaged bytes. Its message is the
  // editor's message without the last sentence.
  std::vector<TitledPath> one = {{BackupNameOf(path), "Generic CPU Data Base"}};
  DeviceSheet sheet(one, 0, nullptr);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0],
            "Error while reading database file '" + BackupNameOf(path) + "' !\nThe record at byte 34 has a wrong checksum.");
}

// A database cut to a third lists only the devices before the cut: the
// editor says so once as it opens, naming the file, and OK without an edit
// leaves the file as it is (it wrote the devices it had over it, unsaid).
TEST_F(DeviceDialogsTest, EditorSaysADatabaseCutShortAndKeepsIt) {
  const std::string path = Path("generic.cdb");
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // Keeps the first third of the bytes; for example, 300 bytes would become 100.
  const QByteArray cut = f.readAll().left(f.size() / 3);
  ASSERT_TRUE(f.resize(cut.size()));
  f.close();
  {
    DeviceDbEditor editor(path);
    editor.show();
    ASSERT_EQ(shell.boxes.size(), 1u);
    // rfind with position 0 is a starts-with test. The byte offset at the end depends on the file
    // layout, so only the prefix is fixed.
    EXPECT_EQ(shell.boxes[0].rfind("Database file '" + path + "' is incomplete: the data ends at byte ", 0), 0u)
        << shell.boxes[0];
    editor.accept();
    EXPECT_TRUE(editor.Save());
  }
  QFile g(QString::fromStdString(path));
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  // The truncated file is unchanged after accept and Save.
  EXPECT_EQ(g.readAll(), cut) << "OK without an edit writes nothing";
}

TEST_F(DeviceDialogsTest, EditorAddsDeletesAndWritesOnOkOnly) {
  const std::string path = Path("generic.cdb");
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  {
    DeviceDbEditor editor(path);
    editor.show();
    // Add with empty fields is refused with a box and adds nothing.
    editor.OnAdd();
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0], "missing vendor name");
    editor.Vendor()->setText("Intel");
    editor.Device()->setText("8051");
    // kIdNo answers the overwrite question, so the existing 8051 is left alone. Reject then closes
    // without writing.
    shell.answer = kIdNo;
    editor.OnAdd();
    ASSERT_EQ(shell.boxes.size(), 2u);
    EXPECT_EQ(shell.boxes[1], "Intel 8051 already exists, overwrite ?");
    editor.reject();
  }
  QFile again(QString::fromStdString(path));
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), before) << "Cancel writes nothing";

  DeviceDbEditor editor(path);
  editor.show();
  editor.Vendor()->setText("Atmel");
  editor.Device()->setText("AT89C51");
  // Spaces around '=' are dropped, and a line without '=' is not stored, as the check of
  // FormatDeviceOptions shows.
  editor.OptionsEdit()->setPlainText("CPU = IRAM(0-0x7F)\nbroken line\n");
  editor.OnAdd();
  // The first entry is the 8051, written first by SetUp. It is selected and deleted with the
  // Delete key in the tree.
  const DeviceDbEntry* intel = editor.Database().First();
  editor.SelectEntry(intel);
  SendKey(editor.Tree(), Qt::Key_Delete);
  editor.accept();
  ASSERT_TRUE(editor.Save());
  DeviceDatabase back(kPoolFindInFiles);
  ASSERT_EQ(back.Read(path), kDeviceDbOk);
  // Three devices: the original three, plus the added one, minus the deleted one.
  ASSERT_EQ(back.Count(), 3u);
  EXPECT_EQ(back.First()->device.str(), "80C51MX2") << "the deleted 8051 is not written";
  const DeviceDbEntry* atmel = back.Find("Atmel", "AT89C51", 0);
  ASSERT_NE(atmel, nullptr);
  EXPECT_EQ(FormatDeviceOptions(*atmel), "CPU=IRAM(0-0x7F)\r\n");
  back.Free();
}

// Update stores the fields shown into the device selected and no other:
// each device of the list in turn given a new description, then OK.
struct UpdateRow {
  const char* name;
  const char *vendor, *device;
  uint16_t family;
};
// The rows cover the first, middle and last entries in file order.
const UpdateRow kUpdateRows[] = {
    {"FirstDevice", "Intel", "8051", 0},
    {"SecondDevice", "Philips", "80C51MX2", 0},
    {"LastDevice", "Intel", "80251SB", 1},
};
class EditorUpdate : public DeviceDialogsTest, public ::testing::WithParamInterface<UpdateRow> {};
// Each run changes one device's description through the editor and checks that the other two still
// carry the descriptions written by WriteDb.
TEST_P(EditorUpdate, StoresTheSelectedDeviceAlone) {
  const UpdateRow& r = GetParam();
  const std::string path = Path("generic.cdb");
  {
    DeviceDbEditor editor(path);
    editor.show();
    const DeviceDbEntry* chosen = editor.Database().Find(r.vendor, r.device, r.family);
    ASSERT_NE(chosen, nullptr);
    editor.SelectEntry(chosen);
    QPlainTextEdit* description = nullptr;
    // The description field is found as the only QPlainTextEdit that is not the options edit.
    for (QPlainTextEdit* e : editor.findChildren<QPlainTextEdit*>())
      if (e != editor.OptionsEdit()) description = e;
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->toPlainText().toStdString(), std::string(r.device) + " description");
    description->setPlainText("changed");
    editor.OnUpdate();
    editor.accept();
    ASSERT_TRUE(editor.Save());
  }
  DeviceDatabase back(kPoolFindInFiles);
  ASSERT_EQ(back.Read(path), kDeviceDbOk);
  EXPECT_EQ(back.Count(), 3u);
  for (const DeviceDbEntry* e = back.First(); e; e = e->pNext) {
    // Devices are compared by name only, since the names in generic.cdb are distinct.
    const bool chosen = e->device.str() == r.device;
    EXPECT_EQ(e->description.str(), chosen ? std::string("changed") : e->device.str() + " description")
        << e->vendor.str() << " " << e->device.str();
  }
  // Updating must not remove or rename any entry; each row is still found by vendor, device and
  // family.
  for (const UpdateRow& each : kUpdateRows)
    EXPECT_NE(back.Find(each.vendor, each.device, each.family), nullptr) << each.device << " is gone";
  back.Free();
}
// Test names come from the row's name field.
INSTANTIATE_TEST_SUITE_P(Rows, EditorUpdate, ::testing::ValuesIn(kUpdateRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pm2

namespace pm2 {
namespace {

// Enter and Escape typed anywhere in the editor keep it open with what was
// typed: closing it would drop the edits of the database.
struct EditorKeyRow {
  const char* name;
  int key;
  // Picks the field from a built editor. The captureless lambdas in the table convert to this
  // pointer.
  QWidget* (*field)(DeviceDbEditor&);
};

class EditorKeys : public DeviceDialogsTest, public ::testing::WithParamInterface<EditorKeyRow> {};

// Visible rules out a close, and result() staying 0 rules out an accept. The vendor text set
// before the key press must survive it.
TEST_P(EditorKeys, NeitherClosesTheEditorNorDropsTheTypedText) {
  const EditorKeyRow& r = GetParam();
  DeviceDbEditor editor(Path("generic.cdb"));
  editor.show();
  editor.Vendor()->setText("Atmel");
  QWidget* field = r.field(editor);
  field->setFocus();
  // The key is stored as an int and converted back to Qt::Key here.
  QTest::keyClick(field, Qt::Key(r.key));
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(editor.result(), 0);
  EXPECT_EQ(editor.Vendor()->text(), "Atmel");
}

const EditorKeyRow kEditorKeyRows[] = {
    {"EscapeInVendor", Qt::Key_Escape, [](DeviceDbEditor& e) -> QWidget* { return e.Vendor(); }},
    {"EnterInVendor", Qt::Key_Return, [](DeviceDbEditor& e) -> QWidget* { return e.Vendor(); }},
    {"EscapeInDevice", Qt::Key_Escape, [](DeviceDbEditor& e) -> QWidget* { return e.Device(); }},
    {"EnterInDevice", Qt::Key_Enter, [](DeviceDbEditor& e) -> QWidget* { return e.Device(); }},
    {"EscapeInFamily", Qt::Key_Escape, [](DeviceDbEditor& e) -> QWidget* { return e.Family(); }},
    {"EnterInFamily", Qt::Key_Return, [](DeviceDbEditor& e) -> QWidget* { return e.Family(); }},
    {"EscapeInTree", Qt::Key_Escape, [](DeviceDbEditor& e) -> QWidget* { return e.Tree(); }},
    {"EnterInTree", Qt::Key_Return, [](DeviceDbEditor& e) -> QWidget* { return e.Tree(); }},
    {"EscapeInOptions", Qt::Key_Escape, [](DeviceDbEditor& e) -> QWidget* { return e.OptionsEdit(); }},
    {"EscapeOnAdd", Qt::Key_Escape, [](DeviceDbEditor& e) -> QWidget* { return e.AddButton(); }},
};
INSTANTIATE_TEST_SUITE_P(Rows, EditorKeys, ::testing::ValuesIn(kEditorKeyRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pm2
