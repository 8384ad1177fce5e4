// A driver whose start, download or erase runs on the driver's thread: the
// window is served meanwhile and asks the driver nothing, the driver's
// calls of the IDE come on the GUI thread, and the user may give the
// start up.
#include <dlfcn.h>

#include <thread>

#include "session_fixture.h"

#include "project/text/pool.h"

namespace pm2 {

namespace {

// A whole line of the driver's log.
bool LogHasLine(const std::string& log, const std::string& line) { return log.find(line + "\n") != std::string::npos; }

class SessionDriverThreadTest : public SessionTest {
 protected:
  void Release() { reinterpret_cast<void (*)()>(dlsym(host.driver, "TestDriverReleaseStart"))(); }
  std::string LastPageShown() const {
    for (auto c = routed.calls.rbegin(); c != routed.calls.rend(); ++c)
      if (c->rfind("ShowOutputPage ", 0) == 0) return *c;
    return "";
  }
  std::string CommandPage() const {
    std::string all;
    for (const std::string& line : routed.commandLines) all += line;
    return all;
  }
};

TEST_F(SessionDriverThreadTest, TheWindowIsServedAndAsksTheDriverNothingWhileItStarts) {
  Script("offgui\nstartwaits\ngroup Core 1\nreg Core R0 00000000\n");
  struct Seen {
    bool busy = false, atWork = false, active = true, driverOps = true, startStopOffered = false;
    bool goRefusedDone = false;
    std::string logAtPump;
  } seen;
  host.onPump = [&] {
    if (host.pumps > 1) return;
    seen.busy = session->DriverBusy();
    seen.atWork = app->Debug().DriverAtWork();
    seen.active = session->SessionActive() || (session->Record()->flags & kDbgFlagActive);
    seen.driverOps = session->Record()->DbgGo || session->Record()->DbgControl || session->Record()->DbgReadMemory;
    seen.startStopOffered = session->StartStopEnabled();
    // Run control asks nothing of a driver that is starting.
    session->Go();
    session->Step(kDbgStepInto);
    seen.logAtPump = DriverLog();
    Release();
  };
  const std::thread::id gui = std::this_thread::get_id();
  Start();
  ASSERT_TRUE(session->SessionActive()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
  EXPECT_GE(host.pumps, 1);
  EXPECT_TRUE(seen.busy);
  EXPECT_TRUE(seen.atWork);
  EXPECT_FALSE(seen.active);
  EXPECT_FALSE(seen.driverOps);
  EXPECT_TRUE(seen.startStopOffered);
  EXPECT_EQ(seen.logAtPump.find("go "), std::string::npos) << seen.logAtPump;
  EXPECT_FALSE(LogHasLine(seen.logAtPump, "step 0")) << seen.logAtPump;
  // The status line said what runs and how to give it up, then went back.
  EXPECT_TRUE(routed.Called("Status Starting: Esc stops"));
  EXPECT_FALSE(app->Debug().DriverAtWork());
  // What the driver did on its thread reached the IDE on this one.
  EXPECT_EQ(host.registersOn, gui);
  EXPECT_EQ(host.syntaxOn, gui);
  EXPECT_NE(CommandPage().find("Test driver: session started\n"), std::string::npos) << CommandPage();
  // The driver's own record is the active one again.
  EXPECT_NE(session->Record(), &session->Mirror());
  EXPECT_TRUE(session->Record()->DbgGo);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// Esc (Stop Running) or Start/Stop while the driver starts: the driver is
// asked to give up, and the start is undone without an error box.
struct StartGiveUpRow {
  const char* name;
  void (DebugSession::*giveUp)();
};

class StartGivenUp : public SessionDriverThreadTest, public ::testing::WithParamInterface<StartGiveUpRow> {};

TEST_P(StartGivenUp, EndsTheStartWithoutAnErrorAndLeavesNoDriver) {
  Script("offgui\nstartwaits\n");
  int beepsBefore = 0;
  bool endRefused = false, secondRefused = false;
  host.onPump = [&] {
    if (host.pumps > 1) return;
    // The end and another start asked for meanwhile are refused.
    beepsBefore = dialogs.beeps;
    session->StopDebugger();
    endRefused = session->DriverBusy() && dialogs.beeps == beepsBefore + 1;
    session->StartDebugger();
    secondRefused = dialogs.beeps == beepsBefore + 2;
    (session.get()->*GetParam().giveUp)();
  };
  Start();
  EXPECT_TRUE(endRefused);
  EXPECT_TRUE(secondRefused);
  EXPECT_FALSE(session->SessionActive());
  EXPECT_FALSE(session->DriverBusy());
  EXPECT_FALSE(session->DriverLoaded());
  EXPECT_EQ(session->Record(), &session->Mirror());
  const std::string log = DriverLog();
  EXPECT_TRUE(LogHasLine(log, "start given up")) << log;
  EXPECT_TRUE(LogHasLine(log, "exit")) << log;
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text;
  EXPECT_NE(CommandPage().find("*** The debug session's start was given up\n"), std::string::npos) << CommandPage();
  EXPECT_TRUE(host.Called("aborted"));
  // The project's window layout is the build's again.
  EXPECT_TRUE(host.Called("apply 1"));
  EXPECT_TRUE(routed.Called("EnableTargetBox"));
  // The command page says why, in front.
  EXPECT_EQ(LastPageShown(), "ShowOutputPage 1");
  EXPECT_EQ(routed.calls.back(), "Status Start given up");
  // A new start goes as any other.
  Script("");
  host.onPump = nullptr;
  Start();
  EXPECT_TRUE(session->SessionActive());
}

INSTANTIATE_TEST_SUITE_P(Rows, StartGivenUp,
                         ::testing::Values(StartGiveUpRow{"StopRunning", &DebugSession::StopRunning},
                                           StartGiveUpRow{"StartStop", &DebugSession::OnDebugStartStop}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FlashGiveUpRow {
  const char* name;
  int command;
  std::string said;
};

class FlashGivenUp : public SessionDriverThreadTest, public ::testing::WithParamInterface<FlashGiveUpRow> {};

TEST_P(FlashGivenUp, SaysSoWithoutTheFailureBox) {
  Script("offgui\nstartwaits\n");
  FlashThroughTheTestDriver();
  bool projectLocked = false;
  host.onPump = [&] {
    if (host.pumps > 1) return;
    projectLocked = !app->MayReplaceProject();
    session->StopRunning();
  };
  session->FlashViaDriver(GetParam().command);
  EXPECT_TRUE(projectLocked);
  EXPECT_TRUE(LogHasLine(DriverLog(), "start given up")) << DriverLog();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text;
  EXPECT_NE(CommandPage().find(GetParam().said), std::string::npos) << CommandPage();
  EXPECT_FALSE(session->DriverLoaded());
  EXPECT_FALSE(session->InFlashSession());
  EXPECT_EQ(LastPageShown(), "ShowOutputPage 1");
  EXPECT_TRUE(app->MayReplaceProject());
}

INSTANTIATE_TEST_SUITE_P(Rows, FlashGivenUp,
                         ::testing::Values(FlashGiveUpRow{"Download", 35404, "*** Flash Download given up\n"},
                                           FlashGiveUpRow{"Erase", 35405, "*** Flash Erase given up\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace pm2
