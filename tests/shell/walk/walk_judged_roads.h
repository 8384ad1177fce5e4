// The roads the sweep walks to judge what a command did against what the
// walk asked of it: a header changed and the project built again, a group
// renamed in Components, a message of the build page followed, Remove Item
// on the row selected, Save As then a breakpoint, a changed text closed, a
// tool added to the Tools menu, an external flash tool configured, a line
// cut and undone and the bookmarks cleared, a text typed into each setup
// dialog.
#pragma once

#include <cctype>

#include "command_walk.h"
#include "editor/ide/page_setup_dialog.h"
#include "editor/options/file_type_settings.h"
#include "editor/wizard_ui/editor_config_sheet.h"
#include "editor/wizard_ui/editor_options_page.h"
#include "options/pages/flash_page.h"
#include "platform/settings_store.h"
#include "project/dialogs/file_type_dialog.h"
#include "shell/frame/project_commands_ext.h"
#include "shell/tools/ui/lint_options_dialog.h"
#include "shell/tools/ui/svcs_template_dialog.h"
#include "shell/tools/ui/tools_menu_dialog.h"
#include "shell/tools/user_tools.h"

namespace pm2::test {

// Outside a debug session, where the project's C files include a header of its folder that not all of them include
// (walk_header_build.h): the project built to its end, the header
// changed and saved, the project built again, and what compiled judged;
// the editor that was in front brought back.
inline bool CommandWalk::HeaderChangedThenBuilt() {
  const ProjectRec* p = m_app->Project();
  if (FrameHeld() || !m_frame->isVisible() || !p || p->folder.str() != m_answers.folder() ||
      m_frame->Debugger()->Session().SessionActive() || Held() || !m_frame->QueryCommand(cmd::kBuildTarget).enabled)
    return true;
  const std::string header = HeaderToChange(*p, ProjectIncludes(*p, SameFileIgnoringCase), m_seed);
  if (header.empty()) return true;
  if (!SweepRun(std::to_string(cmd::kBuildTarget))) return false;
  // A build that failed (a control the sweep typed that the compiler
  // refuses) leaves its files to compile again whatever the header.
  const std::vector<std::string> built = LastBuildLines(m_frame->Output()->BuildPane()->Model().Lines());
  if (built.empty() || built.back().find(" 0 Error(s)") == std::string::npos) return true;
  const std::string front = m_frame->Editors().Active() ? FileName(m_frame->Editors().ActivePath()) : std::string();
  if (!SweepRun("open:" + header) || !ChangeTheTextInFront() || !SweepRun(std::to_string(cmd::kFileSave)) ||
      !SweepRun(std::to_string(cmd::kBuildTarget)) || !SweepRun("compiled:" + header))
    return false;
  return front.empty() || !Showing(m_answers.folder() + front) || SweepRun("front:" + front);
}

// Components opened, the group on row `pick` (modulo the rows) renamed
// on its row as a user types a name there, and a new group's name typed
// into the empty last row, then OK: judged against the rows the page
// listed and the names typed.
inline std::string CommandWalk::RenameAGroup(unsigned pick, const std::string& step) {
  if (!m_frame->QueryCommand(32704).enabled) return {};
  std::vector<std::string> listed;
  int row = -1;
  const std::string typed = "Walk Group " + std::to_string(pick % 1000);
  std::string added;  // the new group's name, where the page has an empty last row
  m_answers.beforeAccept = [&](QDialog& d) {
    ComponentsPage* page = nullptr;
    for (QWidget* w : d.findChildren<QWidget*>())
      if (auto* c = dynamic_cast<ComponentsPage*>(w)) page = c;
    if (!page || row >= 0 || page->Groups()->GetItemCount() == 0) return;
    ComponentListEditor* groups = page->Groups();
    for (int i = 0; i < groups->GetItemCount(); ++i) listed.push_back(groups->GetText(i));
    row = int(pick % listed.size());
    groups->SetCurSel(row);
    groups->StartEditing(0);
    groups->AcceptEdit(typed);
    if (groups->GetCount() > groups->GetItemCount()) {
      added = "New Group " + std::to_string(pick % 1000);
      groups->SetCurSel(groups->GetCount() - 1);
      groups->StartEditing(0);
      groups->AcceptEdit(added);
    }
  };
  const size_t boxes = m_answers.boxes.size();
  Execute(32704, step);
  m_answers.beforeAccept = nullptr;
  // (A message refused the name, or a window stayed: nothing applied.)
  if (row < 0 || m_answers.boxes.size() > boxes || !m_app->Project()) return {};
  std::vector<std::string> after;
  for (const GroupRec* g = m_app->Project()->firstGroup; g; g = g->next)
    if (!(g->flags & kGroupDeleted)) after.push_back(g->name.str());
  return JudgeGroupRenamed(listed, row, typed, after, added);
}

// At the sweep's end, where the project has groups: a group renamed, one
// added.
inline bool CommandWalk::RenameTheGroup() {
  if (FrameHeld() || !m_frame->isVisible() || !m_app->Project() || !m_app->Project()->firstGroup ||
      !m_frame->QueryCommand(32704).enabled)
    return true;
  return SweepRun("rename-group:" + std::to_string(m_seed));
}

// A message of the build page that names a file of the folder and a line
// inside it, double-clicked (the first such, from the seed's end of the
// page), in the state as it was given (the sweep's builds and tools fill
// the page anew): the editor in front then shows that file, the caret on
// its line.
inline bool CommandWalk::FollowAMessage() {
  COutWin* out = m_frame->Output();
  if (FrameHeld() || !m_frame->isVisible() || !out) return true;
  const std::vector<std::string>& lines = out->BuildPane()->Model().Lines();
  const ProjectRec* p = m_app->Project();
  const std::string folder = p ? p->folder.str() : m_answers.folder();
  if (Tracing()) std::fprintf(stderr, "walk: the build page's %zu lines, the last '%s'\n", lines.size(),
                              lines.empty() ? "" : lines.back().c_str());
  for (size_t k = 0; k < lines.size(); ++k) {
    const size_t at = (m_seed % 2 ? lines.size() - 1 - k : k);
    std::string file;
    long line = 0;
    if (!MessagePlace(lines[at], &file, &line)) continue;
    std::replace(file.begin(), file.end(), '\\', '/');
    std::ifstream in(SameFileIgnoringCase(file.rfind('/', 0) == 0 ? file : folder + file), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in && line <= long(std::count(text.begin(), text.end(), '\n')) + 1)
      return SweepRun("message:" + std::to_string(at));
  }
  return true;
}

// The build page's line `index` brought into view and double-clicked;
// judged against the place its text names, as the walk reads it.
inline std::string CommandWalk::FollowMessage(int index) {
  COutWin* out = m_frame->Output();
  if (!out || !out->isVisible()) return {};
  out->SelectPage(COutWin::kBuildPage);
  COutView* page = out->BuildPane();
  if (index < 0 || index >= int(page->Model().Lines().size())) return "the build page has no line " + std::to_string(index);
  const std::string message = page->Model().Lines()[size_t(index)];
  page->Model().SetTopIndex(index);
  page->update();
  QApplication::processEvents();
  int y = 0;
  while (y < page->height() && page->Model().HitTest(y) != index) ++y;
  if (y == page->height()) return "the build page shows no line " + std::to_string(index) + " '" + message + "'";
  AsAnEvent([&] { QTest::mouseDClick(page, Qt::LeftButton, {}, QPoint(10, y)); });
  EditorView* view = m_frame->Editors().Active();
  if (Tracing())
    std::fprintf(stderr, "walk: the message '%s' followed to '%s', line %d\n", message.c_str(),
                 view ? m_frame->Editors().ActivePath().c_str() : "", view ? view->Engine().State().nCaretLine : 0);
  return JudgeMessageFollowed(message, view ? m_frame->Editors().ActivePath() : std::string(),
                              view ? long(view->Engine().State().nCaretLine) : 0L);
}

// Remove Item, held back from the sweep's commands (it takes the row
// selected out of the project), given at its end on the row the state
// selected: with Cancel, then with its OK.
inline bool CommandWalk::RemoveTheSelected() {
  if (!m_selected.empty() && m_app->Project() && Bars().ItemWithText(m_selected) && !Run("select:" + m_selected))
    return false;
  if (Tracing() && m_app->Project())
    std::fprintf(stderr, "walk: Remove Item %s with '%s' selected (kind %d), the project's flags %x\n",
                 m_frame->QueryCommand(cmd::kRemoveItem).enabled ? "offered" : "greyed", m_selected.c_str(),
                 m_app->m_pSelItem ? int(m_app->m_pSelItem->kind) : -1, unsigned(m_app->Project()->flags));
  for (const char* answer : {"/c", ""})
    if (m_frame->isVisible() && m_frame->QueryCommand(cmd::kRemoveItem).enabled &&
        !SweepRun(std::to_string(cmd::kRemoveItem) + answer))
      return false;
  return true;
}

// In the state as it was given (the sweep's commands hide the Build
// toolbar), where the project has several targets and the toolbar's box
// takes a choice: another target chosen there (by the seed), then the one
// before again, each judged against the name chosen.
inline bool CommandWalk::ChooseAnotherTarget() {
  const std::vector<std::string> others = Bars().OtherTargets();
  const ProjectRec* p = m_app->Project();
  if (FrameHeld() || !m_frame->isVisible() || others.empty() || !p || !p->curTarget || !Bars().TargetBox() ||
      !Bars().TargetBox()->isEnabled())
    return true;
  const std::string before = p->curTarget->name.str();
  return SweepRun("target:" + others[m_seed % others.size()]) && (!m_frame->isVisible() || SweepRun("target:" + before));
}

// Outside a debug session (where the breakpoints are the editors' and no
// session's are taken away), before the sweep's commands change the
// project's options (a breakpoint needs debug information): Kill All
// Breakpoints, held back from those commands, given with a breakpoint on
// the caret's line of the example's source (set first where none is
// there), and judged; before it, Disable All with a second breakpoint
// two lines below, judged too.
inline bool CommandWalk::KillAllAfterABreakpoint() {
  if (FrameHeld() || !m_frame->isVisible() || m_frame->Debugger()->Session().SessionActive()) return true;
  // (The example's source in front, as Exit's road has it: the commands
  // before may have left another text there, or none.)
  const std::string source = "Blinky.c";
  if (!std::filesystem::exists(m_answers.folder() + source)) return true;
  EditorView* view = m_frame->Editors().Active();
  if ((!view || FileName(m_frame->Editors().ActivePath()) != source) && !SweepRun("open:" + source)) return false;
  view = m_frame->Editors().Active();
  if (!m_frame->isVisible() || !view || !m_frame->QueryCommand(35016).enabled) return true;
  const CEditLine* caret = view->Engine().State().pCaretLine;
  if (caret && !(caret->m_nFlags & kLineBreakSet) && m_frame->QueryCommand(35012).enabled && !SweepRun("35012"))
    return false;
  // A second breakpoint two lines below, then Disable All, judged: every
  // breakpoint stays, none enabled (the caret back on its line).
  const long line = view->Engine().State().nCaretLine;
  if (m_frame->isVisible() && m_frame->Editors().Active() == view && line + 2 <= long(view->Document().Text().GetLineCount())) {
    if (!SweepRun("caret:" + std::to_string(line + 2))) return false;
    const CEditLine* below = view->Engine().State().pCaretLine;
    if (below && !(below->m_nFlags & kLineBreakSet) && m_frame->QueryCommand(35012).enabled && !SweepRun("35012"))
      return false;
    if (!SweepRun("35015") || !SweepRun("caret:" + std::to_string(line))) return false;
  }
  return !m_frame->isVisible() || SweepRun("35016");
}

// Outside a debug session, the project's text in front (where a
// breakpoint can be set in it) changed and saved under a new name (Save As: the walk
// names a file no file of the project has), then Insert/Remove
// Breakpoint on the caret's line, which the judge expects not offered
// there; the text is closed and its project file opened again, so that
// the state keeps its editor.
inline bool CommandWalk::SavedAsThenMarked() {
  const std::string folder = m_answers.folder();
  EditorDocument* doc = m_frame->Editors().ActiveDocument();
  const std::string path = doc ? doc->Path() : std::string();
  if (FrameHeld() || !doc || m_frame->Debugger()->Session().SessionActive() || path.rfind(folder, 0) != 0 ||
      !std::filesystem::exists(path) || !m_frame->QueryCommand(35012).enabled ||
      !m_frame->QueryCommand(57604).enabled)
    return true;
  // A changed text, so that the file named must come to hold what the
  // old one does not.
  if (!ChangeTheTextInFront() || !SweepRun("57604")) return false;
  EditorDocument* renamed = m_frame->Editors().ActiveDocument();
  if (!m_frame->isVisible() || !renamed || renamed->Path() == path) return true;
  if (!SweepRun("35012")) return false;
  if (!m_frame->isVisible()) return true;
  if (m_frame->QueryCommand(57602).enabled && !SweepRun("57602")) return false;
  if (Showing(path) || !m_frame->isVisible()) return true;
  return SweepRun("open:" + path.substr(folder.size()));
}

// The text in front changed (a line added at its end, which moves no
// breakpoint's line), then closed with Yes to "Save changes to ...?"
// (its file must then hold it byte for byte), and opened again, so that
// the state keeps its editor. Where the save is refused (a read-only
// folder) the text stays open, changed.
inline bool CommandWalk::CloseAChangedText() {
  EditorDocument* doc = m_frame->Editors().ActiveDocument();
  const std::string path = doc ? doc->Path() : std::string(), folder = m_answers.folder();
  if (FrameHeld() || !doc || path.rfind(folder, 0) != 0 || !std::filesystem::exists(path)) return true;
  if (!ChangeTheTextInFront() || !m_frame->QueryCommand(57602).enabled || !SweepRun("57602")) return false;
  if (Showing(path) || !m_frame->isVisible()) return true;
  return SweepRun("open:" + path.substr(folder.size()));
}

// Customize Tools Menu given a tool on a new row (Insert, its name typed,
// Enter, as a user names one) with its program and arguments typed, then
// OK; judged from what was typed against the Tools menu as it opens, the
// settings file read back from disk and the dialog opened again, the row
// of that name selected there.
inline std::string CommandWalk::AddAUserTool(unsigned pick, const std::string& step) {
  if (!m_frame->QueryCommand(35095).enabled) return {};
  const std::string n = std::to_string(pick % 1000);
  const ToolTyped typed{"Walk Menu " + n, "/bin/true", "walk " + n};
  ToolTyped reopened;
  bool named = false, again = false;
  const auto before = m_answers.beforeAccept;
  m_answers.beforeAccept = [&](QDialog& d) {
    if (before) before(d);
    auto* tools = dynamic_cast<ToolsMenuDialog*>(&d);
    if (!tools) return;
    ToolListEditor* list = tools->List();
    if (again) {
      for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i) == typed.name) {
          list->SetCurSel(i);
          list->NotifySelChange();
          reopened = {typed.name, tools->ProgramEdit()->text().toStdString(),
                      tools->ArgumentsEdit()->text().toStdString()};
        }
      return;
    }
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Insert);
    if (SECListBoxEdit* edit = list->InPlaceEdit(); !edit || !edit->isVisible()) return;
    QTest::keyClicks(list->InPlaceEdit(), QString::fromStdString(typed.name));
    QTest::keyClick(list->InPlaceEdit(), Qt::Key_Return);
    for (auto [field, text] : {std::pair<QLineEdit*, std::string>{tools->ProgramEdit(), typed.program},
                               std::pair<QLineEdit*, std::string>{tools->ArgumentsEdit(), typed.arguments}}) {
      field->setFocus();
      QTest::keyClicks(field, QString::fromStdString(text));
    }
    named = true;
  };
  const size_t boxes = m_answers.boxes.size();
  Execute(35095, step);
  std::vector<std::string> menu;
  std::vector<ToolTyped> stored;
  if (named && m_answers.boxes.size() == boxes && m_frame->isVisible()) {
    m_answers.ListNextMenu();
    Bars().OpenBarMenu("Tools", m_answers);
    for (const MenuItem& item : m_answers.menuItems) menu.push_back(item.text);
    SettingsStore disk(m_app->Settings().FilePath());
    if (disk.Load())
      for (const UserToolEntry& t : ReadUserTools(disk)) stored.push_back({t.menuText, t.program, t.arguments});
    again = true;
    Execute(35095, step);
  }
  m_answers.beforeAccept = before;
  // (A message refused what was typed: nothing kept to judge.)
  if (!again || m_answers.boxes.size() > boxes) return {};
  return JudgeToolKept(typed, menu, stored, reopened);
}

// At the sweep's end, where the Tools menu can be customised: a tool added.
inline bool CommandWalk::AddTheUserTool() {
  if (FrameHeld() || !m_frame->isVisible() || !m_frame->QueryCommand(35095).enabled) return true;
  return SweepRun("tool-added:" + std::to_string(m_seed));
}

// The tab of a sheet that holds `page` clicked, as a user shows the page.
inline void ShowSheetPage(QDialog& d, QWidget* page) {
  for (QTabWidget* tabs : d.findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
}

// A choice of a page clicked on its round box (a click right of its text
// chooses nothing).
inline void ClickChoice(QAbstractButton* choice) {
  const int middle = choice->height() / 2;
  QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(middle, middle));
}

// Configure Flash Tools given an external tool (its choice clicked, its
// command and arguments typed), then OK and Save All: judged from what was
// typed against the target's line of the project file as the walk reads it
// (walk_typed_texts.h's StoredValue) and the page opened again, where the
// choice the state had is clicked again.
inline std::string CommandWalk::ConfigureAFlashTool(unsigned pick, const std::string& step) {
  const ProjectRec* p = m_app->Project();
  if (!m_frame->QueryCommand(35415).enabled || !p || !p->curTarget) return {};
  const std::string target = p->curTarget->name.str(), file = ProjectSiblingPath(*p, "Pm2");
  const ToolTyped typed{"", "/bin/true", "--walk (" + std::to_string(pick % 1000) + ")"};
  ToolTyped reopened;
  int opened = 0;
  bool chosen = false, driver = false;
  const auto before = m_answers.beforeAccept;
  m_answers.beforeAccept = [&](QDialog& d) {
    if (before) before(d);
    FlashPage* page = nullptr;
    for (QWidget* w : d.findChildren<QWidget*>())
      if (auto* f = dynamic_cast<FlashPage*>(w)) page = f;
    if (!page) return;
    ShowSheetPage(d, page);
    if (++opened == 2) {
      reopened = {"", page->Command()->text().toStdString(), page->Arguments()->text().toStdString()};
      if (driver) ClickChoice(page->UseDriver());
      return;
    }
    driver = page->UseDriver()->isChecked();
    ClickChoice(page->UseTool());
    for (auto [field, text] : {std::pair<QLineEdit*, std::string>{page->Command(), typed.program},
                               std::pair<QLineEdit*, std::string>{page->Arguments(), typed.arguments}}) {
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, QString::fromStdString(text));
    }
    chosen = page->UseTool()->isChecked();
  };
  const size_t boxes = m_answers.boxes.size();
  Execute(35415, step);
  std::string stored;
  if (chosen && m_answers.boxes.size() == boxes && m_frame->isVisible()) {
    Execute(cmd::kSaveAll, step);
    bool found = false;
    stored = StoredValue(UntouchedFiles::Read(file), "Target '" + target + "'", "FLASH3", &found);
    Execute(35415, step);
  }
  m_answers.beforeAccept = before;
  // (A message refused what was typed, or the save: nothing kept to judge.)
  if (opened < 2 || m_answers.boxes.size() > boxes) return {};
  return JudgeFlashToolKept(typed, stored, reopened);
}

// At the sweep's end, where the target's flash tools can be configured.
inline bool CommandWalk::ConfigureTheFlashTool() {
  if (FrameHeld() || !m_frame->isVisible() || !m_frame->QueryCommand(35415).enabled) return true;
  return SweepRun("flash-tool:" + std::to_string(m_seed));
}

// The caret's line of the text in front cut with Cut Whole Line (the
// caret put at the line's start first, which ends a selection the commands
// before left: Cut Whole Line refuses one), judged against the text before
// it; then Undo, which brings the line back, where the text changed.
inline bool CommandWalk::CutALineThenUndo() {
  EditorView* view = m_frame->Editors().Active();
  if (FrameHeld() || !m_frame->isVisible() || !view) return true;
  if (!SweepRun("keys:Home")) return false;
  if (m_frame->Editors().Active() != view || !m_frame->QueryCommand(35086).enabled) return true;
  const std::string before = view->Document().Text().GetText();
  if (!SweepRun("35086")) return false;
  return m_frame->Editors().Active() != view || view->Document().Text().GetText() == before || SweepRun("57643");
}

// The fields of the setup dialogs a user types a text into that the
// program keeps, each with the command that opens its dialog and the file
// the text is kept in, read back as the walk reads it: File Extensions'
// Text Document row (the options file's key "tExt", after Save All), the
// PC-Lint program (the current target's "OPTLE" there), the Easy-Case
// executable, the version control's user name and Page Setup's header
// (the settings file); the C files' tab size of Options (the settings
// file's section of the record the current target's C files take, which
// the program writes at Exit: judged at the start after it).
struct KeptSetupField {
  CommandId id;
  const char* field;                       // as a failure names it
  const char* typed;                       // the text typed, the seed's number after it
  QLineEdit* (*edit)(QDialog&);            // the field in its dialog (null: another dialog)
  bool projectFile;                        // kept in the options file: Save All writes it
  const char *section, *key;               // where it is kept (settings: a section of the profile)
  unsigned range = 1000;                   // the seed's number is taken below it
  const char* (*sectionFor)(int toolset) = nullptr;  // the section, by the current target's toolset
  bool keptAtExit = false;                 // the settings file holds it after Exit (walk_view_kept.h)
};
inline const std::vector<KeptSetupField>& KeptSetupFields() {
  static const std::vector<KeptSetupField> rows = {
      {kCmdFileExtensions, "File Extensions' Text Document row", "*.txt;*.w",
       [](QDialog& d) -> QLineEdit* {
         auto* x = dynamic_cast<FileTypesDialog*>(&d);
         return x ? x->Page()->Edit(2) : nullptr;
       },
       true, "", "tExt"},
      {35103, "the PC-Lint program of Setup PC-Lint", "walk-lint-",
       [](QDialog& d) -> QLineEdit* {
         auto* x = dynamic_cast<LintOptionsDialog*>(&d);
         return x ? x->ProgramEdit() : nullptr;
       },
       true, "target", "OPTLE"},
      {35110, "the executable of Setup Easy-Case", "/walk/easy-",
       [](QDialog& d) -> QLineEdit* {
         auto* x = dynamic_cast<AddInSetupDialog*>(&d);
         return x ? x->PathEdit() : nullptr;
       },
       false, "Settings\\EasyCase", "Bin"},
      {35113, "the user name of Configure Version Control", "walk user ",
       [](QDialog& d) -> QLineEdit* {
         auto* x = dynamic_cast<SvcsTemplateDialog*>(&d);
         return x ? x->UserEdit() : nullptr;
       },
       false, "Sccs", "SccsUser"},
      {45031, "the header of Page Setup", "walk &f ",
       [](QDialog& d) -> QLineEdit* {
         auto* x = dynamic_cast<PageSetupDialog*>(&d);
         return x ? x->HeaderEdit() : nullptr;
       },
       false, "PageSetup", "Header"},
      // A tab size of 10 to 16, typed over the spin box's number.
      {32763, "the C files' tab size of Options", "1",
       [](QDialog& d) -> QLineEdit* {
         auto* x = dynamic_cast<CColFnt*>(&d);
         QWidget* spin = x ? x->EditorPage()->Control(1489) : nullptr;
         return spin ? spin->findChild<QLineEdit*>() : nullptr;
       },
       false, "", "Tab Size", 7, [](int toolset) { return FileTypeSectionName(FileTypeRecordFor(toolset, kFileKindC)); },
       true},
  };
  return rows;
}

// Each setup dialog the state offers given a text typed over its field,
// then OK; then Save All where the project's files keep one, each file read
// back and each dialog opened again: judged from what was typed against
// the file that keeps it, as the walk reads it, and the dialog. One step,
// so that the setups add one step's checks to the state's walk.
inline std::string CommandWalk::TypeIntoTheSetups(unsigned pick, const std::string& step) {
  struct Given {
    const KeptSetupField* row;
    std::string typed, file;
    int opened = 0;
    std::string reopened;
    std::optional<std::string> stored;
    std::string section;
  };
  const ProjectRec* p = m_app->Project();
  const std::string target = p && p->curTarget ? p->curTarget->name.str() : std::string();
  std::vector<Given> given;
  given.reserve(KeptSetupFields().size());
  Given* now = nullptr;
  const auto before = m_answers.beforeAccept;
  m_answers.beforeAccept = [&](QDialog& d) {
    if (before) before(d);
    QLineEdit* edit = now ? now->row->edit(d) : nullptr;
    if (!edit) return;
    if (++now->opened == 2) return void(now->reopened = edit->text().toStdString());
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(now->typed));
  };
  const size_t boxes = m_answers.boxes.size();
  bool projectFiles = false;
  for (const KeptSetupField& f : KeptSetupFields()) {
    if (!m_frame->isVisible() || !m_frame->QueryCommand(f.id).enabled || (f.projectFile && !p)) continue;
    now = &given.emplace_back();
    now->row = &f;
    now->typed = f.typed + std::to_string(pick % f.range);
    now->file = f.projectFile ? ProjectSiblingPath(*p, "Opt") : m_app->Settings().FilePath();
    Execute(f.id, step);
    projectFiles = projectFiles || (f.projectFile && now->opened == 1);
  }
  if (projectFiles && m_answers.boxes.size() == boxes && m_frame->isVisible()) Execute(cmd::kSaveAll, step);
  for (Given& g : given) {
    if (g.opened != 1 || m_answers.boxes.size() > boxes || !m_frame->isVisible()) continue;
    if (g.row->projectFile) {
      const std::string text = UntouchedFiles::Read(g.file);
      g.stored = *g.row->section ? TargetOptionLine(text, target, g.row->key) : KeyedLine(text, g.row->key);
    } else if (SettingsStore disk(g.file); disk.Load()) {
      const int toolset = p && p->curTarget ? int(p->curTarget->toolset) : -1;
      g.section = g.row->sectionFor ? g.row->sectionFor(toolset) : g.row->section;
      // (A value missing from the file reads as the default given.)
      if (std::string value = disk.GetProfileString(g.section, g.row->key, "\x01"); value != "\x01")
        g.stored = value;
    }
    now = &g;
    if (m_frame->QueryCommand(g.row->id).enabled) Execute(g.row->id, step);
  }
  m_answers.beforeAccept = before;
  // (A message refused what was typed, or the save: nothing kept to judge.)
  if (m_answers.boxes.size() > boxes) return {};
  for (const Given& g : given) {
    if (g.opened != 2) continue;
    // One the program writes at Exit: the dialog shows it now, the file
    // holds it at the next start.
    if (g.row->keptAtExit) m_viewKept.SettingTyped({g.section, g.row->key, g.typed});
    if (std::string why = JudgeTypedKept(g.row->field, g.typed, g.row->keptAtExit ? g.typed : g.stored, g.reopened);
        !why.empty())
      return why;
  }
  return {};
}

// At the sweep's end, where a setup dialog is offered.
inline bool CommandWalk::TypeIntoTheSetups() {
  for (const KeptSetupField& f : KeptSetupFields())
    if (!FrameHeld() && m_frame->isVisible() && m_frame->QueryCommand(f.id).enabled)
      return SweepRun("setups:" + std::to_string(m_seed));
  return true;
}

// In the text in front, in one step: the caret's line selected with its
// end and cut, then undone (each judged against the walk's own history of
// the text, walk_edit_history.h); a bookmark on the caret's line (where it
// has none), the caret two lines down, Clear All Bookmarks (the bookmark
// above the caret goes too) and Next Bookmark where it is offered then.
inline void CommandWalk::CutUndoAndClearBookmarks(const std::string& step) {
  EditorView* view = m_frame->Editors().Active();
  const auto front = [&] { return view && m_frame->isVisible() && m_frame->Editors().Active() == view; };
  const auto offered = [&](CommandId id) { return front() && m_frame->QueryCommand(id).enabled; };
  if (!front()) return;
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Home);
  QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
  const std::string before = view->Document().Text().GetText();
  if (offered(cmd::kEditCut)) Execute(cmd::kEditCut, step);
  if (offered(cmd::kEditUndo) && view->Document().Text().GetText() != before) Execute(cmd::kEditUndo, step);
  if (!front()) return;
  const CEditLine* caret = view->Engine().State().pCaretLine;
  if (caret && !(caret->m_nFlags & kLineBookmark) && offered(kCmdToggleBookmark)) Execute(kCmdToggleBookmark, step);
  if (!front()) return;
  view->setFocus();
  for (int n = 0; n < 2; ++n) QTest::keyClick(view, Qt::Key_Down);
  for (CommandId id : {CommandId(kCmdClearBookmarks), CommandId(kCmdNextBookmark)})
    if (offered(id)) Execute(id, step);
}

// At the sweep's end, where an editor is in front.
inline bool CommandWalk::CutUndoAndClearTheBookmarks() {
  if (FrameHeld() || !m_frame->isVisible() || !m_frame->Editors().Active()) return true;
  return SweepRun("edits:" + std::to_string(m_seed));
}

}  // namespace pm2::test
