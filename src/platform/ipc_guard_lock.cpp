#include "platform/ipc_guard_lock.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/mapping_cut_guard.h"

namespace pm2 {
namespace {

constexpr size_t kReadyOffset = 8;
constexpr size_t kMutexOffset = 16;
constexpr size_t kFileSize = 64;
static_assert(kMutexOffset + sizeof(pthread_mutex_t) <= kFileSize, "the mutex fits the lock file");

// The file's flock is taken only to make the file and its mutex: another
// process that makes them holds it for a few system calls.
constexpr int kMakeWaitMs = 2000;

std::atomic_ref<uint32_t> SharedWord(uint8_t* view, size_t offset) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(view + offset));
}

}  // namespace

IpcGuardLock::~IpcGuardLock() { Close(); }

pthread_mutex_t* IpcGuardLock::Mutex() const { return reinterpret_cast<pthread_mutex_t*>(m_view + kMutexOffset); }

bool IpcGuardLock::Open(const std::string& path) {
  Close();
  if (!m_file.Open(path, nullptr)) return false;
  if (!m_file.Exclusive(kMakeWaitMs)) {
    m_file.Close();
    return false;
  }
  struct stat st {};
  const int fd = m_file.Fd();
  bool sized = fstat(fd, &st) == 0 &&
               (static_cast<size_t>(st.st_size) >= kFileSize || ftruncate(fd, static_cast<off_t>(kFileSize)) == 0);
  void* p = sized ? mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  m_file.Unlock();
  if (p == MAP_FAILED) {
    m_file.Close();
    return false;
  }
  m_view = static_cast<uint8_t*>(p);
  m_cutGuard = GuardMappingAgainstCuts(m_view, kFileSize, fd);
  if (!MakeReady()) {
    Close();
    return false;
  }
  return true;
}

void IpcGuardLock::Close() {
  UnguardMapping(m_cutGuard);
  m_cutGuard = -1;
  if (m_view) munmap(m_view, kFileSize);
  m_view = nullptr;
  m_file.Close();
}

bool IpcGuardLock::MakeReady() {
  if (SharedWord(m_view, kReadyOffset).load(std::memory_order_acquire) == kReady) return true;
  if (!m_file.Exclusive(kMakeWaitMs)) return false;
  if (SharedWord(m_view, kReadyOffset).load(std::memory_order_acquire) != kReady) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(Mutex(), &attr);
    pthread_mutexattr_destroy(&attr);
    SharedWord(m_view, kReadyOffset).store(kReady, std::memory_order_release);
  }
  m_file.Unlock();
  return true;
}

bool IpcGuardLock::Lock(int timeoutMs) {
  if (!m_view) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!MakeReady()) return false;
    int r;
    if (timeoutMs <= 0) {
      r = pthread_mutex_trylock(Mutex());
    } else {
      struct timespec until {};
      clock_gettime(CLOCK_MONOTONIC, &until);
      until.tv_sec += timeoutMs / 1000;
      until.tv_nsec += long(timeoutMs % 1000) * 1000000L;
      if (until.tv_nsec >= 1000000000L) {
        until.tv_nsec -= 1000000000L;
        ++until.tv_sec;
      }
      r = pthread_mutex_clocklock(Mutex(), CLOCK_MONOTONIC, &until);
    }
    // The holder died with it: it is this taker's now, and the words say
    // what the dead holder left.
    if (r == EOWNERDEAD) r = pthread_mutex_consistent(Mutex());
    if (r == 0) return true;
    // A mutex left unusable (given back by a taker of another program that
    // never said it consistent) or damaged is made again, as a file cut
    // short is.
    if (r != ENOTRECOVERABLE && r != EINVAL) return false;
    SharedWord(m_view, kReadyOffset).store(0, std::memory_order_release);
  }
  return false;
}

void IpcGuardLock::Unlock() {
  if (m_view) pthread_mutex_unlock(Mutex());
}

uint32_t IpcGuardLock::Word(int index) const {
  if (!m_view || index < 0 || index > 1) return 0;
  return SharedWord(m_view, sizeof(uint32_t) * index).load(std::memory_order_acquire);
}

void IpcGuardLock::SetWord(uint32_t value, int index) {
  if (m_view && index >= 0 && index <= 1)
    SharedWord(m_view, sizeof(uint32_t) * index).store(value, std::memory_order_release);
}

}  // namespace pm2
