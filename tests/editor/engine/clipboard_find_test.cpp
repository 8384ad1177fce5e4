// Clipboard, drops, find, bookmarks, go to a line and scrolling.
#include "fake_edit_host.h"

namespace pm2 {
namespace {

struct PasteRow {
  const char* name;
  const char* text;
  int line, col;
  int selToLine, selToCol;  // 0: no selection
  const char* clip;         // with CR LF as the clipboard holds it
  const char* want;         // LF
  int wantLine, wantCol;
};

class Paste : public EngineFixture, public ::testing::WithParamInterface<PasteRow> {};

// Each row puts the caret at (line, col), selects from there to (selToLine, selToCol) when
// selToLine is not 0, pastes the row's clipboard text, and checks the text and the caret. A single
// Undo must then give back the whole text, so a paste that replaces a selection and inserts
// several lines has to be recorded as one undo step.
TEST_P(Paste, InsertsAndOneUndoRestores) {
  const PasteRow& r = GetParam();
  Load(r.text);
  Caret(r.line, r.col);
  // The selection runs from the caret to the row's end point. The last argument is false here,
  // while the column-block test below passes true.
  if (r.selToLine)
    m_engine.SetSelection(m_engine.CaretPos(), {m_text.GetLine(r.selToLine), r.selToCol}, false);
  m_host.clipboard.text = r.clip;
  // Taken before the paste so that the text after Undo can be compared with it.
  std::string before = Text();
  m_engine.RunCommand(kCmdEditPaste);
  EXPECT_EQ(r.want, Text());
  EXPECT_EQ(r.wantLine, CaretLine());
  EXPECT_EQ(r.wantCol, CaretCol());
  m_engine.RunCommand(kCmdEditUndo);
  EXPECT_EQ(before, Text());
}

const PasteRow kPasteRows[] = {
    {"WordIntoLine", "ad", 1, 1, 0, 0, "bc", "abcd", 1, 3},
    {"LinesIntoLine", "az", 1, 1, 0, 0, "b\r\nc\r\nd", "ab\nc\ndz", 3, 1},
    {"LinesEndingWithLineEnd", "az", 1, 1, 0, 0, "b\r\n", "ab\nz", 2, 0},
    {"OverSelection", "hello world", 1, 0, 1, 5, "bye", "bye world", 1, 3},
    {"LfLinesIntoCrLfText", "az", 1, 1, 0, 0, "b\nc", "ab\ncz", 2, 1},
    {"ColumnBlockAtCaretColumn", "ab\ncd\nef", 1, 1, 0, 0, "*SECEdit Column Block*\r\nXY\r\nZW",
     "aXYb\ncZWd\nef", 1, 1},
    {"ColumnBlockPastEndAddsLines", "ab", 1, 1, 0, 0, "*SECEdit Column Block*\r\n1\r\n2\r\n3",
     "a1b\n 2\n 3", 1, 1},
};
// The row's name becomes the test's name, so each name must be a valid identifier for a test name.
INSTANTIATE_TEST_SUITE_P(Rows, Paste, ::testing::ValuesIn(kPasteRows),
                         [](const auto& info) { return std::string(info.param.name); });

// When the clipboard has nothing to offer, a paste posts exactly one message, kEditClipboardEmpty,
// and the Paste command reports itself disabled.
TEST_F(EngineFixture, PasteWithoutClipboardReports) {
  Load("abc");
  m_host.clipboard.available = false;
  // Paste is called directly rather than through RunCommand, so the message checked below comes
  // from Paste itself.
  m_engine.Paste();
  ASSERT_EQ(1u, m_host.messageIds.size());
  EXPECT_EQ(kEditClipboardEmpty, m_host.messageIds[0]);
  EXPECT_FALSE(m_engine.IsCommandEnabled(kCmdEditPaste));
}

// Paste is disabled on read-only text even though the clipboard holds text.
TEST_F(EngineFixture, PasteDisabledOnReadOnlyText) {
  Load("abc");
  m_host.clipboard.text = "x";
  m_text.SetReadOnly(1);
  EXPECT_FALSE(m_engine.IsCommandEnabled(kCmdEditPaste));
}

// Without a selection, neither the Copy command nor a direct Copy call may overwrite what the
// clipboard already holds.
TEST_F(EngineFixture, CopyWithoutSelectionLeavesClipboard) {
  Load("abc");
  m_host.clipboard.text = "keep";
  m_engine.RunCommand(kCmdEditCopy);
  m_engine.Copy();
  EXPECT_EQ("keep", *m_host.clipboard.text);
}

// The selection runs from (1, 1) to (3, 2) and covers "ne\ntwo\nth". Cut puts that text on the
// clipboard with CR LF line ends and leaves "o" + "ree" = "oree", with the caret at the
// selection's start.
TEST_F(EngineFixture, CutCopiesDeletesAndUndoRestores) {
  Load("one\ntwo\nthree");
  Caret(1, 1);
  m_engine.SetSelection(m_engine.CaretPos(), {m_text.GetLine(3), 2}, false);
  m_engine.RunCommand(kCmdEditCut);
  EXPECT_EQ("ne\r\ntwo\r\nth", *m_host.clipboard.text);
  EXPECT_EQ("oree", Text());
  EXPECT_EQ(1, CaretLine());
  EXPECT_EQ(1, CaretCol());
  m_engine.RunCommand(kCmdEditUndo);
  EXPECT_EQ("one\ntwo\nthree", Text());
}

TEST_F(EngineFixture, CopyColumnBlockCarriesMarkerAndPastesBack) {
  Load("abcd\nef\nghij");
  m_engine.SetSelection({m_text.GetLine(1), 1}, {m_text.GetLine(3), 3}, true);
  m_engine.RunCommand(kCmdEditCopy);
  EXPECT_EQ("*SECEdit Column Block*\r\nbc\r\nf \r\nhi", *m_host.clipboard.text);
  m_engine.RunCommand(kCmdEditCut);
  EXPECT_EQ("ad\ne\ngj", Text());
  m_engine.RunCommand(kCmdEditPaste);
  EXPECT_EQ("abcd\nef \nghij", Text());
}

// One drag-and-drop case: the selection being dragged, the drop point, whether the text is moved
// or copied, and whether the drag started in a second window showing the same text.
struct DropRow {
  const char* name;
  const char* text;
  int fromLine, fromCol, toLine, toCol;  // the dragged selection
  int dropLine, dropCol;
  bool move;
  bool fromOtherPane;  // dragged from a second window of the same text
  const char* want;
};

class Drop : public EngineFixture, public ::testing::WithParamInterface<DropRow> {};

// A second engine is built over the same text and shared state but with its own host, so it acts
// as another window onto the text. The drop always lands in m_engine, and the source engine is
// passed along so that a move can remove the dragged text from whichever window it came from.
TEST_P(Drop, MovesOrCopiesAndOneUndoRestores) {
  const DropRow& r = GetParam();
  Load(r.text);
  FakeEditHost paneHost;
  EditEngine pane(&m_text, &m_shared, &paneHost);
  pane.SetMetrics(kCellW, kCellH);
  pane.SetClientSize(400, 160);
  pane.InitView();
  EditEngine& source = r.fromOtherPane ? pane : m_engine;
  source.SetSelection({m_text.GetLine(r.fromLine), r.fromCol}, {m_text.GetLine(r.toLine), r.toCol}, false);
  std::string moved = source.GetSelectedText(nullptr);
  std::string before = Text();
  // Y takes a zero-based row while the rows give one-based lines, hence dropLine - 1. ASSERT stops
  // the test if the drop is refused, since the later checks would be meaningless.
  ASSERT_TRUE(m_engine.DropText(X(r.dropCol), Y(r.dropLine - 1), moved, r.move, &source));
  EXPECT_EQ(r.want, Text());
  m_engine.RunCommand(kCmdEditUndo);
  EXPECT_EQ(before, Text());
}

// The drop point is given in the text as it was before the drag. In MoveWordLaterOnSameLine, "one
// " (columns 0 to 4) is dropped at column 13, the line's end; once the source is removed the text
// reads "two threeone ". In OtherPaneMoveLinesDown, the whole lines "a\nb\n" are dropped at (4,
// 1), after the "d", which gives "c\nda\nb\n".
const DropRow kDropRows[] = {
    {"MoveWordLaterOnSameLine", "one two three", 1, 0, 1, 4, 1, 13, true, false, "two threeone "},
    {"MoveWordEarlierOnSameLine", "one two three", 1, 8, 1, 13, 1, 0, true, false, "threeone two "},
    {"MoveWordToNextLine", "one two\nxy", 1, 0, 1, 4, 2, 1, true, false, "two\nxone y"},
    {"CopyKeepsSource", "one two", 1, 0, 1, 3, 1, 7, false, false, "one twoone"},
    {"OtherPaneMoveWordEarlierOnSameLine", "one two three", 1, 8, 1, 13, 1, 0, true, true,
     "threeone two "},
    {"OtherPaneMoveWordLaterOnSameLine", "one two three", 1, 0, 1, 4, 1, 13, true, true,
     "two threeone "},
    {"OtherPaneMoveLinesDown", "a\nb\nc\nd", 1, 0, 3, 0, 4, 1, true, true, "c\nda\nb\n"},
    {"OtherPaneMoveTailUpAcrossLines", "ab\ncd\nef", 2, 1, 3, 1, 1, 0, true, true, "d\neab\ncf"},
    {"OtherPaneCopyKeepsSource", "one two", 1, 0, 1, 3, 1, 7, false, true, "one twoone"},
};
INSTANTIATE_TEST_SUITE_P(Rows, Drop, ::testing::ValuesIn(kDropRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A line with a breakpoint dragged away and the drag undone has its
// breakpoint (and its debugger word, the breakpoint's key) again.
TEST_F(EngineFixture, UndoingADraggedLineGivesItsBreakpointBack) {
  Load("a\nb\nc\nd");
  // Each line gets its own debugger word, equal to its line number, marked as valid, so that the
  // check below can tell the lines apart after the text has been rebuilt.
  for (int n = 1; n <= 4; ++n) {
    m_text.GetLine(n)->m_nFlags |= kLineDebugWordValid;
    m_text.GetLine(n)->m_nDebugWord = uint32_t(n);
  }
  m_text.GetLine(2)->m_nFlags |= kLineBreakSet | kLineBreakEnabled;
  m_engine.SetSelection({m_text.GetLine(2), 0}, {m_text.GetLine(3), 0}, false);
  ASSERT_TRUE(m_engine.DropText(X(0), Y(3), Selected(), true, &m_engine));
  ASSERT_EQ("a\nc\nb\nd", Text());
  m_engine.RunCommand(kCmdEditUndo);
  ASSERT_EQ("a\nb\nc\nd", Text());
  std::vector<std::pair<uint32_t, uint32_t>> marks;  // (breakpoint bits, debugger word) of each line
  for (int n = 1; n <= 4; ++n)
    marks.push_back({m_text.GetLine(n)->m_nFlags & (kLineBreakSet | kLineBreakEnabled), m_text.GetLine(n)->m_nDebugWord});
  const std::vector<std::pair<uint32_t, uint32_t>> want = {
      {0, 1}, {kLineBreakSet | kLineBreakEnabled, 2}, {0, 3}, {0, 4}};
  EXPECT_EQ(want, marks);
}

// Dropping at column 5, inside the selected "two" (columns 4 to 7), is refused with false, and the
// text is left untouched.
TEST_F(EngineFixture, DropOntoSelectionIsRefused) {
  Load("one two three");
  m_engine.SetSelection({m_text.GetLine(1), 4}, {m_text.GetLine(1), 7}, false);
  EXPECT_FALSE(m_engine.DropText(X(5), Y(0), "two", true, &m_engine));
  EXPECT_EQ("one two three", Text());
}

TEST_F(EngineFixture, DroppedColumnBlockGoesInAsBlock) {
  Load("ab\ncd");
  ASSERT_TRUE(m_engine.DropText(X(1), Y(0), "*SECEdit Column Block*\r\nX\r\nY", false, nullptr));
  EXPECT_EQ("aXb\ncYd", Text());
}

// ---- find ----

class Finding : public EngineFixture {
 protected:
  void SetUp() override { Load("alpha beta\ngamma beta\nBETA delta\n"); }
};

TEST_F(Finding, FindNextSelectsAndWraps) {
  EXPECT_TRUE(m_engine.FindText("beta", true));
  EXPECT_EQ(1, CaretLine());
  EXPECT_EQ("beta", Selected());
  m_engine.RunCommand(kCmdFindNext);
  EXPECT_EQ(2, CaretLine());
  m_engine.RunCommand(kCmdFindNext);  // wraps to the first
  EXPECT_EQ(1, CaretLine());
  EXPECT_EQ(10, CaretCol());
}

TEST_F(Finding, WithoutMatchCaseFindsAnyCase) {
  Caret(2, 7);
  EXPECT_TRUE(m_engine.FindText("beta", false));
  EXPECT_EQ(3, CaretLine());
  EXPECT_EQ("BETA", Selected());
}

TEST_F(Finding, WithoutWrapReportsNotFoundWithText) {
  m_shared.find.wrap = false;
  Caret(3, 0);
  EXPECT_FALSE(m_engine.FindText("gamma", true));
  ASSERT_EQ(1u, m_host.messages.size());
  EXPECT_EQ("Cannot find the string 'gamma'.", m_host.messages[0]);
}

TEST_F(Finding, BackwardsStartsAtSelectionStart) {
  m_shared.find.forward = false;
  Caret(2, 10);
  EXPECT_TRUE(m_engine.FindText("beta", true));
  EXPECT_EQ(2, CaretLine());
  m_engine.RunCommand(kCmdFindNext);
  EXPECT_EQ(1, CaretLine());
}

TEST_F(Finding, RegularExpression) {
  m_shared.find.regex = true;
  EXPECT_TRUE(m_engine.FindText("g[a-z]*a", true));
  EXPECT_EQ("gamma", Selected());
}

// An empty match is passed over by the next Find Next, in either direction.
struct EmptyMatchRow {
  const char* name;
  const char* pattern;
  bool forward;
  int startLine, startCol;
  int lines[3];  // the caret's line after each of three Find Next
};
class EmptyMatch : public Finding, public ::testing::WithParamInterface<EmptyMatchRow> {};

// One FindText and two Find Next calls give three caret lines. An empty match at "^" or "$" leaves
// the caret where the match is, so each Find Next must step past it; otherwise the same line would
// repeat. In the backward row the caret starts at (3, 10), the end of "BETA delta", so the first
// hit is the empty match at the caret.
TEST_P(EmptyMatch, FindNextMovesOn) {
  const EmptyMatchRow& r = GetParam();
  m_shared.find.regex = true;
  m_shared.find.forward = r.forward;
  Caret(r.startLine, r.startCol);
  // The result is not checked here; only the caret lines below are compared.
  m_engine.FindText(r.pattern, true);
  std::vector<int> seen = {CaretLine()};
  for (int i = 0; i < 2; ++i) {
    m_engine.RunCommand(kCmdFindNext);
    seen.push_back(CaretLine());
  }
  EXPECT_EQ(std::vector<int>(r.lines, r.lines + 3), seen);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EmptyMatch,
    ::testing::Values(EmptyMatchRow{"LineEnds", "$", true, 1, 0, {1, 2, 3}},
                      EmptyMatchRow{"LineStarts", "^", true, 1, 0, {1, 2, 3}},
                      EmptyMatchRow{"LineEndsBackwards", "$", false, 3, 10, {3, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Not the Find dialog outright: an open Replace dialog is brought forward.
TEST_F(Finding, EmptySearchAsksForAnOpenDialogOrTheFindDialog) {
  // No search text has been set yet, so Find Next is disabled. Calling it anyway makes the host
  // open exactly one dialog, recorded under kCmdFindNext.
  EXPECT_FALSE(m_engine.IsCommandEnabled(kCmdFindNext));
  m_engine.FindNext();
  ASSERT_EQ(1u, m_host.dialogs.size());
  EXPECT_EQ(kCmdFindNext, m_host.dialogs[0]);
}

// GetFindText takes the word under the caret when there is no selection: at (2, 2) that is
// "gamma".
TEST_F(Finding, FindTextOfSelectionOrWord) {
  std::string s;
  Caret(2, 2);
  EXPECT_TRUE(m_engine.GetFindText(&s));
  EXPECT_EQ("gamma", s);
  m_engine.SetSelection({m_text.GetLine(1), 6}, {m_text.GetLine(2), 2}, false);
  EXPECT_TRUE(m_engine.GetFindText(&s));  // spans lines: the word at the caret
  EXPECT_EQ("gamma", s);
  Caret(1, 5);
  m_engine.ClearSelection();
  EXPECT_FALSE(m_engine.GetFindText(&s));  // a blank
}

// ---- bookmarks and jumps ----

TEST_F(EngineFixture, BookmarksToggleAndCycle) {
  Load("a\nb\nc\nd\ne");
  Caret(2, 0);
  m_engine.RunCommand(kCmdToggleBookmark);
  Caret(4, 0);
  m_engine.RunCommand(kCmdToggleBookmark);
  EXPECT_EQ(2, m_shared.nBookmarks);
  m_engine.RunCommand(kCmdNextBookmark);
  EXPECT_EQ(2, CaretLine());  // wrapped
  m_engine.RunCommand(kCmdNextBookmark);
  EXPECT_EQ(4, CaretLine());
  m_engine.RunCommand(kCmdPrevBookmark);
  EXPECT_EQ(2, CaretLine());
  m_engine.RunCommand(kCmdToggleBookmark);
  m_engine.RunCommand(kCmdToggleBookmark);
  EXPECT_EQ(2, m_shared.nBookmarks);
  m_engine.RunCommand(kCmdClearBookmarks);
  EXPECT_EQ(0, m_shared.nBookmarks);
  EXPECT_FALSE(m_engine.IsCommandEnabled(kCmdNextBookmark));
}

TEST_F(EngineFixture, ClearBookmarksClearsTheLinesAboveTheCaretToo) {
  Load("a\nb\nc\nd");
  Caret(1, 0);
  m_engine.RunCommand(kCmdToggleBookmark);
  Caret(3, 0);
  m_engine.RunCommand(kCmdToggleBookmark);
  m_engine.RunCommand(kCmdClearBookmarks);
  for (int line = 1; line <= 4; ++line) EXPECT_FALSE(m_text.GetLine(line)->m_nFlags & kLineBookmark) << line;
}

// When the only bookmark is on the caret's own line, Next Bookmark leaves the caret on that line.
TEST_F(EngineFixture, SingleBookmarkOnCaretLineStays) {
  Load("a\nb\nc");
  Caret(2, 0);
  m_engine.RunCommand(kCmdToggleBookmark);
  m_engine.RunCommand(kCmdNextBookmark);
  EXPECT_EQ(2, CaretLine());
}

struct GotoRow {
  const char* name;
  int line;
  int wantCaret, wantTop;
};

class GotoLine : public EngineFixture, public ::testing::WithParamInterface<GotoRow> {};

TEST_P(GotoLine, PlacesCaretAndTop) {
  std::string text;
  for (int i = 1; i <= 50; ++i) text += "line " + std::to_string(i) + "\n";
  Load(text);
  m_engine.SetTopLine(20);
  m_engine.GotoLine(GetParam().line, 2);
  EXPECT_EQ(GetParam().wantCaret, CaretLine());
  EXPECT_EQ(GetParam().wantTop, m_engine.State().nTopLine);
  EXPECT_EQ(2, CaretCol());
  // The top line is kept both as a number and as a line pointer, and the two must agree after the
  // jump.
  EXPECT_EQ(m_engine.State().nTopLine, m_text.LineNumber(m_engine.State().pTopLine));
}

const GotoRow kGotoRows[] = {
    {"AboveWindowBecomesTop", 5, 5, 5},
    {"InsideWindowKeepsTop", 25, 25, 20},
    {"BelowWindowOnBottomRow", 40, 40, 31},
    {"BeyondEndGoesToLastLine", 500, 50, 41},
    {"ZeroGoesToFirstLine", 0, 1, 1},
};
INSTANTIATE_TEST_SUITE_P(Rows, GotoLine, ::testing::ValuesIn(kGotoRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- scrolling ----

struct FactorRow {
  const char* name;
  int lines;
  int factor;
};
class ScrollFactor : public ::testing::TestWithParam<FactorRow> {};
TEST_P(ScrollFactor, Lines) { EXPECT_EQ(GetParam().factor, EditEngine::ScrollFactor(GetParam().lines)); }
// The table pins the boundaries: 1 to 65535 lines give 1, 65536 up to 131070 give 2, and 131071
// gives 3. In each row the factor is the smallest f for which lines / f, rounded up, stays within
// 65535.
const FactorRow kFactorRows[] = {
    {"One", 1, 1}, {"Max16Bit", 65535, 1}, {"JustOver", 65536, 2}, {"HundredThousand", 100000, 2},
    {"Upper2", 131070, 2}, {"Three", 131071, 3},
};
INSTANTIATE_TEST_SUITE_P(Rows, ScrollFactor, ::testing::ValuesIn(kFactorRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineFixture, ThumbOnLongTextShowsScaledLine) {
  std::string text;
  text.reserve(100000 * 3);
  for (int i = 0; i < 100000; ++i) text += "x\n";
  Load(text);
  ASSERT_EQ(100000, m_text.GetLineCount());
  EXPECT_EQ(49999, m_engine.VScrollMax());
  m_engine.OnVScroll(5, 1234);
  EXPECT_EQ(2 * 1234 + 1, m_engine.State().nTopLine);
  EXPECT_EQ(1234, m_engine.VScrollPos());
  m_engine.OnVScroll(5, 60000);  // past the end: the last line at the top
  EXPECT_EQ(100000, m_engine.State().nTopLine);
}

TEST_F(EngineFixture, LineScrollStopsAtEnds) {
  Load("a\nb");
  EXPECT_EQ(kEditStartOfText, m_engine.ScrollLineUp());
  EXPECT_EQ(0, m_engine.ScrollLineDown());
  EXPECT_EQ(kEditEndOfFile, m_engine.ScrollLineDown());
  EXPECT_EQ(2, m_engine.State().nTopLine);
  EXPECT_EQ(1, CaretLine());  // scrolling leaves the caret where it is
}

// With 40 lines, code 3 moves the top from 1 to 11, one page of ten rows, and sends no hint. Code
// 2 returns the top to 1 and sends exactly one hint, kHintCaretMoved.
TEST_F(EngineFixture, PageUpNotifiesPageDownDoesNot) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "x\n";
  Load(text);
  m_engine.OnVScroll(3, 0);
  EXPECT_EQ(11, m_engine.State().nTopLine);
  EXPECT_TRUE(m_host.hints.empty());
  m_engine.OnVScroll(2, 0);
  EXPECT_EQ(1, m_engine.State().nTopLine);
  ASSERT_EQ(1u, m_host.hints.size());
  EXPECT_EQ(kHintCaretMoved, m_host.hints[0]);
}

// The line is 100 characters long and the window is 40 columns wide. The second argument to Load
// is 8, which matches the scroll step seen here. A caret at column 40 is just past the right edge,
// so the view scrolls one step to left column 8. A caret at column 3 lies left of column 8, so the
// view goes back to column 0.
TEST_F(EngineFixture, CaretAtRightEdgeScrollsInTabSteps) {
  Load(std::string(100, 'x'), 8);
  m_engine.SetClientSize(40 * kCellW, 10 * kCellH);
  Caret(1, 40);
  m_engine.UpdateCaret();
  EXPECT_EQ(8, m_engine.State().nLeftCol);
  Caret(1, 3);
  m_engine.UpdateCaret();
  EXPECT_EQ(0, m_engine.State().nLeftCol);
}

// After the view is scrolled sideways, a caret at column 5 lies left of the visible area. It is
// placed at x -10 and hidden rather than drawn at the window's edge.
TEST_F(EngineFixture, CaretLeftOfMarginIsParked) {
  Load(std::string(100, 'x'));
  m_engine.OnHScroll(4, 20);
  Caret(1, 5);
  m_engine.PlaceCaret();
  EXPECT_EQ(-10, m_host.caretX);
  EXPECT_FALSE(m_host.caretVisible);
}

// A window scrolled down whose text, after lines were deleted here or in
// another window, fits into it shows the text from line 1 again.
struct FitRow {
  const char* name;
  bool inOtherWindow;
  int fromLine, toLine;  // deleted: from the start of one to the start of the other
};

class TextFits : public EngineFixture, public ::testing::WithParamInterface<FitRow> {};

TEST_P(TextFits, ScrollsBackToLineOne) {
  const FitRow& r = GetParam();
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
  Load(text);
  FakeEditHost otherHost;
  EditEngine other(&m_text, &m_shared, &otherHost);
  other.SetMetrics(kCellW, kCellH);
  other.SetClientSize(400, 160);
  other.InitView();
  m_engine.GotoLine(30, 0);
  ASSERT_GT(m_engine.State().nTopLine, 1);
  EditEngine& deleting = r.inOtherWindow ? other : m_engine;
  deleting.SetSelection({m_text.GetLine(r.fromLine), 0}, {m_text.GetLine(r.toLine), 0}, false);
  deleting.RunCommand(kCmdEditClear);
  if (r.inOtherWindow)
    for (int hint : otherHost.hints) m_engine.OnOtherViewChanged(hint);
  ASSERT_LE(m_text.GetLineCount(), m_engine.Rows());
  EXPECT_EQ(1, m_engine.State().nTopLine);
  EXPECT_EQ(m_text.FirstLine(), m_engine.State().pTopLine);
}

const FitRow kFitRows[] = {
    {"InOtherWindowAboveTheCaret", true, 1, 25},
    {"InOtherWindowAcrossTheTop", true, 5, 29},
    {"HereAboveTheCaret", false, 2, 27},
};
INSTANTIATE_TEST_SUITE_P(Rows, TextFits, ::testing::ValuesIn(kFitRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineFixture, DeletingLinesRepairsTopLine) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
  Load(text);
  m_engine.GotoLine(25, 0);
  m_engine.SetSelection({m_text.GetLine(3), 0}, {m_text.GetLine(29), 0}, false);
  m_engine.RunCommand(kCmdEditClear);
  EXPECT_EQ(4, m_text.GetLineCount());
  EXPECT_EQ(3, CaretLine());
  EXPECT_LE(m_engine.State().nTopLine, 3);
  EXPECT_EQ(m_engine.State().nTopLine, m_text.LineNumber(m_engine.State().pTopLine));
}

}  // namespace
}  // namespace pm2

// ---- replace, mark all and the find settings ----

#include "editor/engine/find_settings.h"
#include "platform/settings_store.h"
#include "platform/temp_dir.h"

namespace pm2 {
namespace {

// matchCase defaults to true, so most rows leave it out.
struct ReplaceRow {
  const char* name;
  const char* text;
  const char* find;
  const char* with;
  bool regex;
  int count;
  const char* want;
  bool matchCase = true;
};

class ReplaceAll : public EngineFixture, public ::testing::WithParamInterface<ReplaceRow> {};

// The search options and the replacement are set in the shared state that ReplaceAll reads. It
// returns the number of replacements, and a single Undo must restore the text.
TEST_P(ReplaceAll, ReplacesEveryMatchAndOneUndoRestores) {
  const ReplaceRow& r = GetParam();
  Load(r.text);
  m_shared.find.text = r.find;
  m_shared.find.regex = r.regex;
  m_shared.find.matchCase = r.matchCase;
  m_shared.replacement = r.with;
  std::string before = Text();
  EXPECT_EQ(r.count, m_engine.ReplaceAll());
  EXPECT_EQ(r.want, Text());
  m_engine.RunCommand(kCmdEditUndo);
  EXPECT_EQ(before, Text());
}

// Replacing "aa" with "aa", or "ab" with "abab", still counts 2. The search resumes after each
// inserted text instead of re-matching it, so it never loops. In RegexEmptyMatchEnds, "x*" matches
// empty at columns 0, 1 and 2 of "ab", which gives three replacements and "-a-b-". "\\1" inserts a
// group and "&" the whole match, and both keep the text's own case even when match case is off. A
// CR LF in the replacement splits the line.
const ReplaceRow kReplaceRows[] = {
    {"Plain", "a.b a.b\nxa.b", "a.b", "X", false, 3, "X X\nxX"},
    {"BySelfEnds", "aa aa", "aa", "aa", false, 2, "aa aa"},
    {"ByLongerContainingIt", "ab ab", "ab", "abab", false, 2, "abab abab"},
    {"RegexInsertsSubstitutedText", "set(1) set(22)", "set\\(([0-9]*)\\)", "get[\\1]", true, 2,
     "get[1] get[22]"},
    {"RegexWholeMatch", "foo bar", "[a-z]+", "<&>", true, 2, "<foo> <bar>"},
    {"RegexEmptyMatchEnds", "ab", "x*", "-", true, 3, "-a-b-"},
    {"Deleting", "a1b1c", "1", "", false, 2, "abc"},
    {"RegexGroupsKeepTheirCaseMatchCaseOn", "LED_Init();", "([A-Z]+)_Init", "\\1_Start", true, 1,
     "LED_Start();", true},
    {"RegexGroupsKeepTheirCaseMatchCaseOff", "LED_Init();", "([a-z]+)_init", "\\1_Start", true, 1,
     "LED_Start();", false},
    {"RegexWholeMatchKeepsCaseMatchCaseOff", "Foo fOO", "foo", "<&>", true, 2, "<Foo> <fOO>", false},
    {"PlainMatchCaseOffFindsEveryCase", "Ab aB ab", "ab", "x", false, 3, "x x x", false},
    {"PlainMatchCaseOnFindsOnlyThatCase", "Ab aB ab", "ab", "x", false, 1, "Ab aB x", true},
    {"ReplacementWithLineEndSplitsLines", "a,b\nc,d", ",", "\r\n", false, 2, "a\nb\nc\nd"},
    {"TabsCountAsTheirColumns", "\tx\tx", "x", "yy", false, 2, "\tyy\tyy"},
};
INSTANTIATE_TEST_SUITE_P(Rows, ReplaceAll, ::testing::ValuesIn(kReplaceRows),
                         [](const auto& info) { return std::string(info.param.name); });

// More matches than the undo log has steps: still one Undo and one Redo.
TEST_F(EngineFixture, ReplaceAllOfManyMatchesUndoesInOneStep) {
  // With 3000 lines of "a b a", there are 6000 matches. One Undo must restore everything and leave
  // Undo disabled, so the whole Replace All is a single step. One Redo brings the replaced text
  // back.
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "a b a\n";
  Load(text);
  std::string before = Text();
  m_shared.find.text = "a";
  m_shared.find.matchCase = false;
  m_shared.replacement = "A";
  EXPECT_EQ(6000, m_engine.ReplaceAll());
  std::string after = Text();
  EXPECT_EQ(std::string::npos, after.find('a'));
  m_engine.RunCommand(kCmdEditUndo);
  EXPECT_EQ(before, Text());
  EXPECT_FALSE(m_engine.IsCommandEnabled(kCmdEditUndo));
  m_engine.RunCommand(kCmdEditRedo);
  EXPECT_EQ(after, Text());
}

// Replace All with no match returns 0, posts one kEditNotFound message, and leaves the caret at
// (2, 1).
TEST_F(EngineFixture, ReplaceAllWithoutMatchReportsAndKeepsCaret) {
  Load("abc\ndef");
  Caret(2, 1);
  m_shared.find.text = "zzz";
  EXPECT_EQ(0, m_engine.ReplaceAll());
  ASSERT_EQ(1u, m_host.messageIds.size());
  EXPECT_EQ(kEditNotFound, m_host.messageIds[0]);
  EXPECT_EQ(2, CaretLine());
  EXPECT_EQ(1, CaretCol());
}

// An expression that does not compile is said to be invalid, with why and
// where (the unmatched '('), by Find Next, Replace All and Mark All alike;
// nothing is searched, changed or marked.
TEST_F(EngineFixture, AnInvalidExpressionIsToldNotSearched) {
  // "a(b" has an unmatched "(". Find reports kNotFound, Replace All returns 0, and Mark All
  // returns -1 rather than 0. Each of the three posts kEditBadExpression. The column in the
  // message is 2 for the "(" at index 1, and no bookmark is set and no text changes.
  Load("a(b\nab");
  m_shared.find.text = "a(b";
  m_shared.find.regex = true;
  m_shared.replacement = "X";
  EXPECT_EQ(EditEngine::FindOutcome::kNotFound, m_engine.FindFromDialog());
  EXPECT_EQ(0, m_engine.ReplaceAll());
  EXPECT_EQ(-1, m_engine.MarkAll());
  EXPECT_EQ(0, m_shared.nBookmarks);
  for (int line = 1; line <= 2; ++line) EXPECT_FALSE(m_text.GetLine(line)->m_nFlags & kLineBookmark) << line;
  ASSERT_EQ(3u, m_host.messageIds.size());
  for (int id : m_host.messageIds) EXPECT_EQ(kEditBadExpression, id);
  EXPECT_EQ(m_host.messages.back(),
            "The regular expression 'a(b' is no valid regular expression: a '(' without its ')' (at column 2).");
  EXPECT_EQ("a(b\nab", Text());
}

constexpr EditEngine::FindOutcome kFound = EditEngine::FindOutcome::kFound;
constexpr EditEngine::FindOutcome kPassDone = EditEngine::FindOutcome::kPassDone;

// The first Replace Next only finds the first "x". The second replaces the selected match and
// finds the next one. After the caret moves to (1, 0) and the selection is cleared, nothing is
// selected to replace, so Replace Next only finds the next "x", at index 11 of "one YY two x three
// x", and leaves the caret at its end, column 12.
TEST_F(EngineFixture, ReplaceNextFindsThenReplacesWhileSelectionHoldsMatch) {
  Load("one x two x three x");
  m_shared.find.text = "x";
  m_shared.replacement = "YY";
  EXPECT_EQ(kFound, m_engine.ReplaceNext());  // finds the first
  EXPECT_EQ("one x two x three x", Text());
  EXPECT_EQ(kFound, m_engine.ReplaceNext());  // replaces it, finds the second
  EXPECT_EQ("one YY two x three x", Text());
  Caret(1, 0);                          // the user moved away: no replace
  m_engine.ClearSelection();
  EXPECT_EQ(kFound, m_engine.ReplaceNext());
  EXPECT_EQ("one YY two x three x", Text());
  EXPECT_EQ("x", Selected());
  EXPECT_EQ(12, CaretCol());
}

// Replace pressed over and over until the pass ends, the search text
// changed in the dialog part-way: the new text gets a pass of its own that
// replaces each of its matches once, from where the caret stands.
struct NewPassRow {
  const char* name;
  int firstReplaces;  // Replace presses with the first text
  const char* want;
};

class ReplaceWithANewText : public EngineFixture, public ::testing::WithParamInterface<NewPassRow> {};

// Depending on the row, 1, 2 or 3 presses with "a" either only find the first "a" or also replace
// one or two of them. The search text then becomes "b", and presses go on until one no longer
// returns kFound, with a cap of 20 against a runaway loop. Every "b" is replaced once. Only the
// "b" pass's end is announced, and the last dialog request is to close.
TEST_P(ReplaceWithANewText, StartsANewPass) {
  Load("a b a b a b");
  m_shared.find.text = "a";
  m_shared.find.wrap = true;
  m_shared.replacement = "A";
  for (int i = 0; i < GetParam().firstReplaces; ++i) ASSERT_EQ(kFound, m_engine.ReplaceNext());
  m_shared.find.text = "b";
  m_shared.replacement = "B";
  int presses = 0;
  while (m_engine.ReplaceNext() == kFound && presses < 20) ++presses;
  EXPECT_EQ(GetParam().want, Text());
  EXPECT_EQ((std::vector<std::string>{"The search for 'b' is finished."}), m_host.messages);
  EXPECT_EQ(kCmdCloseFindDialog, m_host.dialogs.back());
}

const NewPassRow kNewPassRows[] = {
    {"AfterAFind", 1, "a B a B a B"},
    {"AfterAReplace", 2, "A B a B a B"},
    {"AfterTwoReplaces", 3, "A B A B a B"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ReplaceWithANewText, ::testing::ValuesIn(kNewPassRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Replace All ends the pass: the dialog is asked to close and no selection
// is left; without a match the dialog stays for another try.
TEST_F(EngineFixture, ReplaceAllClosesTheDialogWhenItReplaced) {
  // Find selects the first "x". Replace All then replaces both matches, asks exactly once for the
  // dialog to close, and leaves no selection. A second Replace All finds nothing, returns 0, and
  // asks for no dialog.
  Load("x y x");
  m_shared.find.text = "x";
  m_shared.replacement = "z";
  ASSERT_EQ(kFound, m_engine.FindFromDialog());
  EXPECT_EQ(2, m_engine.ReplaceAll());
  EXPECT_EQ("z y z", Text());
  EXPECT_EQ((std::vector<int>{kCmdCloseFindDialog}), m_host.dialogs);
  EXPECT_FALSE(m_engine.HasSelection());
  m_host.dialogs.clear();
  EXPECT_EQ(0, m_engine.ReplaceAll());
  EXPECT_TRUE(m_host.dialogs.empty());
}

// The first call only selects "12". The second replaces it, with "&" standing for the whole match,
// which gives "(12)".
TEST_F(EngineFixture, RegexReplaceNextInsertsSubstitutedText) {
  Load("v=12;");
  m_shared.find.text = "[0-9]+";
  m_shared.find.regex = true;
  m_shared.replacement = "(&)";
  m_engine.ReplaceNext();
  m_engine.ReplaceNext();
  EXPECT_EQ("v=(12);", Text());
}

// The Replace button takes what the Replace box holds when it is pressed,
// not what it held when the match was found.
struct FreshReplaceRow {
  const char* name;
  const char* find;
  bool regex;
  bool matchCase;
  const char* want;
};

class FreshReplacement : public EngineFixture, public ::testing::WithParamInterface<FreshReplaceRow> {};

// The match is found while the replacement box holds "stale", and the box changes before Replace.
// The row's text must show the new replacement. In the regex rows "\\1" yields "LED" in its own
// case, even when the pattern is written in lower case with match case off.
TEST_P(FreshReplacement, ReplaceTakesTheBoxAsItIsNow) {
  const FreshReplaceRow& r = GetParam();
  Load("call LED_Init(); done");
  m_shared.find.text = r.find;
  m_shared.find.regex = r.regex;
  m_shared.find.matchCase = r.matchCase;
  m_shared.replacement = "stale";
  ASSERT_EQ(kFound, m_engine.FindFromDialog());
  m_shared.replacement = r.regex ? "<\\1>" : "fresh";
  m_engine.ReplaceNext();
  EXPECT_EQ(r.want, Text());
}

const FreshReplaceRow kFreshRows[] = {
    {"PlainMatchCaseOn", "LED_Init", false, true, "call fresh(); done"},
    {"PlainMatchCaseOff", "led_init", false, false, "call fresh(); done"},
    {"RegexMatchCaseOn", "([A-Z]+)_Init", true, true, "call <LED>(); done"},
    {"RegexMatchCaseOff", "([a-z]+)_init", true, false, "call <LED>(); done"},
};
INSTANTIATE_TEST_SUITE_P(Rows, FreshReplacement, ::testing::ValuesIn(kFreshRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct PassRow {
  const char* name;
  const char* text;
  bool matchCase;
  bool wrap;
  int caretCol;  // where the pass begins
  const char* want;
};

class ReplacePass : public EngineFixture, public ::testing::WithParamInterface<PassRow> {};

// Replacing match after match ends with "search finished" and the dialog
// is asked to close, whether the pass ends at the text's end or wraps
// round to where it began.
TEST_P(ReplacePass, EndsWithSearchFinished) {
  // The replacement "yx" contains the searched "x", so a pass that re-found the "x" it had just
  // inserted would never end; the loop is capped at 10 presses. In the wrap rows the pass starts
  // at column 3, runs to the end, wraps to the start and stops where it began, so each original
  // "x" is replaced once.
  const PassRow& r = GetParam();
  Load(r.text);
  Caret(1, r.caretCol);
  m_shared.find.text = "x";
  m_shared.find.matchCase = r.matchCase;
  m_shared.find.wrap = r.wrap;
  m_shared.replacement = "yx";
  ASSERT_EQ(kFound, m_engine.FindFromDialog());
  EditEngine::FindOutcome outcome = kFound;
  int presses = 0;
  while (outcome == kFound && presses++ < 10) outcome = m_engine.ReplaceNext();
  EXPECT_EQ(kPassDone, outcome);
  EXPECT_EQ(r.want, Text());
  ASSERT_FALSE(m_host.messageIds.empty());
  EXPECT_EQ(kEditSearchDone, m_host.messageIds.back());
  ASSERT_FALSE(m_host.dialogs.empty());
  EXPECT_EQ(kCmdCloseFindDialog, m_host.dialogs.back());
}

const PassRow kPassRows[] = {
    {"NoWrapMatchCaseOn", "x a x b x", true, false, 0, "yx a yx b yx"},
    {"NoWrapMatchCaseOff", "X a x b X", false, false, 0, "yx a yx b yx"},
    {"WrapFromTheMiddleMatchCaseOn", "x a x b x", true, true, 3, "yx a yx b yx"},
    {"WrapFromTheMiddleMatchCaseOff", "X a x b X", false, true, 3, "yx a yx b yx"},
};
INSTANTIATE_TEST_SUITE_P(Rows, ReplacePass, ::testing::ValuesIn(kPassRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineFixture, MarkAllBookmarksMatchingLines) {
  Load("a key\nb\nkey key\nc");
  Caret(4, 0);
  m_shared.find.text = "key";
  EXPECT_EQ(2, m_engine.MarkAll());
  EXPECT_EQ(2, m_shared.nBookmarks);
  EXPECT_TRUE(m_text.GetLine(1)->m_nFlags & kLineBookmark);
  EXPECT_FALSE(m_text.GetLine(2)->m_nFlags & kLineBookmark);
  EXPECT_TRUE(m_text.GetLine(3)->m_nFlags & kLineBookmark);
  EXPECT_EQ(1, CaretLine());
}

struct HistoryRow {
  const char* name;
  std::vector<std::string> before;
  std::string text;
  bool allowEmpty;
  std::vector<std::string> after;
};
class History : public ::testing::TestWithParam<HistoryRow> {};
// PushHistory puts the text first and moves an existing equal entry up instead of adding a copy.
// It keeps at most ten entries, dropping the oldest, and stores an empty text only when allowEmpty
// is set.
TEST_P(History, Push) {
  std::vector<std::string> list = GetParam().before;
  PushHistory(list, GetParam().text, GetParam().allowEmpty);
  EXPECT_EQ(GetParam().after, list);
}
const HistoryRow kHistoryRows[] = {
    {"NewFirst", {"a", "b"}, "c", false, {"c", "a", "b"}},
    {"FifthMovesUp", {"1", "2", "3", "4", "5", "6"}, "5", false, {"5", "1", "2", "3", "4", "6"}},
    {"TenKept", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "x", false,
     {"x", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    {"EmptyFindNotStored", {"a"}, "", false, {"a"}},
    {"EmptyReplacementStored", {"a"}, "", true, {"", "a"}},
};
INSTANTIATE_TEST_SUITE_P(Rows, History, ::testing::ValuesIn(kHistoryRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A fresh store gives the defaults: forward and wrap on, regex off. After a save and a load, the
// changed options and both histories come back unchanged, and the find text loads as the newest
// find entry.
TEST(FindSettings, SaveAndLoadRoundTrip) {
  TempDir dir;
  SettingsStore store(dir / "settings");
  EditFindOptions opt;
  FindHistory history;
  LoadFindSettings(store, &opt, &history);
  EXPECT_TRUE(opt.forward);
  EXPECT_TRUE(opt.wrap);
  EXPECT_FALSE(opt.regex);
  opt.regex = true;
  opt.wrap = false;
  PushHistory(history.find, "older", false);
  PushHistory(history.find, "newest", false);
  PushHistory(history.replace, "with", true);
  SaveFindSettings(store, opt, history);
  EditFindOptions back;
  FindHistory backHistory;
  LoadFindSettings(store, &back, &backHistory);
  EXPECT_TRUE(back.regex);
  EXPECT_FALSE(back.wrap);
  EXPECT_EQ("newest", back.text);
  EXPECT_EQ(history.find, backHistory.find);
  EXPECT_EQ(history.replace, backHistory.replace);
}

// The empty replacement is stored under "Replace 1" as kEmptyReplaceMark rather than as an empty
// value, and loading turns it back into "" ahead of "older".
TEST(FindSettings, AnEmptyReplacementSurvivesInTheHistory) {
  TempDir dir;
  SettingsStore store(dir / "settings");
  EditFindOptions opt;
  FindHistory history;
  PushHistory(history.replace, "older", true);
  PushHistory(history.replace, "", true);
  SaveFindSettings(store, opt, history);
  EXPECT_EQ(kEmptyReplaceMark, store.GetProfileString(kFindSection, "Replace 1", ""));
  FindHistory back;
  LoadFindSettings(store, &opt, &back);
  EXPECT_EQ((std::vector<std::string>{"", "older"}), back.replace);
}

}  // namespace
}  // namespace pm2

namespace pm2 {
namespace {
TEST_F(EngineFixture, SecondWindowFindsItsLinesAfterDeletionInFirst) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
  Load(text);
  FakeEditHost otherHost;
  EditEngine other(&m_text, &m_shared, &otherHost);
  other.SetMetrics(kCellW, kCellH);
  other.SetClientSize(400, 160);
  other.GotoLine(20, 2);
  other.SetSelection({m_text.GetLine(18), 0}, {m_text.GetLine(20), 1}, false);
  m_engine.SetSelection({m_text.GetLine(5), 0}, {m_text.GetLine(25), 0}, false);
  m_engine.RunCommand(kCmdEditClear);
  for (int hint : m_host.hints) other.OnOtherViewChanged(hint);
  EXPECT_FALSE(other.HasSelection());
  EXPECT_EQ(10, m_text.GetLineCount());
  EXPECT_EQ(10, other.State().nCaretLine);  // its old number is past the end: the last line
  EXPECT_EQ(m_text.GetLineCount(), m_text.LineNumber(other.State().pCaretLine));
  EXPECT_EQ(other.State().nTopLine, m_text.LineNumber(other.State().pTopLine));
}
}  // namespace
}  // namespace pm2

namespace pm2 {
namespace {
TEST_F(EngineFixture, CaretUnderDialogWithMoreRoomBelowGoesBelowIt) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line\n";
  Load(text);
  Caret(3, 0);
  m_engine.SetDialogRect(kCellH, 4 * kCellH);  // rows 1..3 covered
  m_engine.UpdateCaret();
  EXPECT_EQ(1, m_engine.State().nTopLine);  // nothing above to scroll back to: stays
  Caret(20, 0);
  m_engine.UpdateCaret();  // the caret leaves the window: it becomes the top line
  EXPECT_EQ(20, m_engine.State().nTopLine);
  Caret(22, 0);
  m_engine.SetDialogRect(kCellH, 4 * kCellH);
  m_engine.UpdateCaret();
  EXPECT_EQ(22 - 4, m_engine.State().nTopLine);  // the caret row just below the dialog
}

TEST_F(EngineFixture, CaretUnderDialogWithMoreRoomAboveBecomesTopLine) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line\n";
  Load(text);
  m_engine.SetTopLine(10);
  Caret(17, 0);
  m_engine.SetDialogRect(6 * kCellH, 9 * kCellH);  // rows 6..8, more room above
  m_engine.UpdateCaret();
  EXPECT_EQ(17, m_engine.State().nTopLine);
}

// Each call reports whether it scrolled. The true calls show the second argument moving the top
// line (1 to 2) and the first moving the left column (0 to 1). At the top with no vertical step,
// nothing can move.
TEST_F(EngineFixture, DragHoverScrollsWhereItCan) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line\n";
  Load(text);
  EXPECT_FALSE(m_engine.OnDragScroll(-1, 0, true));  // at the top
  EXPECT_TRUE(m_engine.OnDragScroll(-1, 1, true));
  EXPECT_EQ(2, m_engine.State().nTopLine);
  EXPECT_FALSE(m_engine.OnDragScroll(0, -1, false));  // not scrolled sideways
  EXPECT_TRUE(m_engine.OnDragScroll(1, -1, true));
  EXPECT_EQ(1, m_engine.State().nLeftCol);
}
}  // namespace
}  // namespace pm2

namespace pm2 {
namespace {
// An edit in one window costs another window of the text its colouring
// state from the edited line on only, not from line 1.
struct OtherWindowRow {
  const char* name;
  int col;                // the caret on line 80
  std::vector<int> keys;  // typed there (13: Enter)
  int command;            // or a command run there (0: none)
};

class OtherWindowColouring : public EngineFixture, public ::testing::WithParamInterface<OtherWindowRow> {};

TEST_P(OtherWindowColouring, KeepsTheStatesAboveTheEdit) {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\n";
  Load(text);
  FakeEditHost otherHost;
  EditEngine other(&m_text, &m_shared, &otherHost);
  other.SetMetrics(kCellW, kCellH);
  other.SetClientSize(400, 160);
  other.InitView();
  other.CommentCarryAt(m_text.GetLine(150));
  ASSERT_GE(other.CommentStatesKnown(), 150);
  Caret(80, GetParam().col);
  for (int k : GetParam().keys) m_engine.OnChar(k);
  if (GetParam().command) m_engine.RunCommand(GetParam().command);
  for (int hint : m_host.hints) other.OnOtherViewChanged(hint);
  other.CommentCarryAt(m_text.GetLine(10));
  EXPECT_GE(other.CommentStatesKnown(), 79);
  EXPECT_LE(other.CommentStatesKnown(), 81);
}

const OtherWindowRow kOtherWindowRows[] = {
    {"Typing", 2, {'x', 'y'}, 0},
    {"Enter", 2, {13}, 0},
    {"JoinWithTheLineAbove", 0, {}, kCmdBackspace},
};
INSTANTIATE_TEST_SUITE_P(Rows, OtherWindowColouring, ::testing::ValuesIn(kOtherWindowRows),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
}  // namespace pm2
