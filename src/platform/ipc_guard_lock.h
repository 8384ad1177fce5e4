// The lock that stands beside a slot's access guard (a semaphore that any
// peer may take): it orders this program's holders across processes, and
// tells a waiter whether the guard's last holder of ours died holding it.
//
// It lives in the guard's lock file, mapped into memory: a process-shared,
// robust mutex and two words, the mark of the holder that has the
// semaphore and the count of the releases. A free lock is taken and given
// back, and its words are read and written, in the shared memory alone,
// with no system call: every write into a slot takes it, and the file lock
// and the reads and writes of the file it was before cost about six calls
// into the kernel per write, on both sides of every request and answer. A
// holder that dies, or whose thread ends, leaves the mutex to the next
// taker, and the kernel says so to that taker as it let go of the file
// lock: the mark it finds then is the dead holder's.
//
// The file, in native words (only this program's processes read it):
//   +0 the mark (the holder's process while it has the semaphore, else 0)
//   +4 the releases counted by this program's holders
//   +8 kReady once the mutex is made      +16 the mutex
// The file is made, sized and its mutex made under the file's own flock,
// the only time that is taken. A file cut short by another process is
// brought back to its size by the mapping's guard, and reads zero: the next
// taker makes the mutex again (under the flock) before it takes it.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <string>

#include "platform/ipc_file_lock.h"

namespace pm2 {

class IpcGuardLock {
 public:
  IpcGuardLock() = default;
  ~IpcGuardLock();
  IpcGuardLock(const IpcGuardLock&) = delete;
  IpcGuardLock& operator=(const IpcGuardLock&) = delete;

  // Opens (making it when missing) and maps the lock file; false when it
  // cannot be opened, is another user's, or cannot be sized or mapped.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_view != nullptr; }
  void Close();
  // The file is still the one its path names (see IpcFileLock).
  bool StillLinked() const { return m_file.StillLinked(); }

  // Waits at most timeoutMs for the lock (0: takes it only when free);
  // true when it is held. A holder that died leaves it to this one.
  bool Lock(int timeoutMs);
  void Unlock();

  // The words kept beside the lock (index 0: the mark, 1: the releases).
  uint32_t Word(int index = 0) const;
  void SetWord(uint32_t value, int index = 0);

  static constexpr uint32_t kReady = 0x474C4B31;  // "GLK1"

 private:
  pthread_mutex_t* Mutex() const;
  // Makes the mutex when the file does not hold one (new, or cut short),
  // under the file's flock; false when the flock was not had in time.
  bool MakeReady();

  IpcFileLock m_file;
  uint8_t* m_view = nullptr;
  int m_cutGuard = -1;
};

}  // namespace pm2
