// The View menu's bars (the project and output windows, the File, Build and
// Debug toolbars) and Visual Style judged against what the user saw and
// asked: a bar shown before its command is hidden after it, one hidden is
// shown; Visual Style draws the look its menu did not check before. Where
// Exit closed the program outside a debug session, the settings file the
// program wrote on its way out, read back as the walk reads it at the
// start again, keeps each bar shown or hidden as the user last saw it, and
// the look and Include Dependencies as the menu last showed them (the look
// is kept only: every start draws the classic one until it is chosen).
// Workbook Mode and Periodic Window Update turn their menu check over;
// Workbook Mode is kept in the settings file as the menu last showed it
// (Periodic Window Update is the debug session's, kept with the target).
// A setting the walk typed into a dialog that the program writes at Exit
// (Options' tab size) is held there at the next start, unless a later
// step opened that dialog again.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/settings_store.h"
#include "shell/frame/command_table.h"
#include "shell/frame/frame_bars.h"
#include "shell/frame/frame_fixture.h"
#include "shell/frame/frame_settings.h"
#include "shell/frame/main_frame.h"
#include "debugger/ui/debug_commands.h"
#include "shell/project_window/prj_win.h"
#include "toolkit/frames/control_bar.h"
#include "toolkit/toolbars/toolbar_manager.h"
#include "toolkit/toolbars/xp_look.h"
#include "walk_menus.h"
#include "walk_rebuilt.h"

namespace pm2::test {

// What the user sees of the View menu's choices: each bar by its command,
// shown or not; the menu's checks of Visual Style and Include Dependencies.
struct ViewSeen {
  std::map<CommandId, bool> bars;
  bool xpStyle = false, includes = false, workbook = false;
  bool operator==(const ViewSeen&) const = default;
};

// The View menu's bar commands, in the menu's order.
inline const std::vector<CommandId>& BarCommands() {
  static const std::vector<CommandId> ids = {35037, 35033, 35038, 35039, 35040};
  return ids;
}
inline SECControlBar* BarOf(CMainFrame* frame, CommandId id) {
  if (id == 35037) return frame->ProjectBar();
  if (id == 35033) return frame->OutputBar();
  const unsigned toolbar = id == 35038 ? kFileToolBarId : id == 35039 ? kBuildToolBarId : kDebugToolBarId;
  return frame->Bars() ? frame->Bars()->ToolBar(toolbar) : nullptr;
}
inline ViewSeen SeeView(CMainFrame* frame) {
  ViewSeen seen;
  for (CommandId id : BarCommands())
    if (SECControlBar* bar = BarOf(frame, id)) seen.bars[id] = bar->isVisible();
  seen.xpStyle = frame->QueryCommand(35417).check == 1;
  seen.includes = frame->QueryCommand(35409).check == 1;
  seen.workbook = frame->QueryCommand(cmd::kViewWorkbook).check == 1;
  return seen;
}

// The layout and choices the settings file keeps for a start outside a
// debug session, as the walk reads it: the build layout's record of each
// bar (by its id; "Visible" 0 hidden, shown where missing), the frame's
// "XpStyle" and "DepTR". None where the file cannot be read.
inline std::optional<ViewSeen> ReadKeptView(const std::string& settingsFile,
                                            const std::map<CommandId, unsigned>& barIds) {
  SettingsStore disk(settingsFile);
  if (!disk.Load()) return std::nullopt;
  const std::string layout = CMainFrame::kBuildLayout;
  std::map<unsigned, bool> visible;
  const int records = disk.GetProfileInt(layout + "-Summary", "Bars", 0);
  for (int i = 0; i < records; ++i) {
    const std::string section = layout + "-Bar" + std::to_string(i);
    visible[unsigned(disk.GetProfileInt(section, "BarID", 0))] = disk.GetProfileInt(section, "Visible", 1) != 0;
  }
  ViewSeen kept;
  for (const auto& [id, barId] : barIds) kept.bars[id] = !visible.count(barId) || visible[barId];
  kept.xpStyle = disk.GetProfileInt(kFrameSection, "XpStyle", 0) != 0;
  kept.includes = disk.GetProfileInt(kFrameSection, "DepTR", 1) != 0;
  kept.workbook = disk.GetProfileInt(kFrameSection, "WbM", 0) != 0;
  return kept;
}

inline std::string BarName(CommandId id) {
  static const std::map<CommandId, std::string> names = {{35037, "the project window"}, {35033, "the output window"},
                                                         {35038, "the File toolbar"},  {35039, "the Build toolbar"},
                                                         {35040, "the Debug toolbar"}};
  return names.count(id) ? names.at(id) : "bar " + std::to_string(id);
}

// A bar's command given with the bar `shownBefore`: it is shown after it
// where it was hidden, hidden where it was shown.
inline std::string JudgeBarToggled(CommandId id, bool shownBefore, bool shownAfter) {
  if (shownAfter != shownBefore) return {};
  return "View > " + BarName(id) + " given with it " + (shownBefore ? "shown" : "hidden") + ": it is still " +
         (shownAfter ? "shown" : "hidden");
}
// A command that shows a bar (Open Books Window the project window):
// it is shown after it.
inline std::string JudgeBarShown(CommandId bar, bool shownAfter) {
  if (shownAfter) return {};
  return "Help > Open Books Window given: " + BarName(bar) + " is hidden";
}
// Visual Style given with the menu's check `checkedBefore`: the look drawn
// after it is the other one.
inline std::string JudgeStyleChosen(bool checkedBefore, bool drawnXp) {
  if (drawnXp != checkedBefore) return {};
  return std::string("View > Visual Style given with the XP style ") + (checkedBefore ? "chosen" : "not chosen") +
         ": the " + (drawnXp ? "XP" : "classic") + " style is drawn";
}
// Workbook Mode (32705) or Periodic Window Update (35081) given with its
// menu check `checkedBefore`: the menu shows the other check after it.
inline std::string JudgeCheckTurned(CommandId id, bool checkedBefore, bool checkedAfter) {
  if (checkedAfter != checkedBefore) return {};
  return std::string("View > ") + (id == cmd::kViewWorkbook ? "Workbook Mode" : "Periodic Window Update") +
         " given " + (checkedBefore ? "checked" : "not checked") + ": the menu still shows it " +
         (checkedAfter ? "checked" : "not checked");
}
// Exit outside a debug session with the user seeing `atExit`; the settings
// file read back at the start again holds `kept` (none: unreadable).
inline std::string JudgeViewKept(const ViewSeen& atExit, const std::optional<ViewSeen>& kept) {
  if (!kept) return "Exit wrote no settings file the walk can read";
  for (const auto& [id, shown] : atExit.bars)
    if (kept->bars.count(id) && kept->bars.at(id) != shown)
      return "Exit with " + BarName(id) + " " + (shown ? "shown" : "hidden") + ": the settings file keeps it " +
             (shown ? "hidden" : "shown");
  if (kept->xpStyle != atExit.xpStyle)
    return std::string("Exit with the XP style ") + (atExit.xpStyle ? "chosen" : "not chosen") +
           ": the settings file keeps the other";
  if (kept->includes != atExit.includes)
    return std::string("Exit with Include Dependencies ") + (atExit.includes ? "on" : "off") +
           ": the settings file keeps the other";
  if (kept->workbook != atExit.workbook)
    return std::string("Exit with Workbook Mode ") + (atExit.workbook ? "on" : "off") +
           ": the settings file keeps the other";
  return {};
}

// A value the walk typed that the settings file keeps after Exit.
struct SettingTypedIn {
  std::string section, key, value;
  CommandId dialog = 32763;  // the command whose dialog it was typed into
};
// Exit after `typed` was given; the settings file read back holds `kept`
// (none: no such value, or no file).
inline std::string JudgeSettingKept(const SettingTypedIn& typed, const std::optional<std::string>& kept) {
  if (kept == typed.value) return {};
  return "'" + typed.value + "' typed into " + typed.section + "'s " + typed.key + " (command " +
         std::to_string(typed.dialog) + ") and OK, then Exit: the settings file read back at the next start " +
         (kept ? "holds '" + *kept + "'" : std::string("holds nothing for it"));
}

class WalkViewKept {
 public:
  // A value typed into a dialog and given OK, kept by the program at Exit.
  void SettingTyped(SettingTypedIn typed) { m_typed = std::move(typed); }
  // Before a step: what the user sees, and the bar or style its command
  // turns over.
  void StepBegins(const std::string& step, CMainFrame* frame) {
    m_toggled = 0;
    m_shown = 0;
    m_seen.reset();
    // That dialog given again (its defaults, its buttons): no longer the
    // walk's own account.
    if (m_typed && (step == std::to_string(m_typed->dialog) || step.rfind(std::to_string(m_typed->dialog) + "/", 0) == 0))
      m_typed.reset();
    if (!frame->isVisible()) return;
    m_seen = SeeView(frame);
    m_session = frame->Debugger()->Session().SessionActive();
    m_running = frame->QueryCommand(cmd::kStopBuild).enabled;
    const std::string id = step.rfind("key:", 0) == 0 ? step.substr(4) : step;
    for (CommandId c : BarCommands())
      if (id == std::to_string(c) && m_seen->bars.count(c)) m_toggled = c;
    if (id == "35417") m_toggled = 35417;
    // Open Books Window shows the project window (its Books page) where
    // it was hidden.
    m_shown = id.substr(0, id.find_first_of("/!")) == "35134" && frame->QueryCommand(35134).enabled &&
                      m_seen->bars.count(35037)
                  ? 35037
                  : 0;
    for (CommandId c : {cmd::kViewWorkbook, CommandId(35081)})
      if (id == std::to_string(c)) m_toggled = c, m_checked = frame->QueryCommand(c).check == 1;
    if (m_toggled && !frame->QueryCommand(m_toggled).enabled) m_toggled = 0;
    // Include Dependencies, from the menu or the project window's menu.
    m_includes = (id == "35409" || (step.rfind("ctx:project", 0) == 0 && step.size() > 21 &&
                                    step.compare(step.size() - 21, 21, ":Include Dependencies") == 0)) &&
                 frame->QueryCommand(35409).enabled;
  }
  // After it: the command's outcome; where the program closed, what the
  // next start must find kept.
  std::string StepEnded(CMainFrame* frame, const std::vector<std::string>& asked) {
    if (!m_seen) return {};
    if (!frame->isVisible()) {
      // What the user last saw: the step's own command given before the
      // close it followed at once took effect.
      m_atExit.reset();
      if (!m_session) m_atExit = m_seen, m_typedAtExit = m_typed;
      if (m_atExit && m_toggled == 35417) m_atExit->xpStyle = !m_atExit->xpStyle;
      if (m_atExit && m_toggled == cmd::kViewWorkbook) m_atExit->workbook = !m_atExit->workbook;
      if (m_atExit && m_atExit->bars.count(m_toggled)) m_atExit->bars[m_toggled] = !m_atExit->bars[m_toggled];
      if (m_atExit && m_shown) m_atExit->bars[m_shown] = true;
      if (m_atExit && m_includes) m_atExit->includes = !m_atExit->includes;
      // An Exit that stops a build or a tool (the user was asked to end
      // it) shows its end on the output page: the output window is then
      // what the program shows, not judged.
      const bool stopped = std::any_of(asked.begin(), asked.end(), [](const std::string& question) {
        return question.find(" is still running") != std::string::npos;
      });
      if (m_atExit && (m_running || stopped)) m_atExit->bars.erase(35033);
      m_barIds.clear();
      for (CommandId c : BarCommands())
        if (SECControlBar* bar = BarOf(frame, c)) m_barIds[c] = bar->BarId();
      return {};
    }
    if (m_toggled == 35417) return JudgeStyleChosen(m_seen->xpStyle, SECIsXPLook());
    // Periodic Window Update's check is the session's: one that ended in
    // the step took it along.
    if (m_toggled == cmd::kViewWorkbook || (m_toggled == 35081 && m_session && frame->Debugger()->Session().SessionActive() &&
                                            frame->QueryCommand(35081).enabled))
      return JudgeCheckTurned(m_toggled, m_checked, frame->QueryCommand(m_toggled).check == 1);
    // A debug session that began or ended during the step put up its
    // layout's bars after the command (a start given just before, whose
    // stop at main came meanwhile): the bar is as that layout keeps it.
    if (frame->Debugger()->Session().SessionActive() != m_session) return {};
    // A build given just before (at once) brings the output window up as
    // it begins, after the command had hidden it.
    if (m_toggled == 35033 && (m_running || frame->QueryCommand(cmd::kStopBuild).enabled)) return {};
    if (SECControlBar* bar = m_shown ? BarOf(frame, m_shown) : nullptr)
      return JudgeBarShown(m_shown, bar->isVisible());
    if (SECControlBar* bar = m_toggled ? BarOf(frame, m_toggled) : nullptr)
      return JudgeBarToggled(m_toggled, m_seen->bars.at(m_toggled), bar->isVisible());
    return {};
  }
  // Exit closed the program with something to judge at the next start.
  bool Pending() const { return m_atExit.has_value(); }
  // The program started again after Exit, its settings in `settingsFile`.
  // (A settings file the program could not write, a read-only folder's,
  // keeps what it held: nothing to judge.) The start is awaited as a user
  // sees it end: the bars it restored floating, which it holds off the
  // screen until the main window is up, shown again.
  std::string Restarted(CMainFrame* frame, const std::string& settingsFile) {
    if (!WaitFor([&] {
          for (CommandId c : BarCommands())
            if (SECControlBar* bar = BarOf(frame, c); bar && bar->IsBarVisible() && bar->IsFloating() &&
                                                      !bar->window()->isVisible())
              return false;
          return true;
        }))
      return "the bars restored floating are not shown again after the start";
    const std::optional<ViewSeen> atExit = std::exchange(m_atExit, std::nullopt);
    const std::optional<SettingTypedIn> typed = std::exchange(m_typedAtExit, std::nullopt);
    m_typed.reset();
    const std::string folder = settingsFile.substr(0, settingsFile.find_last_of('/') + 1);
    if (!atExit || m_barIds.empty() || !OwnerMayWrite(settingsFile) || !OwnerMayWrite(folder)) return {};
    if (typed) {
      SettingsStore disk(settingsFile);
      std::optional<std::string> kept;
      // (Kept as a text, or as a number.)
      if (disk.Load()) {
        if (std::string value = disk.GetProfileString(typed->section, typed->key, "\x01"); value != "\x01")
          kept = value;
        else if (const int n = disk.GetProfileInt(typed->section, typed->key, INT_MIN); n != INT_MIN)
          kept = std::to_string(n);
      }
      if (std::string why = JudgeSettingKept(*typed, kept); !why.empty()) return why;
    }
    const std::optional<ViewSeen> kept = ReadKeptView(settingsFile, m_barIds);
    if (WalkTracing())
      for (const auto& [id, shown] : atExit->bars)
        std::fprintf(stderr, "walk: at Exit %s %s, kept %s\n", BarName(id).c_str(), shown ? "shown" : "hidden",
                     !kept ? "(no file)" : kept->bars.count(id) && kept->bars.at(id) ? "shown" : "hidden");
    return JudgeViewKept(*atExit, kept);
  }

 private:
  std::optional<ViewSeen> m_seen;    // what the user saw as the step began (none: no window)
  bool m_session = false;            // a debug session ran then
  CommandId m_toggled = 0;           // the bar's command, Visual Style or a checked item, the step gives (0 none)
  CommandId m_shown = 0;             // the bar the step's command shows (its View command; 0 none)
  bool m_checked = false;            // the checked item's menu check as the step began
  bool m_includes = false;           // the step turns Include Dependencies over
  bool m_running = false;            // a build or a tool ran as it began
  std::optional<ViewSeen> m_atExit;  // what the user saw as Exit closed the program outside a session
  std::map<CommandId, unsigned> m_barIds;  // each bar's id, for its record in the settings
  std::optional<SettingTypedIn> m_typed, m_typedAtExit;  // typed and kept at Exit (none: nothing followed)
};

}  // namespace pm2::test
