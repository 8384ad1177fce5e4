// A session started after a failed link, on the program an earlier build
// left (a linker that leaves its old output in place): the GDB driver loads
// that older program, and the command page says so before anything else.
#include <QTest>
#include <filesystem>

#include "editor/engine/edit_commands.h"
#include "gdb_frame_fixture.h"

namespace pm2 {
namespace {

namespace fs = std::filesystem;

class GdbStaleProgramTest : public test::GdbExampleFrameTest {};

TEST_F(GdbStaleProgramTest, AStartAfterAFailedLinkSaysTheProgramIsOlderThanItsSources) {
  session = std::make_unique<test::ExampleSession>(dir, root);
  f = session->Frame();
  ASSERT_TRUE(session->started && f);
  ASSERT_TRUE(f->ExecuteCommand(cmd::kBuildTarget));
  ASSERT_TRUE(WaitIdle(session->App()));
  const std::string program = dir + "Obj/Blinky.elf";
  ASSERT_TRUE(fs::exists(program)) << BuildText(f);
  fs::copy_file(program, dir + "kept.elf");
  // A call of a function no file defines: the compiler warns, the link fails.
  f->OpenFileAndShow(dir + "Blinky.c", 0, 0);
  EditorView* v = f->Editors().Active();
  ASSERT_NE(v, nullptr);
  v->Engine().RunCommand(kCmdBottom);
  QTest::keyClick(v, Qt::Key_End);
  QTest::keyClick(v, Qt::Key_Return);
  QTest::keyClicks(v, "int stale_probe(void) { return missing_fn(); }");
  ASSERT_TRUE(f->ExecuteCommand(cmd::kBuildTarget));
  ASSERT_TRUE(WaitIdle(session->App()));
  ASSERT_EQ(session->App().BuildEndResult(), 1) << BuildText(f);
  // The earlier build's program is where the failed link would have left it.
  fs::copy_file(dir + "kept.elf", program, fs::copy_options::overwrite_existing);
  DebugSession& s = f->Debugger()->Session();
  ASSERT_TRUE(f->ExecuteCommand(kStartStop));
  ASSERT_TRUE(test::WaitFor([&] { return s.SessionActive() && !s.TargetExecuting(); })) << Commands();
  EXPECT_NE(Commands().find("*** warning: the last build of 'LPC2138' failed: the program '"), std::string::npos)
      << Commands();
  EXPECT_NE(Commands().find("' is older than its sources"), std::string::npos) << Commands();
}

}  // namespace
}  // namespace pm2
