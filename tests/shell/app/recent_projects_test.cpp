// The recent-project list and its place in the profile; one file type's
// editor settings in the profile.
#include "shell/app/file_type_profile.h"
#include "shell/app/recent_projects.h"
#include "shell_fakes.h"

namespace pm2 {
namespace {

// Builds a Windows-style project path from a number: P(3) gives "C:\work\p3.pm2", so the tests
// below can compare entries by number.
std::string P(int i) { return "C:\\work\\p" + std::to_string(i) + ".pm2"; }

// The list keeps at most ten entries, newest first. Adding p1 through p11 drops p1, leaving p11 at
// index 0 and p2 at index 9.
TEST(RecentProjectsTest, EleventhProjectPushesTheOldestOut) {
  RecentProjects r;
  for (int i = 1; i <= 11; ++i) r.Add(P(i));
  ASSERT_EQ(r.Count(), 10);
  EXPECT_EQ(r.At(0), P(11));
  EXPECT_EQ(r.At(9), P(2));
}

// Re-adding p1 under another case makes no second entry. The count stays 3, the entry moves to the
// front, and it takes the spelling it was re-added with.
TEST(RecentProjectsTest, ReopeningMovesToTheFrontWhateverTheCase) {
  RecentProjects r;
  r.Add(P(1));
  r.Add(P(2));
  r.Add(P(3));
  r.Add("c:\\WORK\\P1.PM2");
  ASSERT_EQ(r.Count(), 3);
  EXPECT_EQ(r.At(0), "c:\\WORK\\P1.PM2");
  EXPECT_EQ(r.At(1), P(3));
  EXPECT_EQ(r.At(2), P(2));
}

// From [p3, p2, p1], removing p2 by a differently cased name leaves [p3, p1], so index 1 now holds
// p1. An index past the end reads as an empty string rather than failing.
TEST(RecentProjectsTest, RemoveTakesOutTheEntryIgnoringCaseAndClosesTheGap) {
  RecentProjects r;
  r.Add(P(1));
  r.Add(P(2));
  r.Add(P(3));
  r.Remove("C:\\WORK\\p2.pm2");
  ASSERT_EQ(r.Count(), 2);
  EXPECT_EQ(r.At(1), P(1));
  EXPECT_EQ(r.At(5), "");
}

// Load replaces what the list held, so "stale.pm2" is gone. It reads "Project 1", "Project 2", ...
// and stops at the first empty value, so "d.pm2" under "Project 4" is never reached.
TEST(RecentProjectsTest, ReadingStopsAtTheFirstEmptyKey) {
  TempDir dir;
  SettingsStore store(dir / "s.ini");
  store.WriteProfileString("Recent Projects", "Project 1", "a.pm2");
  store.WriteProfileString("Recent Projects", "Project 2", "b.pm2");
  store.WriteProfileString("Recent Projects", "Project 3", "");
  store.WriteProfileString("Recent Projects", "Project 4", "d.pm2");
  RecentProjects r;
  r.Add("stale.pm2");
  r.Load(store);
  ASSERT_EQ(r.Count(), 2);
  EXPECT_EQ(r.At(1), "b.pm2");
}

// Save writes all ten places, with places beyond the list written empty. That is why the old
// "Project 3" value and "Project 10" come back as "" and not as the "missing" default after the
// file is reloaded.
TEST(RecentProjectsTest, SaveWritesEveryPlaceAndSurvivesTheFile) {
  TempDir dir;
  SettingsStore store(dir / "s.ini");
  store.WriteProfileString("Recent Projects", "Project 3", "old.pm2");
  RecentProjects r;
  r.Add("b.pm2");
  r.Add("a.pm2");
  r.Save(store);
  ASSERT_TRUE(store.Save());
  SettingsStore again(dir / "s.ini");
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.GetProfileString("Recent Projects", "Project 3", "missing"), "");
  EXPECT_EQ(again.GetProfileString("Recent Projects", "Project 10", "missing"), "");
  RecentProjects back;
  back.Load(again);
  EXPECT_EQ(back.Entries(), r.Entries());
}

// Two programs of one user share the settings file: A opens LED.c, B
// opens Timer.c and its own project, and the one that saves last keeps the
// other's entries, in either order.
TEST(RecentProjectsTest, TwoProgramsKeepEachOthersEntries) {
  // Both save orders are run, because the merge has to hold whichever program writes the file
  // last.
  for (const bool aLast : {true, false}) {
    TempDir dir;
    SettingsStore first(dir / "s.ini");
    first.WriteProfileString("Recent Projects", "Project 1", "old.pm2");
    ASSERT_TRUE(first.Save());
    SettingsStore a(dir / "s.ini"), b(dir / "s.ini");
    ASSERT_TRUE(a.Load());
    ASSERT_TRUE(b.Load());
    // Files() makes a second list that is loaded and saved alongside the project list in the same
    // store, and it is checked separately below.
    RecentProjects aProjects, aFiles = RecentProjects::Files(), bProjects, bFiles = RecentProjects::Files();
    aProjects.Load(a);
    aFiles.Load(a);
    bProjects.Load(b);
    bFiles.Load(b);
    aProjects.Add("a.pm2");
    aFiles.Add("LED.c");
    bProjects.Add("b.pm2");
    bFiles.Add("Timer.c");
    // Both lists are put into the store before the store's Save writes the file. The second
    // saver's write must still keep the first saver's entries.
    auto save = [](SettingsStore& s, RecentProjects& projects, RecentProjects& files) {
      projects.Save(s);
      files.Save(s);
      ASSERT_TRUE(s.Save());
    };
    if (aLast) save(b, bProjects, bFiles);
    save(a, aProjects, aFiles);
    if (!aLast) save(b, bProjects, bFiles);
    SettingsStore after(dir / "s.ini");
    ASSERT_TRUE(after.Load());
    RecentProjects projects, files = RecentProjects::Files();
    projects.Load(after);
    files.Load(after);
    const char* last = aLast ? "a.pm2" : "b.pm2";
    const char* before = aLast ? "b.pm2" : "a.pm2";
    // The merged list puts the last saver's project first, then the other program's, then the
    // entry the file started with.
    EXPECT_EQ(projects.Entries(), (std::vector<std::string>{last, before, "old.pm2"})) << aLast;
    EXPECT_EQ(files.Count(), 2) << aLast;
    EXPECT_EQ(files.At(aLast ? 0 : 1), "LED.c") << aLast;
    EXPECT_EQ(files.At(aLast ? 1 : 0), "Timer.c") << aLast;
  }
}

// The profile is written under ProfileRoot() plus the section. Its sixteen value names must match
// g_EditorKeyNames in order, numbers are stored as integers, texts as strings, and GetProfileInt
// reads them back relative to the root.
TEST(FileTypeProfileTest, WritesTextsAndNumbersUnderTheirKeysInOrder) {
  TempDir dir;
  SettingsStore store(dir / "s.ini");
  FileTypeProfile f;
  f.keywords = "c.kw";
  f.chroma = 1;
  f.commentStart1 = "/*";
  f.commentEnd1 = "*/";
  f.tabSize = 4;
  f.showTabs = 1;
  WriteFileTypeProfile(store, "Editor\\C Files", f);
  std::string key = store.ProfileRoot() + "\\Editor\\C Files";
  std::vector<std::string> names = store.ValueNames(key);
  ASSERT_EQ(names.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(names[i], g_EditorKeyNames[i]);
  SettingValue v;
  ASSERT_TRUE(store.ReadValue(key, "Tab size", &v));
  EXPECT_EQ(v.type, kSettingInt);
  ASSERT_TRUE(store.ReadValue(key, "Comment End 1", &v));
  EXPECT_EQ(v.type, kSettingString);
  EXPECT_EQ(v.data, "*/");
  EXPECT_EQ(store.GetProfileInt("Editor\\C Files", "Chroma", 0), 1);
}

// The program's command line as the application object keeps it.
struct CommandRow {
  const char* name;
  const char* line;
  uint32_t bits;
  const char* project;
  const char* target;
  bool mirror;
};

class CommandLine : public ShellAppTest, public ::testing::WithParamInterface<CommandRow> {};

TEST_P(CommandLine, SetsBitsAndArguments) {
  const CommandRow& r = GetParam();
  app->ParseCommandLine(r.line);
  // The state may hold other bits, so only the bits the command line can set are compared.
  constexpr uint32_t kLineBits =
      kStateDebugOnStart | kStateRebuildOnStart | kStateBuildOnStart | kStateInstanceChannel;
  EXPECT_EQ(theApp().m_nState.load() & kLineBits, r.bits);
  EXPECT_EQ(app->m_szProjectArg, r.project);
  EXPECT_EQ(app->m_szTargetArg, r.target);
  EXPECT_EQ(app->m_bMirrorCommands, r.mirror);
}

// Going by the rows, -b gives 0x40, -d gives 0x10, -r gives 0x20 and -x or -y gives 0x100. A
// letter with no word after it sets nothing; "-build" is -b with "uild" as the project; with no
// project, the bits and the target are dropped.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLine,
    ::testing::Values(
        CommandRow{"BuildProject", "-b Blinky.pm2", 0x40, "Blinky.pm2", "", false},
        CommandRow{"DebugGluedToPath", "-dBlinky.pm2", 0x10, "Blinky.pm2", "", false},
        CommandRow{"DebugAtTheEndSetsNothing", "-d", 0, "", "", false},
        CommandRow{"MinusBuildWord", "-build", 0x40, "uild", "", false},
        CommandRow{"TargetWithoutProjectIsDropped", "-r -t \"My Target\"", 0, "", "", false},
        CommandRow{"QuotedTargetKept", "-r -t \"My Target\" x.pm2", 0x20, "x.pm2", "My Target", false},
        CommandRow{"MirrorAndChannel", "-x p.pm2", 0x100, "p.pm2", "", true},
        CommandRow{"ChannelOnly", "-y", 0x100, "", "", false},
        CommandRow{"LaterWordWins", "a.pm2 b.pm2", 0, "b.pm2", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The channel bit set by the first parse must not carry over into a later parse that lacks -y.
TEST_F(ShellAppTest, ParsingAgainClearsTheChannelBitFirst) {
  app->ParseCommandLine("-y");
  app->ParseCommandLine("p.pm2");
  EXPECT_FALSE(app->HasState(kStateInstanceChannel));
}

}  // namespace
}  // namespace pm2
