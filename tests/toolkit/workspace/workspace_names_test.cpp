/*
 * Tests the editable list model behind the Open Workspace dialog and ApplyWorkspaceListChanges,
 * which carries the dialog's renames and deletions into the settings store. Editor fills the model
 * and the paired lists with the same names, attaches them to a RecordingDialog, and Run drives the
 * model through a short script of renames, additions, moves, drags and deletions. The list tests
 * compare the stored, new and deleted names, the rows shown and the dialog's messages; the apply
 * tests store one marked tree per name, apply the edited lists, and check each new name holds the
 * tree of the stored name at its position.
 */
#include "toolkit/workspace/workspace_names.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/settings_store.h"
#include "toolkit/core/persistent_tree.h"
#include "toolkit/core/registry.h"
#include "toolkit/workspace/workspace_manager.h"

namespace pm2 {
namespace {

// Records the dialog's side: messages as "<id>:<arg>", the answer to the
// save question, the posted save.
class RecordingDialog : public WorkspaceNameDialog {
 public:
  // Every message is recorded as "id:arg"; AskYesNo records its question the same way and answers
  // with answerYes, no by default.
  void Inform(unsigned id, const std::string& arg) override { messages.push_back(std::to_string(id) + ":" + arg); }
  bool AskYesNo(unsigned id, const std::string& arg) override {
    messages.push_back(std::to_string(id) + ":" + arg);
    return answerYes;
  }
  void PostSave() override { ++saves; }
  // Starts and stops are counted so each test can check every edit that began also ended.
  void EditingStarted() override { ++started; }
  void EditingStopped() override { ++stopped; }
  std::vector<std::string> messages;
  bool answerYes = false;
  int saves = 0, started = 0, stopped = 0;
};

struct Editor {
  WorkspaceNameLists lists;
  RecordingDialog dialog;
  WorkspaceNameEditor model;

  // stored and newNames start identical; rows are appended in the same order before Attach, so row
  // i matches index i of both lists.
  explicit Editor(const std::vector<std::string>& names) {
    lists.stored = names;
    lists.newNames = names;
    model.InitializeModel(LBE_TYPETOEDIT | LBE_BUTTONS | LBE_SHORTCUTS | LBE_DRAG);
    for (const std::string& n : names) model.InsertString(model.GetItemCount(), n);
    model.Attach(&lists, &dialog);
  }
  // "rename <row> <text>", "add <text>", "up <row>", "down <row>",
  // "drag <from> <to>", "delete <row>"; ';' separates steps, "_" is empty.
  void Run(const std::string& script) {
    // Steps are split on ';' and then on whitespace, so names cannot contain spaces; "_" stands
    // for an empty text, which the stream cannot read.
    std::stringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';')) {
      std::stringstream s(step);
      std::string op, a, b;
      s >> op >> a >> b;
      if (a == "_") a.clear();
      if (b == "_") b.clear();
      if (op == "rename") {
        model.SetCurSel(std::stoi(a));
        // A rename selects the row, starts editing it and accepts the given text, as a user typing
        // over the row would.
        model.StartEditing();
        model.AcceptEdit(b);
      } else if (op == "add") {
        // OnNewItem makes a new row in edit; the text then accepted is the added name.
        model.OnNewItem();
        model.AcceptEdit(a);
      } else if (op == "up" || op == "down") {
        model.SetCurSel(std::stoi(a));
        op == "up" ? model.OnMoveUp() : model.OnMoveDown();
      } else if (op == "drag") {
        model.SetCurSel(std::stoi(a));
        // The dragged row is selected first and dropped at the target row.
        model.FinishDrag(std::stoi(a), std::stoi(b), 400, true, false);
      } else if (op == "delete") {
        model.SetCurSel(std::stoi(a));
        model.OnDeleteItems();
      }
    }
  }
  // The rows as the model shows them, to compare with newNames.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < model.GetItemCount(); ++i) rows.push_back(model.GetText(i));
    return rows;
  }
};

using Names = std::vector<std::string>;

// The lists after editing, and the messages shown.
const std::string kLong(256, 'w'), kFull(255, 'f');
// kLong is 256 bytes, one past the store's limit, and kFull is exactly 255.
const std::string kLongAdd = "add " + kLong, kLongRename = "rename 0 " + kLong, kFullAdd = "add " + kFull;

TEST(WorkspaceNames, EditsKeepStoredAndNewNamesPaired) {
  struct Row {
    const char* name;
    Names start;
    std::string script;
    Names stored, newNames, deleted, messages;
  };
  // In "rename cycle", a,b becomes t,b, then t,a once a is free, then b,a; stored stays a,b, so
  // a's layout goes to b and b's to a. "drag 0 3" on a,b,c,d gives b,c,a,d. A delete records the
  // stored name, b, even after the row was renamed q.
  const Row rows[] = {
      {"plain rename", {"a", "b"}, "rename 1 c", {"a", "b"}, {"a", "c"}, {}, {}},
      {"empty rename restores the row", {"a", "b"}, "rename 0 _", {"a", "b"}, {"a", "b"}, {}, {"20666:"}},
      {"rename onto another name is refused", {"abc", "x"}, "rename 1 abc", {"abc", "x"}, {"abc", "x"}, {},
       {"20667:abc"}},
      {"rename onto another name in other case is refused", {"abc", "x"}, "rename 1 ABC", {"abc", "x"},
       {"abc", "x"}, {}, {"20667:ABC"}},
      {"case-only rename of itself is accepted", {"abc", "x"}, "rename 0 ABC", {"abc", "x"}, {"ABC", "x"}, {}, {}},
      {"rename cycle through a free name", {"a", "b"}, "rename 0 t; rename 1 a; rename 0 b", {"a", "b"},
       {"b", "a"}, {}, {}},
      {"move up swaps the pair", {"a", "b", "c"}, "up 2", {"a", "c", "b"}, {"a", "c", "b"}, {}, {}},
      {"move then rename stays paired", {"a", "b", "c"}, "down 0; rename 1 z", {"b", "a", "c"}, {"b", "z", "c"}, {},
       {}},
      {"drag across rows keeps the order of the rest", {"a", "b", "c", "d"}, "drag 0 3", {"b", "c", "a", "d"},
       {"b", "c", "a", "d"}, {}, {}},
      {"delete records the stored name", {"a", "b", "c"}, "rename 1 q; delete 1", {"a", "c"}, {"a", "c"}, {"b"}, {}},
      {"moves after a delete stay paired", {"a", "b", "c"}, "delete 0; up 1", {"c", "b"}, {"c", "b"}, {"a"}, {}},
      {"adding an empty name", {"a"}, "add _", {"a"}, {"a"}, {}, {"20668:"}},
      {"adding a present name ignores case", {"abc"}, "add ABC", {"abc"}, {"abc"}, {}, {"20669:ABC"}},
      {"adding a new name asks to save", {"abc"}, "add new", {"abc"}, {"abc"}, {}, {"20670:new"}},
      {"a backslash in a new name is refused", {"P"}, "add P\\dbg", {"P"}, {"P"}, {}, {"20691:P\\dbg"}},
      {"a backslash in a changed name is refused", {"Base", "x"}, "rename 1 Base\\WorkState_v1_2", {"Base", "x"},
       {"Base", "x"}, {}, {"20691:Base\\WorkState_v1_2"}},
      // The store keeps names of at most 255 bytes; the recent list
      // lives beside the workspaces under its own name.
      {"a name the store can't hold is refused, new", {"P"}, kLongAdd, {"P"}, {"P"}, {}, {"20692:" + kLong}},
      {"a name the store can't hold is refused, changed", {"P"}, kLongRename, {"P"}, {"P"}, {}, {"20692:" + kLong}},
      {"a name of exactly 255 bytes is offered", {"P"}, kFullAdd, {"P"}, {"P"}, {}, {"20670:" + kFull}},
      {"the recent list's name is refused", {"P"}, "add __mruRegList", {"P"}, {"P"}, {}, {"20693:__mruRegList"}},
      {"the file list's name is refused as a change", {"P"}, "rename 0 __MRUFileList", {"P"}, {"P"}, {},
       {"20693:__MRUFileList"}},
  };
  // Each row gets a fresh Editor and dialog.
  for (const Row& r : rows) {
    Editor e(r.start);
    e.Run(r.script);
    EXPECT_EQ(e.lists.stored, r.stored) << r.name;
    EXPECT_EQ(e.lists.newNames, r.newNames) << r.name;
    EXPECT_EQ(e.lists.deleted, r.deleted) << r.name;
    EXPECT_EQ(e.dialog.messages, r.messages) << r.name;
    // Refused or declined new rows leave the list as the lists say.
    EXPECT_EQ(e.Rows(), r.newNames) << r.name;
    // Every refused or accepted edit must close the edit it opened.
    EXPECT_EQ(e.dialog.started, e.dialog.stopped) << r.name;
  }
}

// With the save question answered yes, one save is posted and the new row stays selected, but
// newNames is not extended by the dialog.
TEST(WorkspaceNames, AcceptedNewNameStaysSelectedAndPostsSave) {
  Editor e({"abc"});
  e.dialog.answerYes = true;
  e.Run("add Debug");
  EXPECT_EQ(e.dialog.saves, 1);
  ASSERT_GE(e.model.GetCurSel(), 0);
  EXPECT_EQ(e.model.GetText(e.model.GetCurSel()), "Debug");
  EXPECT_EQ(e.lists.newNames, Names{"abc"});
}

// Trees under the base key carry a marker naming the workspace they were
// saved as; after the changes every new name must hold the tree of the
// workspace at its position, and nothing else may remain.
TEST(WorkspaceNames, ApplyingChangesLosesNoTree) {
  struct Row {
    const char* name;
    Names start;
    const char* script;
  };
  const Row rows[] = {
      {"case-only rename", {"abc", "x"}, "rename 0 ABC"},
      {"swap through a free name", {"a", "b"}, "rename 0 t; rename 1 a; rename 0 b"},
      {"three-cycle", {"a", "b", "c"}, "rename 0 t; rename 2 a; rename 1 c; rename 0 b"},
      {"rename into a deleted name", {"a", "b"}, "delete 0; rename 0 A"},
      {"moves and renames", {"a", "b", "c"}, "down 0; rename 0 q; drag 2 0"},
  };
  // Trees are stored under this base followed by each name.
  const std::string base = "Software\\Ruzorezu\\DefWorkspace\\";
  for (const Row& r : rows) {
    // The store's path lies in a folder that does not exist; nothing here writes it to disk.
    SettingsStore store("/nonexistent/ws.ini");
    for (const std::string& n : r.start) {
      SECPersistentTreeNode root;
      root.Create(kWorkspaceRoot);
      // Each tree's marker is the name it was first stored under.
      root.SetKeyValue("Marker", n);
      SECPTNStrategyRegistry s(store, base + n);
      ASSERT_TRUE(root.SaveTree(&s));
    }
    Editor e(r.start);
    e.Run(r.script);
    std::vector<std::string> errors;
    // A copy is passed because the function may change the new names; here every change must go
    // through unchanged.
    Names newNames = e.lists.newNames;
    EXPECT_TRUE(ApplyWorkspaceListChanges(store, base, e.lists.stored, &newNames, e.lists.deleted, &errors))
        << r.name;
    EXPECT_EQ(newNames, e.lists.newNames) << r.name;
    // For the three-cycle, a,b,c ends as b,c,a, so the key b must hold marker a, c must hold b and
    // a must hold c.
    for (std::size_t i = 0; i < newNames.size(); ++i) {
      SECPersistentTreeNode root;
      root.Create(kWorkspaceRoot);
      SECPTNStrategyRegistry s(store, base + newNames[i]);
      ASSERT_TRUE(root.LoadTree(&s)) << r.name << ": " << newNames[i];
      std::string marker;
      root.GetKeyValue("Marker", &marker);
      EXPECT_EQ(marker, e.lists.stored[i]) << r.name << ": " << newNames[i];
    }
    // No key may remain beyond one per new name, each matched to a new name by SameWorkspaceName.
    auto keys = store.SubKeys(NormalizeKeyName(base));
    EXPECT_EQ(keys.size(), newNames.size()) << r.name;
    for (const std::string& k : keys) {
      bool listed = false;
      for (const std::string& n : newNames) listed |= SameWorkspaceName(n, k);
      EXPECT_TRUE(listed) << r.name << ": stray key " << k;
    }
  }
}

// A new name whose key the store refuses (a name too long reached it from
// an older list) leaves the layout under its old name, said.
TEST(WorkspaceNames, ARenameTheStoreRefusesKeepsTheLayout) {
  // One tree stored under Base\a, then a rename to a 256-byte name that the store refuses.
  SettingsStore store("/nonexistent/ws.ini");
  SECPersistentTreeNode root;
  root.Create(kWorkspaceRoot);
  root.SetKeyValue("Marker", "a");
  SECPTNStrategyRegistry s(store, "Base\\a");
  ASSERT_TRUE(root.SaveTree(&s));
  Names newNames = {kLong};
  std::vector<std::string> errors;
  EXPECT_FALSE(ApplyWorkspaceListChanges(store, "Base\\", {"a"}, &newNames, {}, &errors));
  // The refused name is put back to the stored one, with one error naming both, and the tree is
  // read back unchanged under its old key.
  EXPECT_EQ(newNames, Names{"a"});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "The workspace 'a' cannot be stored as '" + kLong + "'; it keeps its name");
  SECPersistentTreeNode back;
  back.Create(kWorkspaceRoot);
  SECPTNStrategyRegistry from(store, "Base\\a");
  ASSERT_TRUE(back.LoadTree(&from));
  std::string marker;
  back.GetKeyValue("Marker", &marker);
  EXPECT_EQ(marker, "a");
}

TEST(WorkspaceNames, UnreadableTreeKeepsItsName) {
  // Nothing is stored under Base\a, so the rename to b cannot read a tree; the name goes back to a
  // with one error.
  SettingsStore store("/nonexistent/ws.ini");
  Names newNames = {"b"};
  std::vector<std::string> errors;
  EXPECT_FALSE(ApplyWorkspaceListChanges(store, "Base\\", {"a"}, &newNames, {}, &errors));
  EXPECT_EQ(newNames, Names{"a"});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "The workspace 'a' cannot be read; it keeps its name");
}

}  // namespace
}  // namespace pm2
