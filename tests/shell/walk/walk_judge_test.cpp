// The walk's judges as they meet the program's windows: the Breakpoints
// dialog's list is found by its class itself, never taken for another
// scroll area of the window (whose rows the judge would then read past);
// the record of what the walk judged names each command judged.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "debugger/dialogs/breakpoints_check_list.h"
#include "debugger/windows/watch_window.h"
#include "frame/frame_fixture.h"
#include "walk_judge.h"
#include "walk_ran_record.h"

namespace pm2 {
namespace {

// The list declares no meta-object of its own, so Qt's findChild took the
// first scroll area of any kind for it (a text field of another dialog),
// and the judge read that as a list of breakpoints.
TEST(WalkJudgeLists, TheBreakpointListIsKnownByItsClass) {
  QDialog window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QPlainTextEdit(&window));
  EXPECT_EQ(test::WalkJudge::BreakpointList(window), nullptr);
  auto* list = new BpCheckList(&window);
  layout->addWidget(list);
  EXPECT_EQ(test::WalkJudge::BreakpointList(window), list);
}

// A new text's path is its title: Yes on its close saves it under a name
// the save dialog gives, never into a file of its title's name, so the
// judge of saves takes it for a text without a file.
TEST(WalkJudgeSaves, ANewTextsTitleNamesNoFile) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pm2walkjudge_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::ofstream("Text1") << "a file named as a new text";
  EXPECT_FALSE(test::WalkJudge::IsFile("Text1"));
  EXPECT_TRUE(test::WalkJudge::IsFile((folder / "Text1").string()));
  EXPECT_FALSE(test::WalkJudge::IsFile((folder / "Text2").string()));
  EXPECT_FALSE(test::WalkJudge::IsFile(folder.string()));
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
}

// Save As counts as a save under the name given whether or not a file of
// that name is there afterwards: one that wrote the text to the old name
// left the new one missing, and the judge must then find it.
TEST(WalkJudgeSaves, SaveAsIsJudgedWhereTheNewFileIsMissing) {
  const std::string missing = (std::filesystem::temp_directory_path() / "pm2walkjudge_never_written.c").string();
  ASSERT_FALSE(std::filesystem::exists(missing));
  EXPECT_TRUE(test::WalkJudge::SavedAsAnother("/d/LED.c", missing));
  EXPECT_TRUE(test::WalkJudge::SavedAsAnother("Text1", missing));
  EXPECT_FALSE(test::WalkJudge::SavedAsAnother(missing, missing));
  EXPECT_FALSE(test::WalkJudge::SavedAsAnother("/d/LED.c", "Text2"));
}

// The record walk_never_ran.sh reads counts a command judged through a
// window's menu item (the watch window's radix) as judged.
TEST(WalkRanRecord, CountsTheCommandsJudgedThroughMenuItems) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("pm2walkran_" + std::to_string(::getpid()))).string();
  ::setenv("PM2_WALK_RAN", path.c_str(), 1);
  test::RanRecord::Offered();
  ::unsetenv("PM2_WALK_RAN");
  std::set<std::string> judged;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("judged\t", 0) == 0) judged.insert(line.substr(7, line.find('\t', 7) - 7));
  std::filesystem::remove(path);
  for (int id : {WatchWindow::kCmdRadixHex, WatchWindow::kCmdRadixDecimal})
    EXPECT_EQ(judged.count(std::to_string(id)), 1u) << id;
  for (const test::CommandOutcome& o : test::CommandOutcomes()) EXPECT_EQ(judged.count(std::to_string(o.id)), 1u);
}

}  // namespace
}  // namespace pm2
