// The time the threads a wait depends on (gdb's, the emulator's, the
// driver's reader of gdb's output) spent ready to run but waiting for a
// processor, as the kernel counts it for each thread.
//
// A bound on gdb's answer stands for "gdb, or its server, says nothing":
// a machine whose every core is busy makes each of them wait its turn,
// and the answer comes late without anyone being silent. A wait's bound
// therefore lasts the bound plus the longest time any of its threads
// waited for a processor meanwhile. A process stopped by a signal (held)
// or blocked on a socket waits for no processor: its bound is the wall
// clock's, loaded machine or not.
#pragma once

#include <algorithm>
#include <condition_variable>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace pm2::gdb {

class RunQueueCredit {
 public:
  // What each watched thread had waited for a processor (ns), by thread id.
  using Snapshot = std::map<pid_t, uint64_t>;

  RunQueueCredit();
  RunQueueCredit(const RunQueueCredit&) = delete;
  RunQueueCredit& operator=(const RunQueueCredit&) = delete;
  ~RunQueueCredit();

  // Every thread of the process counts, those it starts later included.
  void WatchProcess(pid_t pid);
  // One thread of this process (a thread id, gettid()).
  void WatchThread(pid_t tid);
  void Forget(pid_t pid);

  // What each thread waited so far. A snapshot taken within the last
  // kSnapshotReuseMs serves again: the several bounds one request starts,
  // and the requests a client asks back to back (a step, a read, each a
  // few milliseconds), read /proc once in that time, where each read of
  // it is a call into the kernel per thread of gdb and the emulator on
  // the way to gdb. Such a bound lasts at most those milliseconds longer,
  // never less: a tenth of a second on bounds of seconds.
  Snapshot Take() const;
  static constexpr int kSnapshotReuseMs = 100;
  // The most any watched thread waited for a processor since `then`, in
  // milliseconds (a thread that began since counts from its start).
  int64_t WaitedSinceMs(const Snapshot& then) const;
  // The same, or up to kSnapshotReuseMs more, never less: from the last
  // snapshot when it was taken within kSnapshotReuseMs, counting the whole
  // time since as waited; else read (and kept as the last snapshot). The
  // rest of a bound handed to each question of a request reads /proc once.
  int64_t WaitedSinceAtMostMs(const Snapshot& then) const;

  // Reads one thread's wait time (the second field of its schedstat line);
  // false where the kernel does not count it.
  static bool ReadWaitNs(pid_t pid, pid_t tid, uint64_t* ns);

 private:
  // A snapshot is taken while a question to gdb is on its way, on the
  // processors gdb and its server need for the answer: the files it reads
  // stay open between snapshots (a thread's, read again from its start,
  // gives its figure now; a process's folder, read again, its threads now),
  // so a snapshot costs a read per thread instead of an open, a read and a
  // close, and a look-up in /proc of every path.
  struct KeptFiles;
  std::vector<std::pair<pid_t, pid_t>> Threads() const;  // (process, thread)
  Snapshot Read() const;  // every watched thread's figure now
  static uint64_t MostSinceNs(const Snapshot& then, const Snapshot& now);
  mutable std::mutex m_mutex;
  std::vector<pid_t> m_processes;
  std::vector<pid_t> m_threads;
  // The last snapshot taken and when (under m_mutex).
  mutable Snapshot m_last;
  mutable std::chrono::steady_clock::time_point m_lastAt;
  mutable bool m_lastTaken = false;
  // The files kept open (under m_filesMutex: two snapshots read in turn).
  mutable std::mutex m_filesMutex;
  std::unique_ptr<KeptFiles> m_files;
};

// The longest slice a wait on a credited bound sleeps before it asks the
// bound again.
inline constexpr int kCreditSliceMs = 100;

// A bound that lasts its time plus what its threads waited for a
// processor meanwhile (see above).
class CreditedBound {
 public:
  CreditedBound(const RunQueueCredit* credit, int boundMs)
      : m_credit(credit),
        m_start(credit ? credit->Take() : RunQueueCredit::Snapshot{}),
        m_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs)) {}
  // What is left of it, in milliseconds (0 once it has ended).
  int RestMs() const;
  // How long a wait on it sleeps before it asks again: at most
  // kCreditSliceMs, 0 once it has ended (as RestMs). The credit is read
  // only once the wall clock's part has passed.
  int SliceMs() const;

 private:
  const RunQueueCredit* m_credit;
  RunQueueCredit::Snapshot m_start;
  std::chrono::steady_clock::time_point m_until;
};


// Waits on `cv` (with `lock` held) until `done` or the bound's end, in
// slices, so that the bound's credit is asked again; whether `done`.
template <class Lock, class Done>
bool WaitWithin(std::condition_variable& cv, Lock& lock, const CreditedBound& bound, Done done) {
  for (int slice = bound.SliceMs(); !done() && slice > 0; slice = bound.SliceMs())
    cv.wait_for(lock, std::chrono::milliseconds(slice), done);
  return done();
}

}  // namespace pm2::gdb
