// The lines the window asks of the command language and of gdb's own
// interpreter (the command page's, a peer program's) while the target
// stands: a line that asks gdb goes to the request thread behind what was
// asked before it (a margin toggle, a write), as the window's changes do,
// and the call returns at once. The window never sleeps on gdb for it,
// nor serves itself in an event loop of its own meanwhile (the window then
// deleted widgets whose code was still on the stack below the wait). What
// the line comes to reaches the window as events: its words on the command
// page, the status line's "Command: waits for gdb" and how it ended, the
// windows' read again. An Include runs its file's lines there one after
// another, and a "U address" evaluates its address there.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "debugger/gdb/commands/gdb_commands.h"
#include "debugger/gdb/commands/nested_input.h"
#include "debugger/gdb/target/gdb_target.h"

namespace pm2::gdb {

namespace {

// The lines that ask gdb, with the word a refusal of theirs starts with
// ("" for a line of gdb's own, whose refusal names no word of the IDE's).
struct PostedAction {
  CommandAction action;
  const char* word;
};
constexpr PostedAction kPostedActions[] = {
    {CommandAction::Typed, ""},
    {CommandAction::SetPc, "$"},
    {CommandAction::Assign, ""},
    {CommandAction::SetBreakpoint, "BS"},
    {CommandAction::KillBreakpoints, "BK"},
    {CommandAction::EnableBreakpoints, "BE"},
    {CommandAction::DisableBreakpoints, "BD"},
    {CommandAction::ListBreakpoints, "BL"},
    {CommandAction::Include, "Include"},
    {CommandAction::ShowCode, "U"},
};

const PostedAction* PostedActionOf(CommandAction action) {
  for (const PostedAction& p : kPostedActions)
    if (p.action == action) return &p;
  return nullptr;
}

}  // namespace

bool GdbTarget::LineAsksGdb(const CommandTranslation& t) { return PostedActionOf(t.action) != nullptr; }

int GdbTarget::PostLine(const CommandTranslation& t, CommandOrigin origin, LineAnswered answered,
                        FileLineRefused fileLineRefused) {
  const PostedAction& posted = *PostedActionOf(t.action);
  const std::string word = *posted.word ? std::string(posted.word) + ": " : std::string();
  const bool typed = t.action == CommandAction::Typed;
  const bool include = t.action == CommandAction::Include;
  if (typed) {
    if (const std::string why = NestedInputRefusal(GdbSpelling(t.expression)); !why.empty()) return Refuse(why);
    if (m_unanswered) return SayUnanswered() ? 0 : 1;
  }
  // What would reach no gdb is refused at once, in the words the line's
  // own refusal has (the request thread would wait for a held server). A
  // file's lines each say so in their own words, here: none waits.
  if ((EmulatorHeld() || m_gdb->Silent()) && include) return ExecuteTranslated(t, origin);
  if (EmulatorHeld() || m_gdb->Silent()) return Refuse(word + NotAskedText("the command"));
  // The command language refuses at once what it would not send while the
  // target runs; a line of gdb's own waits for the request thread, where a
  // run asked before it goes first.
  if (!typed && !PostsWindowChange()) return ExecuteTranslated(t, origin);
  auto refusal = std::make_shared<std::string>();
  // "U address" typed on the command page moves the disassembly window
  // once its address is known.
  const bool shows = t.action == CommandAction::ShowCode && origin == CommandOrigin::Typed;
  const bool queued = PostWindowChange(
      WindowChange::Command,
      [this, t, origin, refusal, shows, fileLineRefused = std::move(fileLineRefused)] {
        m_lineRefusal.clear();
        // A run an error cut short left nothing behind for this one.
        m_postedInclude = IncludeRun{0, nullptr, fileLineRefused};
        const int result = t.action == CommandAction::Typed ? TypedLine(t.expression) : ExecuteTranslated(t, origin);
        m_postedInclude.lineRefused = nullptr;
        *refusal = std::exchange(m_lineRefusal, std::string());
        if (shows && result == 0 && m_events.shownLater) m_events.shownLater();
        return result == 0;
      },
      [answered = std::move(answered), refusal](bool made) {
        if (answered) answered(made ? 0 : 1, *refusal);
      });
  return queued ? kLineAnsweredLater : Refuse(word + "the driver's request thread has ended");
}

}  // namespace pm2::gdb
