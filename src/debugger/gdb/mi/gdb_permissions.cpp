/*
 * Lets one thread at a time hold a nested stack of access kinds and keeps gdb's two permission
 * settings matched to the innermost kind. A Hold enters in its constructor and leaves in its
 * destructor, and calls the settled callback after each, outside the lock. Enter waits on the
 * condition variable until the thread that holds lets go, and gives up early when the busy
 * callback says so or the bound passes. Leave pops the stack and either applies the outer kind
 * again or frees the hold and wakes the waiters. Apply sends only the settings that differ from
 * what gdb was last told.
 */
#include "debugger/gdb/mi/gdb_permissions.h"

#include <algorithm>
#include <chrono>

#include <chrono>

namespace pm2::gdb {

GdbPermissions::Hold::Hold(GdbPermissions& owner, GdbAccess access, const std::function<bool()>& may)
    : m_owner(owner) {
  const Entry entry = m_owner.Enter(access, may);
  // Entered and Ok both count as entered, so the destructor pops even when `may` said no.
  m_entered = entry != Entry::Refused;
  m_ok = entry == Entry::Ok;
  // This runs even for a refused hold.
  if (m_owner.m_settled) m_owner.m_settled();
}

GdbPermissions::Hold::~Hold() {
  if (m_entered) m_owner.Leave();
  if (m_owner.m_settled) m_owner.m_settled();
}

GdbPermissions::Entry GdbPermissions::Enter(GdbAccess access, const std::function<bool()>& may) {
  // This is checked before the lock is taken, so a refused read never waits.
  if (access == GdbAccess::Read && m_readsRefused && m_readsRefused()) return Entry::Refused;
  std::unique_lock<std::mutex> lock(m_mutex);
  const std::thread::id self = std::this_thread::get_id();
  // The hold is this thread's when nobody holds it or when this thread already does, which lets a
  // thread hold again.
  const auto mine = [&] { return m_held.empty() || m_owner == self; };
  const auto busy = [&] { return m_busyElsewhere && m_busyElsewhere(); };
  if (!mine() && busy()) return Entry::Refused;
  // The holder may get stuck while this thread waits (gdb or its server
  // held under it): asked again now and then, not only at the start.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitBoundMs);
  while (!mine()) {
    // Each wait lasts at most kBusySliceMs, and the last one is cut to `until`. With 6000 and 50
    // that is about 120 slices, with the busy check between them.
    const auto slice = std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusySliceMs));
    if (m_free.wait_until(lock, slice, mine)) break;
    if (std::chrono::steady_clock::now() >= until || busy()) return Entry::Refused;
  }
  // The access is pushed even when `may` or Apply fails, so that Leave's pop always has an entry
  // to remove.
  m_owner = self;
  m_held.push_back(access);
  // When `may` says no, Apply is skipped and gdb keeps the outer holder's settings.
  return (!may || may()) && Apply(access) ? Entry::Ok : Entry::Entered;
}

void GdbPermissions::Leave() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Only a Hold that entered calls this, so the stack is not empty here.
  m_held.pop_back();
  // The outer holder goes on with its own access.
  if (!m_held.empty()) {
    Apply(m_held.back());
    return;
  }
  m_owner = std::thread::id();
  // The lock is released before notifying, so a woken waiter can take the mutex at once.
  lock.unlock();
  m_free.notify_all();
}

bool GdbPermissions::Apply(GdbAccess access) {
  // Read turns writes and calls off. Write turns writes on and calls off. Run turns both on.
  const Known writes = access == GdbAccess::Read ? Known::Off : Known::On;
  const Known calls = access == GdbAccess::Run ? Known::On : Known::Off;
  // Calls go off first and come on last: no moment allows more than
  // either access.
  auto set = [this](Known* setting, Known wanted, const char* name) {
    if (*setting == wanted) return true;
    const bool taken = m_set(std::string("-gdb-set ") + name + (wanted == Known::On ? " on" : " off"));
    *setting = taken ? wanted : Known::Unknown;
    return taken;
  };
  // Going from Run to Read turns calls off before writes. Going from Read to Run turns writes on
  // before calls. A failed send stops the sends after it.
  if (calls == Known::Off && !set(&m_calls, calls, "may-call-functions")) return false;
  if (!set(&m_writes, writes, "may-write-memory")) return false;
  return calls == Known::Off || set(&m_calls, calls, "may-call-functions");
}

void GdbPermissions::Forget() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Unknown matches neither On nor Off, so the next hold sends both settings.
  m_writes = m_calls = Known::Unknown;
}

bool GdbPermissions::MemoryWrites() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_writes == Known::On;
}

bool GdbPermissions::Calls() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls == Known::On;
}

}  // namespace pm2::gdb
