// A walk over the real main frame: every command a user can reach (the
// command table, the menus, the toolbars, the context menus of the windows
// that are open) asked for its state and run when enabled, each modal
// window answered once with its default and once with Cancel, then a
// seeded random road of enabled commands. After every step the checks of
// walk_checks.h; the first failure ends the walk with the state, the seed
// and the road, written so that PM2_WALK_REPLAY runs it again.
//
// A road is a list of steps separated by ';':
//   32720       the command, its windows answered with their defaults
//   32720/c     the same, answered with Cancel
//   32720/f3    the same, each field of each page of its windows given
//               the text FieldTexts()[3] (walk_answers.h), then OK
//   32720/b     the same, their own buttons pressed, then OK
//   35041/r     the same, a row of its list chosen and the buttons that
//               act on a row pressed (Kill Selected), each judged
//   key:32720   the command's key (as the menus show it) pressed in the
//               widget that has the keyboard, as a user presses it
//   ctx:editor:Copy    the item of a window's context menu (editor,
//                      project, output, watch, memory, disassembly, command;
//                      project@target, project@group, project@file: the
//                      project window's menu opened on such a row);
//                      "/c" after it: its windows answered with Cancel,
//                      "/f3": their fields given FieldTexts()[3]
//   open:Blinky.c      the file opened in an editor, as a double click does
//   keys:Home,Shift+End  keys pressed in the active editor's text
//   caret:12           the caret put at the start of line 12 of the active
//                      editor by its keys (Ctrl+Home, then Down)
//   front:Blinky.c     the file's editor window made the active one, as its
//                      entry in the Window menu makes it
//   name:np.pm2        the name the next save dialog gets
//   device:none        what the next device sheet's OK chooses
//                      ("NXP/LPC2138"; "none": no device chosen)
//   await-stop         wait for the debug session to stand still
//   await-end          wait for the debug session to have ended
//   await-held         wait for the held build's compiler to run
//   await-session      wait for a debug session to have started
//   type:BS main, 3    typed into the Command page's line, then Enter
//   bp-session         the session ended (when one runs), started and ended
//                      again: the stored breakpoints (counts, conditions
//                      and commands included) read back identical
//   await-idle         nothing but the checks (which wait for a build or a
//                      tool to end)
//   restart            after Exit closed the frame: the program started
//                      again on the same folder and settings (the project it
//                      had open reopens), its start checks run
//   come-back          the program becomes the active one again (the user
//                      comes back from another program)
//   with:0x5A          the text the next step's window gets in its first
//                      field (the value a menu item asks for)
//   watch:1:sample, expand:1:sample, memory:1:&counter, serial:1:k,
//   await-serial:1:key: k, await-memory:5A
//                      typed into the debug windows, or waited for there
//                      (walk_debug_input.h)
//   ctx:code@counter:Add "counter" to Watch Window...>#1
//                      a place of walk_places.h right-clicked, an item of
//                      a submenu chosen; "...at*" names an item by its start
//   peer:0             a peer of the event interface asks for a build (0)
//                      or a rebuild (1); the next window the walk meets is
//                      held open until the peer has its answer
//   attach             a peer of the event interface attached from now on
//                      to the walk's end, taking the notifications a
//                      long-lived client takes; at the end it must still
//                      be answered (PeerStillAnswered)
//   select:LED.c       the project window's item with that text clicked,
//                      as a user selects it
//   target:Board       the target chosen in the Build toolbar's target box
//                      by the arrow keys, as a user chooses it
//   menu:Tools:Lint    the item of a menu of the menu bar, the menu opened
//                      by a click on its title (the items a menu gets as
//                      it opens, the user tools, are there)
//   modeless:GotoLineDialog/f3  a window left open beside the main window
//                      typed into, its buttons pressed; /x closes it
//                      (walk_modeless_windows.h); /l12 types the line
//                      12, which the caret must then stand on
//   value:pattern_step=5   where the target stands, the expression reads 5
//                      (walk_defined_breakpoints.h)
//   analyser-range:7, memory-map:7   a range of seed 7's defined in
//                      Performance Analyzer Setup, mapped in Memory Map,
//                      judged as each is opened again
//                      (walk_simulator_setups_road.h)
//   function-file      the walk's file of debug functions written afresh
//   function-saved     a function typed on a line after the last of that
//                      file in the Function Editor open on it, Compile
//                      pressed, the file judged (walk_function_road.h)
//   32797!      the command, and the next step at once, before the event
//               loop turns and the checks run
#pragma once

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "project/dialogs/components_page.h"
#include "debugger/ui/debug_commands.h"
#include "debugger/dialogs/perf_analyzer_view.h"
#include "debugger/dialogs/serial_window.h"
#include "debugger/windows/command_window.h"
#include "debugger/windows/disassembly_window.h"
#include "debugger/windows/memory_window.h"
#include "debugger/windows/watch_window.h"
#include "editor/ide/editor_view.h"
#include "editor/view/edit_keys_qt.h"
#include "platform/ipc_namespace.h"
#include "editor/ide/margin_view.h"
#include "project/files/project_file.h"
#include "shell/frame/addin_commands.h"
#include "shell/frame/command_table.h"
#include "shell/frame/frame_accelerators.h"
#include "shell/frame/frame_bars.h"
#include "shell/frame/frame_fixture.h"
#include "shell/frame/frame_keys.h"
#include "shell/frame/offered_commands.h"
#include "shell/frame/shell_resources.h"
#include "toolkit/core/resources.h"
#include "shell/project_window/prj_view.h"
#include "shell/project_window/prj_win.h"
#include "toolkit/docking/bar_styles.h"
#include "toolkit/controls/progress_ctrl.h"
#include "toolkit/controls/tree_ctrl.h"
#include "toolkit/frames/control_bar.h"
#include "toolkit/frames/mdi_child.h"
#include "toolkit/frames/status_bar.h"
#include "toolkit/menus/menu_bar.h"
#include "toolkit/toolbars/std_btn.h"
#include "walk_added_files.h"
#include "walk_answers.h"
#include "walk_command_kinds.h"
#include "walk_checks.h"
#include "walk_close_project.h"
#include "walk_counted_passes.h"
#include "walk_crash_road.h"
#include "walk_debug_outcomes.h"
#include "walk_outcomes.h"
#include "walk_ran_record.h"
#include "walk_debug_input.h"
#include "walk_input_answered.h"
#include "walk_find_step.h"
#include "walk_function_editor.h"
#include "walk_judge.h"
#include "walk_modeless_windows.h"
#include "walk_new_project.h"
#include "walk_recent_projects.h"
#include "walk_expected_messages.h"
#include "walk_given_kept.h"
#include "walk_header_build.h"
#include "walk_imported.h"
#include "walk_include_rows.h"
#include "walk_keys.h"
#include "walk_left_behind.h"
#include "walk_menus.h"
#include "walk_peers.h"
#include "walk_places.h"
#include "walk_project_window.h"
#include "walk_rebuilt.h"
#include "walk_road_seed.h"
#include "walk_stop_shown.h"
#include "walk_trace_outcomes.h"
#include "walk_translated.h"
#include "walk_view_kept.h"
#include "walk_new_text.h"
#include "walk_workspace_kept.h"
#include "walk_workspaces.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace pm2::test {

// The walk under way, for a sanitizer's report or a crash: printed by the
// sanitizer's death callback, so a crash names its road. Never destroyed:
// a leak report comes after the program's own ends have run.
inline std::string& WalkUnderWay() {
  // Never destroyed: the leak check at the program's exit may die and
  // print it after the static objects are gone.
  static std::string* text = new std::string;
  return *text;
}
// While a walk lives, the text is made only when it is printed: the whole
// road, made at every step, took a few hundredths of the walk's time.
inline std::function<std::string()>& WalkDescriber() {
  static auto* describe = new std::function<std::string()>;
  return *describe;
}
inline void PrintWalkUnderWay() {
  const std::string text = WalkDescriber() ? WalkDescriber()() : WalkUnderWay();
  std::fprintf(stderr, "\n*** the walk died in %s\n", text.c_str());
  std::fflush(stderr);
}

class CommandWalk {
 public:
  // `start` names how the session was started (none, example, looping,
  // firstgen): the replay starts the same way.
  CommandWalk(CMainFrame* frame, ShellApp& app, WalkAnswers& answers, std::string state, std::string start,
              unsigned seed)
      : m_frame(frame), m_app(&app), m_answers(answers), m_state(std::move(state)), m_start(std::move(start)),
        m_seed(seed), m_files(answers.folder()) {
    if (m_start == "none" || m_start == "firstgen")
      for (const char* copied : {"Startup.s", "LPC2138.ld"}) m_files.Forget(answers.folder() + copied);
    // The program's own settings, which the session keeps beside the
    // example: written whenever the program saves its settings (an open
    // file's place in the recent list among them), never a user's file.
    m_files.Forget(answers.folder() + "settings.ini");
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(PrintWalkUnderWay);
    // Without a sanitizer nothing else prints the road a crash ends on.
    CrashRoad::Begin("state " + m_state + ", seed " + std::to_string(m_seed), m_start);
    if (!__sanitizer_set_death_callback) CrashRoad::Install();
    WalkDescriber() = [this] { return Where(); };
    m_answers.typed = [this](QLineEdit* e, const QString& text) { m_given.texts.Typed(e, text); };
    m_answers.atOk = [this](QDialog& d) {
      const ProjectRec* p = m_app->Project();
      m_given.texts.AtOk(d, p && p->curTarget ? p->curTarget->name.str() : std::string(),
                         p ? ProjectSiblingPath(*p, "Pm2") : std::string());
      m_judge.FindInFilesAsked(d, m_frame);
    };
    m_answers.takesLongText = [](QLineEdit* e) { return TypedTexts::FollowedField(*e) != nullptr; };
    m_answers.pageShown = [this](QWidget* page) { m_given.texts.PageShown(page); };
    m_answers.beforeButton = [this](QAbstractButton& b) { m_judge.BeforeButton(b, m_frame->Debugger()->Session()); };
    m_answers.afterButton = [this] { m_judge.AfterButton(); };
  }
  // A report from the session's end (a thread that outlived Exit) still
  // names the road that led there.
  ~CommandWalk() {
    m_answers.typed = nullptr;
    m_answers.atOk = nullptr;
    m_answers.takesLongText = nullptr;
    m_answers.pageShown = nullptr;
    m_answers.beforeButton = nullptr;
    m_answers.afterButton = nullptr;
    WalkDescriber() = nullptr;
    WalkUnderWay() = "the end of the session after " + Where();
  }

  // The road so far as PM2_WALK_REPLAY takes it.
  std::string Replay() const {
    std::string road = m_start + ":";
    for (size_t i = 0; i < m_road.size(); ++i) road += (i ? ";" : "") + m_road[i];
    return road;
  }
  std::string Where() const {
    return "state " + m_state + ", seed " + std::to_string(m_seed) + ", road (" + std::to_string(m_road.size()) +
           " steps):\n  PM2_WALK_REPLAY=" + ShellQuoted(Replay());
  }
  // For a shell's command line: in single quotes, a quote in the road
  // (a menu item's text) closed, escaped and opened again.
  static std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    out.reserve(text.size() + 2);
    for (char c : text) {
      if (c == '\'')
        out += "'\\''";
      else
        out += c;
    }
    return out + "'";
  }

  // Runs the steps of a road; false (with `fault`) at the first failure.
  bool RunRoad(const std::string& road) {
    size_t at = 0;
    while (at <= road.size() && !road.empty()) {
      const size_t end = std::min(road.find(';', at), road.size());
      const std::string step = road.substr(at, end - at);
      if (!step.empty() && !Run(step)) return false;
      at = end + 1;
    }
    return true;
  }

  // One step and the checks after it.
  bool Run(const std::string& step) {
    CrashRoad::Step(step);
    m_road.push_back(step);
    HangGuard guard([this, step] { return "the walk's step '" + step + "' in " + Where(); }, std::chrono::seconds(150));
    std::string name = step;
    // "!": the next step follows at once, before the event loop turns (a
    // second key the user pressed before the program took up the first).
    const bool atOnce = !name.empty() && name.back() == '!';
    if (atOnce) name.pop_back();
    Answer mode = Answer::kDefault;
    int text = 0;
    if (const size_t slash = name.rfind('/'); slash != std::string::npos && slash + 1 < name.size() &&
                                              name.find(':') == std::string::npos) {
      const std::string how = name.substr(slash + 1);
      if (how == "c") mode = Answer::kCancel;
      else if (how == "b") mode = Answer::kButtons;
      else if (how == "r") mode = Answer::kRowButtons;
      else if (how[0] == 'f') mode = Answer::kFill, text = std::atoi(how.c_str() + 1);
      name.resize(slash);
    } else if (name.size() > 2 && name.compare(name.size() - 2, 2, "/c") == 0) {
      mode = Answer::kCancel;
      name.resize(name.size() - 2);
    } else if (const size_t fill = name.rfind("/f");
               name.rfind("ctx:", 0) == 0 && fill != std::string::npos && fill + 2 < name.size() &&
               name.find_first_not_of("0123456789", fill + 2) == std::string::npos) {
      // A context menu's item whose window gets its fields changed.
      mode = Answer::kFill, text = std::atoi(name.c_str() + fill + 2);
      name.resize(fill);
    }
    // The questions of a step the checks did not follow stay for the next.
    m_passes.StepBegins(m_frame->Debugger()->Session(), name, !m_lastAtOnce);
    if (m_lastAtOnce) {
      m_carried.insert(m_carried.end(), m_answers.asked.begin(), m_answers.asked.end());
      m_carriedBoxes.insert(m_carriedBoxes.end(), m_answers.boxes.begin(), m_answers.boxes.end());
      m_carriedAnswers.insert(m_carriedAnswers.end(), m_answers.answeredWith.begin(), m_answers.answeredWith.end());
    } else {
      m_stalls.Restart();
      m_input.Restart();
      m_expected = false;
      m_given.StepBegins(m_frame);
      m_textsBefore = DocumentTexts();
      m_judge.StepBegins(m_frame);
      m_stepProjects = m_projectFiles;
    }
    m_judge.StepTaken(m_frame);
    m_workspaces.StepBegins(name, m_frame, m_answers.NextText());
    m_workspaceKept.StepBegins(name, mode == Answer::kCancel, mode == Answer::kDefault, m_frame,
                               m_app->Settings().FilePath(), m_answers.NextText());
    {
      std::vector<std::string> rows;
      WalkJudge::ProjectRows(m_frame, &rows);
      m_translated.StepBegins(name, m_frame, rows, Bars().RowPath(Bars().Row("file", m_selected)));
    }
    m_rebuilt.StepBegins(name, m_frame, m_app->Project());
    m_imported.StepBegins(name, mode == Answer::kDefault, m_frame->QueryCommand(cmd::kImportOld).enabled,
                          m_answers.folder());
    {
      std::vector<std::string> rows;
      WalkJudge::ProjectRows(m_frame, &rows);
      const ProjectRec* open = m_app->Project();
      m_newProject.StepBegins(name, mode == Answer::kDefault, m_frame->QueryCommand(cmd::kNewProject).enabled,
                              open ? ProjectSiblingPath(*open, "Pm2") : std::string(), rows);
      const auto recent = CommandId(std::atoi(name.c_str()));
      m_recent.StepBegins(name, mode == Answer::kDefault,
                          recent >= cmd::kRecentFirst && recent <= cmd::kRecentLast && m_frame->QueryCommand(recent).enabled,
                          OpenProjectStem());
    }
    CloseBegins(name, !m_lastAtOnce && !atOnce);
    m_viewKept.StepBegins(name, m_frame);
    m_newText.StepBegins(name, m_frame);
    m_includeRows.StepBegins(name, m_frame);
    m_functionEditor.StepBegins(name, mode == Answer::kDefault, m_frame);
    m_followsAtOnce = m_lastAtOnce;
    m_lastAtOnce = atOnce;
    AddFilesBegins(name, mode);
    NoteOpenProject();
    // A field given a text a user may leave there may be refused, with a
    // message that says so.
    if (mode == Answer::kFill || mode == Answer::kButtons || mode == Answer::kRowButtons || m_answers.Giving())
      m_expected = m_typed = true;
    m_answers.Start(mode, text);
    if (name == "await-stop") {
      DebugSession& s = m_frame->Debugger()->Session();
      // Still as a user sees it: the arrow shown in an editor, or, where
      // the stop has no source (a library routine), the disassembly
      // window's line of the program counter.
      // The stop is shown once the status bar names its program counter
      // (the arrow of the stop before stays until then).
      if (!WaitFor([&] {
            return s.SessionActive() && !s.TargetExecuting() && StatusPc(*m_frame) == PcText(s.Record()->pc) &&
                   (ArrowShown(*m_frame) || PcCodeShown(*m_frame));
          })) {
        const std::string page = m_frame->Debugger()->CommandPage()
                                     ? m_frame->Debugger()->CommandPage()->Text().toStdString()
                                     : std::string("(no command page)");
        return Fail("the debug session did not stand still (active " + std::to_string(s.SessionActive()) +
                    ", running " + std::to_string(s.TargetExecuting()) + ", arrow " + std::to_string(ArrowShown(*m_frame)) +
                    ", disassembly's PC line " + std::to_string(PcCodeShown(*m_frame)) + ", status '" + StatusPc(*m_frame) +
                    "' for " + PcText(s.Record()->pc) +
                    "); the command page:\n" + page.substr(page.size() > 2000 ? page.size() - 2000 : 0));
      }
    } else if (name == "await-end") {
      DebugSession& s = m_frame->Debugger()->Session();
      if (!WaitFor([&] { return !s.SessionActive() && SessionIdle(); })) {
        const std::string page = m_frame->Debugger()->CommandPage()
                                     ? m_frame->Debugger()->CommandPage()->Text().toStdString()
                                     : std::string("(no command page)");
        return Fail("the debug session did not end (running " + std::to_string(s.TargetExecuting()) +
                    "); the command page:\n" + page.substr(page.size() > 2000 ? page.size() - 2000 : 0));
      }
    } else if (name.rfind("type:", 0) == 0) {
      // Typed into the Command page's line, then Enter, as a user types.
      auto* page = dynamic_cast<CommandWindow*>(m_frame->Debugger()->CommandPage());
      if (!page || !page->Input()->isVisible()) return Fail("no Command page to type into");
      page->Input()->setFocus();
      QTest::keyClicks(page->Input(), QString::fromStdString(name.substr(5)));
      QTest::keyClick(page->Input(), Qt::Key_Return);
      if (Tracing()) {
        const std::string said = page->Text().toStdString();
        std::fprintf(stderr, "walk: the command page ends:\n%s\n",
                     said.substr(said.size() > 600 ? said.size() - 600 : 0).c_str());
      }
    } else if (name == "bp-session") {
      // Breakpoints a step given at once before it changed are noted first.
      if (m_chainDefines && !BreakpointsAsDefined(name, std::exchange(m_chainDefines, false))) return false;
      if (!SessionAgainKeepsBreakpoints()) return false;
    } else if (name.rfind("value:", 0) == 0) {
      if (const std::string why = ValueAsExpected(m_frame->Debugger()->Session(), name.substr(6)); !why.empty())
        return Fail(why);
    } else if (name == "await-held") {
      if (!heldCompilerRuns || !WaitFor(heldCompilerRuns)) return Fail("the held compiler did not start");
    } else if (name == "restart") {
      // After Exit: the program started again on the same folder, and the
      // project it reopened compares equal with the files Exit wrote.
      if (m_frame->isVisible()) return Fail("the program is started again while its window is still open");
      Session* again = restart ? restart() : nullptr;
      if (!again) return Fail("the program did not start again");
      m_frame = again->Frame();
      m_app = &again->App();
      ++counts.restarts;
      if (!StartMatches() || !StartKeepsWhatWasGiven() ||
          !Holds(m_viewKept.Restarted(m_frame, m_app->Settings().FilePath())))
        return false;
      if (const auto rows = std::exchange(m_rowsAtClose, std::nullopt)) {
        if (const std::string kept = KeptRows(rows->memory); kept != rows->shown)
          return Fail("the rows the windows showed when a stop closed the program are not those it reopened with: " +
                      FirstDifference(rows->shown, kept, "shown", "reopened"));
      }
    } else if (name == "await-session") {
      // A session started, its driver done (a driver may show no arrow).
      DebugSession& s = m_frame->Debugger()->Session();
      if (!WaitFor([&] { return s.SessionActive() && !s.DriverBusy(); })) return Fail("no debug session started");
    } else if (name == "texts-kept") {
      // The texts the sheets were given, against the project file as the
      // program's Save All writes it now.
      ProjectRec* p = m_app->Project();
      if (p) {
        m_given.texts.ForgetRemoved(*p);
        m_frame->ExecuteCommand(cmd::kSaveAll);
        if (!WaitFor([&] { return SessionIdle(); })) return Fail("Save All did not end");
        const std::string path = ProjectSiblingPath(*p, "Pm2");
        if (!GivenKept(m_given.texts.CompareKept(
                SavedOrKept(path, UntouchedFiles::Read(path), BuildProjectFileText(*p)), "as Save All wrote it")))
          return false;
      }
    } else if (name == "await-idle") {
      // Nothing more: the checks wait for what runs to end.
    } else if (name.rfind("name:", 0) == 0) {
      m_answers.NameNextSave(name.substr(5));
      return true;
    } else if (name.rfind("device:", 0) == 0) {
      m_answers.nextDevice = name.substr(7);
      return true;
    } else if (name == "come-back") {
      // The user comes back to the program from another one.
      emit qApp->applicationStateChanged(Qt::ApplicationActive);
    } else if (name.rfind("with:", 0) == 0) {
      m_answers.GiveNext(name.substr(5));
      return true;
    } else if (name.rfind("watch:", 0) == 0 || name.rfind("expand:", 0) == 0 || name.rfind("memory:", 0) == 0 ||
               name.rfind("serial:", 0) == 0) {
      const std::string kind = name.substr(0, name.find(':'));
      int n = 0;
      std::string text;
      if (!WalkDebugInput::Split(name.substr(kind.size() + 1), kind == "memory" ? 4 : kind == "serial" ? 3 : 2, &n,
                                 &text))
        return Fail("a step '" + kind + ":' names no window");
      WalkDebugInput input(m_frame);
      // After a step that closed the frame or ended the session (or began
      // to, given at once) the windows are gone: the keys go nowhere.
      const auto there = [&] {
        return m_frame->isVisible() && m_frame->Debugger()->Session().SessionActive() && !m_followsAtOnce;
      };
      const bool wasThere = there();
      const std::string why = kind == "watch"    ? input.TypeWatchRow(n, text)
                              : kind == "expand" ? input.ExpandWatchRow(n, text)
                              : kind == "memory" ? input.TypeMemoryAddress(n, text)
                                                 : input.TypeSerial(n, text);
      if (!why.empty() && wasThere && there()) return Fail(why);
      if (kind == "memory" && why.empty()) m_judge.MemoryAddressTyped(n, text);
    } else if (name.rfind("await-serial:", 0) == 0) {
      int n = 0;
      std::string text;
      WalkDebugInput input(m_frame);
      if (!WalkDebugInput::Split(name.substr(13), 3, &n, &text)) return Fail("a step 'await-serial:' names no window");
      if (!WaitFor([&] { return input.SerialHas(n, text); }))
        return Fail("serial window #" + std::to_string(n) + " did not receive '" + text + "'");
    } else if (name.rfind("await-memory:", 0) == 0) {
      WalkDebugInput input(m_frame);
      if (!WaitFor([&] { return input.MemoryShows(name.substr(13)); }))
        return Fail("the memory window does not show '" + name.substr(13) + "'");
    } else if (WalkModeless::IsStep(name)) {
      // A text a user may leave in a field may be refused, with a message.
      m_expected = m_typed = true;
      const std::string rest = name.substr(9);
      const bool there = WalkModeless::Named(rest.substr(0, rest.rfind('/'))) != nullptr;
      if (const std::string why = WalkModeless::Run(rest, m_answers); !why.empty()) return Fail(why);
      if (const long line = WalkModeless::LineTyped(rest); there && line > 0) m_judge.LineJudged(m_frame, line);
    } else if (WalkFindStep::IsStep(name)) {
      m_expected = m_typed = true;
      // (Under a window that holds the main window its key runs nothing.)
      const auto open = [this] {
        if (!FrameHeld() && m_frame->Editors().Active() && m_frame->QueryCommand(57641).enabled)
          AsAnEvent([&] { m_frame->ExecuteCommand(57641); });
      };
      if (const std::string why = WalkFindStep::Run(name.substr(5), m_judge, open); !why.empty()) return Fail(why);
    } else if (name == "hold") {
      // The window that holds the main window (the print preview) stays
      // open: the state the road walks in.
      m_answers.keepHolder = true;
    } else if (name == "close-main") {
      // The main window's close button, under a window that holds it: the
      // close is refused (with a beep) and the program stays.
      const bool heldFrame = FrameHeld();
      m_frame->close();
      if (heldFrame && !m_frame->isVisible())
        return Fail("the main window closed while '" + HolderTitle() + "' holds it");
      closed = !m_frame->isVisible();
    } else if (name.rfind("peer:", 0) == 0) {
      return Holds(m_peers.StartPeer(name.substr(5), m_answers));
    } else if (name == "attach") {
      // Once: a state's road walked again keeps the peer it attached.
      if (!m_peers.Attached() && !Holds(m_peers.AttachPeer())) return false;
    } else if (name.rfind("select:", 0) == 0) {
      // Where the project window is hidden there is nothing a user could
      // click: the step is passed over.
      HTREEITEM item = Bars().ItemWithText(name.substr(7));
      if (Bars().TreeShown() && (!item || !Bars().Click(item, false))) {
        std::string rows, files;
        for (const std::string& r : Bars().ProjectRows()) rows += " '" + r + "'";
        if (const ProjectRec* p = m_app->Project())
          for (const GroupRec* g = p->firstGroup; g; g = g->next)
            for (const FileRec* f = g->firstFile; f; f = f->next)
              files += " '" + f->name.str() + "'" + (f->flags & kFileRemoved ? "(removed)" : "");
        return Fail("the project window shows no item '" + name.substr(7) + "' (its rows:" + rows +
                    "; the project's files:" + files + ")");
      }
      m_selected = name.substr(7);
    } else if (name.rfind("rename-group:", 0) == 0) {
      if (const std::string why = RenameAGroup(unsigned(std::stoul(name.substr(13))), step); !why.empty())
        return Fail(why);
    } else if (name.rfind("tool-added:", 0) == 0) {
      if (const std::string why = AddAUserTool(unsigned(std::stoul(name.substr(11))), step); !why.empty())
        return Fail(why);
    } else if (name.rfind("flash-tool:", 0) == 0) {
      if (const std::string why = ConfigureAFlashTool(unsigned(std::stoul(name.substr(11))), step); !why.empty())
        return Fail(why);
    } else if (name.rfind("flash-download:", 0) == 0 || name == "flash-erase") {
      if (!Holds(name == "flash-erase" ? EraseThroughTheDriver(step)
                                       : DownloadThroughAStandIn(unsigned(std::stoul(name.substr(15))), step)))
        return false;
    } else if (name.rfind("setups:", 0) == 0) {
      if (const std::string why = TypeIntoTheSetups(unsigned(std::stoul(name.substr(7))), step); !why.empty())
        return Fail(why);
    } else if (name.rfind("device-chosen:", 0) == 0) {
      if (const std::string why = ChooseADevice(unsigned(std::stoul(name.substr(14))), step); !why.empty())
        return Fail(why);
    } else if (name.rfind("option-box:", 0) == 0) {
      if (const std::string why = TurnAnOptionOver(step); !why.empty()) return Fail(why);
    } else if (name.rfind("option-list:", 0) == 0) {
      if (!Holds(ChooseAListRow(unsigned(std::stoul(name.substr(12))), step))) return false;
    } else if (name.rfind("device-db:", 0) == 0) {
      if (!Holds(ChangeADeviceRow(unsigned(std::stoul(name.substr(10))), step))) return false;
    } else if (name.rfind("project-file:", 0) == 0) {
      if (const std::string why = ProjectFileStep(name.substr(13), step); !why.empty()) return Fail(why);
    } else if (name.rfind("analyser-range:", 0) == 0) {
      if (!Holds(DefineAnAnalyserRange(unsigned(std::stoul(name.substr(15))), step))) return false;
    } else if (name.rfind("memory-map:", 0) == 0) {
      if (!Holds(MapAMemoryRange(unsigned(std::stoul(name.substr(11))), step))) return false;
    } else if (name == "function-file") {
      WriteTheFunctionFile();
    } else if (name == "function-saved") {
      if (!Holds(SaveATypedFunction())) return false;
    } else if (name.rfind("inline-asm:", 0) == 0) {
      if (!Holds(AssembleAtTheAddressShown(step))) return false;
    } else if (name.rfind("run-to-cursor:", 0) == 0) {
      if (!Holds(RunToCursorAndBack(step))) return false;
    } else if (name.rfind("steps:", 0) == 0) {
      if (!Holds(StepsJudged(step))) return false;
    } else if (name.rfind("trace:", 0) == 0) {
      if (!Holds(TraceRecordedOrNot(step))) return false;
    } else if (name.rfind("set-pc:", 0) == 0) {
      if (!Holds(SetTheProgramCounter(step))) return false;
    } else if (name.rfind("memory-formats:", 0) == 0) {
      if (!Holds(ShowTheWrittenByte(step))) return false;
    } else if (name.rfind("edits:", 0) == 0) {
      CutUndoAndClearBookmarks(step);
    } else if (name.rfind("compiled:", 0) == 0) {
      // The last build's compiles, after the header named was changed and
      // saved (walk_header_build.h).
      const std::vector<std::string> built = LastBuildLines(m_frame->Output()->BuildPane()->Model().Lines());
      if (Tracing())
        for (const std::string& line : built) std::fprintf(stderr, "walk: built: %s\n", line.c_str());
      if (const ProjectRec* p = m_app->Project())
        if (const std::string why = JudgeHeaderBuilt(name.substr(9), ProjectIncludes(*p, SameFileIgnoringCase), built);
            !why.empty())
          return Fail(why);
    } else if (name.rfind("message:", 0) == 0) {
      if (const std::string why = FollowMessage(std::stoi(name.substr(8))); !why.empty()) return Fail(why);
    } else if (name.rfind("target:", 0) == 0) {
      const std::vector<std::string> offered = Bars().OtherTargets();
      if (!Bars().ChooseTarget(name.substr(7))) return Fail("the target box offers no target '" + name.substr(7) + "'");
      if (const ProjectRec* p = m_app->Project(); p && p->curTarget)
        if (!Holds(JudgeTargetChosen(offered, name.substr(7), p->curTarget->name.str()))) return false;
    } else if (name.rfind("menu:", 0) == 0) {
      const size_t colon = name.find(':', 5);
      if (colon == std::string::npos) return Fail("a menu step names no item");
      m_answers.ChooseInNextMenu(name.substr(colon + 1));
      ++counts.ran;
      if (!Bars().OpenBarMenu(name.substr(5, colon - 5), m_answers)) return Fail("the menu bar has no menu '" + name.substr(5, colon - 5) + "'");
    } else if (name.rfind("keys:", 0) == 0) {
      // Keys pressed in the active editor's text, a click into it first.
      EditorView* view = m_frame->Editors().Active();
      if (!view) return Fail("no editor to press keys in");
      EditorDocument* doc = m_frame->Editors().ActiveDocument();
      const std::string before = doc ? doc->Text().GetText() : std::string();
      view->setFocus();
      for (const QString& key : QString::fromStdString(name.substr(5)).split(',')) {
        const QKeySequence sequence(key);
        if (sequence.isEmpty()) return Fail("no key '" + key.toStdString() + "'");
        QTest::keyClick(view, sequence[0].key(), sequence[0].keyboardModifiers());
      }
      // The text the keys changed is a changed text for the judges of its
      // saves, whatever the program's mark says.
      if (doc && m_frame->Editors().ActiveDocument() == doc && doc->Text().GetText() != before)
        m_judge.TextTyped(doc);
    } else if (name.rfind("caret:", 0) == 0) {
      // The caret put at the start of a line by the keys a user presses:
      // to the text's start, then down line by line.
      EditorView* view = m_frame->Editors().Active();
      if (!view) return Fail("no editor to put the caret in");
      view->setFocus();
      QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
      for (long n = std::atol(name.c_str() + 6); n > 1 && view == m_frame->Editors().Active(); --n)
        QTest::keyClick(view, Qt::Key_Down);
    } else if (name.rfind("front:", 0) == 0) {
      // The file's window made the active one, as its entry in the Window
      // menu makes it.
      QMdiSubWindow* sheet = nullptr;
      for (EditorDocument* doc : m_frame->Editors().Documents().Documents())
        if (!sheet && FileName(doc->Path()) == name.substr(6)) sheet = m_frame->Editors().SheetOf(doc);
      if (!sheet) return Fail("no editor window shows '" + name.substr(6) + "'");
      m_frame->MdiClient()->setActiveSubWindow(sheet);
    } else if (name.rfind("open:", 0) == 0) {
      AsAnEvent([&] { m_frame->OpenFileAndShow(m_answers.folder() + name.substr(5), 1, 0); });
    } else if (name.rfind("ctx:", 0) == 0) {
      const size_t colon = name.find(':', 4);
      if (colon == std::string::npos) return Fail("a menu step names no item");
      m_answers.ChooseInNextMenu(name.substr(colon + 1));
      ++counts.ran;
      m_judge.BeforeWatchItem(name.substr(colon + 1));
      DebugSession& session = m_frame->Debugger()->Session();
      m_judge.BeforeRadixItem(name.rfind("ctx:watch", 0) == 0 ? name.substr(colon + 1) : std::string(), session);
      const std::string given = mode == Answer::kCancel ? std::string() : m_answers.NextText();
      const size_t boxes = m_answers.boxes.size();
      Menus().OpenMenu(name.substr(4, colon - 4));
      if (!m_followsAtOnce && !MenuOpened(name.substr(4, colon - 4))) return false;
      if (!m_answers.chosen) m_judge.BeforeWatchItem(""), m_judge.BeforeRadixItem("", session);
      m_judge.AfterWatchItem(session);
      m_judge.AfterRadixItem(session);
      if (m_answers.chosen && !m_followsAtOnce &&
          !Holds(KnownRadixJudged(name.substr(4, colon - 4), m_answers.chosen->text, session)))
        return false;
      if (m_answers.chosen && m_answers.chosen->text.find("Modify Memory at") != std::string::npos &&
          m_answers.boxes.size() == boxes && !m_followsAtOnce)
        m_judge.MemoryModifiedJudged(m_frame, given);
      if (m_answers.chosen)
        RanRecord::Line({"item", m_state, name.substr(4), std::to_string(m_answers.chosen->id), step});
    } else if (name.rfind("key:", 0) == 0) {
      const CommandId id = CommandId(std::stoul(name.substr(4)));
      const ACCEL* a = KeyOf(id);
      if (!a || QtKeyOf(a->key) == Qt::Key_unknown) return Fail("the command has no key the walk can press");
      ++counts.ran;
      ++counts.keys;
      // Where the user's key goes: the widget with the keyboard, else the
      // main window.
      QWidget* to = QApplication::focusWidget();
      if (!to || !to->isVisible()) to = m_frame;
      // Under a window that holds the main window (the print preview), the
      // key goes to the main window, as when the user clicked it and typed.
      const bool heldFrame = FrameHeld();
      if (heldFrame) to = m_frame->focusWidget() ? m_frame->focusWidget() : m_frame;
      const bool enabled = m_frame->QueryCommand(id).enabled;
      // Whether the key reached its command: an editor's own key that came
      // to the editor (a field, the find bar's included, keeps its own
      // Ctrl+Z), or one the frame took.
      const bool editorKey =
          FindKeyCommand(EditKeyFromQt(QtKeyOf(a->key)), EditModsFromQt(unsigned(QtModsOf(*a)))) == int(id);
      KeyArrival arrival(QtKeyOf(a->key));
      unsigned taken = 0;
      FrameKeys* keys = m_frame->Keys();
      const std::function<void(unsigned)> before = keys ? keys->onCommandKey : nullptr;
      if (keys)
        keys->onCommandKey = [&taken, before](unsigned c) {
          taken = c;
          if (before) before(c);
        };
      const size_t boxes = m_answers.boxes.size();
      m_judge.BeforeCommand(m_frame, id);
      QTest::keyClick(to, QtKeyOf(a->key), QtModsOf(*a));
      if (keys) keys->onCommandKey = before;
      keyReached = (editorKey && arrival.atEditor) || taken == id;
      m_judge.AfterCommand(keyReached && enabled, m_answers.boxes.size() > boxes, AnsweredOk(boxes));
      if (heldFrame && (taken != 0 || !FrameHeld()))
        return Fail("the key of command " + std::to_string(id) + " reached the main window while '" +
                    HolderTitle() + "' holds it");
      if (enabled && keyReached) RanRecord::Line({"ran", m_state, std::to_string(id), step});
      if (enabled && keyReached) m_ranEnabled.insert(id);
    } else {
      const CommandId id = CommandId(std::stoul(name));
      ++counts.ran;
      if (Tracing() && !m_frame->QueryCommand(id).enabled) std::fprintf(stderr, "walk: %u is greyed\n", id);
      Execute(id, step);
    }
    NoteOpenProject();
    if (atOnce) {
      if (Tracing()) std::fprintf(stderr, "walk: %s (the next step at once)\n", step.c_str());
      // Breakpoints it changed are noted where the chain ends.
      m_chainDefines = m_chainDefines || DefinesBreakpoints(step);
      return true;
    }
    // An edit of a source's text moves its breakpoints with their lines,
    // and one on a line deleted goes with it (walk_given_kept.h).
    const bool edited = DocumentTexts() != m_textsBefore;
    if (edited) m_given.SourceEdited(m_frame->Debugger()->Session());
    // The questions of the chain and their answers, for the judges (the
    // checks take the carried ones); the step's own are taken after the
    // checks, whose waits turn the event loop: a close the step posted
    // (Exit's) asks its questions there.
    const std::vector<std::string> carried = m_carriedBoxes, carriedAnswers = std::exchange(m_carriedAnswers, {});
    // Close Project's outcome is read before the checks, whose own Save All
    // would write the project file it keeps and take the step's questions.
    const std::string closeJudged = CloseEnded();
    const bool ok = Check() && Judged(carried, carriedAnswers) && Holds(m_workspaces.StepEnded(name, m_frame)) &&
                    Holds(m_workspaceKept.StepEnded(name, m_frame, m_app->Settings().FilePath(),
                                                    m_answers.answeredWith)) &&
                    Holds(m_translated.StepEnded(name, m_frame)) && Holds(m_rebuilt.StepEnded(name, m_frame)) &&
                    Holds(m_imported.StepEnded(m_answers.asked, m_answers.SavedIn("Create New Project"))) &&
                    Holds(m_newProject.StepEnded(m_answers.asked, m_answers.boxes, m_answers.SavedIn("Create New Project"),
                                                 m_answers.deviceGiven, OpenProjectStem())) &&
                    Holds(m_recent.StepEnded(m_answers.boxes, OpenProjectStem(), m_frame->isVisible())) &&
                    Holds(closeJudged) &&
                    Holds(m_viewKept.StepEnded(m_frame, m_answers.asked)) && Holds(m_newText.StepEnded(m_frame)) &&
                    Holds(m_includeRows.StepEnded(name, m_frame,
                                                  m_app->Project() ? m_app->Project()->folder.str() : "")) &&
                    Holds(m_functionEditor.StepEnded(name, m_answers.asked, m_answers.openedAs)) &&
                    Holds(AddedFilesJudged()) &&
                    BreakpointsAsDefined(step, std::exchange(m_chainDefines, false)) &&
                    GivenKept(m_passes.StepEnded(m_frame->Debugger()->Session()));
    // A text given for the step's window is not left for a later one.
    m_answers.GiveNext("");
    if (Tracing()) {
      DebugSession& s = m_frame->Debugger()->Session();
      const auto& lines = m_frame->Output()->BuildPane()->Model().Lines();
      std::fprintf(stderr, "walk: %s -> session %d, running %d, pc %x, arrow %s, asked %s, status '%s', build '%s'\n",
                   step.c_str(), s.SessionActive(), s.TargetExecuting(), unsigned(s.Record()->pc), ArrowPlace(*m_frame).c_str(),
                   ::testing::PrintToString(m_answers.asked).c_str(),
                   m_frame->Status()->GetWindowText().c_str(), lines.empty() ? "" : lines.back().c_str());
    }
    return ok;
  }

  // Every command asked, each enabled one run with Cancel (by its key
  // where the menus show one) and, when it asked something, with its
  // defaults (every page of its windows visited), then once more with the
  // fields changed or its own buttons pressed; then every item of every
  // context menu that is open to the user, the same way.
  bool Sweep() {
    // The context menus first, in the state as it was given (the commands
    // hide and close windows), then those the commands brought.
    // The editor in front when the sweep begins: brought to the front again
    // before each command where one before it put another window there
    // (the disassembly opened), as the user goes back to it.
    m_front = m_frame->Editors().Active() ? FileName(m_frame->Editors().ActivePath()) : std::string();
    if (FrameHeld()) return SweepHeld();
    std::set<std::string> listed;
    // A header changed and saved before a build, before the menus' sheets
    // give the project options its compiler refuses.
    if (!FollowAMessage() || !HeaderChangedThenBuilt() || !ChooseAnotherTarget() || !DebugCommandsJudged() ||
        !TargetCommandsJudged() || !OpenAFunctionFile() || !SweepMenus(&listed))
      return false;
    // In the state as it was given, before the commands change the
    // project's options (Insert/Remove Breakpoint needs debug information).
    if (!SavedAsThenMarked() || !KillAllAfterABreakpoint()) return false;
    int windows = 0;
    for (CommandId id : WalkCommands()) {
      ++counts.asked;
      // A sheet's OK or Cancel refills the project window and clears its
      // selection: the user selects the item again before the next command.
      if (!Reselect() || !BackToTheFront()) return false;
      // Copy (and Cut after it) act on a selection: the caret's line
      // selected first, as the user selects it, where the commands before
      // left none.
      if (id == cmd::kEditCopy && !m_frame->QueryCommand(id).enabled && m_frame->Editors().Active() &&
          !Run("keys:Home,Shift+End"))
        return false;
      // Indent and Unindent act on the lines selected: a block of three
      // lines (the last to its end) selected first, as a user selects one.
      if ((id == 35070 || id == 35071) && !m_frame->QueryCommand(id).enabled && m_frame->Editors().Active() &&
          !Run("keys:Home,Shift+Down,Shift+Down,Shift+End"))
        return false;
      // Save and Save All given a changed text, as a user saves one: their
      // judges then have a text the file must come to hold.
      if ((id == cmd::kFileSave || id == cmd::kSaveAll) && !ChangeTheTextInFront()) return false;
      if (LeavesTheState(id) || !m_frame->QueryCommand(id).enabled) continue;
      const std::string command = std::to_string(id);
      if (!SweepRun((HasKey(id) ? "key:" + command : command) + "/c")) return false;
      // A key the widget with the keyboard kept for itself (the find box's
      // own Ctrl+Z): the command from its menu, as the user then gives it.
      if (HasKey(id) && !keyReached && m_frame->QueryCommand(id).enabled && !SweepRun(command + "/c")) return false;
      if (m_answers.Given() == 0) continue;
      if (!Reselect()) return false;
      if (!m_frame->QueryCommand(id).enabled) continue;
      const int pages = m_answers.pagesVisited;
      if (!SweepRun(command)) return false;
      const int n = windows++;
      const size_t texts = FieldTexts().size();
      const std::string changed =
          n % int(texts + 1) == int(texts) ? "/b" : "/f" + std::to_string((n + int(m_seed)) % int(texts));
      // A sheet also gets the texts every sheet is given (SheetFills).
      if (m_answers.pagesVisited > pages)
        for (const std::string& fill : SheetFills(changed))
          if (m_frame->QueryCommand(id).enabled && (!Reselect() || !SweepRun(command + fill))) return false;
      if (!Reselect()) return false;
      if (m_frame->QueryCommand(id).enabled && !SweepRun(command + changed)) return false;
      // A window whose list's rows its buttons act on: a row chosen first.
      if (ActsOnRows(id) && m_frame->QueryCommand(id).enabled && !SweepRun(command + "/r")) return false;
    }
    if (!SweepModeless()) return false;
    if (!SweepMenus(&listed)) return false;
    if (!GivenOnceEnabled()) return false;
    return CloseAChangedText() && RenameTheGroup() && RemoveTheSelected() && CutALineThenUndo() &&
           CutUndoAndClearTheBookmarks() && AddTheUserTool() && ConfigureTheFlashTool() && DownloadThroughTheFlashTool() &&
           TypeIntoTheSetups() && ChooseTheDevice() && TurnTheOptionOver() && ChooseTheListRow() &&
           ChangeTheDeviceDatabase() && DefineTheSimulatorRanges() &&
           RemoveFromTheProjectFile() && SaveCloseAndOpenAWorkspace();
  }
  // The debugger's commands judged against what the walk knows of the
  // target, in the state as it was given (walk_debug_roads.h).
  bool DebugCommandsJudged();
  // The Function Editor opened on a file the walk names, a function typed
  // there and compiled (walk_function_road.h).
  bool OpenAFunctionFile();
  void WriteTheFunctionFile();
  std::string SaveATypedFunction();
  // Performance Analyzer Setup and Memory Map given a range of the seed's,
  // opened again and judged (walk_simulator_setups_road.h).
  template <class Dialog, class Act>
  bool OpenThreeTimes(CommandId id, const std::string& step, Act act);
  std::string DefineAnAnalyserRange(unsigned pick, const std::string& step);
  std::string MapAMemoryRange(unsigned pick, const std::string& step);
  bool DefineTheSimulatorRanges();
  std::string SetTheProgramCounter(const std::string& step);
  std::string ShowTheWrittenByte(const std::string& step);
  // The commands that change the target, judged so (walk_target_roads.h).
  bool TargetCommandsJudged();
  std::string AssembleAtTheAddressShown(const std::string& step);
  std::string RunToCursorAndBack(const std::string& step);
  bool ChooseInEditorMenu(const QPointer<EditorView>& view, const std::string& place, const std::string& item,
                          const std::string& step);
  std::string SetTargetBack(const std::vector<uint64_t>& registers, uint32_t where, const std::string& step);
  TraceShown TraceAsShown(uint32_t from, const std::string& step);
  std::string TraceRecordedOrNot(const std::string& step);
  // Go, Step, Step Out, Step Over and Stop Running so (walk_step_roads.h).
  std::string StepsJudged(const std::string& step);
  std::string StepsInMain(const std::string& step);
  // The roads the sweep walks for a judged outcome (walk_judged_roads.h):
  // a header changed then built, a group renamed, a message followed.
  bool HeaderChangedThenBuilt();
  std::string RenameAGroup(unsigned pick, const std::string& step);
  bool RenameTheGroup();
  std::string AddAUserTool(unsigned pick, const std::string& step);
  bool AddTheUserTool();
  bool CutALineThenUndo();
  void CutUndoAndClearBookmarks(const std::string& step);
  bool CutUndoAndClearTheBookmarks();
  std::string ConfigureAFlashTool(unsigned pick, const std::string& step);
  bool ConfigureTheFlashTool();
  std::string DownloadThroughAStandIn(unsigned pick, const std::string& step);  // walk_flash_road.h
  std::string EraseThroughTheDriver(const std::string& step);
  bool DownloadThroughTheFlashTool();
  std::string TypeIntoTheSetups(unsigned pick, const std::string& step);
  bool TypeIntoTheSetups();
  // Select Device judged against the row chosen (walk_device_road.h).
  std::string ChooseADevice(unsigned pick, const std::string& step);
  // Whether a sheet of the target's may be given at the sweep's end:
  // outside a debug session, with the project's target row there.
  bool TargetSheetMayRun();
  // Options for the target offered, its row selected in the project
  // window first where another is.
  bool TargetOptionsOffered();
  bool ChooseTheDevice();
  // A check box of the target's options judged (walk_option_box_road.h).
  std::string TurnAnOptionOver(const std::string& step);
  bool TurnTheOptionOver();
  // A list of the target's options judged (walk_option_list_road.h).
  std::string ChooseAListRow(unsigned pick, const std::string& step);
  bool ChooseTheListRow();
  // A device's row of the device database judged (walk_device_db_road.h).
  std::string ChangeADeviceRow(unsigned pick, const std::string& step);
  bool ChangeTheDeviceDatabase();
  bool FollowAMessage();
  std::string FollowMessage(int index);
  // Remove File and Remove Group judged in the project file, a workspace
  // saved, closed and opened again (walk_kept_roads.h).
  bool RemoveFromTheProjectFile();
  bool SaveCloseAndOpenAWorkspace();
  std::string ProjectFileStep(const std::string& what, const std::string& step);
  std::string m_removing;     // the row the next removal takes ("<group>[/<file>]")
  std::string m_removedFrom;  // the project file's text before it
  // The commands of the sweep it met greyed (a build or a search the
  // commands before started still ran; the selection was gone) and that are
  // enabled now: given once more with Cancel and with their defaults, so
  // that each runs where the state allows it.
  bool GivenOnceEnabled() {
    for (CommandId id : WalkCommands()) {
      if (LeavesTheState(id) || m_ranEnabled.count(id) || FrameHeld() || !m_frame->isVisible()) continue;
      if (!Reselect() || !BackToTheFront()) return false;
      if (!m_frame->QueryCommand(id).enabled) continue;
      const std::string command = std::to_string(id);
      if (!SweepRun(command + "/c")) return false;
      if (m_answers.Given() > 0 && (!Reselect() || (m_frame->QueryCommand(id).enabled && !SweepRun(command))))
        return false;
    }
    return true;
  }
  // Remove Item on the row selected, another target chosen, a breakpoint
  // then Kill All, Save As then a breakpoint, a changed text closed
  // (walk_judged_roads.h).
  bool ChooseAnotherTarget();
  bool KillAllAfterABreakpoint();
  bool RemoveTheSelected();
  bool SavedAsThenMarked();
  bool CloseAChangedText();
  // The text in front changed as a user changes it: a line added at its
  // end (no breakpoint's line moves), the caret then put back on its line
  // (the commands after it act there). False only where a step failed.
  bool ChangeTheTextInFront() {
    EditorView* view = m_frame->Editors().Active();
    if (FrameHeld() || !m_frame->isVisible() || !view) return true;
    const long line = view->Engine().State().nCaretLine;
    return Run("keys:Ctrl+End,Return") && Run("caret:" + std::to_string(line));
  }
  // Whether an editor holds that file.
  bool Showing(const std::string& path) const {
    for (EditorDocument* doc : m_frame->Editors().Documents().Documents())
      if (doc->Path() == path) return true;
    return false;
  }
  // Each window the commands left open beside the main window typed into
  // (three texts of the table, which differ from state to state) and its
  // buttons pressed; left open for what follows.
  bool SweepModeless() {
    std::vector<std::string> names;
    for (const auto& [name, d] : WalkModeless::Open()) names.push_back(name);
    const size_t texts = FieldTexts().size(), from = (std::hash<std::string>()(m_state) + m_seed) % texts;
    for (const std::string& name : names)
      for (size_t k = 0; k < 3; ++k)
        if (WalkModeless::Named(name) && !SweepRun("modeless:" + name + "/f" + std::to_string((from + k) % texts)))
          return false;
    // And a word of the text searched, found and replaced.
    if ((WalkFindStep::Open() || m_frame->Editors().Active()) && !SweepRun("find:" + std::to_string(from + m_seed)))
      return false;
    // And a value that fits the field, as a user types it: a line inside
    // the file in front.
    for (const std::string& name : names)
      if (WalkModeless::TakesALine(name) && WalkModeless::Named(name) &&
          !SweepRun("modeless:" + name + "/l" + std::to_string(WalkJudge::LineInside(m_frame, m_seed + 7u))))
        return false;
    return true;
  }
  // A step of the sweep, which keeps the state it was given: one that
  // leaves it is named.
  bool SweepRun(const std::string& step) {
    if (!Run(step)) return false;
    const std::string left = sweepKeeps ? sweepKeeps() : std::string();
    return left.empty() || Fail("the sweep's step '" + step + "' left the state it was given: " + left);
  }
  // Every item of the context menu of each window open to the user,
  // except those whose menu was listed before.
  bool SweepMenus(std::set<std::string>* listed) {
    for (const std::string& target : Menus().MenuTargets()) {
      if (listed->count(target)) continue;
      // Listed again while its items enabled others (the listing back
      // from the trace view, then a breakpoint set at its line): those run
      // then.
      std::set<std::string> ran;
      for (size_t before = size_t(-1), pass = 0; pass < 3 && ran.size() != before; ++pass) {
        before = ran.size();
        if (!Reselect() || !BackToTheFront()) return false;
        const std::vector<MenuItem> items = Menus().ListMenu(target);
        if (!MenuOpened(target)) return false;
        // A window an item before took away is listed once it is back.
        if (m_answers.menuSeen) listed->insert(target);
        for (const MenuItem& item : items) {
          ++counts.asked;
          // An item that runs a command that leaves the state (Run till
          // Cursor line in the disassembly) waits for the random road.
          if (!item.enabled || (item.id != 0 && LeavesTheState(CommandId(item.id))) || !ran.insert(item.text).second)
            continue;
          // The bar's own entries that a window's menu begins with (Hide
          // among them, which would take the places after it away) are
          // walked on the bar itself.
          if (WalkPlaces::IsPlace(target) && item.id >= kIdAllowDocking && item.id <= kIdFloatInMainWindow) continue;
          const std::string step = "ctx:" + target + ":" + item.text;
          if (!SweepRun(step + "/c")) return false;
          const int pages = m_answers.pagesVisited;
          if (m_answers.Given() > 0 && !SweepRun(step)) return false;
          // A sheet the item opens (a group's or a file's options) gets the
          // texts every sheet is given, its own fields' texts judged.
          if (m_answers.pagesVisited > pages)
            for (const std::string& fill : SheetFills(""))
              if (!Reselect() || !SweepRun(step + fill)) return false;
        }
      }
    }
    return true;
  }

  // A random road of `steps` enabled commands and menu items, Exit and
  // Close Project among them (walk_random_road.h).
  bool Random(int steps);

  // Each debug command that starts the target (Go, the steps, Run to
  // Cursor), enabled in the state, in a seeded order, with the Code
  // Coverage window open (it reads the driver's records): the command,
  // Stop Running and the session's end, each at once. A step that runs on
  // posts the driver's text, Stop Running a stop, and the session's end
  // unloads the driver behind them. `again` brings the state back after
  // each chain (the session ended); the last leaves it as it was given.
  bool Interrupt(const std::function<bool()>& again) {
    std::mt19937 rng(m_seed + 7919u);
    std::vector<CommandId> starters = {32791, 32794, 32795, 32741, 32796};
    std::shuffle(starters.begin(), starters.end(), rng);
    DebugSession& s = m_frame->Debugger()->Session();
    for (CommandId starter : starters) {
      if (closed || !s.SessionActive() || s.TargetExecuting() || !m_frame->QueryCommand(starter).enabled) continue;
      // Shown or hidden by the same command: opened only where closed.
      if (m_frame->QueryCommand(35047).check == 0 && !Run("35047/c")) return false;
      if (!Run(std::to_string(starter) + "!") || !Run("32797!") || !Run("32802")) return false;
      closed = !m_frame->isVisible();
      // The stop given at once may come before the run is under way (Stop
      // Running is greyed then), and the session's end asked for while the
      // target runs waits for its stop: the target is stopped as a user
      // then stops it, and the session ends at that stop, or is ended once
      // it stands, so that the state can be brought back.
      if (!closed && s.SessionActive()) {
        const bool endWaits = s.EndAsked();
        if (!Run("32797")) return false;
        if (endWaits ? !Run("await-end") : (!Run("await-stop") || !Run("32802"))) return false;
      }
      closed = !m_frame->isVisible();
      if (!closed && !s.SessionActive() && !again()) return false;
    }
    return true;
  }

  // The commands that move a stopped target's program counter and leave it
  // stopped (Set Program Counter at the disassembly's cursor, Reset CPU),
  // where enabled: after the sweep, which they would have taken away from
  // where the state stands.
  bool MoveTheCounter() {
    for (CommandId id : {35413u, 35020u})
      if (!closed && m_frame->QueryCommand(id).enabled && !Run(std::to_string(id) + "/c")) return false;
    return true;
  }

  // The commands that leave the state, answered with Cancel, then Exit:
  // the frame closes, or stays with the reason it gave.
  bool Tail() {
    // A held build runs on into Exit, which ends it (Stop Build is met on
    // the road).
    const bool held = Held();
    // A window that holds the main window closed first: the user reaches
    // the menus once it is gone.
    for (const auto& [name, d] : WalkModeless::Open())
      if (FrameHeld() && WalkAnswers::HoldingWindow() == d && !Run("modeless:" + name + "/x")) return false;
    if (FrameHeld()) return Fail("'" + HolderTitle() + "' did not close with its closing button");
    // Those that move a stopped target's program counter (Set Program
    // Counter at the disassembly's cursor, Reset CPU) first, while it still
    // stands: the others run it or end its session.
    std::vector<CommandId> ids = {35413, 35020};
    for (CommandId id : WalkCommands())
      if (id != 35413 && id != 35020) ids.push_back(id);
    for (CommandId id : ids)
      if (LeavesTheState(id) && id != cmd::kAppExit && !(held && id == cmd::kStopBuild) &&
          m_frame->QueryCommand(id).enabled && !Run(std::to_string(id) + "/c"))
        return false;
    // Exit given a changed text (the example's source opened again where
    // the commands before closed every editor): Yes to its question saves
    // it byte for byte.
    if (m_frame->isVisible() && !m_frame->Editors().Active() &&
        std::filesystem::exists(m_answers.folder() + "Blinky.c") && !Run("open:Blinky.c"))
      return false;
    if (!ChangeTheTextInFront()) return false;
    if (!Run(std::to_string(cmd::kAppExit))) return false;
    closed = !m_frame->isVisible();
    // What Exit kept of the View menu's choices is read back as the program
    // starts again (walk_view_kept.h).
    return !closed || !restart || !m_viewKept.Pending() || Run("restart");
  }

  // At the walk's end the peer attached by "attach" is still answered
  // (walk_peers.h), having taken `peerEvents` notifications.
  bool PeerStillAnswered() {
    return Holds(m_peers.PeerStillAnswered(m_frame->Debugger()->Session(), &peerEvents));
  }

  WalkCounts counts;
  // Starts the program again after Exit closed its frame (as the user
  // starts it again on the same folder): the new session, or null.
  std::function<Session*()> restart;
  bool keyReached = false;  // the last key step's key reached its command
  int peerEvents = -1;  // what the attached peer took, once it ended
  std::string fault;
  bool closed = false;  // Exit closed the frame
  bool m_chainDefines = false;  // a step followed at once defined breakpoints
  std::string m_textsBefore;    // the open documents' texts as the chain began (DocumentTexts)
  CountedPasses m_passes;       // a counted breakpoint met again
  // The watch rows and memory pages shown when a session's end carried out
  // an Exit asked while the target ran.
  struct RowsAtClose {
    std::string shown;
    bool memory = false;
  };
  std::optional<RowsAtClose> m_rowsAtClose;
  // Whether a build the state holds runs (its compiler waits): the checks
  // do not wait for its end, and its processes are explained; and whether
  // the held compiler has started.
  std::function<bool()> buildHeld, heldCompilerRuns;
  std::set<CommandId> m_ranEnabled;  // the commands run enabled in this state
  // Why the state the sweep was given is no longer there ("" while it is):
  // checked after each of its steps.
  std::function<std::string()> sweepKeeps;
  // The texts of every message box met, for the walk's record.
  std::set<std::string> messages;
  // A window that does not answer for longer than this hangs.
  static constexpr int kStallSeconds = 5;

 private:
  bool Held() const { return buildHeld && buildHeld(); }
  // The main window held by a window of the program (disabled while the
  // print preview shows): the user reaches only that window, the main
  // window's keys and its close button, and the peers.
  bool FrameHeld() const { return !m_frame->isEnabled() && WalkAnswers::HoldingWindow(); }
  static std::string HolderTitle() {
    QWidget* holder = WalkAnswers::HoldingWindow();
    return holder ? holder->windowTitle().toStdString() : std::string("a window");
  }
  // Under a held main window: every command's key pressed in it (none may
  // run), its close button, a peer's build, then the holding window's
  // fields and buttons; the window is left open.
  bool SweepHeld() {
    for (CommandId id : WalkCommands())
      if (HasKey(id) && FrameHeld() && !SweepRun("key:" + std::to_string(id))) return false;
    if (FrameHeld() && !SweepRun("close-main")) return false;
    if (FrameHeld() && !SweepRun("peer:0")) return false;
    return SweepModeless();
  }
  // The steps a user has under a held main window.
  std::vector<std::string> HeldChoices() const {
    std::vector<std::string> choices = {"close-main", "peer:0"};
    for (CommandId id : WalkCommands())
      if (HasKey(id)) choices.push_back("key:" + std::to_string(id));
    for (const auto& [name, d] : WalkModeless::Open())
      for (int w = 0; w < 8; ++w) choices.push_back("modeless:" + name);
    return choices;
  }
  // A file named with its name in another case (a message names a source
  // in upper case): the file of that folder whose name is the same but for
  // case, where the name itself names none.
  static std::string SameFileIgnoringCase(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p = fs::path(path).lexically_normal();
    if (fs::exists(p, ec)) return p.string();
    const auto lower = [](std::string s) {
      for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    for (fs::directory_iterator i(p.parent_path(), ec), end; !ec && i != end; i.increment(ec))
      if (lower(i->path().filename().string()) == lower(p.filename().string())) return i->path().string();
    return p.string();
  }
  // A path as one file has it, whatever the form it was given in.
  static std::string SameFile(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
  }
  static std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }
  // The sweep's editor brought to the front again where another window
  // took its place (while the editor is still open).
  bool BackToTheFront() {
    if (m_front.empty() || (m_frame->Editors().Active() && FileName(m_frame->Editors().ActivePath()) == m_front))
      return true;
    for (EditorDocument* doc : m_frame->Editors().Documents().Documents())
      if (FileName(doc->Path()) == m_front && m_frame->Editors().SheetOf(doc)) return Run("front:" + m_front);
    return true;
  }
  // Add Files to Group, given alone with the folder's scratch file: the
  // group is the row the user chose, the one highlighted for the command,
  // the group's row right-clicked for the project window's item
  // (walk_added_files.h).
  void AddFilesBegins(const std::string& name, Answer mode) {
    std::string group;
    std::vector<std::string> rows;
    const int caret = WalkJudge::ProjectRows(m_frame, &rows);
    const bool item = name.rfind("ctx:project@group:Add Files to Group", 0) == 0;
    if (!m_followsAtOnce && mode != Answer::kCancel && !m_answers.addFile.empty() && m_frame->isVisible()) {
      if (item) group = Bars().RowPath(Bars().Row("group", m_selected));
      else if ((name == "35000" || name == "key:35000") && m_frame->QueryCommand(cmd::kAddFiles).enabled && caret >= 0)
        group = rows[size_t(caret)];
    }
    if (std::count(group.begin(), group.end(), '/') != 1) group.clear();
    if (Tracing() && !group.empty()) std::fprintf(stderr, "walk: Add Files to Group for '%s'\n", group.c_str());
    m_added.StepBegins(group, rows, m_answers.addFileGiven);
  }
  std::string AddedFilesJudged() {
    std::vector<std::string> rows;
    WalkJudge::ProjectRows(m_frame, &rows);
    const ProjectRec* p = m_app->Project();
    if (Tracing() && m_added.Waiting()) std::fprintf(stderr, "walk: the project file to hold the file added\n");
    return m_added.StepEnded(rows, m_frame->isVisible() && p && m_frame->ProjectBar(), m_answers.addFileGiven,
                             m_answers.addFile, p ? ProjectSiblingPath(*p, "Pm2") : std::string());
  }
  // A command run as the step says, recorded (PM2_WALK_RAN) when enabled.
  void NoteRan(CommandId id, const std::string& step) {
    if (!m_frame->QueryCommand(id).enabled) return;
    m_ranEnabled.insert(id);
    RanRecord::Line({"ran", m_state, std::to_string(id), step});
  }
  void Execute(CommandId id, const std::string& step) {
    NoteRan(id, step);
    const size_t boxes = m_answers.boxes.size();
    m_judge.BeforeCommand(m_frame, id);
    AsAnEvent([&] { m_frame->ExecuteCommand(id); });
    m_judge.AfterCommand(true, m_answers.boxes.size() > boxes, AnsweredOk(boxes));
  }
  // Whether a message box after the first `boxes` of the step was answered OK.
  bool AnsweredOk(size_t boxes) const {
    const std::vector<std::string>& with = m_answers.answeredWith;
    return std::find(with.begin() + long(std::min(boxes, with.size())), with.end(), "OK") != with.end();
  }
  // An ender for what the step before started: Exit 1 time in 4 among the
  // enabled ones; given at once 1 time in 4.
  std::string Ender(std::mt19937& rng) {
    std::vector<std::string> enders;
    const bool exitToo = rng() % 4 == 0;
    for (CommandId id : Interrupting())
      if ((id != cmd::kAppExit || exitToo) && m_frame->QueryCommand(id).enabled) enders.push_back(std::to_string(id));
    if (enders.empty()) {
      rng();  // the pick among one, as the roads recorded before took it
      return "await-idle";
    }
    std::string end = enders[rng() % enders.size()];
    if (rng() % 4 == 0) end += "!";
    return end;
  }
  void NoteOpenProject() {
    if (ProjectRec* p = m_app->Project()) {
      m_openedFiles.insert(ProjectSiblingPath(*p, "Pm2"));
      m_openedFiles.insert(ProjectSiblingPath(*p, "Opt"));
    }
  }
  // What a step that did not end left running, for its failure: the busy
  // state, the modal window, the build's last lines and the processes.
  std::string WhatRuns() {
    std::string out = std::string("busy ") + (m_app->HasState(kStateBusy) ? "yes" : "no");
    if (QWidget* modal = QApplication::activeModalWidget())
      out += ", modal window " + std::string(modal->metaObject()->className()) + " '" +
             modal->windowTitle().toStdString() + "'";
    const auto& lines = m_frame->Output()->BuildPane()->Model().Lines();
    out += ", the build's last lines:";
    for (size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i) out += "\n    " + lines[i];
    out += "\n  processes: " + ::testing::PrintToString(UnexplainedChildren(true));
    // Whether what the build's thread posted waits for the event loop: the
    // posted events sent by hand, the busy state asked again.
    QCoreApplication::sendPostedEvents();
    out += std::string("\n  after the posted events were sent by hand: busy ") +
           (m_app->HasState(kStateBusy) ? "yes" : "no") + ", loop level " +
           std::to_string(QThread::currentThread()->loopLevel());
    // PM2_WALK_STACKS: every thread's stack too, as gdb sees it.
    if (std::getenv("PM2_WALK_STACKS")) {
      const std::string gdb = "gdb -p " + std::to_string(::getpid()) +
                              " -batch -ex 'thread apply all bt 30' >&2 2>/dev/null";
      (void)std::system(gdb.c_str());
    }
    return out;
  }
  // PM2_WALK_TRACE: each step said on stderr as it ends.
  static bool Tracing() { return WalkTracing(); }
  // A check's answer: "" where it holds, else why it fails.
  bool Holds(const std::string& why) { return why.empty() || Fail(why); }
  bool Fail(const std::string& why) {
    fault = why + "\n in " + Where();
    ADD_FAILURE() << fault;
    return false;
  }

  bool Check() {
    if (!WaitFor([&] {
          return (Held() || !m_app->HasState(kStateBusy)) && !QApplication::activeModalWidget() &&
                 (m_answers.keepHolder || !WalkAnswers::HoldingWindow());
        }))
      return Fail("a build, a tool or a window did not end: " + WhatRuns());
    if (!Holds(m_peers.PeerEnds()) || !Holds(m_peers.PeerAnswered(m_answers)) || !Holds(m_peers.AttachedPeerHolds()))
      return false;
    if (m_answers.TooMany()) return Fail("the command kept asking (" + std::to_string(m_answers.Given()) + " windows)");
    if (!EventLoopTurns([](auto done) { return WaitFor(done); })) return Fail("the event loop no longer turns");
    // A window that did not answer for this long while the step ran hangs,
    // whatever ended it later.
    if (const double stall = m_stalls.Longest(); stall > kStallSeconds) {
      char said[160];
      std::snprintf(said, sizeof said, "the window did not answer for %.1f s (more than %d s: a hang)", stall,
                    kStallSeconds);
      return Fail(said);
    }
    // And it took the user's keys: timers that ran meanwhile are no answer.
    if (Tracing())
      std::fprintf(stderr, "walk: the longest wait for input %.1f s (%d keys taken)\n", m_input.Longest(), m_input.taken);
    if (const std::string unanswered = InputUnanswered(m_input.Longest(), kStallSeconds); !unanswered.empty())
      return Fail(unanswered);
    if (!m_frame->QueryCommand(cmd::kAppAbout).enabled) return Fail("the frame no longer answers a query");
    DebugSession& s = m_frame->Debugger()->Session();
    // The sessions started and ended while a peer is attached, as far as
    // the steps show them.
    m_peers.NoteSession(s.SessionActive());
    std::vector<std::string> left;
    std::set<int> own = m_peers.Own();
    if (const int readBack = ReadBackProgram::Get().Pid()) own.insert(readBack);
    // The add-in the Tools menu started runs until it is stopped or ends.
    if (AddInCommands* addIn = m_frame->AddIns(); addIn && addIn->Logic().Running())
      own.insert(int(addIn->Logic().Link().processId));
    if (!WaitFor([&] {
          left = UnexplainedChildren(s.SessionActive() || s.DriverBusy(), own);
          // A build that runs explains its tools: a held one's compiler
          // (and its own children) runs on, and any other build runs to
          // its end (a later step sees what it left).
          if (Held() || m_app->HasState(kStateBusy)) left.clear();
          return left.empty();
        })) {
      EndLeftBehind(left);
      return Fail("a process is left that the state does not explain (ended now): " +
                  ::testing::PrintToString(left));
    }
    if (!MessagesExpected()) return false;
    if (!TypedTextsStored()) return false;
    if (!ProjectMatches()) return false;
    for (EditorDocument* doc : m_frame->Editors().Documents().Documents()) m_files.Forget(doc->Path());
    for (const std::string& question : m_answers.asked) m_files.ForgetNamedIn(question);
    for (const std::string& question : m_carried) m_files.ForgetNamedIn(question);
    m_carried.clear();
    const std::string files = m_files.Check();
    if (!files.empty()) return Fail(files);
    return true;
  }

  // The outcomes judged against what the user asked for (walk_judge.h):
  // the saves of the step and its checks, and the judges the step met.
  bool Judged(std::vector<std::string> boxes, std::vector<std::string> answers) {
    boxes.insert(boxes.end(), m_answers.boxes.begin(), m_answers.boxes.end());
    answers.insert(answers.end(), m_answers.answeredWith.begin(), m_answers.answeredWith.end());
    // The program's own files, which it writes itself: the project's as
    // the step began and as it ended (the checks took them), and its
    // settings (beside the example, or beside the installation).
    std::vector<std::string> own = m_projectFiles;
    own.insert(own.end(), m_stepProjects.begin(), m_stepProjects.end());
    for (const char* settings : {"settings.ini", "root/settings.ini"}) own.push_back(m_answers.folder() + settings);
    m_judge.SavesJudged(m_frame, boxes, answers, own);
    m_judge.FoundInFilesJudged(m_frame, heldCompilerRuns && heldCompilerRuns());
    m_judge.AllKilledJudged(m_frame, m_app->Project() ? m_app->Project()->curTarget : nullptr);
    m_judge.EditsEnded(m_frame);
    return Holds(m_judge.Take());
  }
  bool TypedTextsStored() { return GivenKept(m_given.TypedTextsStored(m_frame, m_app, m_answers)); }
  bool StartKeepsWhatWasGiven() { return GivenKept(m_given.StartKeeps(m_frame, m_app, m_answers)); }
  bool BreakpointsAsDefined(const std::string& step, bool chainDefines) {
    return GivenKept(m_given.BreakpointsAfter(step, chainDefines, m_frame, m_app));
  }
  // The checks of what the road gave (typed texts, defined breakpoints).
  bool GivenKept(const std::string& why) { return Holds(why); }

  // The breakpoints, watch rows and memory pages kept over a session's end
  // and start again (walk_sessions_again.h).
  std::string StoredBreakpoints();
  std::string ShownRows();
  std::string KeptRows(bool withMemory);
  bool SessionAgainKeepsBreakpoints();
  // The breakpoints kept are those the road defined (where a session's end
  // keeps them).
  bool KeptAsDefined(const std::string& when) { return GivenKept(m_given.KeptAsDefined(m_frame, m_app, when)); }
  bool SaveAllWritesTheLists();
  bool SessionIdle();
  bool EndSession();
  bool StartAndEndSession(bool* started);

  // The message boxes of the step (and of the steps it followed at once):
  // recorded, and one that says something failed is a fault unless the
  // road asked for it (a field given a text to refuse) or the table of
  // messages the walk's own answers bring about names it.
  bool MessagesExpected() {
    std::vector<std::string> boxes = m_carriedBoxes;
    boxes.insert(boxes.end(), m_answers.boxes.begin(), m_answers.boxes.end());
    m_carriedBoxes.clear();
    counts.messages += int(m_answers.boxes.size());
    for (const std::string& text : boxes) {
      messages.insert(text);
      if (m_expected || !SaysItFailed(text) || (m_typed && NamesATypedText(text))) continue;
      // A file that is not there, named as such (the source browser's
      // file no build has written since the output's name changed, a book
      // the walk's own file dialog named).
      if (const std::string head = "Can't open file '";
          text.rfind(head, 0) == 0 && text.size() > head.size() + 1 && text.back() == '\'' &&
          !std::filesystem::exists(text.substr(head.size(), text.size() - head.size() - 1)))
        continue;
      bool known = false;
      for (const ExpectedMessage& e : ExpectedMessages()) known = known || text.find(e.part) != std::string::npos;
      known = known || ExpectedByTheState(text) || ProjectEditedAsText(text);
      if (!known) return Fail("a message says something failed: '" + text + "'");
    }
    return true;
  }

  // Each open document's path and a digest of its text.
  std::string DocumentTexts() const {
    std::string out;
    for (EditorDocument* doc : m_frame->Editors().Documents().Documents())
      out += doc->Path() + ":" + std::to_string(std::hash<std::string>()(doc->Text().GetText())) + "\n";
    return out;
  }
  // The open project against its files and the records in memory
  // (walk_project_matches.h).
  bool ProjectEditedAsText(const std::string& text);
  bool ProjectMatches();

 public:
  // At the start, before any step (walk_project_matches.h).
  bool StartMatches();

 private:
  // The item the road selected in the project window selected again where
  // the selection left it (a step, recorded on the road).
  bool Reselect() {
    if (m_selected.empty() || !m_app->Project() || !m_frame->ProjectBar()) return true;
    HTREEITEM item = Bars().ItemWithText(m_selected);
    if (!item || m_frame->ProjectBar()->View()->RecordOf(item) == m_app->m_pSelItem) return true;
    return Run("select:" + m_selected);
  }
  WalkProjectWindow Bars() const { return {m_frame, m_app}; }
  WalkMenus Menus() { return {m_frame, m_app, m_answers, m_selected, m_state, counts.menus}; }
  bool MenuOpened(const std::string& target) { return Holds(Menus().NotOpened(target)); }


  CMainFrame* m_frame;
  ShellApp* m_app;  // the program's application, a new one after each start again
  WalkAnswers& m_answers;
  std::string m_state, m_start;
  unsigned m_seed;
  UntouchedFiles m_files;
  std::vector<std::string> m_road;
  WalkPeers m_peers;
  std::string m_selected;                // the project window's item "select:" chose
  WalkWorkspaces m_workspaces;  // what each workspace the walk named kept
  WalkWorkspaceKept m_workspaceKept;  // the workspace commands' outcomes
  WalkTranslated m_translated;        // Translate's
  WalkRebuilt m_rebuilt;              // Rebuild all's
  WalkImported m_imported;            // Import Pelmora1 Project's
  WalkNewProject m_newProject;        // New Project's
  WalkRecentProjects m_recent;        // the recent projects'
  WalkCloseProject m_closed;          // Close Project's (walk_close_road.h)
  void CloseBegins(const std::string& name, bool judged);
  std::string CloseEnded();
  // The project open: its folder and name ("" none).
  std::string OpenProjectStem() const {
    const ProjectRec* p = m_app->Project();
    return p ? p->folder.str() + p->name.str() : std::string();
  }
  WalkViewKept m_viewKept;            // the View menu's bars and look, and what Exit keeps of them
  WalkNewText m_newText;              // File > New's text, against the walk's count of them
  WalkIncludeRows m_includeRows;      // Include Dependencies'
  WalkFunctionEditor m_functionEditor;  // the Function Editor's Open Ini File
  std::string m_functionWritten;        // what the walk wrote into its function file, until it is judged
  WalkAddedFiles m_added;       // the file the walk added to a group, until the project file holds it
  bool m_lastAtOnce = false;
  bool m_followsAtOnce = false;  // the step follows one given at once
  std::vector<std::string> m_carried, m_carriedBoxes;
  std::vector<std::string> m_carriedAnswers;  // the buttons m_carriedBoxes were answered with
  StallWatch m_stalls;
  InputWatch m_input;
  bool m_expected = false;  // the step's messages may say something failed
  bool m_typed = false;  // a field was given a text of FieldTexts()
  std::vector<std::string> m_projectFiles, m_projectTexts;
  std::vector<std::string> m_stepProjects;  // the project's files as the step (its chain) began
  std::set<std::string> m_openedFiles;
  std::set<std::string> m_asText;  // the files opened in an editor so far (SameFile)
  std::string m_front;  // the file of the editor in front when the sweep began
  GivenAndKept m_given;  // the texts and breakpoints the road gave, against what is kept
  WalkJudge m_judge;     // what the user asked for, against the outcome
};

}  // namespace pm2::test

// The walk's members that make a concept of their own, defined beside it.
#include "walk_judged_roads.h"
#include "walk_flash_road.h"
#include "walk_kept_roads.h"
#include "walk_close_road.h"
#include "walk_random_road.h"
#include "walk_device_road.h"
#include "walk_option_box_road.h"
#include "walk_option_list_road.h"
#include "walk_device_db_road.h"
#include "walk_debug_roads.h"
#include "walk_target_roads.h"
#include "walk_function_road.h"
#include "walk_simulator_setups_road.h"
#include "walk_trace_roads.h"
#include "walk_step_roads.h"
#include "walk_project_matches.h"
#include "walk_sessions_again.h"
