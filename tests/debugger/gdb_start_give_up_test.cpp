// The GDB driver's start, load and download run on the session's driver
// thread: while gdb waits on a server that says nothing, the window is
// served, and Esc gives the start up at once.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gdb_session_fixture.h"
#include "hang_guard.h"
#include "project/text/pool.h"

namespace pm2 {

namespace {

// A GDB server that takes gdb's connection and then says nothing.
class SilentServer {
 public:
  SilentServer() {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_fd, 4) != 0) return;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    fcntl(m_fd, F_SETFL, O_NONBLOCK);
    m_remote = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  }
  ~SilentServer() {
    if (m_taken >= 0) close(m_taken);
    close(m_fd);
  }
  const std::string& Remote() const { return m_remote; }
  // Whether gdb has connected (it waits for the server's answer then).
  bool Connected() {
    if (m_taken < 0) m_taken = accept(m_fd, nullptr, nullptr);
    return m_taken >= 0;
  }

 private:
  int m_fd = -1, m_taken = -1;
  std::string m_remote;
};

struct GiveUpRow {
  const char* name;
  bool flash;  // a download rather than a session's start
};

class GdbStartGivenUp : public GdbSessionTest, public ::testing::WithParamInterface<GiveUpRow> {};

// The server's bound is a minute: without the give-up the start would end
// with the box that the server does not answer.
TEST_P(GdbStartGivenUp, WhileGdbWaitsOnASilentServer) {
  SilentServer server;
  ASSERT_FALSE(server.Remote().empty());
  OptionBlock* o = project->curTarget->pOpts;
  const std::string params = "-remote " + server.Remote() + " -timeout 60";
  if (GetParam().flash) {
    o->flash.FLASH2 = OptString::Pooled("GDBDRV.DLL", kPoolScratch);
    o->dbg.str[6] = OptString::Pooled(params, kPoolScratch);
  } else {
    Params(params);
  }
  int pumpsConnected = -1;
  bool driverAtWork = false, askedNothing = false;
  host.onPump = [&] {
    if (pumpsConnected >= 0 || !server.Connected()) return;
    pumpsConnected = host.pumps;
    driverAtWork = app->Debug().DriverAtWork();
    askedNothing = !session->Record()->DbgReadMemory && !(session->Record()->flags & kDbgFlagActive);
    session->StopRunning();
  };
  {
    test::HangGuard guard("a start given up while its server says nothing");
    if (GetParam().flash)
      session->FlashViaDriver(35404);
    else
      session->StartDebugger();
  }
  ASSERT_GE(pumpsConnected, 1) << "gdb never connected to the server; " << CommandTexts();
  EXPECT_TRUE(driverAtWork);
  EXPECT_TRUE(askedNothing);
  EXPECT_FALSE(session->SessionActive());
  EXPECT_FALSE(session->DriverLoaded());
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text;
  const std::string said = GetParam().flash ? "*** Flash Download given up\n"
                                            : "*** The debug session's start was given up\n";
  EXPECT_NE(CommandTexts().find(said), std::string::npos) << CommandTexts();
  // gdb's end was the user's: not said as the session's failure.
  EXPECT_EQ(CommandTexts().find("*** Error:"), std::string::npos) << CommandTexts();
  EXPECT_TRUE(Children("gdb-multiarch").empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, GdbStartGivenUp,
                         ::testing::Values(GiveUpRow{"SessionStart", false}, GiveUpRow{"FlashDownload", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A start that is not given up runs on the driver's thread and ends as
// before: gdb and the emulator live on after the start (they are tied to
// the thread that started them), and the start's stop is told after it.
TEST_F(GdbSessionTest, AStartOnTheDriverThreadKeepsItsProcessesAndTellsItsStop) {
  session->StartDebugger();
  ASSERT_TRUE(session->SessionActive()) << (dialogs.boxes.empty() ? CommandTexts() : dialogs.boxes[0].text);
  EXPECT_GE(host.pumps, 1);
  EXPECT_GE(host.stopsPosted, 1);
  EXPECT_EQ(Children("gdb-multiarch").size(), 1u);
  EXPECT_EQ(Children("qemu-system-arm").size(), 1u);
  EXPECT_EQ(host.registersOn, std::this_thread::get_id());
  // gdb answers on the GUI thread after the start.
  uint64_t pc = 1;
  EXPECT_EQ(session->Record()->DbgEvalExpression(1, "$pc", &pc), 0) << CommandTexts();
  EXPECT_EQ(uint32_t(pc), session->Record()->pc);
}

}  // namespace

}  // namespace pm2
