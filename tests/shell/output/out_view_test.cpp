// The output window on the offscreen platform, driven by QTest: lines
// arriving, clearing, the redraw switches, selection by mouse and keys,
// Copy, the jump to a message's source, scrolling and fonts.

#include <gtest/gtest.h>

#include <cmath>

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "builder/runner/build_log.h"
#include "shell/output/find_dialog.h"
#include "shell/output/out_edv.h"
#include "shell/output/out_view.h"
#include "shell/output/out_win.h"
#include "shell/output/output_test_support.h"
#include "toolkit/controls/qt_bridge.h"
#include "toolkit/controls/tab_windows.h"

namespace pm2 {
namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  // Paints counted since the test last set this to zero, so counts taken after a reset leave out
  // earlier paints.
  int paints = 0;
  // Returns false so every paint still reaches the widget; the filter only counts and never
  // swallows an event.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Each test gets a fresh build log, fake shell and fake jump listener, and a new 500 by 200 output
// window that is shown before the test body runs.
class OutWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    win = std::make_unique<COutWin>(&log, shell);
    win->SetJumpListener(&jump);
    win->resize(500, 200);
    win->show();
    // Clicks, grabs and the visible-line count below need a window that is on screen; if it never
    // appears, the ASSERT ends the test here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  }
  // Looked up on each call, so helpers always reach the window's current build pane.
  COutView* Build() { return win->BuildPane(); }
  // For this pane, bar index 1 is the vertical bar and index 0 the horizontal one, as HBar below
  // shows.
  QScrollBar* VBar() { return win->TabWnd()->GetScrollBar(1, Build()); }
  QScrollBar* HBar() { return win->TabWnd()->GetScrollBar(0, Build()); }
  void AddLines(int n, const char* prefix = "line") {
    for (int i = 0; i < n; ++i) win->OutputText((std::string(prefix) + " " + std::to_string(i) + "\r\n").c_str());
  }
  // Lines arriving one by one set the bars once the event loop turns.
  void Settle() { QApplication::processEvents(); }
  // x = 40 falls inside the text, and y is the middle of the line's row: with a row top of 32 and
  // a line height of 16, y is 40. This only hits the line when it is scrolled into view, which is
  // why the tests set the top index to 0 first.
  QPoint LineCenter(int index) {
    return QPoint(40, Build()->Model().LineRect(index).top + Build()->Model().Metrics().lineHeight / 2);
  }
  // Clicks at the centre of the given line, with optional Shift or Ctrl for range and toggle
  // selection.
  void Click(int index, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(Build(), Qt::LeftButton, mods, LineCenter(index));
  }

  BuildLog log;
  FakeShell shell;
  FakeJump jump;
  // Declared last, so it is destroyed before the log, shell and jump listener it was given.
  std::unique_ptr<COutWin> win;
};

TEST_F(OutWinTest, PagesAreBuildCommandAndFindInFilesWithTheBuildPageActive) {
  ASSERT_EQ(win->TabWnd()->GetTabCount(), 3);
  EXPECT_EQ(win->TabWnd()->PaneOf(0), Build());
  EXPECT_EQ(win->TabWnd()->PaneOf(1), win->CommandPage());
  EXPECT_EQ(win->TabWnd()->PaneOf(2), win->FindPane());
  EXPECT_EQ(win->ActivePage(), COutWin::kBuildPage);
  EXPECT_TRUE(Build()->isVisible());
  EXPECT_FALSE(win->EditPane()->isVisible());
  EXPECT_EQ(Build()->Kind(), PaneKind::kBuild);
  EXPECT_EQ(win->FindPane()->Kind(), PaneKind::kFindInFiles);
}

TEST_F(OutWinTest, AppendedLinesLoseTheirLineEndAndKeepTheEndInView) {
  AddLines(50);
  // An empty text adds no line, and neither does a bare line end, so the count below stays at 50.
  win->OutputText("");      // empty lines are not shown
  win->OutputText("\r\n");
  // The bars are only set once the event loop turns; Settle is that turn.
  EXPECT_TRUE(Build()->BarsPending());
  Settle();
  EXPECT_FALSE(Build()->BarsPending());
  const OutputListModel& m = Build()->Model();
  ASSERT_EQ(m.Count(), 50);
  EXPECT_EQ(m.Lines()[49], "line 49");
  // The end stays in view: with 10 visible lines, the top index and the bar's maximum are both 40.
  EXPECT_EQ(m.TopIndex(), 50 - m.VisibleLines());
  EXPECT_EQ(VBar()->maximum(), 50 - m.VisibleLines());
  EXPECT_EQ(VBar()->value(), VBar()->maximum());
  EXPECT_EQ(VBar()->pageStep(), m.VisibleLines());
  EXPECT_GT(m.VisibleLines(), 3);
}

TEST_F(OutWinTest, ANullLineClearsThePaneAndItsBars) {
  AddLines(50);
  // This has no line end but still counts as a line, the 51st; its 300 characters give the
  // horizontal bar a range.
  win->OutputText(std::string(300, 'w').c_str());
  Settle();
  // Selects the wide line, so the clear below must also empty the selection.
  Click(50);
  ASSERT_GT(HBar()->maximum(), 0);
  win->ClearBuildPage();
  EXPECT_EQ(Build()->Model().Count(), 0);
  EXPECT_EQ(Build()->Model().SelectedCount(), 0);
  EXPECT_EQ(VBar()->maximum(), 0);
  EXPECT_EQ(HBar()->maximum(), 0);
  EXPECT_EQ(HBar()->value(), 0);
  // The longest line is forgotten too: a short line after the clear gives
  // no horizontal range.
  win->OutputText("short");
  Settle();
  EXPECT_EQ(HBar()->maximum(), 0);
}

// "\xFF" turns redraw off and "\xFE" turns it back on, as the IsRedrawOn checks show; neither one
// is stored as a line.
TEST_F(OutWinTest, RedrawOffHoldsPaintsAndBarsUntilRedrawOn) {
  PaintCounter counter;
  Build()->installEventFilter(&counter);
  QApplication::processEvents();
  // Paints from showing the window are flushed first and not counted.
  counter.paints = 0;
  win->OutputText("\xFF");
  EXPECT_FALSE(Build()->IsRedrawOn());
  AddLines(40);
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);
  EXPECT_EQ(VBar()->maximum(), 0);  // not yet told
  EXPECT_EQ(Build()->Model().Count(), 40);
  win->OutputText("\xFE");
  EXPECT_TRUE(Build()->IsRedrawOn());
  // Turning redraw on sets the bars at once, without waiting for the event loop.
  EXPECT_EQ(VBar()->maximum(), 40 - Build()->Model().VisibleLines());
  QApplication::processEvents();
  // All 40 held lines are drawn in a single paint.
  EXPECT_EQ(counter.paints, 1);
  // The switch texts are not lines.
  EXPECT_EQ(Build()->Model().Lines().front(), "line 0");
}

// Lines one at a time set the bars once a turn of the event loop; the user
// sees the same lines, bars and pixels as when the runner brackets them.
TEST_F(OutWinTest, LinesOneByOneShowAsLinesBracketedByTheRunner) {
  // A second window with no build log, whose lines all arrive while redraw is off.
  COutWin bracketed(nullptr, shell);
  bracketed.resize(win->size());
  bracketed.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bracketed));
  bracketed.OutputText("\xFF");
  for (int i = 0; i < 300; ++i) {
    const std::string line = (i == 150 ? "a wide line " + std::string(200, 'w') : "line " + std::to_string(i)) + "\r\n";
    win->OutputText(line.c_str());
    bracketed.OutputText(line.c_str());
  }
  bracketed.OutputText("\xFE");
  Settle();
  QScrollBar* otherV = bracketed.TabWnd()->GetScrollBar(1, bracketed.BuildPane());
  QScrollBar* otherH = bracketed.TabWnd()->GetScrollBar(0, bracketed.BuildPane());
  ASSERT_EQ(Build()->Model().Count(), 300);
  EXPECT_EQ(Build()->Model().Lines(), bracketed.BuildPane()->Model().Lines());
  EXPECT_EQ(VBar()->maximum(), otherV->maximum());
  EXPECT_EQ(VBar()->value(), otherV->value());
  EXPECT_EQ(VBar()->value(), 300 - Build()->Model().VisibleLines());
  EXPECT_EQ(HBar()->maximum(), otherH->maximum());
  // Both panes must match pixel for pixel, not just in their models.
  EXPECT_EQ(Build()->grab().toImage(), bracketed.BuildPane()->grab().toImage());
}

// A bar moved before the queued sync scrolls the pane and takes the ranges
// of every line that has arrived.
TEST_F(OutWinTest, ABarMovedBeforeTheSyncKeepsTheUsersPlace) {
  AddLines(40);
  Settle();
  // These lines leave the bars pending, with the range still set for only 40 lines.
  AddLines(60, "more");
  ASSERT_TRUE(Build()->BarsPending());
  // Moving the bar flushes the pending ranges first, so its maximum already counts all 100 lines.
  VBar()->setValue(5);
  EXPECT_FALSE(Build()->BarsPending());
  EXPECT_EQ(Build()->Model().TopIndex(), 5);
  EXPECT_EQ(VBar()->maximum(), 100 - Build()->Model().VisibleLines());
  EXPECT_EQ(VBar()->value(), 5);
  Settle();
  // The queued sync that runs later must not pull the view back to the end.
  EXPECT_EQ(VBar()->value(), 5);
}

TEST_F(OutWinTest, ClearingTurnsAForgottenRedrawOffBackOn) {
  win->OutputText("\xFF");
  AddLines(3);
  // Clearing turns redraw back on; without that, the 40 lines below would never set the bars.
  win->ClearBuildPage();
  EXPECT_TRUE(Build()->IsRedrawOn());
  AddLines(40);
  Settle();
  EXPECT_EQ(VBar()->maximum(), 40 - Build()->Model().VisibleLines());
}

TEST_F(OutWinTest, ALineIsCutAt1024CharactersAndWidensTheHorizontalRange) {
  const std::string long_line = "main.c(1): warning: " + std::string(3000, 'x');
  win->OutputText(long_line.c_str());
  Settle();
  const OutputListModel& m = Build()->Model();
  ASSERT_EQ(m.Count(), 1);
  // Only the first 1024 characters are kept, and 1024 is also the longest length the range is
  // based on.
  EXPECT_EQ(m.Lines()[0], long_line.substr(0, 1024));
  EXPECT_EQ(m.Longest(), 1024u);
  const int cw = QFontMetrics(COutView::DefaultFont()).averageCharWidth();
  const double exact = QFontMetricsF(COutView::DefaultFont()).averageCharWidth();
  // The range uses the exact average width, multiplied before rounding up, so no rounding error
  // builds up over 1024 characters. With a width of 7.25 that is 7424, plus both margins, minus
  // the pane's width.
  EXPECT_EQ(HBar()->maximum(), int(std::ceil(1024 * exact)) + 2 * OutputListModel::kTextMargin - Build()->width());
  // The steps use the whole-pixel width: one character per arrow and five per page.
  EXPECT_EQ(HBar()->singleStep(), cw);
  EXPECT_EQ(HBar()->pageStep(), 5 * cw);
}

TEST_F(OutWinTest, TheHorizontalBarScrollsThePaneAndItsPixels) {
  win->OutputText(("START" + std::string(200, '.') + "END").c_str());
  Settle();
  QImage before = Build()->grab().toImage();
  HBar()->setValue(HBar()->maximum());
  EXPECT_EQ(Build()->Model().HorzPos(), HBar()->maximum());
  QImage after = Build()->grab().toImage();
  EXPECT_NE(before, after);
  // Back to the start by the arrow key, a character at a time.
  Build()->setFocus();
  const int pos = Build()->Model().HorzPos();
  QTest::keyClick(Build(), Qt::Key_Left);
  // Left moves back by exactly one character width, and the bar follows.
  EXPECT_EQ(Build()->Model().HorzPos(), pos - Build()->Model().Metrics().charWidth);
  EXPECT_EQ(HBar()->value(), Build()->Model().HorzPos());
  HBar()->setValue(0);
  // Back at 0, the pixels are identical to those drawn before any scrolling.
  EXPECT_EQ(Build()->grab().toImage(), before);
}

TEST_F(OutWinTest, ShiftAndCtrlClicksSelectLines) {
  AddLines(8);
  Build()->Model().SetTopIndex(0);
  Click(1);
  Click(3, Qt::ShiftModifier);
  EXPECT_EQ(Build()->Model().Selection(), (std::vector<int>{1, 2, 3}));
  Click(2, Qt::ControlModifier);
  Click(5, Qt::ControlModifier);
  // Ctrl+click toggles single lines: 2 goes out and 5 comes in.
  EXPECT_EQ(Build()->Model().Selection(), (std::vector<int>{1, 3, 5}));
  QTest::keyClick(Build(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Build()->Model().Selection(), (std::vector<int>{5, 6}));
  QTest::keyClick(Build(), Qt::Key_Up);
  // A plain arrow key leaves one line selected, the one it moves to.
  EXPECT_EQ(Build()->Model().Selection(), (std::vector<int>{5}));
}

TEST_F(OutWinTest, DraggingSelectsFromThePressAndPaintsTheSelection) {
  AddLines(8);
  Build()->Model().SetTopIndex(0);
  QTest::mousePress(Build(), Qt::LeftButton, {}, LineCenter(1));
  QTest::mouseMove(Build(), LineCenter(3));
  QTest::mouseRelease(Build(), Qt::LeftButton, {}, LineCenter(3));
  EXPECT_EQ(Build()->Model().Selection(), (std::vector<int>{1, 2, 3}));
  // Selected lines on the highlight colour, the others on the window's;
  // the right end of a row holds no text.
  const QImage image = Build()->grab().toImage();
  // Three pixels in from the right edge, where no text reaches, so only the row's background is
  // sampled.
  const int x = Build()->width() - 3;
  EXPECT_EQ(image.pixelColor(x, LineCenter(2).y()), SysQColor(SysColor::Highlight));
  EXPECT_EQ(image.pixelColor(x, LineCenter(5).y()), SysQColor(SysColor::Window));
}

TEST_F(OutWinTest, CopyPutsTheSelectedLinesOnTheClipboard) {
  AddLines(6);
  Build()->Model().SetTopIndex(0);
  QApplication::clipboard()->setText("before");
  // The context menu's Copy is greyed without a selection and does nothing.
  // The context menu's Copy entry: whether it is enabled; choosing it.
  auto copyEntry = [&](bool choose) {
    QMenu menu;
    win->AddContextMenuEntries(menu);
    for (QAction* a : menu.actions()) {
      if (a->text() != "&Copy") continue;
      if (choose) a->trigger();
      return a->isEnabled();
    }
    ADD_FAILURE() << "no Copy entry";
    return false;
  };
  EXPECT_FALSE(copyEntry(false));
  EXPECT_FALSE(win->OnCopy());
  // With nothing selected, the clipboard keeps its earlier text.
  EXPECT_EQ(QApplication::clipboard()->text(), "before");

  Click(4);
  Click(1, Qt::ControlModifier);
  Click(2, Qt::ControlModifier);
  EXPECT_TRUE(copyEntry(true));
  // The lines were picked in the order 4, 1, 2, yet they are copied in line order, joined by "\n"
  // with no line end after the last.
  EXPECT_EQ(QApplication::clipboard()->text(), "line 1\nline 2\nline 4");
  // The command page has no lines to copy.
  win->SelectPage(COutWin::kCommandPage);
  EXPECT_FALSE(win->CanCopy());
  EXPECT_FALSE(win->CanFind());
}

TEST_F(OutWinTest, DoubleClickAndEnterOnAMessageLineReachTheListener) {
  win->OutputText("compiling main.c...");
  win->OutputText("main.c(12): error C1: syntax error");
  // The source can be given as "file(line)" or as "file(line,column)".
  win->OutputText("main.c(30,7): warning: unused");
  Build()->Model().SetTopIndex(0);
  QTest::mouseDClick(Build(), Qt::LeftButton, {}, LineCenter(1));
  ASSERT_EQ(jump.opened.size(), 1u);
  EXPECT_EQ(jump.opened[0].file, "main.c");
  EXPECT_EQ(jump.opened[0].line, 12);

  Click(2);
  QTest::keyClick(Build(), Qt::Key_Return);
  ASSERT_EQ(jump.opened.size(), 2u);
  EXPECT_EQ(jump.opened[1].line, 30);
  EXPECT_EQ(jump.opened[1].column, 7);

  // F1 asks for the message's help topic when the key is released.
  Click(1);
  QTest::keyPress(Build(), Qt::Key_F1);
  EXPECT_TRUE(jump.topics.empty());
  // Nothing is asked for on the key press; the topic "C1", taken from the message text, goes out
  // only when the key is released.
  QTest::keyRelease(Build(), Qt::Key_F1);
  EXPECT_EQ(jump.topics, (std::vector<std::string>{"C1"}));

  // A line without a source beeps and opens nothing.
  Click(0);
  // The keypad's Enter behaves like Return; on a line with no source, the shell beeps once.
  QTest::keyClick(Build(), Qt::Key_Enter);
  EXPECT_EQ(shell.beeps, 1);
  EXPECT_EQ(jump.opened.size(), 2u);
}

TEST_F(OutWinTest, AFontChangeLaysThePaneOutAgain) {
  AddLines(60);
  win->OutputText(std::string(120, 'm').c_str());
  Settle();
  const int smallLines = Build()->Model().VisibleLines();
  const int smallMax = HBar()->maximum();
  QFont big("DejaVu Sans Mono");
  big.setPixelSize(24);
  win->ApplyFont(&big);
  const QFontMetrics fm(big);
  // A line is one pixel taller than the font's height.
  EXPECT_EQ(Build()->Model().Metrics().lineHeight, fm.height() + 1);
  EXPECT_LT(Build()->Model().VisibleLines(), smallLines);
  EXPECT_EQ(VBar()->pageStep(), Build()->Model().VisibleLines());
  // 61 lines: the 60 added plus the line of 120 'm' characters.
  EXPECT_EQ(VBar()->maximum(), 61 - Build()->Model().VisibleLines());
  EXPECT_GT(HBar()->maximum(), smallMax);
  // A null font goes back to the default, which gives back the first layout exactly.
  win->ApplyFont(nullptr);
  EXPECT_EQ(Build()->Model().VisibleLines(), smallLines);
  EXPECT_EQ(HBar()->maximum(), smallMax);
}

TEST_F(OutWinTest, EachPageKeepsItsOwnBars) {
  AddLines(80);
  win->OutputText2("found.c(3): x");
  win->SelectPage(COutWin::kFindPage);
  QScrollBar* v = win->TabWnd()->GetScrollBar(1, win->FindPane());
  // The find page's single line fits on screen, so its bar has no range.
  EXPECT_EQ(v->maximum(), 0);
  // Lines arriving on the hidden build page don't move the find page's bar.
  AddLines(20, "more");
  // Lines arriving on the hidden build page leave the find page's bar alone.
  EXPECT_EQ(v->maximum(), 0);
  win->SelectPage(COutWin::kBuildPage);
  // When the build page comes back, its bar covers all 100 lines and sits at the end.
  EXPECT_EQ(VBar()->maximum(), 100 - Build()->Model().VisibleLines());
  EXPECT_EQ(VBar()->value(), VBar()->maximum());
  VBar()->setValue(10);
  EXPECT_EQ(Build()->Model().TopIndex(), 10);
}

// The command page scrolls with its own bars: with it in front the shared
// pair is hidden and the page takes the window's width.
TEST_F(OutWinTest, TheCommandPageShowsNoSharedBars) {
  AddLines(80);
  win->SelectPage(COutWin::kCommandPage);
  Settle();
  // The command page has no entry among the shared bars.
  EXPECT_EQ(win->TabWnd()->GetScrollBar(0, win->CommandPage()), nullptr);
  EXPECT_EQ(win->TabWnd()->GetScrollBar(1, win->CommandPage()), nullptr);
  for (QScrollBar* bar : win->TabWnd()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
    EXPECT_FALSE(bar->isVisible());
  // With no shared bars shown, the page fills the whole width of the tab window.
  EXPECT_EQ(win->CommandPage()->width(), win->TabWnd()->width());
  win->SelectPage(COutWin::kBuildPage);
  EXPECT_TRUE(VBar()->isVisible());
}

TEST_F(OutWinTest, WheelScrollsALineOrAPageWithCtrl) {
  AddLines(80);
  const int top = Build()->Model().TopIndex();
  // An angle delta of 120 is one wheel notch; scrolling up moves the top back one line.
  QWheelEvent wheel(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Build(), &wheel);
  EXPECT_EQ(Build()->Model().TopIndex(), top - 1);
  QWheelEvent page(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(Build(), &page);
  // With Ctrl held, a notch scrolls a whole page, one VisibleLines' worth.
  EXPECT_EQ(Build()->Model().TopIndex(), top - 1 - Build()->Model().VisibleLines());
  EXPECT_EQ(VBar()->value(), Build()->Model().TopIndex());
  // A touchpad's quarter notches scroll a line once they make a notch.
  const int paged = Build()->Model().TopIndex();
  for (int i = 1; i <= 4; ++i) {
    // Four deltas of -30 make one downward notch, so the top moves by one line only at the fourth
    // event.
    QWheelEvent quarter(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, -30), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(Build(), &quarter);
    EXPECT_EQ(Build()->Model().TopIndex(), paged + (i == 4 ? 1 : 0)) << i;
  }
}

TEST_F(OutWinTest, FindSelectsTheNextHitAndAsksBeforeWrapping) {
  AddLines(10);
  win->OutputText("LED.c(5): error: 'IOSET1' undeclared");
  win->OnFind();
  OutputFindDialog* dialog = win->FindDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->TextEdit()->text().isEmpty());
  // Find Next stays disabled while the search text is empty.
  EXPECT_FALSE(dialog->FindNextButton()->isEnabled());
  dialog->TextEdit()->setText("ioset1");
  QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
  EXPECT_EQ(Build()->Model().Selection(), (std::vector<int>{10}));
  // From the hit, the search runs off the end and asks; No ends it.
  shell.answer = kIdNo;
  QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
  EXPECT_EQ(shell.asked, (std::vector<std::string>{"String not found - Continue search from the top?"}));
  EXPECT_EQ(Build()->Model().Selection(), (std::vector<int>{10}));
  // Upwards, with match case, from the hit: "line 3" is found.
  dialog->TextEdit()->setText("line 3");
  dialog->UpButton()->setChecked(true);
  dialog->MatchCaseBox()->setChecked(true);
  QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
  EXPECT_EQ(Build()->Model().Selection(), (std::vector<int>{3}));
}

TEST_F(OutWinTest, OnlyTheBuildPageWritesTheLogAndItsEndClosesTheLog) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("Blinky.plg").toStdString();
  log.SetBuildLogFile(1, path, nullptr);
  ASSERT_TRUE(log.IsOpen());
  win->OutputText("compiling <main.c>...\r\n");
  // Text for the find page never reaches the log, and neither do the two redraw switches below.
  win->OutputText2("find.c(1): only on the find page");
  win->OutputText("\xFF");
  win->OutputText("\xFE");
  // Destroying the window is what closes the log, so the file is read only afterwards.
  win.reset();
  EXPECT_FALSE(log.IsOpen());
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Only the build page's line is written, with '<' and '>' turned into "&lt;" and "&gt;".
  EXPECT_EQ(f.readAll().toStdString(), "compiling &lt;main.c&gt;...\r\n");
}

TEST_F(OutWinTest, EditPaneSwallowsTypingAndFollowsTheCaretLine) {
  COutEdv* edv = win->EditPane();
  edv->resize(300, 100);
  edv->show();
  edv->SetText("compiling main.c...\nmain.c(12): error: x\n");
  COedit* edit = edv->Edit();
  QTest::keyClicks(edit, "abc");
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Escape);
  // Typing, Backspace and Escape all leave the text unchanged.
  EXPECT_EQ(edv->Text(), "compiling main.c...\nmain.c(12): error: x\n");
  QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(edit->textCursor().selectedText(), "main.c(12): error: x");
  // The caret ends at the end of the second line, so the centre of its rectangle lies on that
  // line.
  const QRect second = edit->cursorRect();
  QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_EQ(jump.opened.size(), 1u);
  EXPECT_EQ(jump.opened[0].line, 12);
  QTest::keyClick(edit, Qt::Key_Up);
  // After Up, the caret is on the first line, which has no source, so the jump beeps and nothing
  // opens.
  edv->JumpFromCaretLine();
  EXPECT_EQ(shell.beeps, 1);
}

}  // namespace
}  // namespace pm2
