// The thread a driver's long calls run on (the session's start, a flash
// download or erase) while the GUI thread goes on serving the window.
//
// The thread lives as long as the driver stays loaded: a driver may tie the
// processes it starts to the thread that started them (they end with it).
// While a call runs there, what the driver asks of the IDE on that thread
// (its prints, service calls, syntax tables) is carried to the GUI thread
// and done there, in its order, the thread waiting for each; what it posts
// is kept and handed back once the call has returned, in its order, so
// that the IDE takes it where it took it when the call ran on the GUI
// thread itself.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pm2 {

class DriverThread {
 public:
  DriverThread();
  // Waits for the thread to end (a call is never running then: Run
  // returns only once its call has).
  ~DriverThread();
  DriverThread(const DriverThread&) = delete;
  DriverThread& operator=(const DriverThread&) = delete;

  // On the GUI thread: runs `call` on the thread and returns its result.
  // Meanwhile the GUI thread does what the call asks of it, and runs
  // `serve` between its waits (the window's events): at most `serveEveryMs`
  // apart while nothing is asked. A `serve` that runs Run again (a window
  // event asking for another driver call) is refused: -1 at once.
  int Run(const std::function<int()>& call, const std::function<void()>& serve, int serveEveryMs = 10);

  // Whether the calling thread is this object's thread.
  bool OnThread() const { return std::this_thread::get_id() == m_id; }
  // Whether a call of Run is under way (on the GUI thread).
  bool Running() const { return m_running; }

  // From the thread, during a call: `work` runs on the GUI thread; returns
  // when it has.
  void OnGuiThread(const std::function<void()>& work);
  // From the thread, during a call: `posted` is kept until the call
  // returns (TakeKept).
  void Keep(std::function<void()> posted);
  // On the GUI thread after Run: what the call posted, in its order.
  std::vector<std::function<void()>> TakeKept();

 private:
  struct GuiWork {
    const std::function<void()>* work = nullptr;
    bool done = false;
  };
  void Loop();

  std::mutex m_mutex;
  std::condition_variable m_toThread;  // a call to make, or the end
  std::condition_variable m_toGui;     // work for the GUI thread, or the call's end
  std::condition_variable m_workDone;  // the GUI thread did a piece of work
  const std::function<int()>* m_call = nullptr;
  bool m_callDone = false;
  int m_result = 0;
  bool m_quit = false;
  bool m_running = false;
  std::deque<GuiWork*> m_gui;
  std::vector<std::function<void()>> m_kept;
  std::thread::id m_id;
  std::thread m_thread;
};

}  // namespace pm2
