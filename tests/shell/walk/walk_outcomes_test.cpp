// The judges of what a command did against what the user asked for
// (walk_outcomes.h): an outcome that follows the program's answer instead
// of the request fails, and the road a crash ends on is written by the
// crash itself (walk_crash_road.h).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "walk_crash_road.h"
#include "walk_device_kept.h"
#include "walk_edit_history.h"
#include "walk_flash.h"
#include "walk_found_in_files.h"
#include "walk_function_editor.h"
#include "walk_imported.h"
#include "walk_include_rows.h"
#include "walk_new_project.h"
#include "walk_option_box_kept.h"
#include "walk_recent_projects.h"
#include "walk_outcomes.h"
#include "walk_rebuilt.h"
#include "walk_removed_rows.h"
#include "walk_translated.h"
#include "walk_view_kept.h"
#include "walk_new_text.h"
#include "walk_workspace_kept.h"

namespace pm2::test {
namespace {

struct SavedRow {
  const char* name;
  std::string editor, disk;
  const char* fault;  // nullptr: judged right
};
class WalkSavedTest : public ::testing::TestWithParam<SavedRow> {};
TEST_P(WalkSavedTest, TheFileHoldsTheEditorsTextByteForByte) {
  const SavedRow& r = GetParam();
  const std::string why = JudgeSaved("/w/LED.c", r.editor, r.disk);
  if (!r.fault) {
    EXPECT_EQ(why, "");
  } else {
    EXPECT_NE(why.find(r.fault), std::string::npos) << why;
    EXPECT_NE(why.find("'/w/LED.c'"), std::string::npos) << why;
  }
}
const SavedRow kSavedRows[] = {
    {"Same", "int a;\r\nint b;\r\n", "int a;\r\nint b;\r\n", nullptr},
    {"LastByteLost", "int a;\nint b;\n", "int a;\nint b;", "at byte 13 of 14"},
    {"LineEndChanged", "a\r\nb\r\n", "a\nb\n", "at byte 1 of 6"},
    {"CaseChanged", "Walk\n", "walk\n", "at byte 0 of 5"},
    {"EmptyTextWritten", "", "", nullptr},
    {"NothingWritten", "x", "", "at byte 0 of 1"},
};
INSTANTIATE_TEST_SUITE_P(Saves, WalkSavedTest, ::testing::ValuesIn(kSavedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether a text was saved is taken from what the user asked (Save alone
// without a message, Yes to the close's question, another name), never
// from the program's changed mark alone: a save that writes nothing and
// keeps the text marked changed, or a Yes that saved nothing, is judged
// (and then fails on the file), where the program's word would pass it by.
struct SavedBecauseRow {
  const char* name;
  SaveSeen seen;
  const char* because;  // "" not taken for saved
};
SaveSeen SaveSeenOf(bool closed, bool saveAsked, bool messages, bool answeredYes, bool saysChanged, bool fileWritten) {
  SaveSeen s;
  s.changedBefore = s.hasFile = true;
  s.closed = closed;
  s.saveAsked = saveAsked;
  s.messages = messages;
  s.answeredYes = answeredYes;
  s.saysChanged = saysChanged;
  s.fileWritten = fileWritten;
  return s;
}
class WalkSavedBecauseTest : public ::testing::TestWithParam<SavedBecauseRow> {};
TEST_P(WalkSavedBecauseTest, TheUsersRequestTellsASave) {
  EXPECT_EQ(SavedBecause(GetParam().seen), GetParam().because);
}
SaveSeen UntitledSaveSeen() {
  SaveSeen s = SaveSeenOf(false, true, false, false, true, false);
  s.hasFile = false;
  return s;
}
SaveSeen RenamedSaveSeen() {
  SaveSeen s;
  s.renamed = true;
  return s;
}
// A text the walk's own keys changed: changed whatever the program's mark
// says, and closed without the question its changes must be in its file.
SaveSeen TypedSaveSeen(bool closed, bool saveAsked, bool asked, bool answeredYes) {
  SaveSeen s = SaveSeenOf(closed, saveAsked, asked, answeredYes, false, false);
  s.changedBefore = false;
  s.typedBefore = true;
  s.asked = asked;
  return s;
}
const SavedBecauseRow kSavedBecauseRows[] = {
    {"SaveThatWroteNothingAndKeptTheMark", SaveSeenOf(false, true, false, false, true, false), "asked to save it"},
    {"SaveThatClearedTheMarkAndWroteNothing", SaveSeenOf(false, true, false, false, false, false), "asked to save it"},
    {"SaveRefusedWithAMessage", SaveSeenOf(false, true, true, false, true, false), ""},
    {"YesOnClosingThatSavedNothing", SaveSeenOf(true, false, true, true, false, false), "answered Yes to save it on closing"},
    {"NoOnClosing", SaveSeenOf(true, false, true, false, false, false), ""},
    {"ClosedAfterASaveWithoutAQuestion", SaveSeenOf(true, false, false, false, false, true),
     "closed it, and its file was written"},
    {"UndoBackToTheSavedText", SaveSeenOf(false, false, false, false, false, false), ""},
    {"MarkClearedByAnotherCommandThatWrote", SaveSeenOf(false, false, false, false, false, true), "was told it is saved"},
    {"UntitledText", UntitledSaveSeen(), ""},
    {"SaveAs", RenamedSaveSeen(), "saved it under that name"},
    // The program took the typed text for unchanged: its Save wrote
    // nothing and its close asked nothing, and the changes are lost.
    {"TypedTextSavedUnmarked", TypedSaveSeen(false, true, false, false), "asked to save it"},
    {"TypedTextClosedUnasked", TypedSaveSeen(true, false, false, false),
     "changed it, and it closed without asking whether to save it"},
    {"TypedTextClosedWithYes", TypedSaveSeen(true, false, true, true), "answered Yes to save it on closing"},
    {"TypedTextClosedWithNo", TypedSaveSeen(true, false, true, false), ""},
};
INSTANTIATE_TEST_SUITE_P(Saves, WalkSavedBecauseTest, ::testing::ValuesIn(kSavedBecauseRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct CaretRow {
  const char* name;
  long asked, lines, caret;
  bool fails;
};
class WalkCaretTest : public ::testing::TestWithParam<CaretRow> {};
TEST_P(WalkCaretTest, TheCaretStandsOnTheLineTyped) {
  const CaretRow& r = GetParam();
  EXPECT_EQ(!JudgeCaretLine(r.asked, r.lines, r.caret).empty(), r.fails);
}
const CaretRow kCaretRows[] = {
    {"OnTheLine", 7, 20, 7, false},
    {"OnTheNextLine", 7, 20, 8, true},
    {"OnTheLineBefore", 7, 20, 6, true},
    {"FirstLine", 1, 20, 1, false},
    {"LastLineMissed", 20, 20, 19, true},
    // A line outside the file is refused: where the caret stays is not judged.
    {"PastTheEndRefused", 21, 20, 3, false},
};
INSTANTIATE_TEST_SUITE_P(GoToLine, WalkCaretTest, ::testing::ValuesIn(kCaretRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct KillRow {
  const char* name;
  int selected;
  std::vector<std::string> shown;
  std::vector<uintptr_t> kept;
  const char* fault;
};
const std::vector<ListRow> kRows = {{"00: LED.c:13", 0x10}, {"01: main", 0x20}, {"02: counter > 5", 0x30}};
class WalkKillSelectedTest : public ::testing::TestWithParam<KillRow> {};
TEST_P(WalkKillSelectedTest, TheRowClickedIsTheOneGone) {
  const KillRow& r = GetParam();
  const std::string why = JudgeKillSelected(kRows, r.selected, r.shown, r.kept);
  if (!r.fault)
    EXPECT_EQ(why, "");
  else
    EXPECT_NE(why.find(r.fault), std::string::npos) << why;
}
const KillRow kKillRows[] = {
    {"LastRowGone", 2, {"00: LED.c:13", "01: main"}, {0x20, 0x10}, nullptr},
    {"FirstRowGone", 0, {"01: main", "02: counter > 5"}, {0x20, 0x30}, nullptr},
    // The program removed the row above the one clicked, from the list
    // and from the driver alike: agreeing with itself, wrong for the user.
    {"RowAboveGone", 2, {"00: LED.c:13", "02: counter > 5"}, {0x10, 0x30}, "left the list showing"},
    // The list not redrawn after the kill: the breakpoint is gone, its
    // row still shown.
    {"ListNotRefreshed", 1, {"00: LED.c:13", "01: main", "02: counter > 5"}, {0x10, 0x30}, "left the list showing"},
    {"RowGoneBreakpointKept", 1, {"00: LED.c:13", "02: counter > 5"}, {0x10, 0x20, 0x30}, "left the driver 3"},
    {"OtherBreakpointKilled", 1, {"00: LED.c:13", "02: counter > 5"}, {0x10, 0x20}, "left the driver 2"},
    {"AllGone", 1, {}, {}, "showing nothing"},
    {"NoRowSelected", -1, {"x"}, {}, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Breakpoints, WalkKillSelectedTest, ::testing::ValuesIn(kKillRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A radix chosen for a watch row: the number read again is the one shown
// before, in that radix; a value not read again yet is not judged.
struct RadixRow {
  const char* name;
  int radix;
  const char* before;
  const char* after;
  bool fault;
};
class WalkRadixTest : public ::testing::TestWithParam<RadixRow> {};
TEST_P(WalkRadixTest, TheSameNumberInTheRadixChosen) {
  const RadixRow& r = GetParam();
  EXPECT_EQ(!JudgeRadixShown("n", r.radix, r.before, r.after).empty(), r.fault);
}
const RadixRow kRadixRows[] = {
    {"ToHex", 16, "26", "0x1a", false},
    {"ToDecimal", 10, "0x1A", "26", false},
    {"NegativeToHex", 16, "-1", "0xffffffff", false},
    {"AddressToDecimal", 10, "0x40000200 \"hello\"", "1073742336 \"hello\"", false},
    {"NotReadAgainYet", 16, "26", "26", false},
    // Decimal digits behind "0x": alike up to 9, wrong above.
    {"DecimalDigitsAsHex", 16, "26", "0x26", true},
    {"DecimalWhereHexChosen", 16, "0x1a", "26", true},
    {"AnotherNumber", 10, "0x1a", "25", true},
};
INSTANTIATE_TEST_SUITE_P(Watch, WalkRadixTest, ::testing::ValuesIn(kRadixRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Indent and Unindent over lines 2 to 4 of five, judged from the text
// before and the lines selected.
struct ShiftRow {
  const char* name;
  bool indent;
  std::string after;
  bool fault;
};
class WalkShiftTest : public ::testing::TestWithParam<ShiftRow> {};
TEST_P(WalkShiftTest, EveryLineOfTheBlockAndNoOther) {
  const ShiftRow& r = GetParam();
  const std::string before = "a\n  b\n\tc\nd\ne";
  EXPECT_EQ(!JudgeShifted(r.indent, 2, 4, before, r.after).empty(), r.fault) << JudgeShifted(r.indent, 2, 4, before, r.after);
}
const ShiftRow kShiftRows[] = {
    {"Indented", true, "a\n\t  b\n\t\tc\n\td\ne", false},
    {"IndentedWithSpaces", true, "a\n      b\n    \tc\n    d\ne", false},
    {"LastLineLeft", true, "a\n\t  b\n\t\tc\nd\ne", true},
    {"LineAfterIndented", true, "a\n\t  b\n\t\tc\n\td\n\te", true},
    {"Unindented", false, "a\n b\nc\nd\ne", false},
    {"UnindentLeavesALine", false, "a\n  b\nc\nd\ne", true},
    {"UnindentTookALetter", false, "a\nb\nc\n\ne", true},
};
INSTANTIATE_TEST_SUITE_P(Blocks, WalkShiftTest, ::testing::ValuesIn(kShiftRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Remove Item in the project window: the row selected goes, with its own
// rows, and no other; judged from the rows the user saw.
struct RemoveRow {
  const char* name;
  int selected;
  std::vector<std::string> after;
  bool fault;
  bool confirmed = true;
};
class WalkRemoveItemTest : public ::testing::TestWithParam<RemoveRow> {};
const std::vector<std::string> kProjectRows = {"T",          "T/Startup",   "T/Startup/Startup.s", "T/Source",
                                               "T/Source/Blinky.c", "T/Source/LED.c", "T/Source/LED.c/LED.h",
                                               "T/Source/Timer.c"};
TEST_P(WalkRemoveItemTest, TheRowSelectedIsTheOneGone) {
  const RemoveRow& r = GetParam();
  const std::string why = JudgeRemoved(kProjectRows, r.selected, r.after, r.confirmed);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const RemoveRow kRemoveRows[] = {
    {"FileWithItsInclude", 5,
     {"T", "T/Startup", "T/Startup/Startup.s", "T/Source", "T/Source/Blinky.c", "T/Source/Timer.c"}, false},
    {"GroupWithItsFiles", 1,
     {"T", "T/Source", "T/Source/Blinky.c", "T/Source/LED.c", "T/Source/LED.c/LED.h", "T/Source/Timer.c"}, false},
    // The file after the one selected removed.
    {"NextFileGone", 5,
     {"T", "T/Startup", "T/Startup/Startup.s", "T/Source", "T/Source/Blinky.c", "T/Source/LED.c",
      "T/Source/LED.c/LED.h"},
     true},
    {"NothingGone", 4, kProjectRows, true},
    {"NoRowSelected", -1, kProjectRows, false},
    // Its question answered Cancel.
    {"CancelledKeepsEveryRow", 5, kProjectRows, false, false},
    {"CancelledYetGone", 5,
     {"T", "T/Startup", "T/Startup/Startup.s", "T/Source", "T/Source/Blinky.c", "T/Source/Timer.c"}, true, false},
};
INSTANTIATE_TEST_SUITE_P(Project, WalkRemoveItemTest, ::testing::ValuesIn(kRemoveRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Add Files to Group given W.c for the group the user chose (Startup, not
// the Source group a wrong row would name): judged from that choice and
// the rows before, never from the group the program says it added to.
struct AddedRow {
  const char* name;
  std::vector<std::string> before, after;
  bool fault;
};
class WalkFileAddedTest : public ::testing::TestWithParam<AddedRow> {};
TEST_P(WalkFileAddedTest, UnderTheGroupChosenOnce) {
  const std::string why = JudgeFileAdded(GetParam().before, "T/Startup", "W.c", GetParam().after);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const std::vector<std::string> kWithW = {"T", "T/Startup", "T/Startup/Startup.s", "T/Startup/W.c", "T/Source",
                                         "T/Source/Blinky.c", "T/Source/LED.c", "T/Source/LED.c/LED.h",
                                         "T/Source/Timer.c"};
const AddedRow kAddedRows[] = {
    {"UnderItsGroup", kProjectRows, kWithW, false},
    {"IntoAnotherGroup", kProjectRows,
     {"T", "T/Startup", "T/Startup/Startup.s", "T/Source", "T/Source/Blinky.c", "T/Source/LED.c",
      "T/Source/LED.c/LED.h", "T/Source/Timer.c", "T/Source/W.c"},
     true},
    {"NotAdded", kProjectRows, kProjectRows, true},
    {"AnotherRowLost", kProjectRows,
     {"T", "T/Startup", "T/Startup/Startup.s", "T/Startup/W.c", "T/Source", "T/Source/Blinky.c", "T/Source/LED.c",
      "T/Source/Timer.c"},
     true},
    {"AlreadyThereKeepsEveryRow", kWithW, kWithW, false},
    {"AlreadyThereAddedAgain", kWithW,
     {"T", "T/Startup", "T/Startup/Startup.s", "T/Startup/W.c", "T/Startup/W.c", "T/Source", "T/Source/Blinky.c",
      "T/Source/LED.c", "T/Source/LED.c/LED.h", "T/Source/Timer.c"},
     true},
};
INSTANTIATE_TEST_SUITE_P(Project, WalkFileAddedTest, ::testing::ValuesIn(kAddedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The project file written after the add, read by the walk: the file in
// the group chosen once.
struct StoredRow {
  const char* name;
  const char* files;
  bool fault;
};
class WalkFileStoredTest : public ::testing::TestWithParam<StoredRow> {};
TEST_P(WalkFileStoredTest, InTheGroupChosenOnce) {
  const std::string text = std::string("Group (Startup)\r\nGroup (Source)\r\n\r\n") + GetParam().files;
  const std::string why = JudgeFileStored(text, "Startup", "W.c");
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const StoredRow kStoredRows[] = {
    {"InItsGroup", "File 1,2,<./Startup.s><Startup.s> 0x0 \r\nFile 1,1,<./W.c><W.c> 0x0 \r\n", false},
    {"Lost", "File 1,2,<./Startup.s><Startup.s> 0x0 \r\nFile 2,1,<./AW.c><AW.c> 0x0 \r\n", true},
    {"InAnotherGroup", "File 2,1,<./W.c><W.c> 0x0 \r\n", true},
    {"Twice", "File 1,1,<./W.c><W.c> 0x0 \r\nFile 1,1,<./W.c><W.c> 0x0 \r\n", true},
};
INSTANTIATE_TEST_SUITE_P(Project, WalkFileStoredTest, ::testing::ValuesIn(kStoredRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A tool typed into Customize Tools Menu: judged from what the walk typed,
// never from the model the dialog keeps (whose arguments a fault may have
// taken from another field).
struct ToolRow {
  const char* name;
  std::vector<std::string> menu;
  std::vector<ToolTyped> stored;
  ToolTyped reopened;
  bool fault;
};
class WalkToolKeptTest : public ::testing::TestWithParam<ToolRow> {};
const ToolTyped kTyped{"Walk Menu 7", "/bin/true", "walk 7"};
TEST_P(WalkToolKeptTest, AsTypedWhereverKept) {
  const ToolRow& r = GetParam();
  const std::string why = JudgeToolKept(kTyped, r.menu, r.stored, r.reopened);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const ToolRow kToolRows[] = {
    {"KeptEverywhere", {"Walk Tool", "Walk Menu 7"}, {{"Walk Tool", "/t", ""}, kTyped}, kTyped, false},
    {"NotInTheMenu", {"Walk Tool"}, {kTyped}, kTyped, true},
    {"ArgumentsLost", {"Walk Menu 7"}, {{"Walk Menu 7", "/bin/true", ""}}, {"Walk Menu 7", "/bin/true", ""}, true},
    {"StoredTwice", {"Walk Menu 7"}, {kTyped, kTyped}, kTyped, true},
    {"NotStored", {"Walk Menu 7"}, {}, kTyped, true},
    {"NotShownAgain", {"Walk Menu 7"}, {kTyped}, {}, true},
};
INSTANTIATE_TEST_SUITE_P(Tools, WalkToolKeptTest, ::testing::ValuesIn(kToolRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The flash tool typed, against the project file's line as the walk reads
// it and the page opened again.
struct FlashRow {
  const char* name;
  std::string stored;
  ToolTyped reopened;
  bool fault;
};
class WalkFlashToolKeptTest : public ::testing::TestWithParam<FlashRow> {};
TEST_P(WalkFlashToolKeptTest, AsTyped) {
  const ToolTyped typed{"", "/bin/true", "--walk (7)"};
  const std::string why = JudgeFlashToolKept(typed, GetParam().stored, GetParam().reopened);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const FlashRow kFlashRows[] = {
    {"Kept", "\"/bin/true\" (--walk (7))", {"", "/bin/true", "--walk (7)"}, false},
    {"ArgumentsLost", "\"/bin/true\" ()", {"", "/bin/true", "--walk (7)"}, true},
    {"ProgramAsArguments", "\"--walk (7)\" (--walk (7))", {"", "/bin/true", "--walk (7)"}, true},
    {"NotStored", "", {"", "/bin/true", "--walk (7)"}, true},
    {"ShownOtherwise", "\"/bin/true\" (--walk (7))", {"", "/bin/true", ""}, true},
};
INSTANTIATE_TEST_SUITE_P(Flash, WalkFlashToolKeptTest, ::testing::ValuesIn(kFlashRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The download through the walk's stand-in flash tool: what the walk
// computes from the project file against what the tool wrote down and the
// build page showed.
constexpr const char* kFlashProject =
    "Target (Board), 0x0003 // Tools: 'ARM-GNU'\r\n\r\nOptions 1,0,0  // Target 'Board'\r\n Device (LPC2138)\r\n"
    " OutDir (%s)\r\n OutName (Blinky)\r\nEndOpt\r\n";
std::string FlashProject(const char* outDir) {
  char text[512];
  std::snprintf(text, sizeof text, kFlashProject, outDir);
  return text;
}
TEST(WalkFlashToolExpectation, OutputPathFromTheProjectFile) {
  const std::string folder = ::testing::TempDir();
  const auto below = FlashToolExpectation(folder + "p.pm2", FlashProject("./Obj/"), "Board", "/t/stand-in", 7);
  ASSERT_TRUE(below.has_value());
  const std::string output = folder + (folder.back() == '/' ? "" : "/") + "Obj/Blinky";
  EXPECT_EQ(below->arguments, (std::vector<std::string>{"-o", output, "-d", "LPC2138", "walk%7"}));
  EXPECT_EQ(below->commandLine, "\"/t/stand-in\" -o \"" + output + "\" -d \"LPC2138\" walk%7");
  const auto elsewhere = FlashToolExpectation(folder + "p.pm2", FlashProject("/out/"), "Board", "/t/stand-in", 7);
  ASSERT_TRUE(elsewhere.has_value());
  EXPECT_EQ(elsewhere->arguments[1], "/out/Blinky");
  // No output folder: the program runs nothing, and the walk judges nothing.
  EXPECT_FALSE(FlashToolExpectation(folder + "p.pm2", FlashProject(""), "Board", "/t/stand-in", 7).has_value());
}

struct FlashRunRow {
  const char* name;
  std::string record;  // what the stand-in wrote ("": it did not run)
  std::vector<std::string> page;
  bool fault;
};
class WalkFlashDownloadTest : public ::testing::TestWithParam<FlashRunRow> {};
const FlashToolExpected kFlashExpected{
    "/w", {"-o", "/w/Obj/Blinky", "-d", "LPC2138", "walk%7"}, "\"/t/s\" -o \"/w/Obj/Blinky\" -d \"LPC2138\" walk%7"};
TEST_P(WalkFlashDownloadTest, AsTheProjectAsks) {
  const std::string why = JudgeFlashDownload(kFlashExpected, GetParam().record, GetParam().page);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const std::string kFlashRecord = "/w\n[-o]\n[/w/Obj/Blinky]\n[-d]\n[LPC2138]\n[walk%7]\n";
const std::vector<std::string> kFlashPage = {"Build target 'Board'", kFlashExpected.commandLine,
                                             "flash stand-in: 5 arguments taken"};
const FlashRunRow kFlashRunRows[] = {
    {"AsAsked", kFlashRecord, kFlashPage, false},
    {"NotRun", "", kFlashPage, true},
    {"RanInTheOutputFolder", "/w/Obj" + kFlashRecord.substr(2), kFlashPage, true},
    {"KeySequenceLeft", "/w\n[-o]\n[#L]\n[-d]\n[LPC2138]\n[walk%7]\n", kFlashPage, true},
    {"DoubledPrefixKept", "/w\n[-o]\n[/w/Obj/Blinky]\n[-d]\n[LPC2138]\n[walk%%7]\n", kFlashPage, true},
    {"CommandLineNotShown", kFlashRecord, {kFlashPage[0], kFlashPage[2]}, true},
    {"OutputBeforeTheCommandLine", kFlashRecord, {kFlashPage[2], kFlashPage[1]}, true},
};
INSTANTIATE_TEST_SUITE_P(Flash, WalkFlashDownloadTest, ::testing::ValuesIn(kFlashRunRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Disable All Breakpoints: judged from the breakpoints the margins showed
// before it (lines 3 and 9 of A.c, 2 of B.c, 9 disabled already).
struct DisabledRow {
  const char* name;
  std::map<std::string, LineMarks> after;
  bool fault;
};
class WalkAllDisabledTest : public ::testing::TestWithParam<DisabledRow> {};
TEST_P(WalkAllDisabledTest, EveryOneStaysDisabled) {
  const std::map<std::string, LineMarks> before = {{"/w/A.c", {{3, 9}, {3}}}, {"/w/B.c", {{2}, {2}}}};
  const std::string why = JudgeAllDisabled(before, GetParam().after);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const DisabledRow kDisabledRows[] = {
    {"AllDisabled", {{"/w/A.c", {{3, 9}, {}}}, {"/w/B.c", {{2}, {}}}}, false},
    {"OneLeftEnabled", {{"/w/A.c", {{3, 9}, {}}}, {"/w/B.c", {{2}, {2}}}}, true},
    {"DisabledByRemoving", {{"/w/A.c", {{9}, {}}}, {"/w/B.c", {{2}, {}}}}, true},
    {"AFileClosedMeanwhile", {{"/w/A.c", {{3, 9}, {}}}}, false},
};
INSTANTIATE_TEST_SUITE_P(Breakpoints, WalkAllDisabledTest, ::testing::ValuesIn(kDisabledRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Cut Whole Line on a line of three (the last with its end): judged
// against the text before it.
struct CutRow {
  const char* name;
  long line;
  const char* after;
  bool fault;
};
class WalkLineCutTest : public ::testing::TestWithParam<CutRow> {};
TEST_P(WalkLineCutTest, TheCaretsLineGoes) {
  const std::string why = JudgeLineCut("one\r\ntwo\r\nthree\r\n", GetParam().line, 3, GetParam().after);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const CutRow kCutRows[] = {
    {"ItsLine", 2, "one\r\nthree\r\n", false},
    {"AnEmptyLineLeft", 2, "one\r\n\r\nthree\r\n", true},
    {"TheLineBelow", 2, "one\r\ntwo\r\n", true},
    {"TheFirst", 1, "two\r\nthree\r\n", false},
    {"TheLastStays", 3, "one\r\ntwo\r\nthree\r\n", false},
    {"TheLastCut", 3, "one\r\ntwo\r\n", true},
};
INSTANTIATE_TEST_SUITE_P(Edit, WalkLineCutTest, ::testing::ValuesIn(kCutRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Cut and Paste in "one<end>two<end>three<end>", judged against the bytes
// selected (or the caret) and the clipboard the walk's Cut filled ("two"
// and a CR LF, for Paste).
struct EditRow {
  const char* name;
  const char* end;  // the text's line end
  bool paste;
  size_t from, to;
  const char *after, *clipboard;
  bool fault;
};
class WalkEditTest : public ::testing::TestWithParam<EditRow> {};
TEST_P(WalkEditTest, TheSelectionGoesOrTheClipboardComes) {
  const EditRow& r = GetParam();
  const std::string before = WithLineEnds("one\ntwo\nthree\n", r.end);
  const std::string why = r.paste ? JudgePasted(before, r.from, r.to, "two\r\n", r.after)
                                  : JudgeCut(before, r.from, r.to, r.after, r.clipboard);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const EditRow kEditRows[] = {
    {"CutALine", "\r\n", false, 5, 10, "one\r\nthree\r\n", "two\r\n", false},
    {"CutLeavesItsEnd", "\r\n", false, 5, 10, "one\r\n\r\nthree\r\n", "two\r\n", true},
    {"CutCopiesNothing", "\r\n", false, 5, 10, "one\r\nthree\r\n", "", true},
    {"CutOfAnLfTextCopiesCrLf", "\n", false, 4, 8, "one\nthree\n", "two\r\n", false},
    {"CutCopiesTheLfAsItIs", "\n", false, 4, 8, "one\nthree\n", "two\n", true},
    {"PastedAtTheCaret", "\r\n", true, 0, 0, "two\r\none\r\ntwo\r\nthree\r\n", "", false},
    {"PasteLosesAByte", "\r\n", true, 0, 0, "wo\r\none\r\ntwo\r\nthree\r\n", "", true},
    {"PastedOverTheSelection", "\r\n", true, 10, 15, "one\r\ntwo\r\ntwo\r\n\r\n", "", false},
    {"PasteKeepsTheSelection", "\r\n", true, 10, 15, "one\r\ntwo\r\ntwo\r\nthree\r\n", "", true},
    {"PastedIntoAnLfTextWithItsEnds", "\n", true, 0, 0, "two\none\ntwo\nthree\n", "", false},
    {"PastedIntoAnLfTextWithCrLf", "\n", true, 0, 0, "two\r\none\ntwo\nthree\n", "", true},
};
INSTANTIATE_TEST_SUITE_P(Edit, WalkEditTest, ::testing::ValuesIn(kEditRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Undo ('u') and Redo ('r') after the changes "a" to "ab" to "abc", each
// judged against the walk's history; the last leaves `after`.
struct TakeBackRow {
  const char *name, *steps, *after;
  bool fault;
};
class WalkTakenBackTest : public ::testing::TestWithParam<TakeBackRow> {};
TEST_P(WalkTakenBackTest, TheHistorysTextComesBack) {
  const TakeBackRow& r = GetParam();
  EditHistory history;
  const int text = 0;
  history.Changed(&text, {"a", "ab"});
  history.Changed(&text, {"ab", "abc"});
  std::string now = "abc", why;
  for (const char* step = r.steps; *step; ++step) {
    const bool undo = *step == 'u';
    const auto expected = undo ? history.UndoExpected(&text, now) : history.RedoExpected(&text, now);
    ASSERT_TRUE(expected) << step;
    now = step[1] ? *expected : std::string(r.after);
    why = JudgeTakenBack(undo ? "Undo" : "Redo", *expected, now);
    undo ? history.Undone(&text) : history.Redone(&text);
  }
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const TakeBackRow kTakeBackRows[] = {
    {"Undo", "u", "ab", false},
    {"UndoTakesBothBack", "u", "a", true},
    {"UndoTwice", "uu", "a", false},
    {"RedoAfterTwo", "uur", "ab", false},
    {"RedoBringsBothBack", "uur", "abc", true},
    {"UndoAfterRedo", "uru", "ab", false},
};
INSTANTIATE_TEST_SUITE_P(Edit, WalkTakenBackTest, ::testing::ValuesIn(kTakeBackRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A text changed since the last change the walk modelled, or changed anew
// after an Undo: nothing to judge Undo or Redo against.
TEST(WalkEditHistoryTest, NotJudgedAfterAChangeTheWalkDidNotModel) {
  EditHistory history;
  const int text = 0;
  history.Changed(&text, {"a", "ab"});
  EXPECT_FALSE(history.UndoExpected(&text, "abX"));
  history.Undone(&text);
  history.Changed(&text, {"a", "aY"});
  EXPECT_FALSE(history.RedoExpected(&text, "aY"));
  history.Forget(&text);
  EXPECT_FALSE(history.UndoExpected(&text, "aY"));
}

// Clear All Bookmarks in a.c, b.c open beside it with a bookmark of its own.
struct ClearedRow {
  const char* name;
  std::vector<long> a, b;  // the lines marked after it
  bool fault;
};
class WalkBookmarksClearedTest : public ::testing::TestWithParam<ClearedRow> {};
TEST_P(WalkBookmarksClearedTest, NoneLeftInTheText) {
  const std::string why = JudgeBookmarksCleared("/w/a.c", {{"/w/a.c", {3, 5}}, {"/w/b.c", {2}}},
                                                {{"/w/a.c", GetParam().a}, {"/w/b.c", GetParam().b}});
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const ClearedRow kClearedRows[] = {
    {"AllGone", {}, {2}, false},
    {"OneAboveTheCaretLeft", {3}, {2}, true},
    {"TheOtherTextsTaken", {}, {}, true},
};
INSTANTIATE_TEST_SUITE_P(Edit, WalkBookmarksClearedTest, ::testing::ValuesIn(kClearedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A text typed into a setup dialog's field, against the options file's
// line for it as the walk reads it (File Extensions' row "tExt", or the
// PC-Lint program "OPTLE" of target 'LPC') and the dialog opened again.
struct TypedKeptRow {
  const char* name;
  const char *target, *fileText, *reopened;
  bool fault;
};
class WalkTypedKeptTest : public ::testing::TestWithParam<TypedKeptRow> {};
TEST_P(WalkTypedKeptTest, TheFileAndTheDialogShowWhatWasTyped) {
  const TypedKeptRow& r = GetParam();
  const auto stored = *r.target ? TargetOptionLine(r.fileText, r.target, "OPTLE") : KeyedLine(r.fileText, "tExt");
  const std::string why = JudgeTypedKept("a field", "*.txt;*.w7", stored, r.reopened);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const TypedKeptRow kTypedKeptRows[] = {
    {"Kept", "", " lExt (*.lib)\r\n tExt (*.txt;*.w7)\r\n", "*.txt;*.w7", false},
    {"StoredFromAnotherRow", "", " lExt (*.txt;*.w7)\r\n tExt (*.lib)\r\n", "*.lib", true},
    {"NoLine", "", " lExt (*.lib)\r\n", "*.txt;*.w7", true},
    {"ShownAsItWas", "", " tExt (*.txt;*.w7)\r\n", "*.txt", true},
    {"KeptForTheTarget", "LPC",
     "TARGOPT 1, (Sim)\r\n  OPTLE <x>\r\nEndOpt\r\nTARGOPT 2, (LPC)\r\n  OPTLE <*.txt;*.w7>\r\nEndOpt\r\n",
     "*.txt;*.w7", false},
    {"KeptForAnotherTarget", "LPC",
     "TARGOPT 1, (Sim)\r\n  OPTLE <*.txt;*.w7>\r\nEndOpt\r\nTARGOPT 2, (LPC)\r\n  OPTLE <x>\r\nEndOpt\r\n",
     "*.txt;*.w7", true},
};
INSTANTIATE_TEST_SUITE_P(Dialogs, WalkTypedKeptTest, ::testing::ValuesIn(kTypedKeptRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct WatchRow {
  const char* name;
  std::string item;
  std::vector<std::string> after1, after2;
  const char* fault;
};
class WalkWatchAddedTest : public ::testing::TestWithParam<WatchRow> {};
TEST_P(WalkWatchAddedTest, TheRowNamesTheWordPointedAt) {
  const WatchRow& r = GetParam();
  const std::vector<std::string> before[2] = {{"sample"}, {"history[1]"}};
  const std::vector<std::string> after[2] = {r.after1, r.after2};
  std::string word;
  const int page = WatchItemAsked(r.item, &word);
  ASSERT_NE(page, 0) << r.item;
  const std::string why = JudgeWatchAdded(word, page, before, after);
  if (!r.fault)
    EXPECT_EQ(why, "");
  else
    EXPECT_NE(why.find(r.fault), std::string::npos) << why;
}
const WatchRow kWatchRows[] = {
    {"AddedToPageOne", "Add \"counter\" to Watch Window...>#1", {"sample", "counter"}, {"history[1]"}, nullptr},
    {"AddedToPageTwo", "Add \"counter\" to Watch Window...>#2", {"sample"}, {"history[1]", "counter"}, nullptr},
    {"AddedToTheOtherPage", "Add \"counter\" to Watch Window...>#1", {"sample"}, {"history[1]", "counter"},
     "shows no such row"},
    {"AnotherWordAdded", "Add \"counter\" to Watch Window...>#1", {"sample", "Count"}, {"history[1]"},
     "shows no such row"},
    {"WordInAnotherCase", "Add \"counter\" to Watch Window...>#1", {"sample", "COUNTER"}, {"history[1]"},
     "shows no such row"},
    {"RowReplacedAnother", "Add \"counter\" to Watch Window...>#1", {"counter"}, {"history[1]"},
     "other rows changed"},
    {"AlreadyThere", "Add \"sample\" to Watch Window...>#1", {"sample"}, {"history[1]"}, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Watch, WalkWatchAddedTest, ::testing::ValuesIn(kWatchRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The judges of Find Next, Replace and Replace All count the matches in the
// text as it stood; a program that replaced or selected otherwise, however
// consistently with its own report, fails.
const std::string kLed = "int count;\r\nvoid Count(void) { count = count + 1; }\r\n";
FindAsked Search(const char* pattern, const char* with, bool matchCase = false, bool wrap = true, bool regex = false) {
  FindAsked a;
  a.pattern = pattern;
  a.with = with;
  a.matchCase = matchCase;
  a.wrap = wrap;
  a.regex = regex;
  return a;
}
void ExpectJudged(const std::string& why, const char* fault) {
  if (!fault)
    EXPECT_EQ(why, "");
  else
    EXPECT_NE(why.find(fault), std::string::npos) << why;
}

struct ReplaceAllRow {
  const char* name;
  FindAsked asked;
  bool readOnly;
  std::string after;
  const char* fault;
};
class WalkReplaceAllTest : public ::testing::TestWithParam<ReplaceAllRow> {};
TEST_P(WalkReplaceAllTest, ExactlyTheMatchesCountedAreReplaced) {
  const ReplaceAllRow& r = GetParam();
  ExpectJudged(JudgeReplaceAll(kLed, r.asked, r.readOnly, r.after), r.fault);
}
const ReplaceAllRow kReplaceAllRows[] = {
    {"EveryMatchMatchCase", Search("count", "n", true), false, "int n;\r\nvoid Count(void) { n = n + 1; }\r\n", nullptr},
    {"EveryMatchAnyCase", Search("count", "n"), false, "int n;\r\nvoid n(void) { n = n + 1; }\r\n", nullptr},
    {"LastMatchSkipped", Search("count", "n", true), false, "int n;\r\nvoid Count(void) { n = count + 1; }\r\n",
     "(3 matches in the text) did not replace exactly those: line 2"},
    {"FirstLineOnly", Search("count", "n", true), false, "int n;\r\nvoid Count(void) { count = count + 1; }\r\n",
     "line 2"},
    {"OtherCaseReplacedUnderMatchCase", Search("count", "n", true), false,
     "int n;\r\nvoid n(void) { n = n + 1; }\r\n", "did not replace"},
    {"OtherCaseLeftWithoutMatchCase", Search("count", "n"), false, "int n;\r\nvoid Count(void) { n = n + 1; }\r\n",
     "(4 matches"},
    {"LineEndsChanged", Search("count", "n", true), false, "int n;\nvoid Count(void) { n = n + 1; }\n", "line 1"},
    {"ReadOnlyLeftAlone", Search("count", "n", true), true, kLed, nullptr},
    {"ReadOnlyChanged", Search("count", "n", true), true, "int n;\r\nvoid Count(void) { n = n + 1; }\r\n",
     "read-only"},
    {"NothingReplaced", Search("count", "n", true), false, kLed, "did not replace"},
    // Not the model's search: whatever the program did is left to the
    // walk's other checks.
    {"RegularExpressionNotJudged", Search("c.unt", "n", true, true, true), false, kLed, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Replace, WalkReplaceAllTest, ::testing::ValuesIn(kReplaceAllRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WalkReplaceAll, MatchesNeverOverlap) {
  // "aa" in "aaaaa": two matches, the fifth letter left.
  EXPECT_EQ(JudgeReplaceAll("aaaaa\n", Search("aa", "b"), false, "bba\n"), "");
  EXPECT_NE(JudgeReplaceAll("aaaaa\n", Search("aa", "b"), false, "bbb\n"), "");
  EXPECT_EQ(MatchesIn("x\r\naa aa\n", Search("aa", "")).size(), 2u);
}

struct ReplaceOneRow {
  const char* name;
  TextAt selected;
  std::string after;
  const char* fault;
};
class WalkReplaceOneTest : public ::testing::TestWithParam<ReplaceOneRow> {};
TEST_P(WalkReplaceOneTest, TheMatchSelectedAloneIsReplaced) {
  const ReplaceOneRow& r = GetParam();
  ExpectJudged(JudgeReplaceOne(kLed, Search("count", "n", true), r.selected, false, r.after), r.fault);
}
const ReplaceOneRow kReplaceOneRows[] = {
    {"SelectedMatch", {2, 19}, "int count;\r\nvoid Count(void) { n = count + 1; }\r\n", nullptr},
    {"NextMatchInstead", {2, 19}, "int count;\r\nvoid Count(void) { count = n + 1; }\r\n", "selected did not replace"},
    {"TwoReplaced", {2, 19}, "int count;\r\nvoid Count(void) { n = n + 1; }\r\n", "line 2"},
    {"NothingReplaced", {1, 4}, kLed, "on line 1 at byte 4"},
};
INSTANTIATE_TEST_SUITE_P(Replace, WalkReplaceOneTest, ::testing::ValuesIn(kReplaceOneRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct FindNextRow {
  const char* name;
  FindAsked asked;
  TextAt from;
  bool selected;
  TextAt start, end;
  const char* fault;
};
class WalkFindNextTest : public ::testing::TestWithParam<FindNextRow> {};
TEST_P(WalkFindNextTest, TheNextMatchIsSelected) {
  const FindNextRow& r = GetParam();
  ExpectJudged(JudgeFindNext(kLed, r.asked, r.from, r.selected, r.start, r.end), r.fault);
}
const FindNextRow kFindNextRows[] = {
    {"OnTheCaretsLine", Search("count", "", true), {1, 0}, true, {1, 4}, {1, 9}, nullptr},
    {"OnTheNextLine", Search("count", "", true), {1, 5}, true, {2, 19}, {2, 24}, nullptr},
    {"MatchAfterTheNext", Search("count", "", true), {1, 5}, true, {2, 27}, {2, 32}, "should select line 2 bytes 19..24"},
    {"OtherCaseUnderMatchCase", Search("count", "", true), {1, 5}, true, {2, 5}, {2, 10}, "should select line 2 bytes 19"},
    {"OtherCaseWithoutMatchCase", Search("count", ""), {1, 5}, true, {2, 5}, {2, 10}, nullptr},
    {"NothingSelected", Search("count", "", true), {1, 0}, false, {}, {}, "nothing is selected"},
    {"WrapsToTheFirst", Search("count", "", true), {2, 33}, true, {1, 4}, {1, 9}, nullptr},
    // Come back round to where the pass began: the pass may end there.
    {"PassEndsAtTheWrap", Search("count", "", true), {2, 33}, false, {}, {}, nullptr},
    {"NoWrapNoMatch", Search("count", "", true, false), {2, 33}, false, {}, {}, nullptr},
    {"NoWrapFirstSelected", Search("count", "", true, false), {2, 33}, true, {1, 4}, {1, 9}, "found no match"},
    {"MatchEndMissed", Search("count", "", true), {1, 0}, true, {1, 4}, {1, 8}, "should select line 1 bytes 4..9"},
};
INSTANTIATE_TEST_SUITE_P(Find, WalkFindNextTest, ::testing::ValuesIn(kFindNextRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The first Find Next in the dialog closed and opened again begins a pass
// of its own: a match found by wrapping round must be selected then, where
// a program that kept the pass of the dialog closed ends it and says the
// search is finished (its own report, which the judge never asks).
struct PassBeginsRow {
  const char* name;
  TextAt from;
  bool selected;
  TextAt start, end;
  const char* fault;
};
class WalkFindNextPassTest : public ::testing::TestWithParam<PassBeginsRow> {};
TEST_P(WalkFindNextPassTest, ANewPassEndsNowhere) {
  const PassBeginsRow& r = GetParam();
  ExpectJudged(JudgeFindNext(kLed, Search("count", "", true), r.from, r.selected, r.start, r.end, true), r.fault);
}
const PassBeginsRow kPassBeginsRows[] = {
    {"NextMatchSelected", {1, 9}, true, {2, 19}, {2, 24}, nullptr},
    {"PassKeptEndedBeforeTheNext", {1, 9}, false, {}, {},
     "(the first search in the dialog opened again) should select line 2"},
    {"WrappedMatchSelected", {2, 33}, true, {1, 4}, {1, 9}, nullptr},
    {"PassKeptEndedAtTheWrap", {2, 33}, false, {}, {}, "should select line 1 bytes 4..9, and nothing is selected"},
};
INSTANTIATE_TEST_SUITE_P(Find, WalkFindNextPassTest, ::testing::ValuesIn(kPassBeginsRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The pass the find step takes round: it begins on the line after the
// first match's, and takes one Find Next for each match, so that the last
// is found by wrapping round and the next would come back to its start.
struct PassRoundRow {
  const char* name;
  std::string text;
  FindAsked asked;
  long line;
  size_t presses;
};
class WalkPassRoundTest : public ::testing::TestWithParam<PassRoundRow> {};
TEST_P(WalkPassRoundTest, BeginsAfterTheFirstMatchsLine) {
  const PassRoundRow& r = GetParam();
  const PassRound round = PassRoundFor(r.text, r.asked);
  EXPECT_EQ(round.line, r.line);
  if (r.line) {
    EXPECT_EQ(round.presses, r.presses);
  }
}
const PassRoundRow kPassRoundRows[] = {
    {"ThreeLines", "key a\r\nkey b\r\nkey c\r\n", Search("key", "", true), 2, 3},
    {"AnyCase", kLed, Search("count", ""), 2, 4},
    {"MatchCase", kLed, Search("count", "", true), 2, 3},
    {"AllOnOneLine", "key key key\n\nnone\n", Search("key", "", true), 0, 0},
    {"OneMatch", "key\nnone\n", Search("key", "", true), 0, 0},
    {"NoWrap", kLed, Search("count", "", true, false), 0, 0},
    {"RegularExpression", kLed, Search("c.unt", "", true, true, true), 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Find, WalkPassRoundTest, ::testing::ValuesIn(kPassRoundRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The pass taken round, as the judge follows it: each Find Next judged
// from where the one before left the selection, the last found by wrapping
// round; then, in the dialog opened again, the match after it. A program
// that kept the old pass selects nothing there, and fails.
TEST(WalkPassRound, EachFindNextOfThePassIsTheModelsNext) {
  const std::string text = "key a\r\nkey b\r\nkey c\r\n";
  const FindAsked a = Search("key", "", true);
  const PassRound round = PassRoundFor(text, a);
  ASSERT_EQ(round.line, 2);
  TextAt from{round.line, 0};
  const std::vector<long> lines = {2, 3, 1};
  ASSERT_EQ(round.presses, lines.size());
  for (long line : lines) {
    EXPECT_EQ(JudgeFindNext(text, a, from, true, {line, 0}, {line, 3}), "") << line;
    from = {line, 3};
  }
  EXPECT_EQ(JudgeFindNext(text, a, from, true, {2, 0}, {2, 3}, true), "");
  EXPECT_NE(JudgeFindNext(text, a, from, false, {}, {}, true), "");
}

TEST(WalkFindNext, SearchesFromInsideAMatchOnItsLine) {
  // "aa" from byte 1 of "aaa": the match that begins there.
  EXPECT_EQ(JudgeFindNext("aaa\n", Search("aa", "", true), {1, 1}, true, {1, 1}, {1, 3}), "");
  EXPECT_NE(JudgeFindNext("aaa\n", Search("aa", "", true), {1, 1}, true, {1, 0}, {1, 2}), "");
}

struct ToggledRow {
  const char* name;
  long line;
  std::vector<long> before, after;
  bool refused;
  const char* fault;
};
class WalkLineToggledTest : public ::testing::TestWithParam<ToggledRow> {};
TEST_P(WalkLineToggledTest, TheCaretsLineAloneIsTurnedOver) {
  const ToggledRow& r = GetParam();
  ExpectJudged(JudgeLineToggled("a bookmark", r.line, r.before, r.after, r.refused), r.fault);
}
const ToggledRow kToggledRows[] = {
    {"Set", 5, {2}, {2, 5}, false, nullptr},
    {"Cleared", 5, {2, 5}, {2}, false, nullptr},
    {"SetOnTheNextLine", 5, {2}, {2, 6}, false, "left the lines marked 2, 6, not 2, 5"},
    {"AnotherLineCleared", 5, {2}, {5}, false, "not 2, 5"},
    {"NothingChanged", 5, {2}, {2}, false, "toggled on line 5"},
    {"RefusedNothingChanged", 5, {2}, {2}, true, nullptr},
    {"RefusedYetChanged", 5, {2}, {6, 2}, true, "left the lines marked 2, 6"},
    {"FirstOfNone", 1, {}, {1}, false, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Marks, WalkLineToggledTest, ::testing::ValuesIn(kToggledRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Find in Files over a folder of three sources and an object file: the page
// must show each line of the text in each file the types name, the last
// file's too; the object file is never searched.
struct FoundRow {
  const char* name;
  std::vector<std::string> shown;  // the page's hit lines, "<file>(<line>)"
  bool fault;
};
class WalkFoundInFilesTest : public ::testing::TestWithParam<FoundRow> {};
TEST_P(WalkFoundInFilesTest, EveryLineOfEveryFileIsShown) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "walk_found";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& [name, body] : {std::pair<const char*, const char*>{"a.c", "int x;\r\nLED_On();\r\n"},
                                   {"b.h", "void Timer(void);\n"}, {"c.c", "led\nx\nLED_Off();"},
                                   {"d.obj", "LED"}})
    std::ofstream(dir / name, std::ios::binary) << body;
  const FilesAsked asked{"LED", "*.c; *.h;*.obj", dir.string() + "/", false, false, false};
  std::vector<std::string> shown = {"Searching for 'LED'..."}, expected;
  for (const std::string& hit : GetParam().shown) shown.push_back(dir.string() + "/" + hit + ": text");
  shown.push_back(std::to_string(GetParam().shown.size()) + " occurrence(s) have been found.");
  ASSERT_TRUE(FilesExpected(asked, &expected));
  const std::string why = JudgeFoundInFiles(asked, expected, shown);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const FoundRow kFoundRows[] = {
    {"EveryFile", {"a.c(2)", "c.c(1)", "c.c(3)"}, false},
    {"LastFileSkipped", {"a.c(2)"}, true},
    {"LastLineOfTheLastFileSkipped", {"a.c(2)", "c.c(1)"}, true},
    {"ALineOff", {"a.c(3)", "c.c(1)", "c.c(3)"}, true},
    {"TheObjectFileSearched", {"a.c(2)", "c.c(1)", "c.c(3)", "d.obj(1)"}, true},
};
INSTANTIATE_TEST_SUITE_P(Folder, WalkFoundInFilesTest, ::testing::ValuesIn(kFoundRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A double click on a message of the Output window: the caret on the line
// the message names, in the file it names.
struct MessageRow {
  const char* name;
  std::string message, front;
  long caret;
  bool fault;
};
class WalkMessageFollowedTest : public ::testing::TestWithParam<MessageRow> {};
TEST_P(WalkMessageFollowedTest, TheCaretStandsOnTheMessagesLine) {
  const MessageRow& r = GetParam();
  const std::string why = JudgeMessageFollowed(r.message, r.front, r.caret);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const MessageRow kMessageRows[] = {
    {"OnItsLine", "Main.c(12): error C141: syntax error", "/w/Main.c", 12, false},
    {"WithAColumnFromAFolder", ".\\src\\LED.C(3,7): warning", "/w/src/LED.c", 3, false},
    {"TheLineBelow", "Main.c(12): error C141: syntax error", "/w/Main.c", 13, true},
    {"AnotherFile", "Main.c(12): error C141: syntax error", "/w/LED.c", 12, true},
    {"NoEditor", "Main.c(12): error", "", 0, true},
    {"NoPlaceNamed", "compiling Main.c...", "/w/LED.c", 1, false},
};
INSTANTIATE_TEST_SUITE_P(Output, WalkMessageFollowedTest, ::testing::ValuesIn(kMessageRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Components: a group renamed on its row, a new one typed into the empty
// last row ("" none), and OK.
struct RenameRow {
  const char* name;
  const char* added;
  std::vector<std::string> after;
  bool fault;
};
class WalkGroupRenamedTest : public ::testing::TestWithParam<RenameRow> {};
TEST_P(WalkGroupRenamedTest, TheRowTypedIntoIsRenamed) {
  const RenameRow& r = GetParam();
  const std::string why = JudgeGroupRenamed({"Startup", "Source", "Drivers"}, 1, "Walk Group 7", r.after, r.added);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const RenameRow kRenameRows[] = {
    {"Applied", "", {"Startup", "Walk Group 7", "Drivers"}, false},
    {"DroppedAtOk", "", {"Startup", "Source", "Drivers"}, true},
    {"AnotherRowRenamed", "", {"Startup", "Source", "Walk Group 7"}, true},
    {"NewGroupAddedLast", "New Group 7", {"Startup", "Walk Group 7", "Drivers", "New Group 7"}, false},
    // The program's rows agree with its own copy: the name typed is the reference.
    {"NewGroupsNameCut", "New Group 7", {"Startup", "Walk Group 7", "Drivers", "New Group "}, true},
    {"NewGroupDropped", "New Group 7", {"Startup", "Walk Group 7", "Drivers"}, true},
    {"NewGroupAddedTwice", "New Group 7", {"Startup", "Walk Group 7", "Drivers", "New Group 7", "New Group 7"}, true},
};
INSTANTIATE_TEST_SUITE_P(Components, WalkGroupRenamedTest, ::testing::ValuesIn(kRenameRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Kill All Breakpoints: the walk expects none left, whatever the program's
// own list says it killed.
TEST(WalkAllKilled, AnyBreakpointLeftIsAFault) {
  EXPECT_EQ(JudgeAllKilled({}), "");
  EXPECT_NE(JudgeAllKilled({"one stored at 'LED.c'"}).find("left 1 breakpoint"), std::string::npos);
  EXPECT_NE(JudgeAllKilled({"a mark on line 13 of '/w/LED.c'", "the driver's at main"}).find("left 2"),
            std::string::npos);
}

// Modify Memory at the address typed: the target's bytes read back there
// are the ones typed, not what the memory page shows (a write a byte off
// shows the value too, on the next column).
struct MemoryRow {
  const char* name;
  const char* typed;
  std::vector<uint8_t> readBack;
  bool fault;
};
class WalkMemoryModifiedTest : public ::testing::TestWithParam<MemoryRow> {};
TEST_P(WalkMemoryModifiedTest, TheBytesTypedReadBack) {
  const MemoryRow& r = GetParam();
  const std::string why = JudgeMemoryModified("&pattern_step", r.typed, TypedBytes(r.typed), r.readBack);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const MemoryRow kMemoryRows[] = {
    {"Written", "0x5A", {0x5A}, false},
    {"TwoWritten", "1, 0x2", {1, 2}, false},
    {"WrittenAByteOff", "0x5A", {0x00}, true},
    {"SecondLost", "1, 0x2", {1, 0}, true},
    {"NotReadBack", "0x5A", {}, true},
};
INSTANTIATE_TEST_SUITE_P(Memory, WalkMemoryModifiedTest, ::testing::ValuesIn(kMemoryRows),
                         [](const auto& info) { return std::string(info.param.name); });
TEST(WalkMemoryModified, OnlyBytesAreJudged) {
  EXPECT_EQ(TypedBytes("0x5A, 7"), (std::vector<uint8_t>{0x5A, 7}));
  EXPECT_TRUE(TypedBytes("0x100").empty());
  EXPECT_TRUE(TypedBytes("counter").empty());
  EXPECT_TRUE(TypedBytes("1,").empty());
}

// The Build toolbar's box: the target chosen there (not the row the box
// shows, which the program sets itself) is the project's current target.
struct TargetRow {
  const char* name;
  const char* chosen;
  const char* current;
  bool fault;
};
class WalkTargetChosenTest : public ::testing::TestWithParam<TargetRow> {};
TEST_P(WalkTargetChosenTest, TheTargetChosenIsCurrent) {
  const TargetRow& r = GetParam();
  const std::string why = JudgeTargetChosen({"Simulator", "Board"}, r.chosen, r.current);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const TargetRow kTargetRows[] = {
    {"Chosen", "Board", "Board", false},
    {"TheRowAbove", "Board", "Simulator", true},
    {"NoneOffered", "Flash", "Simulator", false},
};
INSTANTIATE_TEST_SUITE_P(Build, WalkTargetChosenTest, ::testing::ValuesIn(kTargetRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A header changed and saved, then Build: the C files that include it (as
// the walk reads the sources: LED.h by Blinky.c and LED.c, not Timer.c)
// compile again, and no other; the program's own record of what depends
// on what is never asked.
struct HeaderRow {
  const char* name;
  std::vector<std::string> lines;
  bool fault;
};
class WalkHeaderBuiltTest : public ::testing::TestWithParam<HeaderRow> {};
TEST_P(WalkHeaderBuiltTest, TheFilesThatIncludeItAndNoOther) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> includes = {
      {"Blinky.c", IncludedHeaders("#include \"LED.h\"\n#include \"Timer.h\"\n#include <stdint.h>\n")},
      {"LED.c", IncludedHeaders("  #  include \"LPC2138.h\"\n#include \"led.h\"\r\n")},
      {"Timer.c", IncludedHeaders("#include \"Timer.h\"\n/* #include \"LED.h\" */\n")}};
  const std::string why = JudgeHeaderBuilt("LED.h", includes, GetParam().lines);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const HeaderRow kHeaderRows[] = {
    {"ItsFilesAlone", {"Build target 'LPC2138'", "compiling LED.c...", "compiling Blinky.c...", "linking..."}, false},
    {"NoneCompiled", {"Build target 'LPC2138'", "linking..."}, true},
    {"OneOfItsFilesLeftOut", {"compiling Blinky.c..."}, true},
    {"AFileThatDoesNotIncludeIt", {"compiling Blinky.c...", "compiling LED.c...", "compiling Timer.c..."}, true},
};
INSTANTIATE_TEST_SUITE_P(Build, WalkHeaderBuiltTest, ::testing::ValuesIn(kHeaderRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A workspace opened again: the editors it was saved with, as the walk saw
// them (not what the workspace's file lists: an editor it left out is the
// fault), the same one in front.
struct WorkspaceRow {
  const char* name;
  WindowsSeen now;
  bool fault;
};
class WalkWorkspaceOpenedTest : public ::testing::TestWithParam<WorkspaceRow> {};
TEST_P(WalkWorkspaceOpenedTest, TheWindowsItWasSavedWith) {
  const WindowsSeen saved{{"/w/Blinky.c", "/w/LED.c", "/w/Timer.c"}, "/w/LED.c"};
  const std::string why = JudgeWorkspaceOpened("WalkSpace", saved, GetParam().now);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const WorkspaceRow kWorkspaceRows[] = {
    {"AsSaved", {{"/w/Blinky.c", "/w/LED.c", "/w/Timer.c"}, "/w/LED.c"}, false},
    {"TheLastLeftOut", {{"/w/Blinky.c", "/w/LED.c"}, "/w/LED.c"}, true},
    {"AnotherInFront", {{"/w/Blinky.c", "/w/LED.c", "/w/Timer.c"}, "/w/Blinky.c"}, true},
    {"NothingOpened", {{}, ""}, true},
};
INSTANTIATE_TEST_SUITE_P(Window, WalkWorkspaceOpenedTest, ::testing::ValuesIn(kWorkspaceRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Save Workspace judged against the editors the walk saw, not against
// what the program says it saved; Close Workspace against the editors left
// and the workspace on disk.
struct WorkspaceStoredRow {
  const char* name;
  StoredWorkspace stored;
  bool fault;
};
class WalkWorkspaceStoredTest : public ::testing::TestWithParam<WorkspaceStoredRow> {};
TEST_P(WalkWorkspaceStoredTest, TheEditorsTheUserSaw) {
  const WindowsSeen seen{{"/w/Blinky.c", "/w/LED.c"}, "/w/LED.c"};
  const std::string why = JudgeWorkspaceStored("Save Workspace", "WalkSpace", seen, GetParam().stored);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const WorkspaceStoredRow kWorkspaceWorkspaceStoredRows[] = {
    {"AsSeen", {true, {{"/w/Blinky.c", "/w/LED.c"}, "/w/LED.c"}}, false},
    {"TheLastLeftOut", {true, {{"/w/Blinky.c"}, "/w/Blinky.c"}}, true},
    {"AnotherMarkedActive", {true, {{"/w/Blinky.c", "/w/LED.c"}, "/w/Blinky.c"}}, true},
    {"NoneMarkedActive", {true, {{"/w/Blinky.c", "/w/LED.c"}, ""}}, true},
    {"NotStored", {false, {}}, true},
};
INSTANTIATE_TEST_SUITE_P(Window, WalkWorkspaceStoredTest, ::testing::ValuesIn(kWorkspaceWorkspaceStoredRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClosedRow {
  const char* name;
  std::vector<std::string> left;
  bool cancelled, storedChanged, fault;
};
class WalkWorkspaceClosedTest : public ::testing::TestWithParam<ClosedRow> {};
TEST_P(WalkWorkspaceClosedTest, NoEditorLeftNothingWritten) {
  const WindowsSeen before{{"/w/Blinky.c", "/w/LED.c"}, "/w/LED.c"};
  const StoredWorkspace kept{true, before};
  StoredWorkspace after = kept;
  if (GetParam().storedChanged) after.windows.files.pop_back();
  const std::string why = JudgeWorkspaceClosed(before, {GetParam().left, ""}, GetParam().cancelled, "WalkSpace",
                                               kept, after);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const ClosedRow kClosedRows[] = {
    {"AllClosed", {}, false, false, false},
    {"TheLastLeftOpen", {"/w/LED.c"}, false, false, true},
    {"CancelKeepsThem", {"/w/Blinky.c", "/w/LED.c"}, true, false, false},
    {"CancelClosedOne", {"/w/Blinky.c"}, true, false, true},
    {"TheWorkspaceWritten", {}, false, true, true},
};
INSTANTIATE_TEST_SUITE_P(Window, WalkWorkspaceClosedTest, ::testing::ValuesIn(kClosedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Remove File and Remove Group judged against the project file before,
// as the walk read it, not against the rows the window still shows.
struct RemovedRow {
  const char* name;
  std::string gone;
  bool confirmed;
  ProjectFileRows after;
  bool fault;
};
class WalkRemovedFromFileTest : public ::testing::TestWithParam<RemovedRow> {};
TEST_P(WalkRemovedFromFileTest, ExactlyThatRowGone) {
  const ProjectFileRows before = ReadProjectRows(
      "Group (Startup)\r\nGroup (Source)\r\n\r\nFile 1,2,<./Startup.s><Startup.s> 0x0 \r\n"
      "File 2,1,<./Blinky.c><Blinky.c> 0x0 \r\nFile 2,1,<./LED.c><LED.c> 0x0 \r\n");
  ASSERT_EQ(before.files, (std::vector<std::string>{"Startup/Startup.s", "Source/Blinky.c", "Source/LED.c"}));
  const RemovedRow& r = GetParam();
  const std::string why = JudgeRemovedFromFile(before, r.gone, r.confirmed, r.after);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const RemovedRow kRemovedRows[] = {
    {"FileGone", "Source/LED.c", true, {{"Startup", "Source"}, {"Startup/Startup.s", "Source/Blinky.c"}}, false},
    {"AnotherFileGone", "Source/LED.c", true, {{"Startup", "Source"}, {"Startup/Startup.s", "Source/LED.c"}}, true},
    {"FileKept", "Source/LED.c", true, {{"Startup", "Source"}, {"Startup/Startup.s", "Source/Blinky.c", "Source/LED.c"}}, true},
    {"CancelKeepsAll", "Source/LED.c", false, {{"Startup", "Source"}, {"Startup/Startup.s", "Source/Blinky.c", "Source/LED.c"}}, false},
    {"CancelLosesIt", "Source/LED.c", false, {{"Startup", "Source"}, {"Startup/Startup.s", "Source/Blinky.c"}}, true},
    {"GroupGone", "Source", true, {{"Startup"}, {"Startup/Startup.s"}}, false},
    {"GroupsFilesKept", "Source", true, {{"Startup"}, {"Startup/Startup.s", "Startup/Blinky.c", "Startup/LED.c"}}, true},
    {"OnlyItsFirstFileGone", "Source", true, {{"Startup", "Source"}, {"Startup/Startup.s", "Source/LED.c"}}, true},
};
INSTANTIATE_TEST_SUITE_P(Project, WalkRemovedFromFileTest, ::testing::ValuesIn(kRemovedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Translate judged against the file asked for, not the file the program
// chose: that one compiled once, no other.
struct TranslatedRow {
  const char* name;
  std::vector<std::string> page;
  bool fault;
};
class WalkTranslatedTest : public ::testing::TestWithParam<TranslatedRow> {};
TEST_P(WalkTranslatedTest, ThatFileAlone) {
  const std::string why = JudgeTranslated("Translate", "LED.c", GetParam().page);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const TranslatedRow kTranslatedRows[] = {
    {"ThatFile", {"compiling LED.c...", "LED.c - 0 Error(s), 0 Warning(s)."}, false},
    {"ItsNameInAnotherCase", {"compiling led.C..."}, false},
    {"AnotherFile", {"compiling Timer.c..."}, true},
    {"AnotherBesideIt", {"compiling LED.c...", "compiling Timer.c..."}, true},
    {"Nothing", {"LED.c - 0 Error(s), 0 Warning(s)."}, true},
};
INSTANTIATE_TEST_SUITE_P(Project, WalkTranslatedTest, ::testing::ValuesIn(kTranslatedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Rebuild all judged against the files the walk expects, not those the
// build page names: each once, no other, linked after them.
struct RebuiltRow {
  const char* name;
  std::vector<std::string> page;
  bool fault;
};
class WalkRebuiltTest : public ::testing::TestWithParam<RebuiltRow> {};
TEST_P(WalkRebuiltTest, EveryFileOnceThenLinked) {
  const std::string why = JudgeRebuilt({"Startup.s", "Blinky.c", "LED.c"}, GetParam().page);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const RebuiltRow kRebuiltRows[] = {
    {"EveryFile", {"Build target 'T'", "assembling Startup.s...", "compiling LED.c...", "compiling Blinky.c...",
                   "linking...", "Obj/B.elf - 0 Error(s), 0 Warning(s)."}, false},
    {"AnErrorAndNoLink", {"assembling Startup.s...", "compiling Blinky.c...", "compiling LED.c...",
                          "LED.c(3): error: no", "Target not created"}, false},
    {"OneLeftOut", {"assembling Startup.s...", "compiling Blinky.c...", "linking..."}, true},
    {"OneTwice", {"assembling Startup.s...", "compiling Blinky.c...", "compiling LED.c...", "compiling LED.c...",
                  "linking..."}, true},
    {"AnotherBeside", {"assembling Startup.s...", "compiling Blinky.c...", "compiling LED.c...",
                       "compiling Timer.c...", "linking..."}, true},
    {"NotLinked", {"assembling Startup.s...", "compiling Blinky.c...", "compiling LED.c...",
                   "Obj/B.elf - 0 Error(s), 0 Warning(s)."}, true},
    {"LinkedBeforeTheLast", {"assembling Startup.s...", "compiling Blinky.c...", "linking...", "compiling LED.c..."},
     true},
};
INSTANTIATE_TEST_SUITE_P(Project, WalkRebuiltTest, ::testing::ValuesIn(kRebuiltRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Import judged against the files the walk's old project lists, read
// from that project's own text, not from what the import made of it.
struct ImportedRow {
  const char* name;
  std::string projectFile;
  bool fault;
};
class WalkImportedTest : public ::testing::TestWithParam<ImportedRow> {};
TEST_P(WalkImportedTest, TheOldProjectsFilesInTheFirstGroup) {
  const std::vector<std::string> listed =
      OldProjectFiles("[SESSION]\r\nF=x.c\r\n[PROJ]\r\nF=Blinky.c\xFF" "3 0 1\r\nF=C:\\old\\LED.c  \xFF" "3 0 1\r\n");
  ASSERT_EQ(listed, (std::vector<std::string>{"Blinky.c", "LED.c"}));
  const std::string why = JudgeImported(listed, ReadProjectRows(GetParam().projectFile));
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const ImportedRow kImportedRows[] = {
    {"Both", "Group (S)\r\nFile 1,2,<./Startup.s><Startup.s>\r\nFile 1,1,<./Blinky.c><Blinky.c>\r\n"
             "File 1,1,<./LED.c><LED.c>\r\n", false},
    {"OneLost", "Group (S)\r\nFile 1,1,<./Blinky.c><Blinky.c>\r\n", true},
    {"OneTwice", "Group (S)\r\nFile 1,1,<./Blinky.c><Blinky.c>\r\nFile 1,1,<./LED.c><LED.c>\r\n"
                 "File 1,1,<./LED.c><LED.c>\r\n", true},
    {"OtherOrder", "Group (S)\r\nFile 1,1,<./LED.c><LED.c>\r\nFile 1,1,<./Blinky.c><Blinky.c>\r\n", true},
    {"ANameShortOfAByte", "Group (S)\r\nFile 1,1,<./Blinky.><Blinky.>\r\nFile 1,1,<./LED.><LED.>\r\n", true},
    {"InTheSecondGroup", "Group (S)\r\nGroup (T)\r\nFile 1,1,<./Blinky.c><Blinky.c>\r\n"
                         "File 2,1,<./LED.c><LED.c>\r\n", true},
};
INSTANTIATE_TEST_SUITE_P(Project, WalkImportedTest, ::testing::ValuesIn(kImportedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A bar's command and Visual Style judged against what the user saw before
// them, what Exit keeps against what the user saw at Exit: never against
// the program's own account of its bars (its menu's checks after the step).
TEST(WalkViewKept, ABarAndTheLookTurnOver) {
  EXPECT_EQ(JudgeBarToggled(35037, true, false), "");
  EXPECT_EQ(JudgeBarToggled(35040, false, true), "");
  EXPECT_NE(JudgeBarToggled(35033, true, true), "");
  EXPECT_NE(JudgeBarToggled(35038, false, false), "");
  EXPECT_EQ(JudgeStyleChosen(false, true), "");
  EXPECT_NE(JudgeStyleChosen(true, true), "");
  EXPECT_EQ(JudgeBarShown(35037, true), "");
  EXPECT_NE(JudgeBarShown(35037, false), "");
  EXPECT_EQ(JudgeCheckTurned(32705, false, true), "");
  EXPECT_NE(JudgeCheckTurned(35081, true, true), "");
  const SettingTypedIn tab{"Editor\\C", "Tab Size", "12"};
  EXPECT_EQ(JudgeSettingKept(tab, "12"), "");
  EXPECT_NE(JudgeSettingKept(tab, "4"), "");
  EXPECT_NE(JudgeSettingKept(tab, std::nullopt), "");
}
struct ViewKeptRow {
  const char* name;
  std::optional<ViewSeen> kept;
  bool fault;
};
class WalkViewKeptTest : public ::testing::TestWithParam<ViewKeptRow> {};
TEST_P(WalkViewKeptTest, AsTheUserLastSawIt) {
  const ViewSeen atExit{{{35037, false}, {35033, true}, {35039, false}}, true, false, true};
  const std::string why = JudgeViewKept(atExit, GetParam().kept);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const ViewKeptRow kViewKeptRows[] = {
    {"AsSeen", ViewSeen{{{35037, false}, {35033, true}, {35039, false}}, true, false, true}, false},
    {"AHiddenBarKeptShown", ViewSeen{{{35037, true}, {35033, true}, {35039, false}}, true, false, true}, true},
    {"AShownBarKeptHidden", ViewSeen{{{35037, false}, {35033, false}, {35039, false}}, true, false, true}, true},
    {"TheOtherLookKept", ViewSeen{{{35037, false}, {35033, true}, {35039, false}}, false, false, true}, true},
    {"IncludesKeptOn", ViewSeen{{{35037, false}, {35033, true}, {35039, false}}, true, true, true}, true},
    {"WorkbookModeKeptOff", ViewSeen{{{35037, false}, {35033, true}, {35039, false}}, true, false, false}, true},
    {"NoFileRead", std::nullopt, true},
};
INSTANTIATE_TEST_SUITE_P(View, WalkViewKeptTest, ::testing::ValuesIn(kViewKeptRows),
                         [](const auto& info) { return std::string(info.param.name); });

// File > New judged against the walk's count of the texts made since the
// start, and the texts open before it.
struct NewTextRow {
  const char* name;
  TextsSeen after;
  const char* front;
  bool fault;
  const char* stopFront = "";  // what a stop shown meanwhile put in front ("": no stop)
};
class WalkNewTextTest : public ::testing::TestWithParam<NewTextRow> {};
TEST_P(WalkNewTextTest, TheNextNameEmptyInFront) {
  const TextsSeen before{{"/p/LED.c", "int x;\n"}, {"Text1", "typed"}};
  const std::string why = JudgeNewText(before, GetParam().after, 2, GetParam().front, GetParam().stopFront);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const NewTextRow kNewTextRows[] = {
    {"AsCounted", {{"/p/LED.c", "int x;\n"}, {"Text1", "typed"}, {"Text2", ""}}, "Text2", false},
    {"NamedAsTheFirst", {{"/p/LED.c", "int x;\n"}, {"Text1", "typed"}, {"Text0", ""}}, "Text0", true},
    {"NotEmpty", {{"/p/LED.c", "int x;\n"}, {"Text1", "typed"}, {"Text2", "typed"}}, "Text2", true},
    {"AnotherTextChanged", {{"/p/LED.c", ""}, {"Text1", "typed"}, {"Text2", ""}}, "Text2", true},
    {"NoneMade", {{"/p/LED.c", "int x;\n"}, {"Text1", "typed"}}, "Text1", true},
    {"NotInFront", {{"/p/LED.c", "int x;\n"}, {"Text1", "typed"}, {"Text2", ""}}, "/p/LED.c", true},
    // A run that stopped during the step: where it stopped comes in front.
    {"TheStopInFront", {{"/p/LED.c", "int x;\n"}, {"Text1", "typed"}, {"Text2", ""}}, kDisassemblyInFront, false,
     kDisassemblyInFront},
    {"TheNewTextBeforeTheStop", {{"/p/LED.c", "int x;\n"}, {"Text1", "typed"}, {"Text2", ""}}, "Text2", false,
     "/p/LED.c"},
    {"AnotherThanTheStopsInFront", {{"/p/LED.c", "int x;\n"}, {"Text1", "typed"}, {"Text2", ""}}, "Text1", true,
     "/p/LED.c"},
    {"NothingInFrontAfterAStop", {{"/p/LED.c", "int x;\n"}, {"Text1", "typed"}, {"Text2", ""}}, "", true,
     kDisassemblyInFront},
};
INSTANTIATE_TEST_SUITE_P(File, WalkNewTextTest, ::testing::ValuesIn(kNewTextRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Include Dependencies judged against the headers the walk reads a source
// to include, not against the rows the program lists.
struct IncludeRowsRow {
  const char* name;
  bool on;
  std::vector<std::string> rows;
  bool fault;
};
class WalkIncludeRowsTest : public ::testing::TestWithParam<IncludeRowsRow> {};
TEST_P(WalkIncludeRowsTest, TheHeadersTheSourceIncludes) {
  const auto reached = [](const std::string& file) {
    return file == "Blinky.c" ? std::set<std::string>{"led.h", "timer.h"} : std::set<std::string>{};
  };
  const std::string why = JudgeIncludeRows(GetParam().on, GetParam().rows, reached);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const IncludeRowsRow kIncludeRowsRows[] = {
    {"OnAsIncluded", true, {"T", "T/S", "T/S/Blinky.c", "T/S/Blinky.c/LED.h", "T/S/Blinky.c/Timer.h", "T/S/LED.c"},
     false},
    {"OnNotReadYet", true, {"T", "T/S", "T/S/Blinky.c", "T/S/LED.c"}, false},
    {"OnOneMissing", true, {"T", "T/S", "T/S/Blinky.c", "T/S/Blinky.c/LED.h", "T/S/LED.c"}, true},
    {"OnOneMore", true, {"T/S/Blinky.c/LED.h", "T/S/Blinky.c/Timer.h", "T/S/Blinky.c/Other.h"}, true},
    {"OnUnderAnother", true, {"T/S/LED.c/LED.h"}, true},
    {"OffNone", false, {"T", "T/S", "T/S/Blinky.c", "T/S/LED.c"}, false},
    {"OffStillListed", false, {"T", "T/S", "T/S/Blinky.c", "T/S/Blinky.c/LED.h"}, true},
};
INSTANTIATE_TEST_SUITE_P(Project, WalkIncludeRowsTest, ::testing::ValuesIn(kIncludeRowsRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The Function Editor's file judged against the file on disk, never
// against what the editor says it opened.
TEST(WalkFunctionEditor, TheFileNamedAsOnDisk) {
  const std::string disk = "FUNC void F (void) {\r\n}\r\n";
  EXPECT_EQ(JudgeFunctionFileOpened("f.ini", disk, disk), "");
  EXPECT_NE(JudgeFunctionFileOpened("f.ini", disk, ""), "");
  EXPECT_NE(JudgeFunctionFileOpened("f.ini", disk, "FUNC void F (void) {\n}\n"), "");
  EXPECT_NE(JudgeFunctionFileOpened("f.ini", disk, disk.substr(1)), "");
}

// A function typed and compiled, judged against the walk's own account
// (the text it wrote, the function it typed), never the editor's text: a
// save that loses a byte or none at all leaves the editor agreeing with
// itself.
struct FunctionSavedRow {
  const char* name;
  std::string disk;
  bool fault;
};
class WalkFunctionSavedTest : public ::testing::TestWithParam<FunctionSavedRow> {};
TEST_P(WalkFunctionSavedTest, TheTextWrittenWithTheFunctionTyped) {
  const std::string why = JudgeFunctionSaved("f.ini", kWalkFunctionText, kWalkTypedFunction, GetParam().disk);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const std::string kOpenedFunctions = kWalkFunctionText, kTypedFunction = std::string(kWalkTypedFunction) + "\r\n";
const FunctionSavedRow kFunctionSavedRows[] = {
    {"SavedAsTyped", kOpenedFunctions + kTypedFunction, false},
    {"NothingSaved", kOpenedFunctions, true},
    {"LastByteLost", kOpenedFunctions + kTypedFunction.substr(0, kTypedFunction.size() - 1), true},
    {"TypedAtTheStart", kTypedFunction + kOpenedFunctions, true},
    {"LineEndsChanged", "FUNC void WalkShown (int n) {\n  printf (\"walk %d\\n\", n);\n}\n" + kTypedFunction, true},
};
INSTANTIATE_TEST_SUITE_P(Debug, WalkFunctionSavedTest, ::testing::ValuesIn(kFunctionSavedRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WalkOutcomeTable, NamesEachCommandOnce) {
  for (size_t i = 0; i < CommandOutcomes().size(); ++i) {
    EXPECT_NE(std::string(CommandOutcomes()[i].expected), "");
    for (size_t j = i + 1; j < CommandOutcomes().size(); ++j) EXPECT_NE(CommandOutcomes()[i].id, CommandOutcomes()[j].id);
  }
  EXPECT_NE(OutcomeOf(cmd::kFileSave), nullptr);
  for (CommandId judged : {CommandId(57636), CommandId(57641), CommandId(45027), CommandId(35012), CommandId(35017)})
    EXPECT_NE(OutcomeOf(judged), nullptr) << judged;
  EXPECT_EQ(OutcomeOf(cmd::kAppAbout), nullptr);
}

// A crash writes the road it ended on from the fatal signal's handler,
// Select Device: the project file read back against the rows the walk
// chose; the file's lines are the current target's, not another's.
struct DeviceKeptRow {
  const char* name;
  const char *afterCancel, *afterOk;  // the project file's text after each
  DeviceRow reopened;
  bool fault;
};
class WalkDeviceKeptTest : public ::testing::TestWithParam<DeviceKeptRow> {};
TEST_P(WalkDeviceKeptTest, TheRowChosenIsTheTargetsDevice) {
  const DeviceKeptRow& r = GetParam();
  DeviceChoices c;
  c.kept = {"V", "D1"};
  c.cancelled = {"V", "D2"};
  c.chosen = {"V", "D3"};
  c.afterCancel = DeviceInFile(r.afterCancel, "Board");
  c.afterOk = DeviceInFile(r.afterOk, "Board");
  c.reopened = r.reopened;
  const std::string why = JudgeDeviceChosen(c);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
#define PM2_TARGETS(first, second)                                                                          \
  "Target (Sim), 0x0003\r\nTarget (Board), 0x0003\r\n\r\nOptions 1,0,0  // Target 'Sim'\r\n Device (" first \
  ")\r\n Vendor (V)\r\nEndOpt\r\nOptions 2,0,0  // Target 'Board'\r\n Device (" second ")\r\n Vendor (V)\r\nEndOpt\r\n"
const DeviceKeptRow kDeviceKeptRows[] = {
    {"Kept", PM2_TARGETS("D9", "D1"), PM2_TARGETS("D9", "D3"), {"V", "D3"}, false},
    {"TheCancelledRowStored", PM2_TARGETS("D9", "D2"), PM2_TARGETS("D9", "D3"), {"V", "D3"}, true},
    {"TheOldDeviceKeptAfterOk", PM2_TARGETS("D9", "D1"), PM2_TARGETS("D9", "D1"), {"V", "D1"}, true},
    {"AnotherTargetTakesIt", PM2_TARGETS("D9", "D1"), PM2_TARGETS("D3", "D1"), {"V", "D3"}, true},
    {"TheNeighboursRowStored", PM2_TARGETS("D9", "D1"), PM2_TARGETS("D9", "D4"), {"V", "D4"}, true},
    {"ShownAsItWas", PM2_TARGETS("D9", "D1"), PM2_TARGETS("D9", "D3"), {"V", "D1"}, true},
};
#undef PM2_TARGETS
INSTANTIATE_TEST_SUITE_P(SelectDevice, WalkDeviceKeptTest, ::testing::ValuesIn(kDeviceKeptRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A box of the target's options turned over: the file's line of the
// current target, against the bit the walk turned the box to.
struct BoxKeptRow {
  const char* name;
  const char *afterCancel, *afterOk;  // the " GenHex=" of target 'Board' after each
  bool reopened;
  bool fault;
};
class WalkBoxKeptTest : public ::testing::TestWithParam<BoxKeptRow> {};
TEST_P(WalkBoxKeptTest, TheBitTheBoxWasTurnedTo) {
  const BoxKeptRow& r = GetParam();
  const auto file = [](const char* board) {
    return std::string("Target (Sim), 0x0003\r\nTarget (Board), 0x0003\r\nOptions 1,0,0  // Target 'Sim'\r\n "
                       "GenHex=0\r\nEndOpt\r\nOptions 2,0,0  // Target 'Board'\r\n GenHex=") +
           board + "\r\n Debug=1\r\nEndOpt\r\n";
  };
  BoxChoices c;
  c.kept = 1;
  c.afterCancel = TargetFlagLine(file(r.afterCancel), "Board", "GenHex");
  c.afterOk = TargetFlagLine(file(r.afterOk), "Board", "GenHex");
  c.turnedTo = false;
  c.reopened = r.reopened;
  const std::string why = JudgeBoxKept("Create HEX File", c);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const BoxKeptRow kBoxKeptRows[] = {
    {"Kept", "1", "0", false, false},
    {"CancelTakesIt", "0", "0", false, true},
    {"TheOldBitKeptAfterOk", "1", "1", false, true},
    {"ShownAsItWas", "1", "0", true, true},
};
INSTANTIATE_TEST_SUITE_P(OptionBox, WalkBoxKeptTest, ::testing::ValuesIn(kBoxKeptRows),
                         [](const auto& info) { return std::string(info.param.name); });

// New Project: the file named, one target with the device chosen, open;
// the old project's file keeps what its window showed.
struct NewProjectRow {
  const char* name;
  bool written;
  const char *text, *openFile, *oldText;
  bool fault;
  bool deviceAsked = true;
};
class WalkNewProjectTest : public ::testing::TestWithParam<NewProjectRow> {};
TEST_P(WalkNewProjectTest, TheFileNamedWithTheDeviceChosen) {
  const NewProjectRow& r = GetParam();
  NewProjectSeen s;
  s.named = "/w/walk1.pm2";
  s.device = "V/D3";
  s.written = r.written;
  s.deviceAsked = r.deviceAsked;
  s.text = r.text;
  s.openFile = r.openFile;
  s.oldFile = "/w/Blinky.pm2";
  s.oldRows = RowsAsInTheFile({"Board", "Board/G", "Board/G/a.c", "Board/G/a.c/a.h", "Board/H"});
  s.oldWritten = true;
  s.oldText = r.oldText;
  const std::string why = JudgeNewProject(s);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
#define PM2_ONE(device) "Target (walk1), 0x0003\r\nOptions 1,0,0  // Target 'walk1'\r\n Device (" device ")\r\n Vendor (V)\r\nEndOpt\r\n"
#define PM2_OLD(files) "Target (Board), 0x0003\r\nGroup (G)\r\nGroup (H)\r\n" files
const NewProjectRow kNewProjectRows[] = {
    {"Made", true, PM2_ONE("D3"), "/w/walk1", PM2_OLD("File 1,1,<./a.c><a.c> 0x0\r\n"), false},
    {"NoDeviceAsked", true, PM2_ONE(""), "/w/walk1", PM2_OLD("File 1,1,<./a.c><a.c> 0x0\r\n"), true, false},
    {"NotWritten", false, "", "/w/walk1", PM2_OLD("File 1,1,<./a.c><a.c> 0x0\r\n"), true},
    {"TwoTargets", true, "Target (walk1), 0x0003\r\n" PM2_ONE("D3"), "/w/walk1",
     PM2_OLD("File 1,1,<./a.c><a.c> 0x0\r\n"), true},
    {"TheStatesOwnDevice", true, PM2_ONE("D1"), "/w/walk1", PM2_OLD("File 1,1,<./a.c><a.c> 0x0\r\n"), true},
    {"TheOldProjectStaysOpen", true, PM2_ONE("D3"), "/w/Blinky", PM2_OLD("File 1,1,<./a.c><a.c> 0x0\r\n"), true},
    {"TheOldProjectLostAFile", true, PM2_ONE("D3"), "/w/walk1", PM2_OLD(""), true},
    {"TheOldFileInAnotherGroup", true, PM2_ONE("D3"), "/w/walk1", PM2_OLD("File 2,1,<./a.c><a.c> 0x0\r\n"), true},
};
#undef PM2_ONE
#undef PM2_OLD
INSTANTIATE_TEST_SUITE_P(NewProject, WalkNewProjectTest, ::testing::ValuesIn(kNewProjectRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The recent projects: the walk's list, the last seen first, names the
// project each row opens.
TEST(WalkRecentProjects, EachRowOpensTheProjectTheWalkSawInItsPlace) {
  std::vector<std::string> list;
  for (const char* open : {"/w/a", "/w/b", "/w/a", "/w/c"}) SeenOpen(list, open);
  ASSERT_EQ(list, (std::vector<std::string>{"/w/c", "/w/a", "/w/b"}));
  EXPECT_EQ(JudgeRecentOpened(list, 1, "/w/a"), "");
  EXPECT_NE(JudgeRecentOpened(list, 1, "/w/b"), "");  // the row below's
  EXPECT_NE(JudgeRecentOpened(list, 2, "/w/c"), "");  // the project open kept
  EXPECT_EQ(JudgeRecentOpened(list, 3, "/w/c"), "");  // a row the walk never saw
}

// whatever the tree (no sanitizer's callback needed), a quote escaped as
// the shell's replay line takes it.
TEST(WalkCrashRoadDeathTest, ACrashWritesItsRoad) {
#ifdef GTEST_FLAG_SET
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#else
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
#endif
  EXPECT_DEATH(
      {
        CrashRoad::Begin("state ExampleOpen, seed 7", "example");
        CrashRoad::Step("open:Blinky.c");
        CrashRoad::Step("ctx:project@file:Open 'x'");
        CrashRoad::Install();
        std::raise(SIGSEGV);
      },
      "the walk crashed in state ExampleOpen, seed 7, on the road:\n"
      "  PM2_WALK_REPLAY='example:open:Blinky.c;ctx:project@file:Open '\\\\''x'\\\\'''");
}

TEST(WalkCrashRoad, KeepsTheRoadAsTheReplayTakesIt) {
  CrashRoad::Begin("state S, seed 1", "none");
  EXPECT_EQ(CrashRoad::Text(), "\n*** the walk crashed in state S, seed 1, on the road:\n  PM2_WALK_REPLAY='none:'\n");
  CrashRoad::Step("32720");
  CrashRoad::Step("32802/c");
  EXPECT_NE(CrashRoad::Text().find("PM2_WALK_REPLAY='none:32720;32802/c'\n"), std::string::npos);
}

}  // namespace
}  // namespace pm2::test
