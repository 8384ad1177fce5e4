// The judges of Close Project, the Device Database editor and a list of the
// target's options against what the walk saw and read back itself: an
// outcome that follows the program's answer instead of the user's request
// fails.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "project/devices/device_db.h"
#include "walk_checks.h"
#include "walk_close_project.h"
#include "walk_device_db_kept.h"
#include "walk_option_list_kept.h"

namespace pm2::test {
namespace {

// Close Project: closed (title, rows, commands, file) or kept open by a
// Cancel, each text asked about once.
struct ProjectClosedRow {
  // Each row's name also names its test case, through the lambda given to
  // INSTANTIATE_TEST_SUITE_P, so names must stay distinct and be usable as identifiers.
  const char* name;
  bool openAfter;
  const char* title;
  std::vector<std::string> rows;
  std::vector<CommandId> enabled;
  const char* after;  // the file after: "before", "held", or a text of its own
  // The message boxes shown and the button answered in each, paired by index; an empty answer, as
  // in ClosedWithNoButtonKeepsItOpen, stands for a box closed without any button.
  std::vector<std::string> boxes, answers;
  // Whether JudgeProjectClosed must find a fault: true rows expect a non-empty reason, false rows
  // an empty one.
  bool fault;
};
class WalkProjectClosedTest : public ::testing::TestWithParam<ProjectClosedRow> {};
TEST_P(WalkProjectClosedTest, NoProjectLeftUnlessCancelled) {
  const ProjectClosedRow& r = GetParam();
  CloseSeen s;
  s.name = "Blinky";
  s.file = "/work/Blinky.pm2";
  s.before = "Target (Board)\r\n GenHex=1\r\n";
  s.held = "Target (Board)\r\n GenHex=0\r\n";
  s.openAfter = r.openAfter;
  s.title = r.title;
  s.rows = r.rows;
  s.enabled = r.enabled;
  // "before" and "held" pick the two texts set above; any other string is taken as the file's own
  // text, so TheFileDamaged's "Target (Board)\r\n" matches neither and counts as a damaged file.
  s.after = std::string(r.after) == "before" ? s.before : std::string(r.after) == "held" ? s.held : r.after;
  s.boxes = r.boxes;
  s.answers = r.answers;
  const std::string why = JudgeProjectClosed(s);
  // The judge returns an empty string for an outcome it accepts; any reason it gives is printed
  // when the expectation fails.
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
// One shared question text, so ATextAskedTwice can show the same question twice and the judge has
// to catch the repeat.
const std::string kAskLed = "Save changes to 'LED.c' ?";
const ProjectClosedRow kProjectClosedRows[] = {
    {"ClosedTheProjectWritten", false, "Pelmora2", {}, {}, "held", {}, {}, false},
    {"ClosedTheFileAsItWas", false, "Pelmora2 - notes.txt", {}, {}, "before", {kAskLed}, {"No"}, false},
    {"TheWindowsRowsLeft", false, "Pelmora2", {"Board", "Board/Source"}, {}, "held", {}, {}, true},
    {"TheTitleStillNamesIt", false, "Blinky  - Pelmora2", {}, {}, "held", {}, {}, true},
    {"BuildStillOffered", false, "Pelmora2", {}, {cmd::kBuildTarget}, "held", {}, {}, true},
    {"StillOpenUnasked", true, "Blinky  - Pelmora2", {"Board"}, {}, "before", {}, {}, true},
    {"TheFileDamaged", false, "Pelmora2", {}, {}, "Target (Board)\r\n", {}, {}, true},
    {"CancelKeepsItOpen", true, "Blinky  - Pelmora2", {"Board"}, {}, "before", {kAskLed}, {"Cancel"}, false},
    {"ClosedWithNoButtonKeepsItOpen", true, "Blinky  - Pelmora2", {"Board"}, {}, "before", {kAskLed}, {""}, false},
    {"CancelledButClosed", false, "Pelmora2", {}, {}, "before", {kAskLed}, {"Cancel"}, true},
    {"CancelledButWritten", true, "Blinky  - Pelmora2", {"Board"}, {}, "held", {kAskLed}, {"Cancel"}, true},
    {"ATextAskedTwice", false, "Pelmora2", {}, {}, "held", {kAskLed, kAskLed}, {"No", "No"}, true},
};
INSTANTIATE_TEST_SUITE_P(CloseProject, WalkProjectClosedTest, ::testing::ValuesIn(kProjectClosedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The walk's reader of a database file reads what the program writes.
TEST(WalkDeviceDbRows, ReadsEachDeviceAsWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("walk.cdb").toStdString();
  // The rows cover an empty description and a family of 0, so the reader must keep an empty field
  // and a zero value rather than skip them.
  const std::vector<DeviceDbRow> rows = {
      {"NXP", "LPC2138", "ARM7 with 512K flash", 3}, {"NXP", "LPC2148", "", 3}, {"Atmel", "AT89C51", "8051", 0}};
  DeviceDatabase db(kPoolFindInFiles);
  for (const DeviceDbRow& r : rows) {
    DeviceDbEntry* e = db.NewEntry(r.vendor, r.device, uint16_t(r.family), r.description);
    db.AddOption(e, "CPU", "IRAM(0-0x7F)");
    db.Append(e);
  }
  // The database is freed before the file is read back, so the comparison rests only on the file's
  // bytes.
  ASSERT_EQ(db.Write(path), kDeviceDbOk);
  db.Free();
  // Vector equality depends on order, so the reader must return devices in the order they were
  // appended.
  EXPECT_EQ(DeviceDbRows(UntouchedFiles::Read(path)), rows);
}

// The Device Database editor: Cancel writes nothing; OK stores the
// description in the row changed and no other, and the editor shows it.
struct DeviceDbRowCase {
  const char* name;
  bool cancelWrites;
  std::vector<DeviceDbRow> after;
  const char* reopened;
  bool fault;
};
class WalkDeviceDbTest : public ::testing::TestWithParam<DeviceDbRowCase> {};
TEST_P(WalkDeviceDbTest, TheRowChangedAloneHoldsTheText) {
  const DeviceDbRowCase& r = GetParam();
  DeviceDbChoices c;
  c.before = "bytes";
  // "bytes changed" differs from c.before, so a case that sets cancelWrites stands for a Cancel
  // that wrote the file.
  c.afterCancel = r.cancelWrites ? "bytes changed" : "bytes";
  // D1 is the row given up by Cancel and D2 the row chosen with "new" typed, so a correct result
  // keeps D1 at "one", gives D2 "new" and leaves D3 alone.
  c.cancelled = {"A", "D1"};
  c.chosen = {"A", "D2"};
  c.typed = "new";
  c.rowsBefore = {{"A", "D1", "one", 3}, {"A", "D2", "two", 3}, {"B", "D3", "three", 0}};
  c.rowsAfter = r.after;
  c.reopened = r.reopened;
  const std::string why = JudgeDeviceDbEdited(c);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
// Each fault row differs from Kept in one point: a write on Cancel, "new" stored in D1, nothing
// stored, D1 dropped, D2's family changed from 3 to 0, or the reopened editor still showing "two".
const DeviceDbRowCase kDeviceDbRows[] = {
    {"Kept", false, {{"A", "D1", "one", 3}, {"A", "D2", "new", 3}, {"B", "D3", "three", 0}}, "new", false},
    {"CancelWrites", true, {{"A", "D1", "one", 3}, {"A", "D2", "new", 3}, {"B", "D3", "three", 0}}, "new", true},
    {"TheRowAboveStored", false, {{"A", "D1", "new", 3}, {"A", "D2", "two", 3}, {"B", "D3", "three", 0}}, "two", true},
    {"NothingStored", false, {{"A", "D1", "one", 3}, {"A", "D2", "two", 3}, {"B", "D3", "three", 0}}, "new", true},
    {"ARowLost", false, {{"A", "D2", "new", 3}, {"B", "D3", "three", 0}}, "new", true},
    {"TheFamilyLost", false, {{"A", "D1", "one", 3}, {"A", "D2", "new", 0}, {"B", "D3", "three", 0}}, "new", true},
    {"ShownAsItWas", false, {{"A", "D1", "one", 3}, {"A", "D2", "new", 3}, {"B", "D3", "three", 0}}, "two", true},
};
INSTANTIATE_TEST_SUITE_P(DeviceDatabase, WalkDeviceDbTest, ::testing::ValuesIn(kDeviceDbRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A list of the target's options: the value of its bits in the current
// target's flag line, against the row chosen.
struct ListKeptRow {
  const char* name;
  const char *afterCancel, *afterOk;  // the first bytes of target 'Board''s ACCFLG after each
  const char* reopened;
  bool fault;
};
class WalkListKeptTest : public ::testing::TestWithParam<ListKeptRow> {};
TEST_P(WalkListKeptTest, TheRowChosenIsStored) {
  const ListKeptRow& r = GetParam();
  const auto file = [](const char* board) {
    // Target 'Sim' comes first with its own ACCFLG line, so a reader that took the first ACCFLG it
    // found would read Sim's bytes instead of Board's.
    return std::string("Target (Sim), 0x0003\r\nTarget (Board), 0x0003\r\nOptions 1,0,0  // Target 'Sim'\r\n "
                       "ACCFLG { 1,0,16,0,0 }\r\nEndOpt\r\nOptions 2,0,0  // Target 'Board'\r\n GenHex=1\r\n ACCFLG { ") +
           board + ",0,0 }\r\nEndOpt\r\n";
  };
  // Every case here is judged against the first list that JudgedLists returns.
  const JudgedList& warnings = JudgedLists().front();
  ListChoices c;
  c.kept = 2;
  c.cancelled = "No warnings (-w)";
  // Each outcome is the value read from Board's ACCFLG line in a file built from the row's bytes,
  // not a value stated directly.
  c.afterCancel = TargetListValue(file(r.afterCancel), "Board", warnings);
  c.chosen = "Pedantic (-pedantic)";
  c.chosenPlace = 3;
  c.afterOk = TargetListValue(file(r.afterOk), "Board", warnings);
  c.reopened = r.reopened;
  const std::string why = JudgeListRowKept(warnings.label, c);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
// The Kept row is the baseline; CancelStoresIt changes the bytes after Cancel, TheRowBelowStored
// the bytes after OK, TheOldRowKept the bytes after OK and the reopened text, and ShownAsItWas
// only the reopened text.
const ListKeptRow kListKeptRows[] = {
    {"Kept", "1,0,32,0", "1,0,48,0", "Pedantic (-pedantic)", false},
    {"CancelStoresIt", "1,0,16,0", "1,0,48,0", "Pedantic (-pedantic)", true},
    {"TheRowBelowStored", "1,0,32,0", "1,0,64,0", "Pedantic (-pedantic)", true},
    {"TheOldRowKept", "1,0,32,0", "1,0,32,0", "All warnings (-Wall)", true},
    {"ShownAsItWas", "1,0,32,0", "1,0,48,0", "All warnings (-Wall)", true},
};
INSTANTIATE_TEST_SUITE_P(OptionList, WalkListKeptTest, ::testing::ValuesIn(kListKeptRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WalkListValue, TheBitsOfTheFirstWordLowByteFirst) {
  const std::string text = "Target (Board), 0x0004\r\nOptions 1,0,0\r\n ADSCCFLG { 0,0,0,4,9 }\r\nEndOpt\r\n";
  EXPECT_EQ(TargetListValue(text, "Board", JudgedLists()[1]), 2u);
  // The first list reads an ACCFLG line, and the text has only ADSCCFLG, so no value comes back.
  EXPECT_EQ(TargetListValue(text, "Board", JudgedLists()[0]), std::nullopt) << "no ACCFLG line";
  // No Options block belongs to 'Sim' here, so the reader returns nothing rather than falling back
  // to Board's line.
  EXPECT_EQ(TargetListValue(text, "Sim", JudgedLists()[1]), std::nullopt) << "no such target";
}

}  // namespace
}  // namespace pm2::test
