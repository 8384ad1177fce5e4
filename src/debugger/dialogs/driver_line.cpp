#include "debugger/dialogs/driver_line.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <memory>

#include "debugger/ui/posted_line.h"

namespace pm2 {

namespace {

// What the driver holds until it answers; its callbacks come on the
// driver's thread, one after another, the answer last.
struct PendingLine {
  DbgLineAnswered record{};
  QPointer<QObject> context;
  std::function<void(const DriverLineOutcome&)> done;
  DriverLineOutcome outcome;
};

void FileLineRefused(void* pending, int32_t line, const char* text) {
  static_cast<PendingLine*>(pending)->outcome.fileLines.emplace_back(int(line), text ? text : "");
}

void Answered(void* pending, int32_t result, const char* refusal) {
  auto* line = static_cast<PendingLine*>(pending);
  line->outcome.result = int(result);
  line->outcome.refusal = refusal ? refusal : "";
  line->outcome.later = true;
  // The window's thread takes it in its turn (the dialog may have gone).
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [line] {
        const std::unique_ptr<PendingLine> taken(line);
        if (taken->context) taken->done(taken->outcome);
      },
      Qt::QueuedConnection);
}

}  // namespace

bool AskDriverLine(DebugInterface* r, const std::string& text, QObject* context,
                   std::function<void(const DriverLineOutcome&)> done) {
  if (!r || !r->DbgControl) {
    done(DriverLineOutcome{});
    return false;
  }
  return AskDriverByEvents([r, &text](DbgLineAnswered* record) { return ExecLineByEvents(r, text.c_str(), record); },
                           context, std::move(done));
}

bool AskDriverByEvents(const std::function<intptr_t(DbgLineAnswered*)>& call, QObject* context,
                       std::function<void(const DriverLineOutcome&)> done) {
  auto line = std::make_unique<PendingLine>();
  line->record.answered = Answered;
  line->record.lineRefused = FileLineRefused;
  line->record.context = line.get();
  line->context = context;
  line->done = std::move(done);
  const intptr_t result = call(&line->record);
  // Queued: the driver holds the record until it answers.
  if (result == kDbgEvalNotAnsweredYet) {
    line.release();
    return true;
  }
  DriverLineOutcome outcome;
  outcome.result = int(result);
  line->done(outcome);
  return false;
}

}  // namespace pm2
