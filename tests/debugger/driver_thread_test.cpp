#include "debugger/session/driver_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace pm2 {

namespace {

// The driver's call asks the GUI thread for work while it runs, posts, and
// waits for something only the GUI thread's serving brings: Run serves
// the window meanwhile, does the asked work on its own thread in order,
// and hands the posts back only once the call has returned.
TEST(DriverThread, AskedWorkRunsOnTheGuiThreadInOrderAndPostsComeAfterTheCall) {
  DriverThread thread;
  const std::thread::id gui = std::this_thread::get_id();
  std::vector<std::string> done;
  std::vector<std::thread::id> doneOn;
  std::atomic<bool> served{false};
  std::vector<std::string> posted;
  bool postedBeforeReturn = false;
  std::thread::id callOn;

  const int result = thread.Run(
      [&] {
        callOn = std::this_thread::get_id();
        EXPECT_TRUE(thread.OnThread());
        for (const char* what : {"print", "service", "tables"})
          thread.OnGuiThread([&, what] {
            done.push_back(what);
            doneOn.push_back(std::this_thread::get_id());
          });
        thread.Keep([&] { posted.push_back("stopped"); });
        thread.Keep([&] { posted.push_back("read again"); });
        // Only the GUI thread's serving lets the call end.
        while (!served) std::this_thread::yield();
        postedBeforeReturn = !posted.empty();
        return 7;
      },
      [&] { served = true; });

  EXPECT_EQ(result, 7);
  EXPECT_NE(callOn, gui);
  EXPECT_FALSE(thread.OnThread());
  EXPECT_EQ(done, (std::vector<std::string>{"print", "service", "tables"}));
  for (const std::thread::id& on : doneOn) EXPECT_EQ(on, gui);
  EXPECT_FALSE(postedBeforeReturn);
  EXPECT_TRUE(posted.empty());
  for (const auto& p : thread.TakeKept()) p();
  EXPECT_EQ(posted, (std::vector<std::string>{"stopped", "read again"}));
  EXPECT_TRUE(thread.TakeKept().empty());
}

// Processes a driver starts may be tied to the thread that started them:
// every call runs on the one thread, which outlives each call.
TEST(DriverThread, EveryCallRunsOnTheSameThreadWhichOutlivesIt) {
  DriverThread thread;
  std::thread::id first, second;
  thread.Run([&] { first = std::this_thread::get_id(); return 0; }, nullptr);
  thread.Run([&] { second = std::this_thread::get_id(); return 0; }, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, std::this_thread::get_id());
}

// A window event served meanwhile that asks for another driver call is
// refused at once, and the call under way goes on to its end.
TEST(DriverThread, ARunAskedWhileServingIsRefused) {
  DriverThread thread;
  std::atomic<bool> release{false};
  int nested = 0;
  bool askedOnce = false;
  const int result = thread.Run(
      [&] {
        while (!release) std::this_thread::yield();
        return 1;
      },
      [&] {
        if (!askedOnce) {
          askedOnce = true;
          EXPECT_TRUE(thread.Running());
          nested = thread.Run([] { return 2; }, nullptr);
        }
        release = true;
      });
  EXPECT_EQ(nested, -1);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(thread.Running());
}

}  // namespace

}  // namespace pm2
