// Opening, saving and closing the project through the application object.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../example_project.h"
#include "platform/fault_disk.h"
#include "project/files/file_watcher.h"
#include "project/model/project_records.h"
#include "shell_fakes.h"

namespace pm2 {
namespace {

// The fixture writes the example Blinky project and its options file into the test folder before
// each test, so OpenProject reads a known project from disk.
class ProjectActionsTest : public ShellAppTest {
 protected:
  void SetUp() override {
    ShellAppTest::SetUp();
    std::string pm2, opt;
    ExampleProjectTexts(&pm2, &opt);
    // Binary mode keeps both texts byte for byte, line endings included.
    std::ofstream(dir / "Blinky.pm2", std::ios::binary) << pm2;
    std::ofstream(dir / "Blinky.Opt", std::ios::binary) << opt;
    path = dir / "Blinky.pm2";
  }
  // Reads a whole file as bytes; a missing file yields an empty string.
  std::string ReadFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string path;
};

// An open puts the project first on the recent list and watches it. It derives the browse and
// build-log names under Obj/ from the project name, then refreshes the tree and, last, the title.
TEST_F(ProjectActionsTest, OpenMakesTheProjectCurrentAndRemembersIt) {
  app->OpenProject(path);
  ASSERT_NE(app->Project(), nullptr);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(app->m_recent.At(0), path);
  EXPECT_EQ(app->m_szWatchedProject, path);
  EXPECT_EQ(app->m_szBrowseFile, dir.path() + "/Obj/Blinky");
  EXPECT_EQ(app->m_szBuildLogName, dir.path() + "/Obj/Blinky.plg");
  EXPECT_TRUE(frame.Called("RefreshProjectTree"));
  EXPECT_EQ(frame.calls.back(), "UpdateTitle");
  // The log is closed first and the new one opened last.
  EXPECT_EQ(build.calls.front(), "Log 0");
  // The builder's first call closes the log ("Log 0") and its last reopens it on the new name.
  EXPECT_EQ(build.calls.back(), "Log 1 " + app->m_szBuildLogName);
}

TEST_F(ProjectActionsTest, BatchStartKeepsTheProjectOffTheRecentList) {
  // With kStateBuildOnStart the open succeeds, but the recent list stays empty.
  app->SetState(kStateBuildOnStart);
  app->OpenProject(path);
  ASSERT_NE(app->Project(), nullptr);
  EXPECT_EQ(app->m_recent.Count(), 0);
}

TEST_F(ProjectActionsTest, FailedOpenNamesTheFileAndLeavesTheRecentList) {
  std::string missing = dir / "Gone.pm2";
  // The path is put on the recent list first, so the failed open can be seen taking it off.
  app->m_recent.Add(missing);
  app->OpenProject(missing);
  EXPECT_EQ(app->Project(), nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  // rfind with position 0 checks only that the text starts with the file-naming message.
  EXPECT_EQ(dialogs.boxes[0].text.rfind("Cannot open project file '" + missing + "'", 0), 0u);
  EXPECT_EQ(dialogs.beeps, 1);
  EXPECT_EQ(app->m_recent.Count(), 0);
}

TEST_F(ProjectActionsTest, UnknownTargetIsReportedAndTheProjectStaysOpen) {
  // An unknown -t target gives one box and clears the argument; the project stays open.
  app->m_szTargetArg = "Nope";
  app->OpenProject(path);
  ASSERT_NE(app->Project(), nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "-t \"Nope\"  ---  Target not defined in Project '" + path + "'");
  EXPECT_TRUE(app->m_szTargetArg.empty());
}

TEST_F(ProjectActionsTest, OutputFileServesTheFirstProjectOnly) {
  // The -o file opens with the first project and receives output text. Closing closes it and
  // clears the argument, so the second open creates none and the file holds "first\n" only.
  app->m_szOutputArg = dir / "build.txt";
  int pane = 0;
  app->m_windows.Set(WindowSlot::OutputPane, &pane);
  app->OpenProject(path);
  ASSERT_NE(app->m_pOutputFile, nullptr);
  app->OutputText("first\n");
  EXPECT_TRUE(app->CloseProject());
  EXPECT_EQ(app->m_pOutputFile, nullptr);
  EXPECT_TRUE(app->m_szOutputArg.empty());
  app->OpenProject(path);
  EXPECT_EQ(app->m_pOutputFile, nullptr);
  EXPECT_EQ(ReadFile(dir / "build.txt"), "first\n");
}

TEST_F(ProjectActionsTest, OutputFileThatCannotBeCreatedIsReported) {
  // The folder does not exist; one box names the -o argument, and the open still succeeds.
  app->m_szOutputArg = dir / "no/such/folder/build.txt";
  app->OpenProject(path);
  ASSERT_NE(app->Project(), nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "-o \"" + app->m_szOutputArg + "\"  ---  Can't create output file");
}

TEST_F(ProjectActionsTest, ReloadAfterAnExternalChangeDoesNotSelectTheTargetAgain) {
  app->OpenProject(path);
  app->m_szTargetArg = "Nope";  // as if -t were still pending
  // Yes on the external-change question reloads the project but leaves the pending -t argument
  // untouched and asks nothing else.
  dialogs.answers = {kIdYes};
  app->OnDebugNotify(kNotifyProjectFileChanged, 0);
  ASSERT_NE(app->Project(), nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u);  // only the reload question
  EXPECT_EQ(app->m_szTargetArg, "Nope");
}

TEST_F(ProjectActionsTest, CloseWritesTheProjectAndForgetsIt) {
  app->OpenProject(path);
  // Renaming the target gives the close something to write, and it writes it without asking.
  app->Project()->firstTarget->name = OptString::Pooled("Renamed", kPoolProject);
  EXPECT_TRUE(app->CloseProject());
  EXPECT_EQ(app->Project(), nullptr);
  EXPECT_NE(ReadFile(path).find("Renamed"), std::string::npos);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// Writes go to a disk that fails the first file it is asked to create.
class FailingWrite : public ProjectActionsTest {
 protected:
  // The app is rebuilt on the fault disk and opens the project before the fault is armed, so only
  // later creates fail, starting with the first.
  void SetUp() override {
    ProjectActionsTest::SetUp();
    deps.disk = &disk;
    // Resetting first destroys the old app before the new one is built.
    app.reset();
    app = std::make_unique<ShellApp>(deps);
    app->OpenProject(path);
    ASSERT_NE(app->Project(), nullptr);
    disk.FailAt(FaultDisk::kCreate, 1);
  }
  FaultDisk disk;
};

TEST_F(FailingWrite, InteractiveCloseCanKeepTheProject) {
  // Cancel makes the close return false, keeps the project and leaves it first on the recent list.
  dialogs.answers = {kIdCancel};
  EXPECT_FALSE(app->CloseProject(true));
  EXPECT_NE(app->Project(), nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text.rfind("Can't write project file '" + path + "' !", 0), 0u);
  // Only the low four bits, the button set, are compared.
  EXPECT_EQ(dialogs.boxes[0].kind & 0xF, kMbYesNoCancel);
  EXPECT_EQ(app->m_recent.At(0), path);
}

TEST_F(FailingWrite, InteractiveCloseSavesUnderAnotherName) {
  // Yes opens a "Save Project" dialog and writes the project under the chosen name; the fault disk
  // holds it as Copy.Pm2.
  dialogs.answers = {kIdYes};
  dialogs.savePath = dir / "Copy.pm2";
  EXPECT_TRUE(app->CloseProject(true));
  EXPECT_EQ(app->Project(), nullptr);
  EXPECT_EQ(dialogs.saveTitles, std::vector<std::string>{"Save Project"});
  EXPECT_NE(disk.Get(dir / "Copy.Pm2").find("LPC2138"), std::string::npos);
}

TEST_F(FailingWrite, InteractiveCloseWithoutSavingDropsTheProject) {
  // No closes without saving and takes the project off the recent list.
  dialogs.answers = {kIdNo};
  EXPECT_TRUE(app->CloseProject(true));
  EXPECT_EQ(app->Project(), nullptr);
  EXPECT_EQ(app->m_recent.Count(), 0);
}

// Every refusal names the file and says why the disk refused it.
TEST_F(FailingWrite, BatchCloseReportsAndDrops) {
  // A batch close asks nothing: it drops the project, shows one box with the disk's error text and
  // removes the project from the recent list.
  EXPECT_TRUE(app->CloseProject(false));
  EXPECT_EQ(app->Project(), nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            "Can't write project file '" + path + "' !\n\nCannot write '" + path + "': Input/output error");
  EXPECT_EQ(app->m_recent.Count(), 0);
}

TEST_F(FailingWrite, SaveSaysWhyAndKeepsTheProject) {
  // A failed plain save shows the same two-part message and keeps the project open.
  app->SaveProject();
  EXPECT_NE(app->Project(), nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            "Can't write project file '" + path + "' !\n\nCannot write '" + path + "': Input/output error");
}

TEST_F(FailingWrite, InteractiveCloseSaysWhyBeforeOfferingAnotherName) {
  dialogs.answers = {kIdCancel};
  EXPECT_FALSE(app->CloseProject(true));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  // Within the one box, the disk's reason comes before the question offering another name.
  EXPECT_NE(dialogs.boxes[0].text.find("' !\n\nCannot write '" + path + "': Input/output error\n\nSave the project"),
            std::string::npos)
      << dialogs.boxes[0].text;
}

// A build started from the command line asks nothing: an options file that
// is a link is not written, and the close says why, naming the link and
// its target; the file the link names keeps every byte.
TEST_F(ProjectActionsTest, BatchCloseRefusesToWriteThroughALinkAndSaysWhy) {
  const std::string victim = dir / "elsewhere.Opt";
  const std::string link = dir / "Blinky.Opt";
  // victim holds the options text, so the project still reads correctly through the link.
  std::ofstream(victim, std::ios::binary) << ReadFile(link);
  const std::string before = ReadFile(victim);
  ::unlink(link.c_str());
  // The options file is replaced by a link that points at victim.
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  // kStateBatchBuild means the close asks no question.
  app->SetState(kStateBatchBuild);
  app->OpenProject(path);
  ASSERT_NE(app->Project(), nullptr);
  // Changing a filter gives the close something to write to the options file.
  app->Project()->filters[kFilterC] = OptString::Pooled("*.c; *.cc", kPoolProject);
  EXPECT_TRUE(app->CloseProject(false));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Can't write project file '" + path + "' !\n\n'" + link + "' is a link to '" +
                                       victim +
                                       "': the project's files are saved in the project's folder only, so it was not "
                                       "written");
  // victim keeps every byte, and no backup of it appears.
  EXPECT_EQ(ReadFile(victim), before);
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere_Opt.Bak"));
}

TEST_F(ProjectActionsTest, ReadOnlyProjectIsNotWrittenBySave) {
  app->OpenProject(path);
  std::string before = ReadFile(path);
  ::chmod(path.c_str(), 0444);
  app->Project()->firstTarget->name = OptString::Pooled("Changed", kPoolProject);
  app->SaveProject();
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_TRUE(app->Project()->flags & kProjectReadOnly);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ProjectActionsTest, ProjectFileWhileADocumentOpensIsRefused) {
  app->OpenProject(path);
  ProjectRec* before = app->Project();
  // While a document is opening, a project file is refused with a beep and a null return, and the
  // current project stays.
  app->SetState(kStateOpeningDocument);
  EXPECT_EQ(app->OpenDocumentFile(path), nullptr);
  EXPECT_EQ(dialogs.beeps, 1);
  EXPECT_EQ(app->Project(), before);
}

TEST_F(ProjectActionsTest, OtherFilesOpenAsDocuments) {
  app->OpenProject(path);
  // Any other file opens through the frame, which is returned.
  EXPECT_EQ(app->OpenDocumentFile(dir / "Blinky.c"), &frame);
  EXPECT_TRUE(frame.Called("OpenDocument " + dir.path() + "/Blinky.c"));
}

TEST_F(ProjectActionsTest, CodeGeneratorFileOpensItsProjectFile) {
  std::string found;
  // Blinky's project is found whichever case the extension uses, nothing is found for Other.dpt,
  // and a name ending .dp is rejected.
  EXPECT_TRUE(ShellApp::FindImportedProject(dir / "Blinky.DPT", &found));
  EXPECT_EQ(app->OpenDocumentFile(dir / "Blinky.dpt"), kProjectOpenedMarker);
  ASSERT_NE(app->Project(), nullptr);
  EXPECT_FALSE(ShellApp::FindImportedProject(dir / "Other.dpt", &found));
  EXPECT_FALSE(ShellApp::FindImportedProject("a.dp", &found));
}

TEST_F(ProjectActionsTest, ACodeGeneratorFileThatDoesNotConvertLeavesTheOpenProject) {
  app->OpenProject(path);
  ProjectRec* before = app->Project();
  ASSERT_NE(before, nullptr);
  std::ofstream(dir / "Broken.dpt") << "no project here\r\n";
  // A generator file that does not convert still returns the marker, but the project already open
  // stays.
  EXPECT_EQ(app->OpenDocumentFile(dir / "Broken.dpt"), kProjectOpenedMarker);
  EXPECT_EQ(app->Project(), before);
  EXPECT_FALSE(dialogs.boxes.empty());  // the importer said why
}

// The migration question's box runs timers and activations while it is
// open; a check that comes meanwhile must not ask a second time.
TEST_F(ProjectActionsTest, ChangedCodeGeneratorFileIsAskedAboutOnce) {
  app->OpenProject(path);
  ProjectRec* p = app->Project();
  ASSERT_NE(p, nullptr);
  p->codeGenTime[0] = 1;  // imported once, from an older file
  std::ofstream(dir / "Blinky.dpt") << "[General]\r\n";
  dialogs.answers = {kIdNo};
  int nested = 0;
  // whileOpen runs while the box is up; the first time, it re-enters the check as a timer or
  // activation would.
  dialogs.whileOpen = [&] {
    if (nested++ == 0) app->ReloadProjectAfterTool();
  };
  // After No, the outer check returns 0, and the nested call has shown no second box.
  EXPECT_EQ(app->ReloadProjectAfterTool(), 0);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_NE(dialogs.boxes[0].text.find("has changed"), std::string::npos) << dialogs.boxes[0].text;
  // Once answered, a later check asks again.
  dialogs.whileOpen = nullptr;
  dialogs.answers = {kIdNo};
  // The answer cleared the guard, so a new check asks again.
  app->ReloadProjectAfterTool();
  EXPECT_EQ(dialogs.boxes.size(), 2u);
}

// A build started between a tool's end and the GUI thread hearing of it
// reads the project on its own thread: the imported project is saved and
// its generator's file looked at only once that build has ended.
TEST_F(ProjectActionsTest, AToolsEndHeardDuringABuildReloadsOnceTheBuildEnded) {
  app->OpenProject(path);
  ProjectRec* p = app->Project();
  ASSERT_NE(p, nullptr);
  p->codeGenTime[0] = 1;
  std::ofstream(dir / "Blinky.dpt") << "[General]\r\n";
  dialogs.answers = {kIdNo};
  // The busy bit stands for a build already running when the tool's end arrives, so the reload
  // waits for the build's end.
  app->SetState(kStateBusy);
  app->OnDebugNotify(kNotifyUserToolFinished, 0);
  EXPECT_TRUE(dialogs.boxes.empty());
  app->OnDebugNotify(kNotifyBuildFinished, 0);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_NE(dialogs.boxes[0].text.find("has changed"), std::string::npos) << dialogs.boxes[0].text;
}

TEST_F(ProjectActionsTest, TargetByNameSkipsHiddenTargetsAndCountsCase) {
  app->OpenProject(path);
  ProjectRec* p = app->Project();
  // Matching is case-sensitive, and a target marked deleted is skipped.
  EXPECT_FALSE(ShellApp::SelectTargetByName(p, "lpc2138"));
  EXPECT_TRUE(ShellApp::SelectTargetByName(p, "LPC2138"));
  p->firstTarget->flags |= kTargetDeleted;
  EXPECT_FALSE(ShellApp::SelectTargetByName(p, "LPC2138"));
}

// The watch of the project file starts a while after the open, so that the
// window comes up first; nothing another program did meanwhile is lost.
class DeferredWatch : public ProjectActionsTest {
 protected:
  void SetUp() override {
    ProjectActionsTest::SetUp();
    app.reset();
    // A real FileWatch on the hub lets the tests see when watching starts.
    deps.watcher = &watch;
    app = std::make_unique<ShellApp>(deps);
  }
  void TearDown() override {
    // The app is destroyed before the watch stops.
    app.reset();
    watch.Stop();
    ProjectActionsTest::TearDown();
  }
  // Moves the file's write time on, as another program's save would.
  void TouchLater(const std::string& p) {
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // Access time is kept and only the write time moves, five seconds ahead, so the change is
    // newer than what the open saw.
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 5;
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  }
  FileWatch watch{hub};
};

TEST_F(DeferredWatch, StartsOnceTheDelayHasPassed) {
  app->OpenProject(path);
  ASSERT_NE(app->Project(), nullptr);
  EXPECT_FALSE(watch.Active());
  EXPECT_TRUE(app->ProjectWatchPending());
  // One ms short of the delay the watch is inactive; at the delay it starts, the one-shot timer is
  // gone and no box appears.
  timer.Advance(ShellApp::kProjectWatchDelayMs - 1);
  EXPECT_FALSE(watch.Active());
  timer.Advance(1);
  EXPECT_TRUE(watch.Active());
  EXPECT_FALSE(app->ProjectWatchPending());
  EXPECT_EQ(timer.Running(), 0);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DeferredWatch, ChangeBeforeTheStartIsOfferedForReload) {
  app->OpenProject(path);
  TouchLater(path);
  dialogs.answers = {kIdNo};
  // The write between the open and the watch start is found when the watch starts and offered for
  // reload.
  timer.Advance(ShellApp::kProjectWatchDelayMs);
  EXPECT_TRUE(watch.Active());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Project File '" + path + "'\n\nhas been modified externally, Reload ?");
}

TEST_F(DeferredWatch, CloseOrSaveBeforeTheStartLeaveNoStaleStart) {
  struct Row {
    const char* name;
    bool save;  // else close
    bool activeAfter;
  } rows[] = {{"close", false, false}, {"save", true, true}};
  // Both rows run in turn on the same app, each ending with a close so the next open starts clean.
  for (const Row& r : rows) {
    app->OpenProject(path);
    if (r.save) app->SaveProject();
    else app->CloseProject();
    EXPECT_FALSE(app->ProjectWatchPending()) << r.name;
    // A save watches the file as written at once; a close watches nothing.
    EXPECT_EQ(watch.Active(), r.activeAfter) << r.name;
    // Waiting out the full delay shows that no stale start fires afterwards.
    timer.Advance(ShellApp::kProjectWatchDelayMs);
    EXPECT_EQ(watch.Active(), r.activeAfter) << r.name;
    EXPECT_TRUE(dialogs.boxes.empty()) << r.name;
    app->CloseProject();
  }
}

}  // namespace
}  // namespace pm2
