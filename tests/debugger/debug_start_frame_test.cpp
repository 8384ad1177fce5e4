// A session's start in the real main frame while the driver starts on its
// own thread (the test driver waits until it is released or given up):
// the window goes on taking events, the commands that would change the
// project or its outputs are greyed, the program does not close under the
// start, and Stop Running gives the start up.
#include <QApplication>
#include <QTimer>
#include <dlfcn.h>

#include <fstream>

#include "shell/frame/frame_fixture.h"
#include "test_driver_frame.h"

namespace pm2 {
namespace {

using test::TestDriverFrameTest;

struct SeenWhileStarting {
  bool atWork = false, build = true, rebuild = true, closeProject = true, flash = true, stopRunning = false,
       startStop = false, closeRefused = false, timerRan = false;
};

TEST_F(TestDriverFrameTest, WhileTheDriverStartsTheProjectStaysAndStopRunningGivesTheStartUp) {
  constexpr CommandId kStartStop = 32802, kStopRunning = 32797, kRebuildAll = 32721, kCloseProject = 32793,
                      kFlashDownload = 35404;
  session = std::make_unique<test::ExampleSession>(dir, root);
  ASSERT_TRUE(session->started);
  f = session->Frame();
  std::ofstream(dir + "waits.script") << "offgui\nstartwaits\n";
  OptionBlock* o = session->App().Project()->curTarget->pOpts;
  o->dbg.flags |= 1;
  o->dbg.str[0] = OptString::Pooled("TESTDRV.DLL", kPoolScratch);
  o->dbg.str[1] = OptString::Pooled(dir + "waits.script", kPoolScratch);
  driver = dlopen((root + "PM2/TestDrv.so").c_str(), RTLD_NOW);
  ASSERT_NE(driver, nullptr);
  log = reinterpret_cast<const char* (*)()>(dlsym(driver, "TestDriverLog"));
  DebugSession& s = f->Debugger()->Session();

  // The window's own timers run while the driver starts: what the user
  // meets then is read there, and Stop Running given as the user gives it.
  SeenWhileStarting seen;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!s.DriverAtWork()) return;
    watch.stop();
    seen.timerRan = true;
    seen.atWork = f->Debugger() && s.DriverBusy();
    seen.build = f->QueryCommand(kCmdBuildTarget).enabled;
    seen.rebuild = f->QueryCommand(kRebuildAll).enabled;
    seen.closeProject = f->QueryCommand(kCloseProject).enabled;
    seen.flash = f->QueryCommand(kFlashDownload).enabled;
    seen.stopRunning = f->QueryCommand(kStopRunning).enabled;
    seen.startStop = f->QueryCommand(kStartStop).enabled;
    seen.closeRefused = !f->close();
    f->ExecuteCommand(kStopRunning);
  });
  watch.start();
  ASSERT_TRUE(f->ExecuteCommand(kStartStop));
  ASSERT_TRUE(test::WaitFor([&] { return seen.timerRan && !s.DriverBusy(); }));
  EXPECT_TRUE(seen.atWork);
  EXPECT_FALSE(seen.build);
  EXPECT_FALSE(seen.rebuild);
  EXPECT_FALSE(seen.closeProject);
  EXPECT_FALSE(seen.flash);
  EXPECT_TRUE(seen.stopRunning);
  EXPECT_TRUE(seen.startStop);
  EXPECT_TRUE(seen.closeRefused);
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(s.SessionActive());
  EXPECT_TRUE(Logged("start given up"));
  // Afterwards the project is the user's again, and a start goes through.
  EXPECT_TRUE(f->QueryCommand(kCmdBuildTarget).enabled);
  EXPECT_FALSE(f->QueryCommand(kStopRunning).enabled);
  std::ofstream(dir + "waits.script") << "";
  ASSERT_TRUE(f->ExecuteCommand(kStartStop));
  EXPECT_TRUE(test::WaitFor([&] { return s.SessionActive() && !s.DriverBusy(); }));
}

}  // namespace
}  // namespace pm2
