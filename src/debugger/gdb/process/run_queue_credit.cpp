#include "debugger/gdb/process/run_queue_credit.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pm2::gdb {

bool RunQueueCredit::ReadWaitNs(pid_t pid, pid_t tid, uint64_t* ns) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", int(pid), int(tid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[128] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return false;
  // "<time on a processor> <time waiting for one> <slices>", in ns.
  char* end = nullptr;
  std::strtoull(text, &end, 10);
  if (end == text) return false;
  const char* second = end;
  *ns = std::strtoull(second, &end, 10);
  return end != second;
}

void RunQueueCredit::WatchProcess(pid_t pid) {
  if (pid <= 0) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (std::find(m_processes.begin(), m_processes.end(), pid) == m_processes.end()) m_processes.push_back(pid);
  m_lastTaken = false;  // a snapshot without it serves no more
}

void RunQueueCredit::WatchThread(pid_t tid) {
  if (tid <= 0) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (std::find(m_threads.begin(), m_threads.end(), tid) == m_threads.end()) m_threads.push_back(tid);
  m_lastTaken = false;
}

void RunQueueCredit::Forget(pid_t pid) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_processes.erase(std::remove(m_processes.begin(), m_processes.end(), pid), m_processes.end());
  m_lastTaken = false;
}

std::vector<std::pair<pid_t, pid_t>> RunQueueCredit::Threads() const {
  std::vector<pid_t> processes, threads;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    processes = m_processes;
    threads = m_threads;
  }
  std::vector<std::pair<pid_t, pid_t>> out;
  const pid_t self = ::getpid();
  for (pid_t tid : threads) out.emplace_back(self, tid);
  for (pid_t pid : processes) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) continue;
    while (const dirent* e = ::readdir(dir)) {
      char* end = nullptr;
      const long tid = std::strtol(e->d_name, &end, 10);
      if (end != e->d_name && *end == '\0') out.emplace_back(pid, pid_t(tid));
    }
    ::closedir(dir);
  }
  return out;
}

RunQueueCredit::Snapshot RunQueueCredit::Read() const {
  Snapshot out;
  for (const auto& [pid, tid] : Threads()) {
    uint64_t ns = 0;
    if (ReadWaitNs(pid, tid, &ns)) out[tid] = ns;
  }
  return out;
}

RunQueueCredit::Snapshot RunQueueCredit::Take() const {
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lastTaken && now - m_lastAt < std::chrono::milliseconds(kSnapshotReuseMs)) return m_last;
  }
  Snapshot out = Read();
  std::lock_guard<std::mutex> lock(m_mutex);
  // Dated when the reads began: its figures are no older than that.
  m_last = out;
  m_lastAt = now;
  m_lastTaken = true;
  return out;
}

uint64_t RunQueueCredit::MostSinceNs(const Snapshot& then, const Snapshot& now) {
  uint64_t most = 0;
  for (const auto& [tid, ns] : now) {
    const auto before = then.find(tid);
    const uint64_t since = before == then.end() ? ns : ns > before->second ? ns - before->second : 0;
    most = std::max(most, since);
  }
  return most;
}

int64_t RunQueueCredit::WaitedSinceMs(const Snapshot& then) const { return int64_t(MostSinceNs(then, Read()) / 1000000); }

int64_t RunQueueCredit::WaitedSinceAtMostMs(const Snapshot& then) const {
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing watched: nothing waited, however old the last snapshot.
    if (m_processes.empty() && m_threads.empty()) return 0;
    if (m_lastTaken && now - m_lastAt < std::chrono::milliseconds(kSnapshotReuseMs)) {
      // A thread waited at most the whole time since the snapshot.
      const auto age = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_lastAt).count();
      return int64_t((MostSinceNs(then, m_last) + uint64_t(age)) / 1000000);
    }
  }
  Snapshot read = Read();
  const uint64_t most = MostSinceNs(then, read);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_last = std::move(read);
  m_lastAt = now;
  m_lastTaken = true;
  return int64_t(most / 1000000);
}

int CreditedBound::RestMs() const {
  int64_t rest = std::chrono::duration_cast<std::chrono::milliseconds>(m_until - std::chrono::steady_clock::now()).count();
  // Before the wall clock's end the rest is the bound of a question asked
  // on the way, which earns its own credit from then on: the credit so far
  // may be counted high. After it, whether the bound has ended is read.
  if (m_credit) rest += rest > 0 ? m_credit->WaitedSinceAtMostMs(m_start) : m_credit->WaitedSinceMs(m_start);
  return rest > 0 ? int(std::min<int64_t>(rest, 1 << 30)) : 0;
}

int CreditedBound::SliceMs() const {
  // Until the wall clock's end the credit changes nothing but how long
  // the wait lasts after it: a wait that wakes at that end asks again.
  const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(m_until - std::chrono::steady_clock::now());
  if (wall.count() > 0) return int(std::min<int64_t>(wall.count(), kCreditSliceMs));
  return std::min(RestMs(), kCreditSliceMs);
}

}  // namespace pm2::gdb
