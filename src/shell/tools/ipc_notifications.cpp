/*
 * Sends this program's events to the other processes of the event interface. Every send goes
 * through Send, which drops events while the shared IpcShellState is muted; Announce clears the
 * mute and sets it again if the identity reached nobody. The WhoIs handler registered at
 * construction and the JoinLater retry thread both end in Announce. Build output and build ends go
 * to the recorded build client. Execution starts and stops are ordered under m_executionLock by a
 * numbered count of starts and an owed-stop flag. ParseBuildMessage splits a "file(line[,col]):
 * text" output line for the build-info event.
 */
#include "shell/tools/ipc_notifications.h"

#include <chrono>
#include <cstdio>

#include "project/model/project_records.h"

namespace pm2 {

// The base constructor is given the registry, and the handler lives as long as m_whoIs does.
struct IpcNotifier::WhoIsHandler final : dtc_Identify::WhoIs::Handler {
  WhoIsHandler(EventHandlerRegistry& r, IpcNotifier& o) : dtc_Identify::WhoIs::Handler(r), owner(o) {}
  void Handle(dtc_Identify::WhoIs&) override { owner.OnWhoIs(); }
  IpcNotifier& owner;
};

BuildMessage ParseBuildMessage(const std::string& raw) {
  BuildMessage m;
  std::string line = raw;
  // A trailing "\n" and then a "\r" are removed, so both line endings go.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  m.text = line;
  size_t open = line.find('(');
  // Without "(" the line stays plain text, with line −1.
  if (open == std::string::npos) return m;
  size_t i = open + 1;
  long number = 0;
  bool digits = false;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, digits = true)
    if (number < 100000000) number = number * 10 + (line[i] - '0');
  if (i < line.size() && line[i] == ',') {
    // Column digits are skipped and not kept; "(12,)" is still accepted.
    for (++i; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    }
  }
  // A closing ")" after at least one nonzero digit is needed: "a.c(0): x" stays plain text.
  if (i >= line.size() || line[i] != ')' || !digits || number == 0) return m;
  ++i;
  if (i < line.size() && line[i] == ':') ++i;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  m.isMessage = true;
  m.file = line.substr(0, open);
  m.line = static_cast<int>(number);
  m.text = line.substr(i);
  return m;
}

TextList IdentityGroups() {
  return {"dtc_Identify", "dtc_Make", "dtc_Debug", "dtc_TargetInfo", "dtc_TargetMessaging"};
}

IpcNotifier::IpcNotifier(EventHandlerRegistry& registry, IpcShell& shell, IpcShellState& state, IpcSendFn send,
                         std::function<int()> ownSlot, IpcSendFn announce)
    : m_shell(shell), m_state(state), m_send(std::move(send)), m_ownSlot(std::move(ownSlot)),
      m_announce(std::move(announce)),
      m_whoIs(std::make_unique<WhoIsHandler>(registry, *this)) {}

IpcNotifier::~IpcNotifier() {
  {
    // The flag is set under the lock, so the joiner cannot miss it between its check and its wait;
    // join then waits for the thread, even while it is inside activate().
    std::lock_guard<std::mutex> lock(m_joinLock);
    m_joinEnds = true;
  }
  m_joinWake.notify_all();
  if (m_joiner.joinable()) m_joiner.join();
}

void IpcNotifier::Send(dtc_EventBase& event, int32_t to) {
  // While muted, every event is dropped, the identity included unless Announce cleared the mute
  // first.
  if (m_state.muted) return;
  event.m_nDestination = to;
  m_send(event);
}

bool IpcNotifier::Announce() {
  // The name is kIpcInstanceWord, a space and the slot number, so slot 3 ends in " 3".
  dtc_Identify::Identity id(std::string(kIpcInstanceWord) + " " + std::to_string(m_ownSlot()), IdentityGroups());
  id.m_nDestination = -1;
  // Un-muted before the identity leaves: a client may answer it at once
  // (WhoIs, a build request), and that answer must not find us muted.
  m_state.muted = 0;
  bool sent = m_announce ? m_announce(id) : m_send(id);
  // Muted again only when no process took the identity.
  if (!sent) m_state.muted = 1;
  return sent;
}

bool IpcNotifier::StartEventInterface(const std::function<bool()>& activate,
                                      const std::function<void(const std::string&)>& report) {
  if (!activate()) {
    m_state.muted = 1;
    // startFailed makes OnWhoIs stay silent until a later join gets through.
    m_state.startFailed = 1;
    if (report) report(kIpcStartFailed);
    return false;
  }
  Announce();
  return true;
}

void IpcNotifier::JoinLater(std::function<bool()> activate, std::function<bool()> mayTry) {
  // Only one joiner is ever started; the thread stays joinable after it returns, until the
  // destructor joins it.
  if (m_joiner.joinable()) return;
  m_joiner = std::thread([this, activate = std::move(activate), mayTry = std::move(mayTry)] {
    // Looked at as often as a receiver looks at its ring when idle: the
    // holder's end is seen within a moment, and the looks cost nothing.
    constexpr auto kLook = std::chrono::milliseconds(200);
    std::unique_lock<std::mutex> lock(m_joinLock);
    while (!m_joinEnds) {
      // The wait ends early when the destructor sets m_joinEnds.
      m_joinWake.wait_for(lock, kLook, [this] { return m_joinEnds; });
      if (m_joinEnds || !mayTry()) continue;
      // The lock is released around activate(), so the destructor can set the flag without waiting
      // for an attempt to finish.
      lock.unlock();
      const bool joined = activate();
      if (joined) {
        // Success clears startFailed, so WhoIs is answered again, and the thread ends.
        m_state.startFailed = 0;
        Announce();
        return;
      }
      lock.lock();
    }
  });
}

void IpcNotifier::OnWhoIs() {
  if (m_state.startFailed) return;
  Announce();
}

void IpcNotifier::SendGoodbyeEvent() {
  dtc_Identify::Goodbye bye;
  Send(bye, -1);
}

void IpcNotifier::SendBuildInfoEvent(const char* line) {
  // Only lines of a requested build are sent, and only while not muted; a line whose first byte is
  // above 0x80 is not forwarded. An empty line passes.
  if (m_state.muted || m_state.buildByEvent != 1 || !line || static_cast<unsigned char>(line[0]) > 0x80) return;
  BuildMessage m = ParseBuildMessage(line);
  dtc_Make::BuildInfo info;
  info.m_strMessage = m.text;
  info.m_nLine = static_cast<uint32_t>(m.line);
  if (m.isMessage) {
    info.m_strFile = m.file;
    // The project lookup runs on the GUI thread. A found source file's absolute path replaces the
    // parsed name; otherwise the parsed name is sent.
    m_shell.RunOnGuiThread([&] {
      if (FileRec* f = m_shell.Project() ? FindSourceFileByName(m.file.c_str()) : nullptr) {
        std::string abs = m_shell.AbsolutePath(f->path.str());
        if (!abs.empty()) info.m_strFile = abs;
      }
    });
  }
  int32_t client = m_state.buildClient;
  Send(info, client >= 0 ? client : -1);
}

void IpcNotifier::SendBuildEndEvent(int result) {
  static constexpr uint32_t kResults[] = {2, 0, 1};  // stopped, no errors, errors
  // The build is over before its client hears so: a client that asks for
  // the next build the moment the end arrives must not be told that one is
  // running.
  const int32_t client = m_state.buildClient.exchange(-1);
  m_state.buildByEvent = 0;
  // An out-of-range result sends nothing, but the client is still forgotten. Result −1 maps to
  // kResults[0], which is 2.
  if (!m_state.muted && result >= -1 && result <= 1) {
    dtc_Make::BuildEnd end(kResults[result + 1]);
    Send(end, client >= 0 ? client : -1);
  }
}

uint64_t IpcNotifier::SendExecutionStartedEvent(uint32_t haltedPc) {
  std::lock_guard<std::mutex> order(m_executionLock);
  // The previous run's stop was never told, so it is sent first, at the pc where the new run
  // starts.
  if (m_stopOwed) SendStopped(haltedPc);
  dtc_Debug::ExecutionStarted e;
  Send(e, -1);
  m_stopOwed = true;
  // Starts are numbered from 1; the caller passes this number to SendExecutionStoppedOf.
  return ++m_startsTold;
}

void IpcNotifier::SendExecutionStoppedEvent(bool debugging, bool running, uint32_t pc) {
  if (!debugging || running) return;
  std::lock_guard<std::mutex> order(m_executionLock);
  SendStopped(pc);
  m_stopOwed = false;
}

bool IpcNotifier::SendExecutionStoppedOf(uint64_t start, uint32_t pc, const std::function<bool()>& halted) {
  std::lock_guard<std::mutex> order(m_executionLock);
  // A later start was already told, so this run was overtaken and its stop is not sent.
  if (m_startsTold != start) return false;
  if (!m_stopOwed) return true;
  // halted is asked under the lock, so no start can be told between the answer and the stop.
  if (!halted()) return false;
  SendStopped(pc);
  m_stopOwed = false;
  return true;
}

void IpcNotifier::SendStopped(uint32_t pc) {
  char text[16];
  // Uppercase hex: pc 0x1a2c gives "0x1A2C". Sixteen bytes hold "0x", eight digits and the
  // terminator.
  std::snprintf(text, sizeof text, "0x%X", pc);
  dtc_Debug::ExecutionStopped e(text);
  int32_t client = m_state.debugClient;
  Send(e, client >= 0 ? client : -1);
}

void IpcNotifier::SendDebuggerStartedEvent() {
  dtc_Debug::DebuggerStarted e;
  Send(e, -1);
}

void IpcNotifier::SendDebuggerStoppedEvent() {
  {
    // The session's end ends its run as well.
    std::lock_guard<std::mutex> order(m_executionLock);
    m_stopOwed = false;
  }
  dtc_Debug::DebuggerStopped e;
  Send(e, -1);
}

void IpcNotifier::SendTargetMessageEvent(const uint32_t (&words)[6], uint64_t value) {
  // Word 3 carries nothing.
  dtc_TargetMessaging::MsgFromTarget e(PackedWords{words[0], words[1], words[2]}, words[4], words[5], value);
  Send(e, -1);
}

void IpcNotifier::SendTargetConnectionEvent(bool connected) {
  const int32_t client = m_state.debugClient;
  // With no debug client, neither change is told.
  if (client < 0) return;
  if (connected) {
    dtc_TargetMessaging::Connected e;
    Send(e, client);
  } else {
    dtc_TargetMessaging::Disconnected e;
    Send(e, client);
  }
}

}  // namespace pm2
