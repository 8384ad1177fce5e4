// Trace recording judged against the walk's own account of the runs it
// gave: with recording switched on, a run from an address the walk knows
// (where the target stood) to a line it chose (its first address, by the
// program file's line table) leaves a history the Trace Records window
// shows, ending at that address with the start above it; switched off, a
// run leaves the history no longer than it was.
#pragma once

#include <cstdint>
#include <string>

#include "walk_target_outcomes.h"

namespace pm2::test {

// What the user sees of the history after a run: whether View Trace
// Records is offered, and in the window it opens, the row of the program
// counter (its address and history index) and whether a row above it is
// at the run's start.
struct TraceShown {
  bool offered = false;
  bool shown = false;
  uint32_t pcRow = 0;
  uint32_t index = 0;
  bool startSeen = false;
};

// Recording on, the target run from `from` to `stop`.
inline std::string JudgeTraceRecorded(const TraceShown& t, uint32_t from, uint32_t stop) {
  const std::string asked = "a run from " + HexOf(from) + " to " + HexOf(stop) + " with trace recording enabled";
  if (!t.offered) return asked + ": View Trace Records is not offered after it";
  if (!t.shown) return asked + ": the Trace Records window shows no row of the program counter";
  if (t.pcRow != stop) return asked + ": the history ends at " + HexOf(t.pcRow) + ", not where the run stopped";
  if (!t.startSeen) return asked + ": the history shows no instruction at " + HexOf(from) + " before the stop";
  return {};
}

// Recording off, a run after `before` was shown: no longer history.
inline std::string JudgeTraceNotRecorded(const TraceShown& before, const TraceShown& after) {
  if (after.offered && after.shown && (!before.shown || after.index > before.index))
    return "a run with trace recording disabled: the history grew from " +
           (before.shown ? std::to_string(before.index + 1) : std::string("none")) + " to " +
           std::to_string(after.index + 1) + " entries";
  return {};
}

}  // namespace pm2::test
