// A line of the driver's command language the window asks for itself (Set
// PC, the Disassembly window's Set Program Counter): its outcome comes by
// the driver's events, so a driver that waits on its debugger for it does
// so on a thread of its own and the window does not wait (the line goes
// behind the changes asked before it). A driver that does the line at once
// answers at once.
#pragma once

#include <cstdint>

#include "driver_abi/debug_interface.h"

namespace pm2 {

// Runs `text` asking for its outcome by the driver's events: the driver
// answers `record` (if any) once the line is done when it queued the line
// (kDbgEvalNotAnsweredYet), else the line's result is returned at once.
inline intptr_t ExecLineByEvents(DebugInterface* r, const char* text, DbgLineAnswered* record) {
  r->DbgControl(kDbgCtlLinesByEvents, 1, 0);
  const intptr_t result =
      r->DbgControl(kDbgCtlExecNow, reinterpret_cast<intptr_t>(text), reinterpret_cast<intptr_t>(record));
  r->DbgControl(kDbgCtlLinesByEvents, 0, 0);
  return result;
}

// True when the line was queued: its end comes as the windows' read again,
// which brings a moved program counter into view.
inline bool PostDriverLine(DebugInterface* r, const char* text) {
  if (!r || !r->DbgControl) return false;
  return ExecLineByEvents(r, text, nullptr) == kDbgEvalNotAnsweredYet;
}

}  // namespace pm2
