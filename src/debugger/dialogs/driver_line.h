// A line a dialog asks of the driver (the function editor's Include) whose
// outcome comes by the driver's event: a driver that waits on its debugger
// for it does so on a thread of its own, and the dialog does not wait; it
// takes the outcome on the window's thread once the line is done. A driver
// that does the line at once answers at once.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver_abi/debug_interface.h"

class QObject;

namespace pm2 {

struct DriverLineOutcome {
  int result = 1;
  // Answered by the driver's event: `refusal` holds the words of the
  // line's refusal, and `fileLines` the refused lines of the file an
  // Include named (each its number and text), which the driver told no
  // other way. Answered at once, they went where they always went (IDE
  // services 35 and 41).
  bool later = false;
  std::string refusal;
  std::vector<std::pair<int, std::string>> fileLines;
};

// Runs `text` (kDbgCtlExecNow); `done` gets its outcome on the window's
// thread, at once or later, then only while `context` lives. True when it
// comes later.
bool AskDriverLine(DebugInterface* r, const std::string& text, QObject* context,
                   std::function<void(const DriverLineOutcome&)> done);

// The same for any call of the driver that takes a DbgLineAnswered:
// `call` hands it the record and returns the driver's answer, which is
// kDbgEvalNotAnsweredYet when the driver keeps the record and answers by
// it later (true then); otherwise `done` gets that answer at once.
bool AskDriverByEvents(const std::function<intptr_t(DbgLineAnswered*)>& call, QObject* context,
                       std::function<void(const DriverLineOutcome&)> done);

}  // namespace pm2
