// gdb's link to the emulator after the emulator was held while gdb waited
// for one of its packets: gdb sends the packet again (or gives it up), the
// emulator, let go, answers every copy, and gdb would take those late
// answers for the answers to its later packets. The driver connects gdb
// again first, and says so; every read answers its own question.
#include <signal.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "debugger/gdb/mi/gdb_connection.h"
#include "debugger/gdb/target/gdb_target.h"
#include "gdb_session_fixture.h"

namespace pm2 {
namespace link_step_test {

class GdbLinkStepTest : public GdbSessionTest {};

// How many lines gdb wrote to the MI log that hold `part`.
std::size_t WrittenLines(const std::string& log, const std::string& part) {
  std::size_t n = 0;
  for (const MiLine& l : ReadMiLog(log)) n += l.direction == '<' && l.text.find(part) != std::string::npos;
  return n;
}

TEST_F(GdbLinkStepTest, ReadsAfterTheEmulatorWasHeldPastGdbsPacketTimeoutAnswerTheirOwnQuestions) {
  const std::string log = dir.path() + "/mi.log";
  std::mutex printedMutex;
  std::string printed;
  gdb::TargetEvents events;
  events.print = [&](const std::string& text) {
    std::lock_guard<std::mutex> lock(printedMutex);
    printed += text;
  };
  gdb::GdbTarget driver(std::move(events));
  setenv(gdb::GdbConnection::kMiLogVariable, log.c_str(), 1);
  std::string err;
  const bool started = driver.Start(gdb::ParseTargetParams("-sim"), ExampleFolder() + "Obj/Blinky.elf", &err);
  unsetenv(gdb::GdbConnection::kMiLogVariable);
  ASSERT_TRUE(started) << err;
  // The code of four functions, each unlike the others, read while the
  // link is in step; the last is read while the emulator is held.
  using Code = std::array<uint8_t, 32>;
  uint64_t functions[4] = {};
  const char* const names[] = {"main", "LED_Init", "LED_On", "LED_Count"};
  Code code[4] = {};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(driver.Evaluate(std::string("(unsigned long)&") + names[i], &functions[i])) << names[i];
    ASSERT_EQ(driver.Read(functions[i], 32, code[i].data()), 0) << names[i];
    for (int j = 0; j < i; ++j) ASSERT_NE(code[i], code[j]) << names[i] << " " << names[j];
  }
  ASSERT_TRUE(driver.Console("set debug remote 1", &err)) << err;
  const std::vector<pid_t> qemu = Children("qemu-system-arm");
  ASSERT_EQ(qemu.size(), 1u);
  const std::size_t sentBefore = WrittenLines(log, "Sending packet: $m");
  ASSERT_EQ(kill(qemu[0], SIGSTOP), 0);
  ASSERT_TRUE(WaitFor([&] { return StatOf(qemu[0]).state == 'T'; }));
  // A read not of the window's goes to gdb while the emulator is held;
  // gdb waits past its packet timeout and sends the packet again.
  std::thread held([&] {
    Code read{};
    driver.Read(functions[3], 32, read.data());
  });
  const bool waitedPast = WaitFor([&] {
    return WrittenLines(log, "Sending packet: $m") >= sentBefore + 2 || WrittenLines(log, "Ignoring packet error") > 0;
  });
  kill(qemu[0], SIGCONT);
  held.join();
  ASSERT_TRUE(waitedPast);
  for (int i = 0; i < 3; ++i) {
    Code read{};
    ASSERT_TRUE(WaitFor([&] { return driver.Read(functions[i], 32, read.data()) == 0; })) << names[i];
    EXPECT_EQ(read, code[i]) << names[i] << ": the answer of another read";
  }
  uint64_t main = 0;
  EXPECT_TRUE(driver.Evaluate("(unsigned long)&main", &main));
  EXPECT_EQ(main, functions[0]);
  {
    std::lock_guard<std::mutex> lock(printedMutex);
    EXPECT_NE(printed.find("it is connected to the emulator again"), std::string::npos) << printed;
  }
  driver.Close();
}

}  // namespace link_step_test
}  // namespace pm2
