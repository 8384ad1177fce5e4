// A start, a load or a download the user gave up while it waited: gdb and
// the emulator end at once, so that what waits on them fails at once.
#include <signal.h>

#include "debugger/gdb/target/gdb_target.h"

namespace pm2::gdb {

void GdbTarget::Abandon() {
  std::lock_guard<std::mutex> lock(m_abandonMutex);
  m_abandoned = true;
  // Each child leads a process group of its own; it is reaped where it was
  // started, when the start fails.
  for (int group : m_startedGroups)
    if (group > 0) kill(-group, SIGKILL);
}

bool GdbTarget::Started(int pid, std::string* err) {
  std::lock_guard<std::mutex> lock(m_abandonMutex);
  m_startedGroups.push_back(pid);
  if (!m_abandoned) return true;
  if (pid > 0) kill(-pid, SIGKILL);
  *err = "given up";
  return false;
}

}  // namespace pm2::gdb
