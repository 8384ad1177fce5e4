// The commands the walk treats apart: those that take away or leave the
// state it was given, those whose windows act on a row, those that start
// something the next step may meet, and what ends it.
#pragma once

#include <set>
#include <vector>

#include "shell/frame/command_table.h"
#include "shell/frame/offered_commands.h"

namespace pm2::test {

// Every command id a user can reach from the table, the menus and the
// toolbars, in order.
inline std::vector<CommandId> WalkCommands() {
  const std::set<CommandId> ids = test::OfferedCommands();
  return {ids.begin(), ids.end()};
}

// The commands that take away what the state has open or set: the editor
// in front (New, Open, Close, Close All, Close Workspace) and the
// breakpoints (Disable All, Kill All). The sweep runs them with those that leave the state, so the
// commands that act on those meet them (the bookmarks after Toggle
// Bookmark, Redo after Undo, Page Setup, Enable/Disable Breakpoint after
// Insert/Remove Breakpoint).
inline bool TakesAwayTheState(CommandId id) {
  return id == cmd::kFileNew || id == cmd::kFileOpen || id == 57602 || id == cmd::kCloseAll || id == 35015 ||
         id == 35016 || id == 43012;
}

// The commands that take the walk out of its state: run after the rest
// (and Exit last of all), so the sweep sees the state it was given. Those
// that set a stopped target running (Go, Step Over, Step Out, Run to
// Cursor) are among them: a session stopped at main stays there for the
// sweep, and the running target has states of its own; so are Step Into,
// Reset CPU and Set Program Counter, which move the point it stands at
// away from main; so is Remove Item, which takes the selected file or group
// out of the project.
inline bool LeavesTheState(CommandId id) {
  static const std::set<CommandId> kLeaving = {
      cmd::kNewProject, cmd::kOpenProject, cmd::kCloseProject, cmd::kImportOld, cmd::kStopBuild, 32802, 32815, 32797,
      32791,  32795,  32741,  32796,  32794,  35020,  35413,  35414, cmd::kAppExit, cmd::kRemoveItem};
  return kLeaving.count(id) || (id >= 32804 && id <= 32813) || TakesAwayTheState(id);
}


// The commands whose windows have a list whose rows their buttons act on
// (the Breakpoints dialog's Kill Selected): answered also with a row chosen.
inline bool ActsOnRows(CommandId id) { return id == 35041; }

// The commands that start something the next step may meet while it
// runs (a build, a translation, the target, a step, a session, a tool),
// and those a user gives right after them: Stop Build, Close Project,
// Exit, the session's end.
inline bool Starts(CommandId id) {
  static const std::set<CommandId> kStarting = {cmd::kBuildTarget, cmd::kRebuildAll, cmd::kTranslate, 35403, 35092,
                                                32791,  32794,  32795,  32741,  32796, cmd::kDebugStartStop, 35105};
  return kStarting.count(id) || (id >= 32930 && id <= 32950);
}
inline const std::vector<CommandId>& Interrupting() {
  static const std::vector<CommandId> ids = {cmd::kStopBuild, cmd::kCloseProject, cmd::kAppExit,
                                             cmd::kDebugStartStop, 32797};
  return ids;
}

struct WalkCounts {
  int asked = 0;        // enable states asked
  int ran = 0;          // commands and menu items run
  int menus = 0;        // context menus opened and listed
  int random = 0;       // steps of the random road
  int keys = 0;         // commands reached by their keys
  int messages = 0;     // message boxes answered
  int restarts = 0;     // starts again after Exit on the road
};

}  // namespace pm2::test
