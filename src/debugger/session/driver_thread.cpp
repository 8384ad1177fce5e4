/*
 * A worker thread runs each call that Run hands it, while the GUI thread, inside Run, alternates
 * between doing work the call queues through OnGuiThread and running the caller's serve function.
 * One mutex guards all shared state: m_call and m_callDone pass the call and its end, m_gui queues
 * stack-held GuiWork items, and three condition variables wake each side. Keep buffers posted
 * functions, and TakeKept hands them to the GUI thread after Run.
 */
#include "debugger/session/driver_thread.h"

#include <chrono>

namespace pm2 {

DriverThread::DriverThread() {
  // The id is known before the constructor returns: OnThread may be asked
  // from the callbacks of the first call.
  std::unique_lock<std::mutex> lock(m_mutex);
  // The lock is held while the thread starts, so Loop cannot take the mutex until m_id is stored.
  m_thread = std::thread([this] { Loop(); });
  m_id = m_thread.get_id();
}

DriverThread::~DriverThread() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
  }
  m_toThread.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void DriverThread::Loop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_toThread.wait(lock, [this] { return m_quit || (m_call && !m_callDone); });
    if (m_call && !m_callDone) {
      const std::function<int()>* call = m_call;
      // Unlocked during the call so the GUI thread can serve OnGuiThread work and Keep can lock.
      lock.unlock();
      const int result = (*call)();
      lock.lock();
      m_result = result;
      m_callDone = true;
      m_toGui.notify_all();
      continue;
    }
    if (m_quit) return;
  }
}

int DriverThread::Run(const std::function<int()>& call, const std::function<void()>& serve, int serveEveryMs) {
  if (m_running) return -1;
  m_running = true;
  std::unique_lock<std::mutex> lock(m_mutex);
  // Posts not taken after the previous Run are dropped here.
  m_kept.clear();
  m_call = &call;
  m_callDone = false;
  m_toThread.notify_all();
  for (;;) {
    // Wakes on the call's end, on queued work, or after serveEveryMs; with the default 10, serve
    // runs about every 10 ms while nothing is asked.
    m_toGui.wait_for(lock, std::chrono::milliseconds(serveEveryMs), [this] { return m_callDone || !m_gui.empty(); });
    // What the call asked for first: it waits for each piece.
    while (!m_gui.empty()) {
      GuiWork* w = m_gui.front();
      m_gui.pop_front();
      lock.unlock();
      (*w->work)();
      lock.lock();
      w->done = true;
      m_workDone.notify_all();
    }
    if (m_callDone) break;
    lock.unlock();
    if (serve) serve();
    lock.lock();
  }
  m_call = nullptr;
  const int result = m_result;
  lock.unlock();
  m_running = false;
  return result;
}

void DriverThread::OnGuiThread(const std::function<void()>& work) {
  GuiWork w;
  w.work = &work;
  std::unique_lock<std::mutex> lock(m_mutex);
  // w lives in this frame; waiting until done keeps it valid while the GUI thread holds its
  // pointer.
  m_gui.push_back(&w);
  m_toGui.notify_all();
  m_workDone.wait(lock, [&] { return w.done; });
}

void DriverThread::Keep(std::function<void()> posted) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_kept.push_back(std::move(posted));
}

std::vector<std::function<void()>> DriverThread::TakeKept() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::function<void()>> out;
  out.swap(m_kept);
  return out;
}

}  // namespace pm2
