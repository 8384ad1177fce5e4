#include "debugger/ui/ipc_debug_shell.h"

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "debugger/session/debug_session.h"
#include "editor/ide/editor_printer.h"
#include "platform/notification_hub.h"
#include "project/model/project_records.h"
#include "shell/app/debug_port.h"
#include "shell/app/frame_hooks.h"
#include "shell/app/shell_app.h"

namespace pm2 {

IpcDebugShellImpl::IpcDebugShellImpl(ShellApp& app, RunOnGui runOnGui, std::function<bool()> canStartBuild,
                                     std::function<bool()> sessionTold)
    : m_app(app), m_gui(std::move(runOnGui)), m_canStart(std::move(canStartBuild)),
      m_sessionTold(std::move(sessionTold)) {}

bool IpcDebugShellImpl::IsDebugging() {
  // Told started and not yet told ended: no trip to the GUI thread. A
  // session that ends meanwhile answers the request's service as ended.
  // Otherwise (a session starting) the GUI thread's answer, after the start.
  if (m_sessionTold && m_sessionTold()) return true;
  bool on = false;
  m_gui([&] { on = m_app.Debug().SessionActive(); });
  return on;
}

bool IpcDebugShellImpl::IsRunning() {
  bool on = false;
  m_gui([&] { on = m_app.Debug().TargetExecuting(); });
  return on;
}

void IpcDebugShellImpl::StartStopDebug() {
  m_gui([&] { m_app.Frame().OnDebugStartStop(); });
}

void IpcDebugShellImpl::StopRunning() {
  m_gui([&] { m_app.Frame().RouteCommand(32797); });
}

void IpcDebugShellImpl::StopSession() { m_app.Hub().Send(kNotifyStopDebugSession, 0); }

void IpcDebugShellImpl::RunCommand(int id) {
  m_gui([&] { m_app.Frame().RouteCommand(id); });
}

intptr_t IpcDebugShellImpl::Service(int code, intptr_t arg) {
  // An evaluation that writes (a peer's register write), a breakpoint's
  // clear and a memory write are made where the driver makes them without
  // the window waiting for its debugger; their outcome is waited for here.
  if (code == 2048 && arg && !m_app.IsGuiThread()) {
    const intptr_t result = AwaitOutcome([arg](DebugSession& session, const DebugSession::LineAnswered& answered) {
      session.EvaluateForPeer(arg, answered);
    }, nullptr);
    // As service 2048 answers: the record says how it ended.
    if (result != 0) reinterpret_cast<DriverExpressionRecord*>(arg)->error = 1;
    return 0;
  }
  // A breakpoint's clear and a memory write alike: the write's record
  // says how it ended, as service 2052 answers.
  const bool write = code == 2052 && arg && reinterpret_cast<const DriverMemoryRequest*>(arg)->kind == 2;
  if ((code == 2049 || write) && arg && !m_app.IsGuiThread()) {
    const intptr_t result = AwaitOutcome([code, arg](DebugSession& session, const DebugSession::LineAnswered& answered) {
      session.ChangeForPeer(code, arg, answered);
    }, nullptr);
    return write ? 0 : result;
  }
  return m_app.IdeServiceCallNoLock(code, arg);
}

bool IpcDebugShellImpl::ServiceIfHalted(int code, intptr_t arg, intptr_t* result) {
  // One instruction step needs nothing of the windows first (a step by line
  // asks them whether it goes by instruction): made on this thread where
  // the driver allows it, without waiting for the GUI thread and the
  // windows' refresh there.
  if (code == 2053 && arg == 1 && m_app.Debug().StepOnCallingThread()) {
    *result = 0;
    return true;
  }
  bool halted = false;
  m_gui([&] {
    halted = !m_app.Debug().TargetExecuting();
    if (halted) *result = m_app.IdeServiceCallNoLock(code, arg);
  });
  return halted;
}

intptr_t IpcDebugShellImpl::ReadService(int code, intptr_t arg) {
  if (code == 2048 && m_app.Debug().EvaluateOnCallingThread(arg)) return 0;
  if (code == 2052 && m_app.Debug().ReadMemoryOnCallingThread(arg)) return 0;
  return Service(code, arg);
}

intptr_t IpcDebugShellImpl::ReadMemory(intptr_t arg, const std::function<void()>& answered) {
  if (m_app.Debug().ReadMemoryOnCallingThread(arg, answered)) return 0;
  return Service(2052, arg);
}

std::string IpcDebugShellImpl::ExpressionFault(const std::string& text) {
  std::string why;
  if (m_app.Debug().ExpressionFaultOnCallingThread(text, &why)) return why;
  m_gui([&] { why = m_app.Debug().ExpressionFault(text); });
  return why;
}

std::string IpcDebugShellImpl::CommandRefusal() {
  std::string why;
  m_gui([&] { why = m_app.Debug().LastCommandRefusal(); });
  return why;
}

intptr_t IpcDebugShellImpl::AwaitOutcome(
    const std::function<void(DebugSession&, const DebugSession::LineAnswered&)>& ask, std::string* refusal) {
  struct Outcome {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    int result = 1;
    std::string refusal;
  };
  const auto outcome = std::make_shared<Outcome>();
  m_gui([&] {
    const auto answered = [outcome](int result, const std::string& why) {
      {
        std::lock_guard<std::mutex> lock(outcome->mutex);
        outcome->result = result;
        outcome->refusal = why;
        outcome->done = true;
      }
      outcome->cv.notify_all();
    };
    if (DebugSession* session = DebugSession::Active())
      ask(*session, answered);
    else
      answered(1, std::string());
  });
  std::unique_lock<std::mutex> lock(outcome->mutex);
  outcome->cv.wait(lock, [&] { return outcome->done; });
  if (refusal) *refusal = outcome->refusal;
  return outcome->result;
}

intptr_t IpcDebugShellImpl::ExecLine(const std::string& text, std::string* refusal) {
  return AwaitOutcome([&](DebugSession& session, const DebugSession::LineAnswered& answered) {
    session.ExecPeerLine(text, answered);
  }, refusal);
}

std::string IpcDebugShellImpl::StartRefusal() {
  std::string why;
  m_gui([&] {
    // The sheet's OK would be applied while the session runs, and the
    // session would start behind it.
    if (const NodeRec* node = m_app.m_pOptionsNode) {
      std::string name = "the project";
      if (node->kind == kKindTarget) name = "target '" + static_cast<const TargetRec*>(node)->name.str() + "'";
      if (node->kind == kKindGroup) name = "group '" + static_cast<const GroupRec*>(node)->name.str() + "'";
      if (node->kind == kKindFile) name = "file '" + static_cast<const FileRec*>(node)->name.str() + "'";
      why = "Can't start debugging while the options dialog of " + name + " is open";
      return;
    }
    const QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) dialog = OpenPrintPreview();
    if (dialog) why = "Can't start debugging while the dialog '" + dialog->windowTitle().toStdString() + "' is open";
  });
  return why;
}

void IpcDebugShellImpl::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace pm2
