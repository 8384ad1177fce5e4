// The IDE notification codes and the deferred commands.
#include <unistd.h>

#include <filesystem>

#include "builder/runner/progress_channel.h"
#include "project/model/project_records.h"
#include "shell_fakes.h"
#include "test_leftovers.h"

namespace pm2 {
namespace {

class NotifyTest : public ShellAppTest {
 protected:
  intptr_t Notify(int code, intptr_t arg = 0) { return app->OnDebugNotify(code, arg); }
  static intptr_t Arg(const char* text) { return reinterpret_cast<intptr_t>(text); }
};

// kStateBusy together with kStateBuildOnStart marks a build started from the command line. Its end
// clears the busy bit, counts one IPC build end and closes the main window. With argument 1, the
// handler returns 1.
TEST_F(NotifyTest, BuildEndAfterABatchStartClosesTheProgram) {
  app->SetState(kStateBusy | kStateBuildOnStart);
  EXPECT_EQ(Notify(kNotifyBuildFinished, 1), 1);
  EXPECT_FALSE(app->HasState(kStateBusy));
  EXPECT_EQ(ipc.buildEnds, 1);
  EXPECT_TRUE(frame.Called("CloseMainWindow"));
  EXPECT_TRUE(frame.Called("EnableTargetBox"));
  EXPECT_TRUE(frame.Called("CloseBrowser"));  // the target was not built
}

// One row per batch exit case. ended says whether a build-finished notification arrives, notBuilt
// is its argument, errors is the fake builder's error count, and status is the expected
// BatchExitStatus.
struct ExitRow {
  const char* name;
  bool ended;
  intptr_t notBuilt;
  int errors;
  int status;
};

class BatchExit : public NotifyTest, public ::testing::WithParamInterface<ExitRow> {};

// The status is 0 only when a build ended with notBuilt 0 and no errors. A not-built flag, any
// error, or no build end at all each gives 1, as the four rows trace.
TEST_P(BatchExit, StatusFollowsTheLastBuild) {
  build.errors = GetParam().errors;
  if (GetParam().ended) Notify(kNotifyBuildFinished, GetParam().notBuilt);
  EXPECT_EQ(app->BatchExitStatus(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Rows, BatchExit,
                         ::testing::Values(ExitRow{"Built", true, 0, 0, 0},
                                           ExitRow{"NotBuilt", true, 1, 0, 1},
                                           ExitRow{"BuiltWithErrors", true, 0, 2, 1},
                                           ExitRow{"NoBuildEnded", false, 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// translation defaults to false, so rows that are not translations leave it out.
struct EndRow {
  const char* name;
  intptr_t notBuilt;
  int errors;
  bool stopped;
  int result;
  bool translation = false;
};

class BuildEndResult : public NotifyTest, public ::testing::WithParamInterface<EndRow> {};

// A peer that asked for the build learns whether it was stopped.
TEST_P(BuildEndResult, TellsStoppedBuiltOrNotBuilt) {
  // Stopped gives -1 whatever else is set. Otherwise errors or a not-built target give 1, except
  // that a translation with no errors gives 0 even with notBuilt 1 (row TranslatedWithoutErrors).
  build.errors = GetParam().errors;
  build.stopped = GetParam().stopped;
  build.translation = GetParam().translation;
  Notify(kNotifyBuildFinished, GetParam().notBuilt);
  EXPECT_EQ(app->BuildEndResult(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Rows, BuildEndResult,
                         ::testing::Values(EndRow{"Built", 0, 0, false, 0},
                                           EndRow{"Errors", 1, 2, false, 1},
                                           EndRow{"Stopped", 1, 0, true, -1},
                                           EndRow{"NotBuiltWithoutErrors", 1, 0, false, 1},
                                           EndRow{"TranslatedWithoutErrors", 1, 0, false, 0, true},
                                           EndRow{"TranslatedWithErrors", 1, 1, false, 1, true},
                                           EndRow{"TranslationStopped", 1, 0, true, -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// refreshed is whether the frame saw RefreshFileMarks after the build end.
struct MarksRow {
  const char* name;
  bool changed;  // the build ran a tool or renewed an include list
  intptr_t notBuilt;
  bool refreshed;
};

class FileMarksAfterBuild : public NotifyTest, public ::testing::WithParamInterface<MarksRow> {};

// The project window is refilled after a build only when the build may have
// changed what it shows: a build with nothing to do leaves it (and the next
// build request does not wait for it).
TEST_P(FileMarksAfterBuild, RefreshedOnlyWhenTheBuildChangedSomething) {
  // A current project and a filled project-view slot are both set up before the build ends.
  ProjectRec* p = NewProject(nullptr, (dir / "demo.pm2").c_str());
  theApp().m_pProject = p;
  int view = 0;
  app->m_windows.Set(WindowSlot::ProjectView, &view);
  build.changed = GetParam().changed;
  // The build holds the busy bit when its end arrives.
  app->SetState(kStateBusy);
  Notify(kNotifyBuildFinished, GetParam().notBuilt);
  // Nothing changed and built gives no refresh, tools that ran give a refresh, and not built
  // (argument 1) gives a refresh even with changed false.
  EXPECT_EQ(frame.Called("RefreshFileMarks"), GetParam().refreshed);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileMarksAfterBuild,
                         ::testing::Values(MarksRow{"NothingToDo", false, 0, false},
                                           MarksRow{"FilesTranslated", true, 0, true},
                                           MarksRow{"NotBuilt", false, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without kStateBuildOnStart the same build end leaves the main window and the browser alone.
TEST_F(NotifyTest, BuildEndWithoutBatchStartKeepsTheProgramOpen) {
  app->SetState(kStateBusy);
  Notify(kNotifyBuildFinished, 0);
  EXPECT_FALSE(frame.Called("CloseMainWindow"));
  EXPECT_FALSE(frame.Called("CloseBrowser"));
}

TEST_F(NotifyTest, ProjectChangeDuringABuildIsAskedOnceWhenItEnds) {
  // This file is never created; only its name travels in the notification.
  app->m_szWatchedProject = dir / "missing.pm2";
  app->SetState(kStateBusy);
  // While busy, change notices are held rather than asked about; the two arrivals collapse into
  // one pending question.
  Notify(kNotifyProjectFileChanged, Arg(app->m_szWatchedProject.c_str()));
  Notify(kNotifyProjectFileChanged, Arg(app->m_szWatchedProject.c_str()));
  EXPECT_TRUE(dialogs.boxes.empty());
  dialogs.answers = {kIdNo};
  // No is answered so no reload runs; only the box's text and kind are checked.
  Notify(kNotifyBuildFinished, 0);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            "Project File '" + app->m_szWatchedProject + "'\n\nhas been modified externally, Reload ?");
  EXPECT_EQ(dialogs.boxes[0].kind, kMbYesNo | kMbIconQuestion);
  // The first answer cleared the pending question, so this second build end asks nothing.
  Notify(kNotifyBuildFinished, 0);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

// A change that arrives during a debug session is dropped outright: even with the session and the
// busy bit cleared later, the build end shows no box.
TEST_F(NotifyTest, ProjectChangeDuringASessionIsDropped) {
  app->m_szWatchedProject = dir / "p.pm2";
  debug.session = true;
  app->SetState(kStateBusy);
  Notify(kNotifyProjectFileChanged);
  app->ClearState(kStateBusy);
  debug.session = false;
  Notify(kNotifyBuildFinished, 0);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// A worker's output line first switches the output pane to page 0, then appends the text tagged
// with that page, as "0:compiling\n" shows.
TEST_F(NotifyTest, BuildLineFromAWorkerShowsTheBuildPage) {
  int pane = 0;
  app->m_windows.Set(WindowSlot::OutputPane, &pane);
  Notify(kNotifyBuildOutputLine, Arg("compiling\n"));
  EXPECT_EQ(frame.calls.front(), "ShowOutputPage 0");
  EXPECT_EQ(frame.lines, std::vector<std::string>{"0:compiling\n"});
}

struct StatusRow {
  const char* name;
  const char* text;
  const char* shown;
};

class DriverStatus : public NotifyTest, public ::testing::WithParamInterface<StatusRow> {};

// Status text keeps its first 30 characters: the 34-character row keeps three runs of 0 to 9. A
// null pointer leaves an empty string.
TEST_P(DriverStatus, KeepsAtMostThirtyCharacters) {
  Notify(kNotifyStatusText, Arg(GetParam().text));
  EXPECT_EQ(app->m_szDriverStatus, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DriverStatus,
    ::testing::Values(StatusRow{"Short", "Running", "Running"},
                      StatusRow{"Long", "0123456789012345678901234567890123", "012345678901234567890123456789"},
                      StatusRow{"Null", nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct RouteRow {
  const char* name;
  int code;
  intptr_t arg;
  bool session;
  const char* expected;  // the frame call, or "" for none
};

class RoutedCode : public NotifyTest, public ::testing::WithParamInterface<RouteRow> {};

TEST_P(RoutedCode, ReachesTheFrame) {
  // session is set on the fake debugger before the code is sent.
  const RouteRow& r = GetParam();
  debug.session = r.session;
  Notify(r.code, r.arg);
  // An empty expected string means no frame call may happen at all.
  if (*r.expected)
    EXPECT_TRUE(frame.Called(r.expected)) << ::testing::PrintToString(frame.calls);
  else
    EXPECT_TRUE(frame.calls.empty()) << ::testing::PrintToString(frame.calls);
}

// The IPC build request routes differently for argument 1 than for 0. Debug-after-build does
// nothing while a session runs. The serial rows show a top byte of 1 giving a call and a top byte
// of 0xFF giving none. Codes 1 and 20 reach nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, RoutedCode,
    ::testing::Values(RouteRow{"IpcBuild", kNotifyIpcBuildRequest, 0, false, "Route 32720"},
                      RouteRow{"IpcRebuild", kNotifyIpcBuildRequest, 1, false, "Route 32816"},
                      RouteRow{"StopBuild", kNotifyBeepStopBuild, 0, false, "Route 32721"},
                      RouteRow{"DebugAfterBuild", kNotifyDebugAfterBuild, 0, false, "OnDebugStartStop"},
                      RouteRow{"DebugAfterBuildInSession", kNotifyDebugAfterBuild, 0, true, ""},
                      RouteRow{"DriverStopsSession", kNotifyStopDebugSession, 0, true, "StopDebugger"},
                      RouteRow{"SerialByteWindow1", kNotifySerialOutput3, (1 << 24) | 'A', true, "Serial 1 1"},
                      RouteRow{"SerialByteBadWindow", kNotifySerialOutput3, (0xFF << 24) | 'A', true, ""},
                      RouteRow{"CodeBelowTwo", 1, 0, false, ""},
                      RouteRow{"CodeAboveNineteen", 20, 0, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotifyTest, ServiceRecordGetsItsResultOnTheGuiThread) {
  // The handler fills the record's result in place on the calling thread, so the record must
  // outlive the call.
  ServiceRecord r;
  r.code = 13;  // the disassembly window question, answered by the debug windows
  Notify(kNotifyIdeServiceCall, reinterpret_cast<intptr_t>(&r));
  EXPECT_EQ(r.result, 77);
}

// A linker's progress records, as the tool runner takes them off its
// channel during a build, reach the status bar through the service call:
// the builder's record and the one the GUI thread reads are one type.
TEST_F(NotifyTest, LinkerProgressRecordsReachTheStatusBar) {
  // mkdtemp rewrites the XXXXXX suffix inside the string's buffer, so folder holds the created
  // path afterwards.
  std::string folder = test::TempFolder() + "/pm2-progress-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  {
    // The channel lives in the inner scope, so it is destroyed before remove_all deletes its
    // folder.
    ProgressChannel channel;
    ASSERT_TRUE(channel.Open(folder));
    ProgressRecord start;
    start.kind = kProgressStart;
    start.upper = 100;
    start.text = "Linking Blinky";
    // Copying the start record gives the position record the same upper bound and text.
    ProgressRecord step = start;
    step.kind = kProgressPosition;
    step.position = 40;
    ASSERT_TRUE(SendProgressRecord(folder, start));
    ASSERT_TRUE(SendProgressRecord(folder, step));
    // DirectHub hands each drained record straight to OnDebugNotify on this thread.
    DirectHub gui([this](int code, intptr_t arg) { return Notify(code, arg); });
    // Drain returns how many records it delivered: both that were sent.
    EXPECT_EQ(channel.Drain(&gui), 2);
  }
  std::filesystem::remove_all(folder);
  // Each record reaches the frame with its text; the start shows position 0 and the step shows 40.
  EXPECT_TRUE(frame.Called("Progress 1 0 Linking Blinky"));
  EXPECT_TRUE(frame.Called("Progress 3 40 Linking Blinky"));
}

// A tool's thread clears its own busy bit before it tells its end; a
// build started in between holds the bit when the end arrives, and keeps it.
struct ToolEndRow {
  const char* name;
  int code;
};
class ToolEndDuringABuild : public NotifyTest, public ::testing::WithParamInterface<ToolEndRow> {};
TEST_P(ToolEndDuringABuild, LeavesTheBuildBusy) {
  // The busy bit set here belongs to the build, and the tool's end must not clear it.
  app->SetState(kStateBusy);
  Notify(GetParam().code);
  EXPECT_TRUE(app->HasState(kStateBusy));
}
INSTANTIATE_TEST_SUITE_P(Rows, ToolEndDuringABuild,
                         ::testing::Values(ToolEndRow{"UserTool", kNotifyUserToolFinished},
                                           ToolEndRow{"Lint", kNotifyLintFinished}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotifyTest, UserToolEndRefreshes) {
  // A user tool's end alone triggers an idle update on the frame.
  Notify(kNotifyUserToolFinished);
  EXPECT_TRUE(frame.Called("IdleUpdate"));
}

// ---------------------------------------------------------------- deferred

TEST_F(NotifyTest, DeferredCommandRunsAfterItsIntervalNotBefore) {
  // This command waits 150 ms: after 149 ms it is still pending, and the 150th runs it. Then the
  // one-shot timer is stopped and nothing stays pending.
  EXPECT_TRUE(app->PostDeferredCommand(kDeferStopDebugger));
  timer.Advance(149);
  EXPECT_FALSE(frame.Called("StopDebugger"));
  timer.Advance(1);
  EXPECT_TRUE(frame.Called("StopDebugger"));
  EXPECT_EQ(timer.Running(), 0);
  EXPECT_FALSE(app->Deferred().Pending());
}

TEST_F(NotifyTest, SecondRequestWhilePendingBeepsAndIsLost) {
  // Only one deferred command can be pending. A second post returns false, beeps once and is not
  // queued, so after 500 ms StartDebugger has run exactly once.
  EXPECT_TRUE(app->PostDeferredCommand(kDeferStartDebugger));
  EXPECT_FALSE(app->PostDeferredCommand(kDeferStartDebugger));
  EXPECT_EQ(dialogs.beeps, 1);
  timer.Advance(500);
  int starts = 0;
  for (const auto& c : frame.calls) starts += c == "StartDebugger";
  EXPECT_EQ(starts, 1);
  // Once it ran, a new request is taken again.
  EXPECT_TRUE(app->PostDeferredCommand(kDeferStartDebugger));
}

TEST_F(NotifyTest, RunToCursorIsNotScheduledWhileTheTargetRuns) {
  debug.session = debug.executing = true;
  // Run-to-cursor is refused while the target executes, without starting a timer or beeping,
  // unlike the refusal of a second pending request.
  EXPECT_FALSE(app->PostDeferredCommand(kDeferRunToCursor));
  EXPECT_EQ(timer.Running(), 0);
  EXPECT_EQ(dialogs.beeps, 0);
}

TEST_F(NotifyTest, UnusedCodesWaitTheirIntervalAndDoNothing) {
  // An unused code still holds the single slot for 50 ms, then clears without calling the frame.
  EXPECT_TRUE(app->PostDeferredCommand(kDeferUnused1));
  timer.Advance(49);
  EXPECT_TRUE(app->Deferred().Pending());
  timer.Advance(1);
  EXPECT_FALSE(app->Deferred().Pending());
  EXPECT_TRUE(frame.calls.empty());
}

TEST_F(NotifyTest, ForeignTimerIsLeftToTheFrame) {
  app->PostDeferredCommand(kDeferActivateFrame);
  // OnTimer returns false for an id that is not its own, and the pending command stays scheduled.
  EXPECT_FALSE(app->Deferred().OnTimer(12345));
  EXPECT_TRUE(app->Deferred().Pending());
}

TEST_F(NotifyTest, WatchRefreshOnlyWhileTheWatchWindowIsOpen) {
  // No watch window is registered, so after 100 ms no frame call has happened.
  app->PostDeferredCommand(kDeferRefreshWatch);
  timer.Advance(100);
  EXPECT_TRUE(frame.calls.empty());
}

}  // namespace
}  // namespace pm2
