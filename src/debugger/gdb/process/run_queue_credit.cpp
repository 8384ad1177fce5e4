#include "debugger/gdb/process/run_queue_credit.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pm2::gdb {

namespace {

int OpenWaitFile(pid_t pid, pid_t tid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", int(pid), int(tid));
  return ::open(path, O_RDONLY | O_CLOEXEC);
}

// The wait time in a schedstat file, read from its start (the kernel makes
// the line afresh for each read from there); false for a thread gone.
bool ReadWaitFrom(int fd, uint64_t* ns) {
  char text[128] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return false;
  // "<time on a processor> <time waiting for one> <slices>", in ns.
  char* end = nullptr;
  std::strtoull(text, &end, 10);
  if (end == text) return false;
  const char* second = end;
  *ns = std::strtoull(second, &end, 10);
  return end != second;
}

}  // namespace

// Each watched process's task folder, and each thread's schedstat file, by
// thread id (ids are the system's: no two live threads share one).
struct RunQueueCredit::KeptFiles {
  std::map<pid_t, DIR*> folders;
  std::map<pid_t, int> threads;
  ~KeptFiles() {
    for (const auto& [pid, dir] : folders) ::closedir(dir);
    for (const auto& [tid, fd] : threads) ::close(fd);
  }
};

RunQueueCredit::RunQueueCredit() : m_files(std::make_unique<KeptFiles>()) {}

RunQueueCredit::~RunQueueCredit() = default;

bool RunQueueCredit::ReadWaitNs(pid_t pid, pid_t tid, uint64_t* ns) {
  const int fd = OpenWaitFile(pid, tid);
  if (fd < 0) return false;
  const bool read = ReadWaitFrom(fd, ns);
  ::close(fd);
  return read;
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
  auto& folders = m_files->folders;
  // A process no longer watched keeps no folder open.
  for (auto it = folders.begin(); it != folders.end();) {
    if (std::find(processes.begin(), processes.end(), it->first) != processes.end()) {
      ++it;
      continue;
    }
    ::closedir(it->second);
    it = folders.erase(it);
  }
  const auto list = [&out](pid_t pid, DIR* dir) {
    const std::size_t before = out.size();
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
      char* end = nullptr;
      const long tid = std::strtol(e->d_name, &end, 10);
      if (end != e->d_name && *end == '\0') out.emplace_back(pid, pid_t(tid));
    }
    return out.size() > before;
  };
  const auto openFolder = [](pid_t pid) { return ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str()); };
  for (pid_t pid : processes) {
    DIR*& dir = folders[pid];
    // A live process has a thread at least: a folder kept open that lists
    // none was an ended process's, whose number a new one may have now.
    if (dir && !list(pid, dir)) {
      ::closedir(dir);
      dir = nullptr;
    }
    if (!dir && (dir = openFolder(pid)) != nullptr) list(pid, dir);
    if (!dir) folders.erase(pid);
  }
  return out;
}

RunQueueCredit::Snapshot RunQueueCredit::Read() const {
  std::lock_guard<std::mutex> lock(m_filesMutex);
  Snapshot out;
  std::map<pid_t, int> kept;
  for (const auto& [pid, tid] : Threads()) {
    uint64_t ns = 0;
    int fd = -1;
    if (auto it = m_files->threads.find(tid); it != m_files->threads.end()) {
      fd = it->second;
      m_files->threads.erase(it);
      // The file of a thread that ended (its id now another's) is opened
      // anew.
      if (!ReadWaitFrom(fd, &ns)) {
        ::close(fd);
        fd = -1;
      }
    }
    if (fd < 0 && (fd = OpenWaitFile(pid, tid)) >= 0 && !ReadWaitFrom(fd, &ns)) {
      ::close(fd);
      fd = -1;
    }
    if (fd < 0) continue;
    out[tid] = ns;
    kept[tid] = fd;
  }
  // The threads that ended.
  for (const auto& [tid, fd] : m_files->threads) ::close(fd);
  m_files->threads.swap(kept);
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
