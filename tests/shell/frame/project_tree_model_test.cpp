// The project tree's rows and images from the project records, with the
// disk replaced by a table of the files that exist and are read-only.
#include <gtest/gtest.h>

#include <map>

#include "builder/driver/dependency_file.h"
#include "project/model/app_state.h"
#include "project/model/option_block.h"
#include "project/model/project_records.h"
#include "project/text/pool.h"
#include "shell/project_window/project_tree_model.h"

namespace pm2 {
namespace {

// A row with this value gets no option block of its own: the test skips BlockWithState for that
// node.
constexpr int kNoBlock = -1;

// One case of the image test: the file's type, the build state given to its group and to itself,
// what the probe reports, and the image index GetNodeImage must return.
struct ImageRow {
  const char* name;
  uint8_t type;
  int groupBuild;  // the group block's include-in-build state, or kNoBlock
  int fileBuild;   // the file block's, or kNoBlock
  bool exists;
  bool readOnly;
  int image;
};

// The rows show how states combine: a file block with state 2 follows its group's block
// (FileInheritsExcludingGroup gets 6, like FileExcludes), but with no group block it gets 7, while
// a file with no block at all gets 5. Missing expects kImageMissing even though its file block
// holds state 1.
const ImageRow kImages[] = {
    {"PlainSource", kFileC, kNoBlock, kNoBlock, true, false, 5},
    {"TextDocument", kFileText, kNoBlock, kNoBlock, true, false, 4},
    {"GroupExcludes", kFileC, 0, kNoBlock, true, false, 4},
    {"GroupIncludes", kFileC, 1, kNoBlock, true, false, 5},
    {"GroupInherits", kFileC, 2, kNoBlock, true, false, 5},
    {"FileExcludes", kFileC, kNoBlock, 0, true, false, 6},
    {"FileIncludes", kFileAsm, kNoBlock, 1, true, false, 7},
    {"FileInheritsExcludingGroup", kFileC, 0, 2, true, false, 6},
    {"FileInheritsWithoutGroupBlock", kFileC, kNoBlock, 2, true, false, 7},
    {"ReadOnlySource", kFileC, kNoBlock, kNoBlock, true, true, 9},
    {"ReadOnlyExcludedWithBlock", kFileC, kNoBlock, 0, true, true, 10},
    {"ReadOnlyText", kFileText, kNoBlock, kNoBlock, true, true, 8},
    {"Missing", kFileC, kNoBlock, 1, false, false, kImageMissing},
};

class TreeModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The app state and the text pool are cleared before NewProject, so each test starts with one
    // target and one group; the new project is then set as the app's project.
    ResetAppState();
    PoolFreeAll();
    project = NewProject(nullptr, "/work/p/Blinky.pm2");
    theApp().m_pProject = project;
    target = project->curTarget;
    // The toolset is fixed here so that every image below is computed for the same target setup.
    target->toolset = kToolsetArmGnu;
    group = project->firstGroup;
  }
  void TearDown() override {
    ResetAppState();
    PoolFreeAll();
  }
  // Stands in for the disk: a path counts as existing only if it is a key of disk, and only then
  // is *readOnly written, with the mapped value.
  FileProbe Probe() {
    return [this](const std::string& path, bool* readOnly) {
      auto it = disk.find(path);
      if (it == disk.end()) return false;
      *readOnly = it->second;
      return true;
    };
  }
  // Writes the state into the node's include-in-build field; the uint16_t cast matches the field's
  // width.
  OptionBlock* BlockWithState(NodeRec* node, int state) {
    OptionBlock* b = GetNodeOptions(node);
    b->prop.flags.INCBLD = uint16_t(state);
    return b;
  }
  ProjectRec* project = nullptr;
  TargetRec* target = nullptr;
  GroupRec* group = nullptr;
  std::map<std::string, bool> disk;  // local path -> read-only
};

// Runs the fixture once for each row of kImages, with the row's name as the case name.
class FileImages : public TreeModel, public ::testing::WithParamInterface<ImageRow> {};

TEST_P(FileImages, FollowTheBuildStateAndTheDisk) {
  const ImageRow& r = GetParam();
  FileRec* f = AddFileToGroup(group, "main.c", ".\\src", r.type);
  ASSERT_NE(f, nullptr);
  if (r.groupBuild != kNoBlock) BlockWithState(group, r.groupBuild);
  if (r.fileBuild != kNoBlock) BlockWithState(f, r.fileBuild);
  // The backslash-separated relative path resolves against the directory of /work/p/Blinky.pm2,
  // which the assertion below pins so disk keys match what the probe is asked.
  std::string local = LocalFilePath(*project, *f);
  ASSERT_EQ(local, "/work/p/src/main.c");
  // Rows with exists false are left out of disk, so Probe returns false for them.
  if (r.exists) disk[local] = r.readOnly;
  EXPECT_EQ(GetNodeImage(*project, f, false, target, Probe()), r.image);
  // GetNodeImage also sets kFileMissing from the probe's answer, so the flag must track exists in
  // every row.
  EXPECT_EQ((f->flags & kFileMissing) != 0, !r.exists);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileImages, ::testing::ValuesIn(kImages),
                         [](const ::testing::TestParamInfo<ImageRow>& i) { return std::string(i.param.name); });

// The missing flag is not sticky: once the path appears in disk, the same record gets image 5
// again and the flag is cleared.
TEST_F(TreeModel, FoundFileLosesItsMissingFlag) {
  FileRec* f = AddFileToGroup(group, "a.c", "", kFileC);
  EXPECT_EQ(GetNodeImage(*project, f, false, target, Probe()), kImageMissing);
  disk[LocalFilePath(*project, *f)] = false;
  EXPECT_EQ(GetNodeImage(*project, f, false, target, Probe()), 5);
  EXPECT_EQ(f->flags & kFileMissing, 0);
}

// A group without its own block shows 0 closed and 1 open; once it has a block, 2 and 3.
TEST_F(TreeModel, FoldersShowOpenStateAndOwnOptions) {
  EXPECT_EQ(GetNodeImage(*project, group, false, target, Probe()), 0);
  EXPECT_EQ(GetNodeImage(*project, group, true, target, Probe()), 1);
  BlockWithState(group, 1);
  EXPECT_EQ(GetNodeImage(*project, group, false, target, Probe()), 2);
  EXPECT_EQ(GetNodeImage(*project, group, true, target, Probe()), 3);
}

// Names differing only in case are other files here: an include file is
// listed as its translation named it.
TEST_F(TreeModel, IncludeFilesKeepTheCaseOfTheirNames) {
  FileRec* f = AddFileToGroup(group, "main.c", "", kFileC);
  DepIncludeRec inc;
  inc.path = OptString::Pooled(".\\inc\\LPC2138.h", kPoolProject);
  // inc lives on the stack, so the pointer is cleared right after the build, before inc goes out
  // of scope.
  f->depIncludes = &inc;
  f->flags |= kFileIncludesShown;
  ProjectTree t = BuildProjectTree(project, true, Probe());
  f->depIncludes = nullptr;
  // Rows are the target, the group, main.c and its one include.
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.rows[3].text, "LPC2138.h");
}

// The headers a scan found for a source are listed under its row, each in
// its order, while Include Dependencies is on; none while it is off.
TEST_F(TreeModel, TheHeadersAScanFoundAreListedUnderTheirSource) {
  FileRec* f = AddFileToGroup(group, "main.c", "", kFileC);
  // The two headers are chained through next; f->includes is reset once both trees are built,
  // since the array is local.
  FileRec headers[2];
  headers[0].name = OptString::Pooled("LED.h", kPoolProject);
  headers[1].name = OptString::Pooled("Timer.h", kPoolProject);
  headers[0].next = &headers[1];
  f->includes = &headers[0];
  ProjectTree on = BuildProjectTree(project, true, Probe());
  ProjectTree off = BuildProjectTree(project, false, Probe());
  f->includes = nullptr;
  // With dependencies on: target, group, main.c, then both headers in chain order; off leaves
  // three rows.
  ASSERT_EQ(on.rows.size(), 5u);
  EXPECT_EQ(on.rows[3].text, "LED.h");
  EXPECT_EQ(on.rows[4].text, "Timer.h");
  EXPECT_EQ(off.rows.size(), 3u);
}

// A removed file is skipped, and a deleted group is skipped together with its files.
TEST_F(TreeModel, RowsInOrderWithoutRemovedItems) {
  FileRec* a = AddFileToGroup(group, "a.c", "", kFileC);
  FileRec* b = AddFileToGroup(group, "b.c", "", kFileC);
  AddFileToGroup(group, "c.s", "", kFileAsm);
  b->flags |= kFileRemoved;
  GroupRec* gone = AddGroup(project, "Gone");
  AddFileToGroup(gone, "x.c", "", kFileC);
  gone->flags |= kGroupDeleted;
  ProjectTree t = BuildProjectTree(project, false, Probe());
  std::vector<std::string> texts;
  for (const ProjectTreeRow& r : t.rows) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Target 1", "Source Group 1", "a.c", "c.s"}));
  // parent holds the row index of the parent row: the file's parent is the group at 1, the group's
  // is the target at 0.
  EXPECT_EQ(t.rows[2].record, a);
  EXPECT_EQ(t.rows[2].parent, 1);
  EXPECT_EQ(t.rows[1].parent, 0);
  EXPECT_EQ(t.selected, 0);
  // Nothing was recorded open: the first look opens the target and groups.
  EXPECT_TRUE(t.rows[0].expanded);
  EXPECT_TRUE(t.rows[1].expanded);
  EXPECT_EQ(target->flags & kNodeExpanded, 0);  // nothing written into the records
}

// Once the target records itself expanded, groups without the flag stay closed instead of being
// opened on first look.
TEST_F(TreeModel, RecordedExpansionIsKept) {
  target->flags |= kNodeExpanded;
  GroupRec* second = AddGroup(project, "Second");
  ProjectTree t = BuildProjectTree(project, false, Probe());
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_TRUE(t.rows[0].expanded);
  EXPECT_FALSE(t.rows[1].expanded);
  EXPECT_FALSE(t.rows[2].expanded);
  EXPECT_EQ(second->flags & kNodeExpanded, 0u);
}

TEST_F(TreeModel, HiddenCurrentTargetGivesWayToTheNextVisible) {
  // The copy is linked in by hand as the next and last target before the current one is marked
  // deleted.
  TargetRec* second = CopyTargetRec(target, 1);
  second->name = OptString("Second");
  target->next = second;
  project->lastTarget = second;
  target->flags |= kTargetDeleted;
  ProjectTree t = BuildProjectTree(project, false, Probe());
  ASSERT_FALSE(t.rows.empty());
  EXPECT_EQ(t.rows[0].text, "Second");
  // BuildProjectTree moves curTarget onto the first target that is not deleted, and the rows start
  // from it.
  EXPECT_EQ(project->curTarget, second);
}

// With every target deleted there are no rows and curTarget becomes null.
TEST_F(TreeModel, EveryTargetHiddenLeavesNoCurrentTarget) {
  target->flags |= kTargetDeleted;
  ProjectTree t = BuildProjectTree(project, false, Probe());
  EXPECT_TRUE(t.rows.empty());
  EXPECT_EQ(project->curTarget, nullptr);
}

}  // namespace
}  // namespace pm2
