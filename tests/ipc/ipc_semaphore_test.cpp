// The named semaphores behind the slot guards and the queue-filled events.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/ipc_semaphore.h"

namespace pm2 {
namespace {

// Named as the event interface's objects of this test process are, so that
// the reaper of ended tests' leftovers removes it after a kill.
std::string UniqueName(const char* what) {
  return "/pm2_sem_test_" + std::string(what) + "." + std::to_string(getuid()) + "-pt" + std::to_string(getpid());
}

TEST(IpcSemaphore, ReleaseNeverRaisesTheCountAboveOne) {
  struct Row {
    const char* name;
    unsigned initial;
    int releases;
  };
  const Row rows[] = {
      {"free guard released again", 1, 1},
      {"held guard released twice", 0, 2},
      {"event set three times", 0, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string name = UniqueName("cap");
    IpcSemaphore::Unlink(name);
    IpcSemaphore sem;
    std::string err;
    ASSERT_TRUE(sem.Create(name, row.initial, &err)) << err;
    for (int i = 0; i < row.releases; ++i) sem.Release();
    // One waiter gets in; the second finds it taken.
    EXPECT_EQ(sem.Wait(100), IpcWaitResult::Acquired);
    EXPECT_FALSE(sem.TryWait());
    IpcSemaphore::Unlink(name);
  }
}

TEST(IpcSemaphore, GuardTakenOverFromAStoppedHolderStaysExclusive) {
  std::string name = UniqueName("guard");
  IpcSemaphore::Unlink(name);
  IpcSemaphore holder, claimer, writer;
  std::string err;
  ASSERT_TRUE(holder.Create(name, 1, &err)) << err;
  ASSERT_TRUE(claimer.Open(name, &err)) << err;
  ASSERT_TRUE(writer.Open(name, &err)) << err;
  ASSERT_EQ(holder.Wait(100), IpcWaitResult::Acquired);
  // The claimer gives up waiting and releases anyway; the holder resumes
  // and releases too: still only one writer may enter.
  EXPECT_EQ(claimer.Wait(20), IpcWaitResult::TimedOut);
  claimer.Release();
  holder.Release();
  EXPECT_EQ(writer.Wait(100), IpcWaitResult::Acquired);
  EXPECT_EQ(claimer.Wait(20), IpcWaitResult::TimedOut);
  IpcSemaphore::Unlink(name);
}

// A peer cuts the object's file to nothing at the one moment no access of
// this process runs into it: after the wait's look at the count, before its
// sleep in the kernel (which then cannot read the count). The wait mends
// the object, notes the cut for the owner, and goes on waiting: a post then
// reaches it, and without one it ends at its time.
TEST(IpcSemaphore, ACutThatTheSleepMeetsIsMendedAndTheWaitGoesOn) {
  struct Row {
    const char* name;
    bool postAfterTheMend;
    int timeoutMs;
    IpcWaitResult result;
  };
  const Row rows[] = {
      {"nothing posted: the wait ends at its time", false, 30, IpcWaitResult::TimedOut},
      {"posted after the mend: the wait takes it", true, 60000, IpcWaitResult::Acquired},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string name = UniqueName("cut");
    IpcSemaphore::Unlink(name);
    IpcSemaphore sem, peer;
    std::string err;
    ASSERT_TRUE(sem.Create(name, 0, &err)) << err;
    ASSERT_TRUE(peer.Open(name, &err)) << err;
    const std::string file = "/dev/shm/sem." + name.substr(1);
    int sleeps = 0;
    sem.SetBeforeSleep([&] {
      ++sleeps;
      if (sleeps == 1) {
        ASSERT_EQ(::truncate(file.c_str(), 0), 0);
      }
      if (sleeps == 2 && row.postAfterTheMend) peer.Release();
    });
    EXPECT_EQ(sem.Wait(row.timeoutMs), row.result);
    EXPECT_GE(sleeps, 2) << "the cut was not met by the sleep";
    long long found = -1;
    EXPECT_TRUE(sem.Cut(&found, false)) << "the mended cut is not told to the owner";
    EXPECT_EQ(found, 0);
    // Whole again: the next post and wait work as before the cut.
    sem.SetBeforeSleep(nullptr);
    peer.Release();
    EXPECT_EQ(sem.Wait(60000), IpcWaitResult::Acquired);
    EXPECT_FALSE(sem.TryWait());
    IpcSemaphore::Unlink(name);
  }
}

// A wait asleep in the kernel is woken by a post of another handle (the C
// library's post, as a peer makes it).
TEST(IpcSemaphore, APostWakesAWaitThatSleeps) {
  const std::string name = UniqueName("wake");
  IpcSemaphore::Unlink(name);
  IpcSemaphore sem, peer;
  std::string err;
  ASSERT_TRUE(sem.Create(name, 0, &err)) << err;
  ASSERT_TRUE(peer.Open(name, &err)) << err;
  std::atomic<bool> sleeping {false};
  sem.SetBeforeSleep([&] { sleeping = true; });
  IpcWaitResult result = IpcWaitResult::Failed;
  std::thread waiter([&] { result = sem.Wait(600000); });
  while (!sleeping) std::this_thread::yield();
  peer.Release();
  waiter.join();
  EXPECT_EQ(result, IpcWaitResult::Acquired);
  EXPECT_EQ(sem.Value(), 0);
  IpcSemaphore::Unlink(name);
}

}  // namespace
}  // namespace pm2
