// The Window menu's digits where a user presses them most: right after a
// debug session of the GDB driver on the example ended (its windows came and
// went, and the list under the menu changed) and right after a build ended.
// Each digit chooses its item at its first press and closes the menu; none
// only highlights an item, or nothing, with the menu left open.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <string>
#include <vector>

#include "debugger/gdb_frame_fixture.h"
#include "shell/frame/frame_bars.h"
#include "shell/frame/frame_workspace.h"
#include "toolkit/menus/menu_bar.h"
#include "toolkit/workspace/workspace_manager.h"

namespace pm2 {
namespace {

class FrameWindowMenuKeysTest : public test::GdbExampleFrameTest {
 protected:
  QMenu* OpenWindowMenu() { return test::OpenWindowMenu(f); }
  // The window list's titles in the menu's order, and the digit of the first.
  static std::vector<std::string> ListedTitles(QMenu* menu, int* firstDigit) {
    std::vector<std::string> titles;
    for (QAction* a : menu->actions()) {
      const uint id = a->data().toUInt();
      if (id < 65280 || id > 65288) continue;
      const QString text = a->text();
      if (titles.empty()) *firstDigit = text.mid(1, 1).toInt();
      titles.push_back(text.mid(text.indexOf(QLatin1Char(' ')) + 1).replace("&&", "&").toStdString());
    }
    return titles;
  }
  // Every listed window chosen by its digit, the menu opened once for each:
  // the menu closes at the press and that window comes to the front.
  void EachDigitChoosesItsWindow(const std::string& when) {
    SCOPED_TRACE(when);
    QMenu* menu = OpenWindowMenu();
    ASSERT_NE(menu, nullptr);
    int first = 0;
    const std::vector<std::string> titles = ListedTitles(menu, &first);
    menu->close();
    ASSERT_TRUE(test::WaitFor([menu] { return !menu->isVisible(); }));
    ASSERT_GE(titles.size(), 2u);
    // Backwards and then forwards: each press moves the window in front.
    std::vector<std::size_t> order;
    for (std::size_t i = titles.size(); i-- > 0;) order.push_back(i);
    for (std::size_t i = 0; i < titles.size(); ++i) order.push_back(i);
    for (std::size_t i : order) {
      const int digit = first + int(i);
      if (digit > 9) continue;
      SCOPED_TRACE("digit " + std::to_string(digit) + " for " + titles[i]);
      menu = OpenWindowMenu();
      ASSERT_NE(menu, nullptr);
      QTest::keyClick(menu, Qt::Key(Qt::Key_0 + digit));
      EXPECT_TRUE(test::WaitFor([menu] { return !menu->isVisible(); })) << "the menu stayed open";
      if (menu->isVisible()) menu->close();
      QMdiSubWindow* front = f->MdiClient()->activeSubWindow();
      ASSERT_NE(front, nullptr);
      EXPECT_EQ(front->windowTitle().toStdString(), titles[i]);
    }
  }
};

TEST_F(FrameWindowMenuKeysTest, EachDigitChoosesItsWindowAfterASessionAndAfterABuild) {
  ASSERT_TRUE(StartAtMain());
  // A recent workspace above the list ("&1 Debug") numbers the windows from 2.
  ASSERT_NE(f->Workspace(), nullptr);
  ASSERT_TRUE(f->Workspace()->Manager().SaveWorkspace("Debug"));
  f->OpenFileAndShow(dir + "Timer.c", 0, 0);
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  EachDigitChoosesItsWindow("during the session");
  ASSERT_TRUE(f->ExecuteCommand(kStartStop));
  ASSERT_TRUE(test::WaitFor([&] { return !f->Debugger()->Session().SessionActive(); }));
  EachDigitChoosesItsWindow("after the session ended");
  // Built again from scratch: its output's page comes to the front and goes.
  ASSERT_TRUE(f->ExecuteCommand(cmd::kRebuildAll));
  ASSERT_TRUE(WaitIdle(session->App()));
  EachDigitChoosesItsWindow("after the build ended");
}

}  // namespace
}  // namespace pm2
