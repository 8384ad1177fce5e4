// The walk's own account of what the user asked for, taken from the
// windows as the user met them before a step, and the outcome judged
// against it after the step (walk_outcomes.h): the texts the editors held
// against the files their saves wrote, the row clicked in the Breakpoints
// dialog against the rows and breakpoints left, the word a Watch row was
// asked for against the rows shown, the line typed into Go to Line
// against the caret, the matches of the editor's text against what Find
// Next, Replace and Replace All did with them, the caret's line against
// the marks a bookmark or breakpoint toggled (walk_text_outcomes.h);
// Kill All Breakpoints against no breakpoint left anywhere, Modify Memory
// against the bytes typed read back from the target at the address typed,
// Cut, Paste, Undo and Redo against the selection, the clipboard and the
// walk's history of the text (walk_edit_history.h), Clear All Bookmarks
// against each open text's bookmarks.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "debugger/dialogs/breakpoints_check_list.h"
#include "debugger/model/memory_format.h"
#include "debugger/session/debug_session.h"
#include "debugger/ui/debug_commands.h"
#include "debugger/windows/debug_bar_window.h"
#include "debugger/windows/memory_window.h"
#include "debugger/windows/watch_window.h"
#include "driver_abi/debug_records.h"
#include "editor/engine/edit_commands.h"
#include "editor/ide/editor_view.h"
#include "editor/ide/find_dialog.h"
#include "editor/text/edit_line.h"
#include "project/files/debug_lists.h"
#include "project/model/project_records.h"
#include "shell/frame/frame_fixture.h"
#include "shell/frame/tool_commands.h"
#include "shell/output/out_view.h"
#include "shell/output/out_win.h"
#include "shell/project_window/prj_view.h"
#include "shell/tools/find_in_files.h"
#include "shell/tools/ui/find_in_files_dialog.h"
#include "shell/project_window/prj_win.h"
#include "toolkit/controls/tree_ctrl.h"
#include "toolkit/models/list_engine.h"
#include "walk_found_in_files.h"
#include "editor/view/qt_clipboard.h"
#include "walk_edit_history.h"
#include "walk_menus.h"
#include "walk_outcomes.h"
#include "walk_text_outcomes.h"

namespace pm2::test {

class WalkJudge {
 public:
  // The first fault a judge found since the last Take ("" none).
  std::string Take() { return std::exchange(m_fault, std::string()); }

  // ---- saves ----
  // A chain of steps begins: each open editor's text as the user left it,
  // and what its file held then where the text was changed.
  void StepBegins(CMainFrame* frame) {
    m_held.clear();
    m_ran.clear();
    m_steps = 0;
    m_killAsked = false;
    m_editModelled = false;
    m_editTexts.clear();
    for (EditorDocument* doc : frame->Editors().Documents().Documents()) m_editTexts[doc] = doc->Text().GetText();
    ++m_chains;
    std::set<const EditorDocument*> typed;
    for (EditorDocument* doc : frame->Editors().Documents().Documents()) {
      // (A new text's path is its title, "Text1": it has no file yet.)
      Held h{doc, doc->Path(), doc->Title(), doc->Text().GetText(), doc->IsModified(), IsFile(doc->Path()), false, {}};
      // Typed into by the walk and not yet in its file: changed, whatever
      // the program's mark says.
      if (m_typedInto.count(doc) && h.hasFile && Read(h.path) != h.text) h.typed = true, typed.insert(doc);
      if (h.modified || h.typed) h.disk = Read(h.path);
      m_held.push_back(std::move(h));
    }
    m_typedInto = std::move(typed);
  }
  // Whether a text's path names a file: a new text's path is its title
  // ("Text1"), which names none even where a file of that name lies in the
  // folder the program started in.
  static bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && path[0] == '/' && std::filesystem::is_regular_file(path, ec);
  }
  // Whether an editor that named `before` names another file now (Save As
  // given a name): judged whether or not that file is there, since a Save
  // As that wrote nothing under the new name is the fault to find. A new
  // text's title ("Text1") names no file.
  static bool SavedAsAnother(const std::string& before, const std::string& now) {
    return now != before && !now.empty() && now[0] == '/';
  }
  // The walk's own keys changed the text of `doc` (a step "keys:"): from
  // now on it is a changed text until its file holds it.
  void TextTyped(const EditorDocument* doc) { m_typedInto.insert(doc); }
  // Each step of the chain (a step given at once joins the one before), as
  // it begins: a text still open holds what an earlier step of the chain
  // left in it, which is what a close in this step saves.
  void StepTaken(CMainFrame* frame) {
    ++m_steps;
    const std::vector<EditorDocument*> open = frame->Editors().Documents().Documents();
    for (Held& h : m_held)
      if (std::find(open.begin(), open.end(), h.doc) != open.end()) h.text = h.doc->Text().GetText();
  }
  // After the chain and its checks: a text saved is on disk as its editor
  // holds it, judged from what the user asked: Save (of the text in front)
  // or Save All given alone and answered without a message, a question
  // "Save changes to '<title>' ?" answered Yes when its text closed, a
  // text under another name (Save As); and where the program says a text
  // is saved now (changed before, not now), or a closed one's file was
  // written since.
  // The program's own files (`ownFiles`: the open project's, its
  // settings), which it writes itself too (the checks' Save All among
  // them), are left out: a text of one of them saved by its editor is the
  // program's again after its next write.
  void SavesJudged(CMainFrame* frame, const std::vector<std::string>& boxes,
                   const std::vector<std::string>& answeredWith, const std::vector<std::string>& ownFiles) {
    const std::vector<EditorDocument*> open = frame->Editors().Documents().Documents();
    std::set<std::string> own;
    for (const std::string& f : ownFiles) own.insert(SameFile(f));
    for (const Held& h : m_held) {
      if (h.hasFile && own.count(SameFile(h.path))) continue;
      EditorDocument* still = nullptr;
      for (EditorDocument* doc : open)
        if (doc == h.doc) still = doc;
      // (Saved under one of those names too.)
      if (still && own.count(SameFile(still->Path()))) continue;
      SaveSeen seen;
      seen.changedBefore = h.modified;
      // (Over a chain, its other steps may have changed the text again
      // before it closed: what it held then is not known.)
      seen.typedBefore = h.typed && m_steps == 1;
      seen.hasFile = h.hasFile;
      seen.closed = !still;
      seen.renamed = still && SavedAsAnother(h.path, still->Path());
      if (seen.renamed) m_savedAs.insert(SameFile(still->Path()));
      seen.saveAsked = SaveAsked(h.doc);
      seen.messages = !boxes.empty();
      seen.asked = SaveQuestioned(h.title, boxes, answeredWith, nullptr);
      seen.answeredYes = SaveQuestioned(h.title, boxes, answeredWith, "Yes");
      seen.saysChanged = still && still->IsModified();
      seen.fileWritten = (h.modified || h.typed) && Read(h.path) != h.disk;
      const std::string because = SavedBecause(seen);
      if (because.empty()) continue;
      if (still)
        Note(JudgeSaved(still->Path(), still->Text().GetText(), Read(still->Path()), because));
      else
        Note(JudgeSaved(h.path, h.text, Read(h.path), because));
    }
  }

  // ---- Go to Line ----
  // The line typed into Go to Line and Go To pressed: the caret of the
  // editor in front stands on it.
  void LineJudged(CMainFrame* frame, long asked) {
    EditorView* view = frame->Editors().Active();
    if (!view) return;
    Note(JudgeCaretLine(asked, view->Document().Text().GetLineCount(), view->Engine().State().nCaretLine));
  }
  // A line inside the file in front, for a road: 1 + `pick` modulo its lines.
  static long LineInside(CMainFrame* frame, unsigned pick) {
    EditorView* view = frame->Editors().Active();
    const long lines = view ? long(view->Document().Text().GetLineCount()) : 1;
    return 1 + long(pick % unsigned(std::max(1L, lines)));
  }

  // ---- a mark toggled on the caret's line ----
  // Before a command: where it toggles a mark on the caret's line (a
  // bookmark; a breakpoint outside a debug session, where the editor keeps
  // it), that line and the lines marked.
  void BeforeCommand(CMainFrame* frame, CommandId id) {
    m_command = {id, frame->QueryCommand(id).enabled ? frame->Editors().ActiveDocument() : nullptr,
                 frame->QueryCommand(id).enabled};
    m_markView = nullptr;
    EditorView* view = frame->Editors().Active();
    const bool session = frame->Debugger()->Session().SessionActive();
    // The lines that carry every bit of the mark: a bookmark, a breakpoint,
    // an enabled breakpoint.
    const uint32_t flag = id == CommandId(kCmdToggleBookmark) ? uint32_t(kLineBookmark)
                          : id == 35012 && !session       ? uint32_t(kLineBreakSet)
                          : id == 35017 && !session       ? uint32_t(kLineBreakSet | kLineBreakEnabled)
                                                          : 0u;
    // A text the walk saved under a new name is no file of the project
    // (unless the project names a file so): it has no breakpoints outside
    // a session, whatever the margin knew of the file it was.
    if (view && !session && (id == 35012 || id == 35017) && frame->QueryCommand(id).enabled &&
        m_savedAs.count(SameFile(view->Document().Path())) && !NamedByTheProject(view->Document().Path()))
      Note(std::string(id == 35012 ? "Insert/Remove" : "Enable/Disable") + " Breakpoint is offered for '" +
           view->Document().Path() + "', saved under a name no file of the project has");
    // Kill All: whether a session ran then, and its target stood still.
    m_killIn = {session, session && !frame->Debugger()->Session().TargetExecuting()};
    // Disable All outside a session: the breakpoints each editor's margin
    // shows.
    m_disabling.reset();
    if (id == 35015 && !session && frame->QueryCommand(id).enabled) {
      m_project = frame;
      m_disabling = MarginBreakpoints(frame);
    }
    m_removed = -1;
    // Remove Item: the rows as the user sees them, and the one selected.
    if (id == cmd::kRemoveItem && frame->QueryCommand(id).enabled) {
      m_project = frame;
      m_removed = ProjectRows(frame, &m_rowsBefore);
    }
    // Cut Whole Line: the text and the caret's line, where the line is
    // shown, nothing is selected and the text may change.
    m_cutView = nullptr;
    if (view && id == 35086 && frame->QueryCommand(id).enabled && !view->Engine().HasSelection() &&
        !view->Document().Text().IsReadOnly()) {
      const EditState& st = view->Engine().State();
      if (st.nCaretLine >= st.nTopLine && st.nCaretLine < st.nTopLine + std::max(view->Engine().Rows(), 1)) {
        m_cutView = view;
        m_cutLine = st.nCaretLine;
        m_cutText = view->Document().Text().GetText();
        m_cutLines = long(view->Document().Text().GetLineCount());
      }
    }
    // Cut, Paste, Undo and Redo: what the walk expects of them
    // (walk_edit_history.h).
    m_edit.reset();
    if (view && frame->QueryCommand(id).enabled && !view->Document().Text().IsReadOnly()) EditAsked(*view, id);
    // Clear All Bookmarks: each open text's bookmarks; Next Bookmark right
    // after it (in its chain or the next), in the text it cleared: the caret.
    m_bookmarks.reset();
    if (view && id == kCmdClearBookmarks && frame->QueryCommand(id).enabled) {
      m_project = frame;
      m_bookmarks = Bookmarks(frame);
      m_clearedIn = view;
    }
    m_nextFrom.reset();
    if (view && id == kCmdNextBookmark && view == m_clearedIn && m_clearedChain + 1 >= m_chains)
      m_nextFrom = {view->Engine().State().nCaretLine, view->Engine().State().nCaretCol};
    // Indent or Unindent Selected Text: the text and the lines selected.
    m_shiftView = nullptr;
    if (view && (id == 35070 || id == 35071) && frame->QueryCommand(id).enabled) ShiftAsked(*view, id == 35071);
    if (!view || !flag || !frame->QueryCommand(id).enabled) return;
    m_markView = view;
    m_markFlag = flag;
    m_markLine = view->Engine().State().nCaretLine;
    m_marksBefore = Marked(*view, flag);
    m_breakpointsBefore = Marked(*view, kLineBreakSet);
  }
  // After it: the mark turned over on that line alone (`refused`: the
  // program said why it could not); an enabled state turned over leaves
  // every breakpoint where it was; Remove Item confirmed (`confirmed`: a
  // question of the step answered OK) took the row selected and no other,
  // and not confirmed took none.
  void AfterCommand(bool ran, bool refused, bool confirmed) {
    if (ran && m_command.enabled) m_ran.push_back(m_command);
    if (ran && m_command.enabled && m_command.id == 35016 && !refused) m_killAsked = true;
    if (const auto before = std::exchange(m_disabling, std::nullopt); before && ran && m_project)
      Note(JudgeAllDisabled(*before, MarginBreakpoints(m_project)));
    if (const int row = std::exchange(m_removed, -1); row >= 0 && ran && m_project) {
      std::vector<std::string> after;
      ProjectRows(m_project, &after);
      Note(JudgeRemoved(m_rowsBefore, row, after, confirmed));
    }
    if (const QPointer<EditorView> cut = std::exchange(m_cutView, nullptr); cut && ran) {
      const std::string after = cut->Document().Text().GetText();
      Note(JudgeLineCut(m_cutText, m_cutLine, m_cutLines, after));
      if (after != m_cutText) m_history.Changed(&cut->Document(), {m_cutText, after}), m_editModelled = true;
    }
    if (const auto edit = std::exchange(m_edit, std::nullopt); edit && edit->view && ran && !refused) EditJudged(*edit);
    if (const auto before = std::exchange(m_bookmarks, std::nullopt); before && ran && m_clearedIn) {
      Note(JudgeBookmarksCleared(m_clearedIn->Document().Path(), *before, Bookmarks(m_project)));
      m_clearedChain = m_chains;
    }
    if (const auto from = std::exchange(m_nextFrom, std::nullopt); from && ran && m_clearedIn) {
      const EditState& st = m_clearedIn->Engine().State();
      if (std::pair(st.nCaretLine, st.nCaretCol) != *from)
        Note("Next Bookmark right after Clear All Bookmarks moved the caret from line " + std::to_string(from->first) +
             " to line " + std::to_string(st.nCaretLine));
    }
    if (m_shiftView && ran)
      Note(JudgeShifted(m_shiftIndent, m_shiftLines.first, m_shiftLines.second, m_shiftText,
                        m_shiftView->Document().Text().GetText(), refused));
    m_shiftView = nullptr;
    if (!m_markView || !ran) return void(m_markView = nullptr);
    const bool enable = m_markFlag == (kLineBreakSet | kLineBreakEnabled);
    Note(JudgeLineToggled(m_markFlag == kLineBookmark ? "a bookmark"
                          : enable                    ? "a breakpoint's enabled state"
                                                      : "a breakpoint",
                          m_markLine, m_marksBefore, Marked(*m_markView, m_markFlag), refused));
    if (enable && Marked(*m_markView, kLineBreakSet) != m_breakpointsBefore)
      Note("Enable/Disable Breakpoint on line " + std::to_string(m_markLine) +
           " changed which lines have a breakpoint");
    m_markView = nullptr;
  }

  // ---- Cut, Paste, Undo and Redo ----
  // At a chain's end: a text changed by anything but one command the walk
  // modelled, or closed, has no history the walk knows of.
  void EditsEnded(CMainFrame* frame) {
    const std::vector<EditorDocument*> open = frame->Editors().Documents().Documents();
    for (const void* text : m_history.Texts()) {
      const auto doc = std::find_if(open.begin(), open.end(), [text](EditorDocument* d) { return d == text; });
      const auto was = m_editTexts.find(text);
      if (doc == open.end() || was == m_editTexts.end() ||
          ((*doc)->Text().GetText() != was->second && !(m_steps == 1 && m_editModelled)))
        m_history.Forget(text);
    }
  }

  // ---- Kill All Breakpoints ----
  // After the step and its checks, where the step was Kill All alone: no
  // breakpoint is left, whatever the program says it did. Outside a
  // session none is stored for `target` or marked in a margin; in one
  // standing still the driver keeps none.
  void AllKilledJudged(CMainFrame* frame, const TargetRec* target) {
    if (!std::exchange(m_killAsked, false) || m_steps != 1 || m_ran.size() != 1) return;
    DebugSession& s = frame->Debugger()->Session();
    // (Given while the target ran, or across a session's start or end: not
    // judged.)
    if (s.SessionActive() != m_killIn.first || (m_killIn.first && !m_killIn.second)) return;
    std::vector<std::string> left;
    if (s.SessionActive()) {
      DebugInterface* r = s.Record();
      if (s.TargetExecuting() || s.DriverBusy() || !r || !r->DbgBreakpointList) return;
      auto* bp = reinterpret_cast<DbgBreakpointRecord*>(r->DbgBreakpointList(kDbgBpListHead, 0, 0, nullptr));
      for (int n = 0; bp && n < 1000; bp = bp->next, ++n)
        left.push_back("the driver's at " + std::string(bp->expression ? bp->expression : "an address"));
    } else {
      for (const BreakpointRec* b = target ? target->breakpoints : nullptr; b; b = b->next)
        if (!(b->flags & kBreakFlag4)) left.push_back("one stored at '" + b->text1.str() + "'");
      for (EditorDocument* doc : frame->Editors().Documents().Documents())
        if (EditorView* view = frame->Editors().ViewOf(doc))
          for (long line : Marked(*view, kLineBreakSet))
            left.push_back("a mark on line " + std::to_string(line) + " of '" + doc->Path() + "'");
    }
    if (WalkTracing()) std::fprintf(stderr, "walk: Kill All Breakpoints judged, %zu left\n", left.size());
    Note(JudgeAllKilled(left));
  }

  // ---- Modify Memory ----
  // The address the walk typed into Memory #n's address bar.
  void MemoryAddressTyped(int n, const std::string& text) { m_memoryTyped[n] = text; }
  // Modify Memory at the first value of the page shown (the address typed
  // there), given `typed`, where the target stands and the page shows
  // bytes: the bytes typed read back there from the target.
  void MemoryModifiedJudged(CMainFrame* frame, const std::string& typed) {
    DebugSession& s = frame->Debugger()->Session();
    DebugInterface* r = s.Record();
    MemoryWindow* memory = frame->Debugger()->Windows().Memory();
    if (!s.SessionActive() || s.TargetExecuting() || s.DriverBusy() || !r || !r->DbgEvalExpression ||
        !r->DbgReadMemory || !memory)
      return;
    for (const auto& [n, expression] : m_memoryTyped) {
      MemoryPage* page = memory->Page(n - 1);
      const int format = page ? page->Look().format : -1;
      const std::vector<uint8_t> bytes = TypedBytes(typed);
      uint64_t address = 0;
      if (!page || !page->isVisible() || (format != kMemUChar && format != kMemSChar) || bytes.empty() ||
          r->DbgEvalExpression(1, expression.c_str(), &address) != 0)
        continue;
      // (A driver that does not answer the read at once, a gdb slower than
      // the read waits, tells nothing: the walk does not wait for it.)
      std::vector<uint8_t> back(bytes.size());
      if (r->DbgReadMemory(address, uint32_t(back.size()), back.data()) != 0) continue;
      Note(JudgeMemoryModified(expression, typed, bytes, back));
    }
  }

  // ---- Find Next, Replace and Replace All ----
  // The search as the dialog shows it when its button is pressed.
  static FindAsked AskedOf(EditFindDialog& d) {
    FindAsked a;
    a.pattern = d.FindCombo()->currentText().toStdString();
    if (d.ReplaceCombo()) a.with = d.ReplaceCombo()->currentText().toStdString();
    a.matchCase = d.MatchCaseBox()->isChecked();
    a.regex = d.RegexBox()->isChecked();
    a.wrap = d.WrapBox()->isChecked();
    return a;
  }
  static TextAt At(EditView& view, EditPos p) {
    return {p.pLine ? long(view.Text().LineNumber(p.pLine)) : 1L, long(p.nIndex)};
  }
  // Find Next pressed in `d` over `view`: the next match selected; the
  // match it found (for a Replace after it) in *found. `passBegins`: the
  // first search in the dialog opened again, which ends no pass.
  bool FindNextJudged(EditFindDialog& d, EditView& view, std::optional<TextAt>* found, bool passBegins = false) {
    found->reset();
    const FindAsked a = AskedOf(d);
    const std::string text = view.Text().GetText();
    EditPos s, e;
    bool column = false;
    const bool had = view.Engine().HasSelection() && view.Engine().GetSelection(&s, &e, &column);
    const TextAt from = had ? At(view, e) : At(view, view.Engine().CaretPos());
    // Searched upwards or from a column block: not the model's search.
    // (The replace dialog always searches down, whatever its hidden
    // direction says.)
    const bool judged = !column && (d.IsReplace() || !(d.UpButton() && d.UpButton()->isChecked()));
    const QPointer<EditFindDialog> alive(&d);
    PressButton(d, "Find Next");
    const bool selected = view.Engine().HasSelection() && view.Engine().GetSelection(&s, &e, &column);
    if (judged) Note(JudgeFindNext(text, a, from, selected, At(view, s), At(view, e), passBegins));
    if (selected && !column) *found = At(view, s);
    return !alive.isNull();
  }
  // Replace or Replace All pressed: exactly the matches asked for replaced;
  // the replacement undone again (Ctrl+Z in the editor), and the text then
  // as it was. False when the dialog closed.
  bool ReplaceJudged(EditFindDialog& d, EditView& view, bool all, std::optional<TextAt> selected) {
    const FindAsked a = AskedOf(d);
    const std::string before = view.Text().GetText();
    const bool readOnly = view.Text().IsReadOnly();
    const QPointer<EditFindDialog> alive(&d);
    if (!PressButton(d, all ? "Replace All" : "Replace")) return !alive.isNull();
    const std::string after = view.Text().GetText();
    if (all)
      Note(JudgeReplaceAll(before, a, readOnly, after));
    else if (selected)
      Note(JudgeReplaceOne(before, a, *selected, readOnly, after));
    else if (after != before && FindJudgeable(a))
      Note(Asked("Replace", a) + " with no match selected changed the text: " + LineDifference(before, after));
    if (after != before) {
      view.setFocus();
      QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
      if (const std::string back = view.Text().GetText(); back != before)
        Note(std::string(all ? "Replace All" : "Replace") + " undone left the text other than it was: " +
             LineDifference(before, back));
    }
    return !alive.isNull();
  }

  // ---- Find in Files ----
  // Its dialog at OK: the texts and boxes as the user left them.
  void FindInFilesAsked(QDialog& d, CMainFrame* frame) {
    auto* f = dynamic_cast<FindInFilesDialog*>(&d);
    if (!f || !frame->Output()) return;
    FilesAsked a;
    a.text = f->FindCombo()->currentText().toStdString();
    a.types = f->TypesCombo()->currentText().toStdString();
    a.folder = f->FolderCombo()->currentText().toStdString();
    std::replace(a.folder.begin(), a.folder.end(), '\\', '/');
    if (!a.folder.empty() && a.folder.back() != '/') a.folder += '/';
    a.patternOrWord = f->RegexBox()->isChecked() || f->WholeWordBox()->isChecked();
    a.matchCase = f->MatchCaseBox()->isChecked();
    // The fourth box, the subfolders'.
    for (QCheckBox* box : f->findChildren<QCheckBox*>())
      if (box != f->RegexBox() && box != f->WholeWordBox() && box != f->MatchCaseBox()) a.subfolders = box->isChecked();
    m_filesAsked = a;
    m_findPageAtOk = frame->Output()->FindPane()->Model().Lines();
  }
  // After the step: the search's end awaited (unless the walk holds it),
  // and the page's lines judged against the walk's reading of the folder.
  void FoundInFilesJudged(CMainFrame* frame, bool searchHeld) {
    if (!m_filesAsked || !frame->Tools() || !frame->Output()) return;
    const FilesAsked a = *std::exchange(m_filesAsked, std::nullopt);
    FindInFiles& finder = frame->Tools()->Finder();
    if (!searchHeld) (void)QTest::qWaitFor([&finder] { return !finder.Running(); }, 600000);
    const std::vector<std::string>& shown = frame->Output()->FindPane()->Model().Lines();
    std::vector<std::string> expected;
    if (WalkTracing())
      std::fprintf(stderr, "walk: Find in Files for '%s' in '%s' (%s): %zu lines shown, the last '%s'\n", a.text.c_str(),
                   a.folder.c_str(), a.types.c_str(), shown.size(), shown.empty() ? "" : shown.back().c_str());
    if (finder.Running() || shown == m_findPageAtOk || shown.empty() ||
        shown.front() != "Searching for '" + a.text + "'..." || !FilesExpected(a, &expected))
      return;
    Note(JudgeFoundInFiles(a, expected, shown));
  }

  // ---- Watch rows added from the editor's menu ----
  void BeforeWatchItem(const std::string& item) {
    m_watchPage = WatchItemAsked(item, &m_watchWord);
    if (m_watchPage) Rows(m_watchBefore);
  }
  // A radix chosen from a watch window's menu while the target stands
  // (running, its values change of themselves): every row's value then.
  void BeforeRadixItem(std::string item, DebugSession& session) {
    item.erase(std::remove(item.begin(), item.end(), '&'), item.end());
    m_radix = session.TargetExecuting() ? 0 : item == "Hexadecimal Display" ? 16 : item == "Decimal Display" ? 10 : 0;
    m_radixValues = m_radix ? WatchValues() : std::map<const WatchItem*, std::string>{};
  }
  void AfterRadixItem(DebugSession& session) {
    const int radix = std::exchange(m_radix, 0);
    if (!radix || session.TargetExecuting()) return;
    for (const auto& [row, value] : WatchValues())
      if (const auto was = m_radixValues.find(row); was != m_radixValues.end())
        Note(JudgeRadixShown(row->name, radix, was->second, value));
  }
  // The values of every watch window's rows (Watch pages and Locals), by row.
  static std::map<const WatchItem*, std::string> WatchValues() {
    std::map<const WatchItem*, std::string> out;
    std::vector<const WatchItem*> todo;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* watch = dynamic_cast<WatchWindow*>(w))
        for (const auto& row : watch->Model().Rows()) todo.push_back(row.get());
    while (!todo.empty()) {
      const WatchItem* row = todo.back();
      todo.pop_back();
      out[row] = row->value;
      for (const auto& child : row->children) todo.push_back(child.get());
    }
    return out;
  }
  // In a session the row is added at once, running or not.
  void AfterWatchItem(DebugSession& session) {
    const int page = std::exchange(m_watchPage, 0);
    if (!page || !session.SessionActive()) return;
    std::vector<std::string> after[2];
    if (!Rows(after)) return;
    Note(JudgeWatchAdded(m_watchWord, page, m_watchBefore, after));
  }

  // ---- a row chosen before a window's buttons ----
  // Before a window's own button: a row of its breakpoint list clicked (the
  // last, so that a neighbour's removal shows), as a user selects it first;
  // the rows noted where the button acts on the row.
  void BeforeButton(QAbstractButton& b, DebugSession& session) {
    m_list = nullptr;
    RowChosen(*b.window());
    BpCheckList* list = BreakpointList(*b.window());
    if (!list || !list->isVisible() || list->Count() == 0) return;
    const int row = list->Count() - 1;
    if (list->Selected() != row) {
      const QRect line = list->LineRect(row);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->BoxRect(row).right() + 20, line.center().y()));
    }
    if (Plain(b) != "Kill Selected" || list->Selected() != row) return;
    m_list = list;
    m_row = row;
    m_rows.clear();
    for (int i = 0; i < list->Count(); ++i)
      m_rows.push_back({list->At(i).text, reinterpret_cast<uintptr_t>(list->At(i).data)});
    m_session = &session;
  }
  // The breakpoint list of a window, or null. Known by its class itself:
  // it declares no meta-object of its own, so Qt's findChild takes the
  // first scroll area of any kind (a text field, another list) for it.
  static BpCheckList* BreakpointList(QWidget& window) {
    for (QWidget* w : window.findChildren<QWidget*>())
      if (auto* list = dynamic_cast<BpCheckList*>(w)) return list;
    return nullptr;
  }
  // Each other list, tree or table of the window with rows and none
  // selected: its last row clicked (the first column), as a user chooses
  // the row a button is to act on.
  static void RowChosen(QWidget& window) {
    std::vector<QPointer<QAbstractItemView>> views;
    for (QAbstractItemView* v : window.findChildren<QAbstractItemView*>()) views.push_back(v);
    for (const QPointer<QAbstractItemView>& v : views) {
      if (!v || v->window() != &window || !v->isVisible() || !v->isEnabled() || !v->model() ||
          qobject_cast<QHeaderView*>(v) || v->selectionMode() == QAbstractItemView::NoSelection ||
          (v->selectionModel() && v->selectionModel()->hasSelection()))
        continue;
      const int rows = v->model()->rowCount(v->rootIndex());
      if (rows == 0) continue;
      const QModelIndex last = v->model()->index(rows - 1, 0, v->rootIndex());
      v->scrollTo(last);
      const QRect r = v->visualRect(last);
      if (r.isValid()) QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }
    // And the lists and trees of the program's own toolkit (the symbols,
    // the memory map, the analyser's ranges, the coverage tree, the
    // device tree): a click on the last row's label.
    std::vector<QPointer<QWidget>> own;
    for (QWidget* w : window.findChildren<QWidget*>())
      if (dynamic_cast<SECListBaseC*>(w)) own.push_back(w);
    for (const QPointer<QWidget>& w : own) {
      auto* list = w ? dynamic_cast<SECListBaseC*>(w.data()) : nullptr;
      if (!list || w->window() != &window || !w->isVisible() || !w->isEnabled() || list->GetItemCount() == 0 ||
          list->GetSelectedCount() > 0)
        continue;
      const int last = list->GetItemCount() - 1;
      list->EnsureVisible(last);
      QApplication::processEvents();
      Rect r;
      if (!list->GetItemRect(last, &r, 2 /* the label */) || r.right <= r.left) continue;
      QTest::mouseClick(w, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
  }
  void AfterButton() {
    if (!m_list) return;
    std::vector<std::string> shown;
    for (int i = 0; i < m_list->Count(); ++i) shown.push_back(m_list->At(i).text);
    std::vector<uintptr_t> kept;
    DebugInterface* r = m_session->Record();
    if (r && r->DbgBreakpointList) {
      auto* bp = reinterpret_cast<DbgBreakpointRecord*>(r->DbgBreakpointList(kDbgBpListHead, 0, 0, nullptr));
      for (int n = 0; bp && n < 1000; bp = bp->next, ++n) kept.push_back(reinterpret_cast<uintptr_t>(bp));
    }
    Note(JudgeKillSelected(m_rows, m_row, shown, kept));
    m_list = nullptr;
  }

  // The project window's rows, each its path of texts from the target
  // ('/'-joined), in order: the index of the row with the caret (-1 none).
  static int ProjectRows(CMainFrame* frame, std::vector<std::string>* rows) {
    rows->clear();
    if (!frame->ProjectBar()) return -1;
    SECTreeCtrl* tree = frame->ProjectBar()->View()->Tree();
    int caret = -1;
    for (HTREEITEM i = tree->GetRootItem(); i; i = tree->GetNextItemInOrder(i)) {
      std::string path = SECTreeCtrl::DisplayLabel(tree->GetItemText(i));
      for (HTREEITEM up = tree->GetParentItem(i); up; up = tree->GetParentItem(up))
        path = SECTreeCtrl::DisplayLabel(tree->GetItemText(up)) + "/" + path;
      if (i == tree->GetCaretItem()) caret = int(rows->size());
      rows->push_back(path);
    }
    return caret;
  }
 private:
  struct Held {
    EditorDocument* doc;
    std::string path, title, text;
    bool modified;
    bool hasFile;      // its path names a file
    bool typed;        // changed by the walk's keys since its file held it
    std::string disk;  // the file as it was, where the text was changed
  };
  // A command the chain ran enabled, with the text in front when it ran.
  struct Ran {
    CommandId id = 0;
    EditorDocument* front = nullptr;
    bool enabled = false;
  };
  // Whether the chain, a step alone, was the user's Save of that text or
  // Save All.
  bool SaveAsked(const EditorDocument* doc) const {
    if (m_steps != 1 || m_ran.size() != 1) return false;
    return m_ran.front().id == cmd::kSaveAll || (m_ran.front().id == cmd::kFileSave && m_ran.front().front == doc);
  }
  // Whether the question to save the text of that title came up (answered
  // with `answer`, where one is named).
  static bool SaveQuestioned(const std::string& title, const std::vector<std::string>& boxes,
                             const std::vector<std::string>& answeredWith, const char* answer) {
    const std::string question = "Save changes to '" + title + "' ?";
    for (size_t i = 0; i < boxes.size() && i < answeredWith.size(); ++i)
      if (boxes[i] == question && (!answer || answeredWith[i] == answer)) return true;
    return false;
  }
  // The lines a block shift acts on, as the selection shows them: from the
  // selection's first line to its last, the last left out where the
  // selection ends at its start. A column block is not shifted (the
  // program says so).
  void ShiftAsked(EditorView& view, bool indent) {
    EditPos s, e;
    bool column = false;
    if (!view.Engine().HasSelection() || !view.Engine().GetSelection(&s, &e, &column) || column || !s.pLine ||
        !e.pLine)
      return;
    const long first = long(view.Text().LineNumber(s.pLine)), end = long(view.Text().LineNumber(e.pLine));
    m_shiftLines = {first, e.nIndex == 0 && end > first ? end - 1 : end};
    m_shiftIndent = indent;
    m_shiftText = view.Document().Text().GetText();
    m_shiftView = &view;
  }
  // What the walk expects of Cut, Paste, Undo or Redo given in `view`:
  // Cut with a line selection, Paste of what the walk's last Cut put on
  // the clipboard (still there) at the caret or over a line selection,
  // Undo and Redo where the text's history knows the change.
  struct EditAsk {
    QPointer<EditorView> view;
    CommandId id = 0;
    std::string before;           // the text then
    size_t from = 0, to = 0;      // the bytes selected, or the caret (Paste)
    std::string expected;         // Undo, Redo: the text to come back
  };
  void EditAsked(EditorView& view, CommandId id) {
    if (id != cmd::kEditCut && id != cmd::kEditPaste && id != cmd::kEditUndo && id != cmd::kEditRedo) return;
    EditAsk a;
    a.view = &view, a.id = id, a.before = view.Document().Text().GetText();
    const void* text = &view.Document();
    if (id == cmd::kEditUndo || id == cmd::kEditRedo) {
      const auto expected =
          id == cmd::kEditUndo ? m_history.UndoExpected(text, a.before) : m_history.RedoExpected(text, a.before);
      if (expected) a.expected = *expected, m_edit = std::move(a);
      return;
    }
    EditPos s, e;
    bool column = false;
    const bool selected = view.Engine().GetSelection(&s, &e, &column);
    const std::optional<size_t> from = ByteOf(view, s), to = ByteOf(view, e);
    if (column || !from || !to || *to < *from) return;
    // (A text of one line has no line end of its own to give a pasted line.)
    if (id == cmd::kEditCut ? !selected || *from == *to
                            : !m_clip || QtEditClipboard().GetText() != m_clip ||
                                  (m_clip->find('\n') != std::string::npos && LineEndOf(a.before).empty()))
      return;
    a.from = *from, a.to = *to;
    m_edit = std::move(a);
  }
  void EditJudged(const EditAsk& a) {
    const std::string after = a.view->Document().Text().GetText();
    const void* text = &a.view->Document();
    m_editModelled = true;
    if (a.id == cmd::kEditUndo || a.id == cmd::kEditRedo) {
      Note(JudgeTakenBack(a.id == cmd::kEditUndo ? "Undo" : "Redo", a.expected, after));
      return a.id == cmd::kEditUndo ? m_history.Undone(text) : m_history.Redone(text);
    }
    if (a.id == cmd::kEditCut) {
      Note(JudgeCut(a.before, a.from, a.to, after, QtEditClipboard().GetText().value_or("<nothing>")));
      m_clip = WithLineEnds(a.before.substr(a.from, a.to - a.from), "\r\n");
    } else {
      Note(JudgePasted(a.before, a.from, a.to, *m_clip, after));
    }
    m_history.Changed(text, {a.before, after});
  }
  // The byte of the text a place stands at; none beyond its line's end.
  static std::optional<size_t> ByteOf(EditorView& view, EditPos at) {
    size_t n = 0;
    for (const CEditLine* p = view.Document().Text().FirstLine(); p; p = p->m_pNext) {
      if (p == at.pLine)
        return at.nIndex >= 0 && at.nIndex <= view.Document().Text().ContentLength(p) ? n + size_t(at.nIndex)
                                                                                     : std::optional<size_t>();
      n += p->m_text.size();
    }
    return std::nullopt;
  }
  // Each open editor's bookmarked lines, by its file.
  static std::map<std::string, std::vector<long>> Bookmarks(CMainFrame* frame) {
    std::map<std::string, std::vector<long>> out;
    for (EditorDocument* doc : frame->Editors().Documents().Documents())
      if (EditorView* view = frame->Editors().ViewOf(doc)) out[doc->Path()] = Marked(*view, kLineBookmark);
    return out;
  }
  // Each open editor's breakpoints as its margin shows them, by its file.
  static std::map<std::string, LineMarks> MarginBreakpoints(CMainFrame* frame) {
    std::map<std::string, LineMarks> out;
    for (EditorDocument* doc : frame->Editors().Documents().Documents())
      if (EditorView* view = frame->Editors().ViewOf(doc))
        out[doc->Path()] = {Marked(*view, kLineBreakSet), Marked(*view, kLineBreakSet | kLineBreakEnabled)};
    return out;
  }
  // Whether a file of the open project has that file's name.
  static bool NamedByTheProject(const std::string& path) {
    return FindSourceFileByName(std::filesystem::path(path).filename().string().c_str()) != nullptr;
  }
  void Note(const std::string& why) {
    if (m_fault.empty()) m_fault = why;
  }
  static std::string SameFile(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::string Plain(const QAbstractButton& b) {
    QString t = b.text();
    t.remove('&');
    return t.trimmed().toStdString();
  }
  // The lines (1-based) that carry every bit of the flag.
  static std::vector<long> Marked(EditorView& view, uint32_t flag) {
    std::vector<long> out;
    long n = 1;
    for (const CEditLine* p = view.Document().Text().FirstLine(); p; p = p->m_pNext, ++n)
      if ((p->m_nFlags & flag) == flag) out.push_back(n);
    return out;
  }
  // Presses the dialog's enabled button of that text; false where it has
  // none.
  static bool PressButton(QDialog& d, const std::string& text) {
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
      if (Plain(*b) == text && b->isVisible() && b->isEnabled()) {
        b->click();
        return true;
      }
    return false;
  }
  // The rows of the two watch pages as the windows show them; false where
  // no watch window is there.
  bool Rows(std::vector<std::string> out[2]) {
    DebugBarWindow* bar = nullptr;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* b = dynamic_cast<DebugBarWindow*>(w)) bar = b;
    if (!bar) return false;
    for (int list = 0; list < 2; ++list) out[list] = bar->Watch(list + 1)->Model().Expressions();
    return true;
  }

  std::string m_fault;
  std::vector<Held> m_held;
  std::set<std::string> m_savedAs;  // the files the walk's Save As named
  std::set<const EditorDocument*> m_typedInto;  // the texts the walk's keys changed, not yet in their files
  std::vector<Ran> m_ran;
  Ran m_command;
  int m_steps = 0;
  std::map<int, std::string> m_memoryTyped;  // the address typed into each memory page, by its number
  bool m_killAsked = false;  // Kill All Breakpoints ran enabled in the step, unrefused
  std::pair<bool, bool> m_killIn;  // a session ran when it was given, and its target stood still
  std::string m_watchWord;
  int m_watchPage = 0;
  std::vector<std::string> m_watchBefore[2];
  QPointer<BpCheckList> m_list;
  int m_row = -1;
  std::vector<ListRow> m_rows;
  DebugSession* m_session = nullptr;
  QPointer<EditorView> m_markView;
  uint32_t m_markFlag = 0;
  long m_markLine = 0;
  std::vector<long> m_marksBefore, m_breakpointsBefore;
  int m_radix = 0;                                              // the radix a menu item chose (0 none)
  std::map<const WatchItem*, std::string> m_radixValues;        // the watch rows' values then
  QPointer<EditorView> m_cutView;           // where Cut Whole Line was given (null none)
  long m_cutLine = 0, m_cutLines = 0;       // the caret's line then, and the lines the editor showed
  std::string m_cutText;                    // the text then
  std::optional<EditAsk> m_edit;            // Cut, Paste, Undo or Redo given, as the walk expects it
  EditHistory m_history;                    // the changes the walk modelled, by text
  std::optional<std::string> m_clip;        // what the walk's last Cut put on the clipboard
  bool m_editModelled = false;              // the chain's command was one the walk modelled
  std::map<const void*, std::string> m_editTexts;  // the open texts as the chain began
  long m_chains = 0;                        // the chains begun
  std::optional<std::map<std::string, std::vector<long>>> m_bookmarks;  // as Clear All Bookmarks was given
  QPointer<EditorView> m_clearedIn;         // where it was given
  long m_clearedChain = -2;                 // the chain it ran in
  std::optional<std::pair<int, int>> m_nextFrom;  // the caret as Next Bookmark was given right after it
  QPointer<EditorView> m_shiftView;         // where Indent or Unindent was given (null none)
  bool m_shiftIndent = false;
  std::pair<long, long> m_shiftLines;       // the lines it acts on
  std::string m_shiftText;                  // the text before it
  QPointer<CMainFrame> m_project;        // the frame whose project window Remove Item acts in
  int m_removed = -1;                    // the row Remove Item was given with (-1 none)
  std::vector<std::string> m_rowsBefore;  // the project window's rows then
  std::optional<std::map<std::string, LineMarks>> m_disabling;  // the margins' breakpoints as Disable All was given
  std::optional<FilesAsked> m_filesAsked;       // Find in Files as its dialog's OK gave it
  std::vector<std::string> m_findPageAtOk;      // the Find in Files page's lines then
};

}  // namespace pm2::test
