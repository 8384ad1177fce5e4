/*
 * Saves and restores workspace layouts as persistent trees: the main frame's placement and title,
 * one node per open document with its frames and extra views, the dock state and custom data. A
 * strategy from CreateStrategy writes either to a key below the base key in the settings store or
 * to an INI file, and the recent list is updated through the store after each save or open.
 * m_current and m_open track the open workspace; Init sets the storage place and must precede use.
 * In store mode, a naming dialog can also rename and delete stored workspaces through
 * ApplyWorkspaceListChanges.
 */
#include "toolkit/workspace/workspace_manager.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "driver_abi/file_kind.h"
#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "toolkit/core/persistent_tree.h"
#include "toolkit/core/resources.h"

namespace pm2 {

namespace {

// Key and child names in the tree; saving and restoring must use the same ones, or restored
// layouts lose those values.
constexpr char kFrames[] = "Frames", kMainFrame[] = "MainFrame", kChildFrames[] = "ChildFrames",
               kPlacement[] = "WindowPlacement", kTitle[] = "Title", kDocPath[] = "DocPathName",
               kDocString[] = "DocumentString", kTemplateIndex[] = "DocTemplateIndex",
               kBarId[] = "DockedViewBarID", kFloating[] = "DockedViewFloating",
               kFloatingWp[] = "DockedViewFloatingWP", kActive[] = "IsActiveChildFrame",
               kVisible[] = "IsFrameVisible";

void SetPlacement(SECPersistentTreeNode* node, const char* key, const WindowPlacement& wp) {
  const PlacementBytes bytes = EncodePlacement(wp);
  node->SetKeyValueBinary(key, bytes.data(), bytes.size());
}

// On a missing or unreadable key this returns false and leaves *wp untouched, so callers keep
// their defaults.
bool GetPlacement(const SECPersistentTreeNode* node, const char* key, WindowPlacement* wp) {
  std::vector<std::uint8_t> bytes;
  if (node->GetKeyValueBinary(key, &bytes) != kPtnOk) return false;
  *wp = DecodePlacement(bytes.data(), bytes.size());
  return true;
}

// Each frame once, in the order its documents' views name it.
std::vector<TemplateFrame*> DocumentFrames(const TemplateApp* app) {
  std::vector<TemplateFrame*> frames;
  if (!app) return frames;
  // Views without a parent frame are skipped; a frame shared by several views or documents appears
  // only at its first place.
  for (DocTemplate* t : app->Templates())
    for (TemplateDocument* d : t->Documents())
      for (TemplateView* v : d->Views())
        if (TemplateFrame* f = v->ParentFrame())
          if (std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
  return frames;
}

const std::string& Text(unsigned id) { return ToolkitResources().String(id); }

// The workspace tree the strategy reads, of either version; null when none.
SECPersistentTreeNode* LoadWorkspaceTree(SECPTNFactory& factory, SECPTNStrategy* from, bool* v11 = nullptr) {
  // The current root name is tried first; a root whose load fails is destroyed before the next
  // try, and *v11 is set only for the older root that loaded.
  for (const char* rootName : {kWorkspaceRoot, kWorkspaceRootV11}) {
    SECPersistentTreeNode* root = factory.CreateNode(rootName);
    if (root && root->LoadTree(from)) {
      if (v11) *v11 = rootName == std::string(kWorkspaceRootV11);
      return root;
    }
    factory.DestroyNode(root);
  }
  return nullptr;
}

}  // namespace

// oldNames and newNames are parallel by index, and only indices present in both are compared. An
// entry of *newNames goes back to its old name when its tree cannot be read or stored anew. Every
// failure is appended to errors and makes the result false. Example: old [A, B], new [B, A]; both
// trees are read, both keys deleted, then A's tree is saved as B and B's as A.
bool ApplyWorkspaceListChanges(SettingsStore& store, const std::string& baseKey,
                               const std::vector<std::string>& oldNames, std::vector<std::string>* newNames,
                               const std::vector<std::string>& deleted, std::vector<std::string>* errors) {
  std::string base = baseKey;
  if (base.empty() || base.back() != '\\') base += '\\';
  // Moves are held by unique_ptr, so each factory and the root it owns keep their address while
  // the vector grows.
  struct Move {
    std::size_t index;
    SECPTNFactory factory;
    SECPersistentTreeNode* root = nullptr;
  };
  bool ok = true;
  auto fail = [&](std::string e) {
    ok = false;
    if (errors) errors->push_back(std::move(e));
  };
  // Read every tree that changes its name before any key is touched: a
  // cycle of names or a change of case alone would otherwise overwrite or
  // delete a tree that is still to be moved.
  std::vector<std::unique_ptr<Move>> moves;
  for (std::size_t i = 0; i < oldNames.size() && i < newNames->size(); ++i) {
    if (oldNames[i] == (*newNames)[i]) continue;
    auto m = std::make_unique<Move>();
    m->index = i;
    SECPTNStrategyRegistry from(store, base + oldNames[i]);
    for (const char* rootName : {kWorkspaceRoot, kWorkspaceRootV11}) {
      SECPersistentTreeNode* root = m->factory.CreateNode(rootName);
      if (root && root->LoadTree(&from)) {
        m->root = root;
        break;
      }
      // Clear drops the failed root before the other root name is tried.
      m->factory.Clear();
    }
    if (!m->root) {
      // Nothing to move: the list keeps the name the tree is stored under.
      fail("The workspace '" + oldNames[i] + "' cannot be read; it keeps its name");
      (*newNames)[i] = oldNames[i];
      continue;
    }
    moves.push_back(std::move(m));
  }
  for (const std::string& name : deleted)
    if (store.KeyExists(base + name)) store.DeleteKey(base + name);
  // Old keys go only after all deleted names are removed, and before any save, so a new name that
  // was just freed gets a fresh key.
  for (const auto& m : moves)
    if (store.KeyExists(base + oldNames[m->index])) store.DeleteKey(base + oldNames[m->index]);
  for (const auto& m : moves) {
    SECPTNStrategyRegistry to(store, base + (*newNames)[m->index]);
    // A failed save removes any part written under the new name before the tree is saved back
    // under the old one; if that also fails, the entry keeps the new name and the error says it
    // cannot be saved.
    if (m->root->SaveTree(&to)) continue;
    // Whatever the new name's key refused, the layout is not lost: it goes
    // back under the name it had.
    if (store.KeyExists(base + (*newNames)[m->index])) store.DeleteKey(base + (*newNames)[m->index]);
    SECPTNStrategyRegistry back(store, base + oldNames[m->index]);
    if (m->root->SaveTree(&back)) {
      fail("The workspace '" + oldNames[m->index] + "' cannot be stored as '" + (*newNames)[m->index] +
           "'; it keeps its name");
      (*newNames)[m->index] = oldNames[m->index];
    } else {
      fail("The workspace '" + (*newNames)[m->index] + "' cannot be saved");
    }
  }
  return ok;
}

SECWorkspaceManagerEx::SECWorkspaceManagerEx(SettingsStore& store, WorkspaceFrameHost& host,
                                             WorkspacePrompts& prompts)
    : m_store(store), m_host(host), m_prompts(prompts) {
  // New and Delete are registered with empty handlers. Close is enabled only while a workspace is
  // open.
  OnCommand(kIdWorkspaceNew, [](CommandId) {});
  OnCommand(kIdWorkspaceOpen, [this](CommandId) { OpenDefaultWorkspace(false, false); });
  OnCommand(kIdWorkspaceSave, [this](CommandId) { SayIfFailed(SaveCurrentWorkspace()); });
  OnCommand(kIdWorkspaceClose, [this](CommandId) { CloseWorkspace(); });
  OnUpdate(kIdWorkspaceClose, [this](CommandState& s) { s.Enable(m_open); });
  OnCommand(kIdWorkspaceSaveAs, [this](CommandId) { SayIfFailed(SaveWorkspace("")); });
  OnCommand(kIdWorkspaceDelete, [](CommandId) {});
  // The list is read anew on each command; kIdWorkspaceRecentFirst + 2 opens the third name, and
  // an id past the list's end opens nothing.
  OnCommandRange(kIdWorkspaceRecentFirst, kIdWorkspaceRecentLast, [this](CommandId id) {
    std::vector<std::string> list;
    ReadWorkspaceList(&list);
    const std::size_t i = id - kIdWorkspaceRecentFirst;
    if (i < list.size()) OpenWorkspace(list[i], false);
  });
}

SECWorkspaceManagerEx::~SECWorkspaceManagerEx() = default;

void SECWorkspaceManagerEx::Init(const std::string& baseKey, bool registryMode, bool useApplicationKey) {
  m_place.baseKey = baseKey;
  SetStorageMode(registryMode, useApplicationKey);
  // The separator is added after SetStorageMode, which forgets the open workspace, because names
  // from one storage mode mean nothing in the other.
  if (m_place.baseKey.empty() || m_place.baseKey.back() != '\\') m_place.baseKey += '\\';
}

void SECWorkspaceManagerEx::SetStorageMode(bool registryMode, bool useApplicationKey) {
  m_place.registryMode = registryMode;
  m_place.useApplicationKey = useApplicationKey;
  m_current.clear();
  m_open = false;
}

bool SECWorkspaceManagerEx::ReadWorkspaceList(std::vector<std::string>* list) const {
  return pm2::ReadWorkspaceList(m_store, m_place, list);
}

bool SECWorkspaceManagerEx::WriteWorkspaceList(const std::vector<std::string>& list) {
  // Success needs both the list written and the store flushed; a flush failure leaves its text in
  // m_error.
  return pm2::WriteWorkspaceList(m_store, m_place, list) && m_store.SaveIfDirty(&m_error);
}

bool SECWorkspaceManagerEx::RemoveFromWorkspaceList(const std::string& name) {
  std::vector<std::string> list;
  // Returns false without touching the store when the list is unreadable or does not hold the
  // name.
  if (!ReadWorkspaceList(&list)) return false;
  if (std::find(list.begin(), list.end(), name) == list.end()) return false;
  return m_store.RemoveFromList(WorkspaceListForm(m_store, m_place), name) && m_store.SaveIfDirty(&m_error);
}

void SECWorkspaceManagerEx::MakeRecent(const std::string& name) {
  // Put on the stored list as an edit: names another program of this user
  // listed meanwhile stay.
  m_store.AddToList(WorkspaceListForm(m_store, m_place), name);
  // The flush result is not returned; any error text stays in m_error for the next SayIfFailed.
  m_store.SaveIfDirty(&m_error);
}

void SECWorkspaceManagerEx::AddUnlistedWorkspaces(std::vector<std::string>* names) const {
  // Every subkey holding a root of either version is added after the names already present. Names
  // are compared with SameWorkspaceName, so one differing only in the way that function ignores is
  // not added twice.
  for (const std::string& name : m_store.SubKeys(m_place.baseKey)) {
    if (WorkspaceNameRefusal(name) != 0) continue;  // the recent lists' own keys
    const std::string key = m_place.baseKey + name + "\\";
    if (!m_store.KeyExists(key + kWorkspaceRoot) && !m_store.KeyExists(key + kWorkspaceRootV11)) continue;
    if (std::none_of(names->begin(), names->end(), [&](const std::string& n) { return SameWorkspaceName(n, name); }))
      names->push_back(name);
  }
}

std::vector<RecentMenuItem> SECWorkspaceManagerEx::RecentMenu() const {
  std::vector<std::string> list;
  // A list that could not be read yields the disabled placeholder, like an empty one.
  const bool read = ReadWorkspaceList(&list);
  return BuildRecentWorkspaceMenu(list, read, m_current, Text(kIdsNoRecentWorkspace), Text(kIdsWorkspaceMore));
}

std::unique_ptr<SECPTNStrategy> SECWorkspaceManagerEx::CreateStrategy(const std::string& name,
                                                                      IniDocument* fileDoc) const {
  // In store mode the name becomes a subkey of the base key; in file mode the name is a file path,
  // or the tree goes into fileDoc when one is given.
  if (m_place.registryMode) return std::make_unique<SECPTNStrategyRegistry>(m_store, m_place.baseKey + name);
  if (fileDoc) return std::make_unique<SECPTNStrategyProfile>(fileDoc);
  return std::make_unique<SECPTNStrategyProfile>(name);
}

bool SECWorkspaceManagerEx::WriteTree(const std::string& name, SECPersistentTreeNode* root) {
  m_error.clear();
  if (m_place.registryMode) {
    auto strategy = CreateStrategy(name, nullptr);
    // What the store held under the name goes back when the save fails: a
    // save the user was told failed is not written later with the other
    // settings (at the program's end, once the disk has room again).
    const std::string key = m_place.baseKey + name;
    SECPTNFactory before;
    // The previous tree is loaded into before, which lives until return, and only when a key
    // already exists under the name.
    SECPersistentTreeNode* old = m_store.KeyExists(key) ? LoadWorkspaceTree(before, strategy.get()) : nullptr;
    const bool stored = root->SaveTree(strategy.get());
    // A tree stored but not flushed counts as a failure, and SaveIfDirty's message stays in
    // m_error.
    if (stored && m_store.SaveIfDirty(&m_error)) return true;
    if (!stored) m_error = "Cannot store the workspace '" + name + "'";
    // The key is removed before the old tree is written back, so no node of the failed save stays
    // mixed with it; for a new name the key simply disappears.
    if (m_store.KeyExists(key)) m_store.DeleteKey(key);
    if (old) old->SaveTree(strategy.get());
    return false;
  }
  // The file is written whole and atomically: a failed save leaves the
  // old workspace file as it was.
  IniDocument doc;
  auto strategy = CreateStrategy(name, &doc);
  if (!root->SaveTree(strategy.get())) {
    m_error = "Cannot store the workspace '" + name + "'";
    return false;
  }
  // The document is written to the file named by name only after the whole tree reached it.
  return TheIniFiles().Save(name, doc, &m_error);
}

void SECWorkspaceManagerEx::SayIfFailed(bool done) {
  // A cancelled prompt leaves m_error empty, so it shows nothing; m_error is cleared in every
  // case.
  if (!done && !m_error.empty()) m_prompts.ShowError(kIdsWsFailed, m_error, std::string());
  m_error.clear();
}

bool SECWorkspaceManagerEx::SaveWorkspace(std::string name) {
  m_error.clear();
  // An empty name means Save As: the name comes from the prompt, and cancelling returns false.
  if (name.empty() && !PromptForName(&name, true)) return false;
  if (m_place.registryMode) {
    // Only store mode checks the name; the refusal value is the message id shown to the user.
    if (const unsigned refusal = WorkspaceNameRefusal(name)) {
      m_prompts.ShowError(refusal, name, std::string());
      return false;
    }
  }
  SECPTNFactory factory;
  SECPersistentTreeNode* root = factory.CreateNode(kWorkspaceRoot);
  // The tree gets the dock state, the frames and then custom data, in that order, all before
  // anything is written.
  m_host.SaveDockState(root);
  SaveFrames(root);
  SaveCustomData(root, name);
  // Only a workspace that reached its storage counts as saved.
  if (!WriteTree(name, root)) return false;
  // The recent list is updated only when the name changes, so saving the current workspace again
  // leaves the list's order alone.
  if (name != m_current) {
    m_current = name;
    MakeRecent(name);
  }
  m_open = true;
  return true;
}

bool SECWorkspaceManagerEx::SaveFrames(SECPersistentTreeNode* root) {
  SECPersistentTreeNode* frames = root->CreateChild(kFrames);
  if (!frames) return false;
  SECPersistentTreeNode* main = frames->CreateChild(kMainFrame);
  SetPlacement(main, kPlacement, m_host.MainPlacement());
  main->SetKeyValue(kTitle, m_host.MainTitle());
  // The active child is captured before any document is prepared for saving, and it is reactivated
  // afterwards with show command 0.
  TemplateFrame* active = m_host.ActiveChild();
  const bool ok = SaveChildFrames(frames, active);
  // Saving a document may have activated its frame.
  if (active && m_host.ActiveChild() != active) m_host.ActivateFrame(active, 0);
  return ok;
}

// Nodes are Document-N for each document of every template, ViewFrame-K for each distinct frame of
// a document, and AdditionalViewPerFrame-N below a frame node for further views in an already
// stored frame. Example: views v1 and v2 in frame F and v3 in frame G give ViewFrame-0 for F,
// AdditionalViewPerFrame-0 under it for v2, and ViewFrame-1 for G. The additional counter and the
// stored map span all documents.
bool SECWorkspaceManagerEx::SaveChildFrames(SECPersistentTreeNode* frames, TemplateFrame* active) {
  SECPersistentTreeNode* children = frames->CreateChild(kChildFrames);
  const TemplateApp* app = m_host.App();
  if (!app || !children) return false;
  // Visibility before any save dialog could change it.
  std::vector<const TemplateFrame*> visible;
  for (TemplateFrame* f : DocumentFrames(app))
    if (m_host.IsFrameVisible(f)) visible.push_back(f);
  std::map<const TemplateFrame*, SECPersistentTreeNode*> stored;
  int docIndex = 0, additional = 0;
  for (DocTemplate* t : app->Templates()) {
    for (TemplateDocument* doc : t->Documents()) {
      // Every document gets a Document node, even one whose frames are then skipped, so a node may
      // stay empty.
      SECPersistentTreeNode* docNode = children->CreateChild("Document-" + std::to_string(docIndex++));
      int frameIndex = 0;
      for (TemplateView* view : doc->Views()) {
        TemplateFrame* frame = view->ParentFrame();
        auto it = stored.find(frame);
        if (it == stored.end()) {
          if (SECPersistentTreeNode* n = SaveViewFrame(doc, frame, active, visible, docNode, frameIndex)) {
            stored[frame] = n;
            ++frameIndex;
          }
        } else if (SaveAdditionalView(doc, view, frame, it->second, additional)) {
          ++additional;
        }
      }
    }
  }
  return true;
}

SECPersistentTreeNode* SECWorkspaceManagerEx::SaveViewFrame(TemplateDocument* doc, TemplateFrame* frame,
                                                            TemplateFrame* active,
                                                            const std::vector<const TemplateFrame*>& visible,
                                                            SECPersistentTreeNode* docNode, int index) {
  if (!doc || !frame || !docNode || doc->Views().empty()) return nullptr;
  SECDocTemplateUtils utils(m_host.App());
  TemplateView* view = nullptr;
  // The last view of the document in this frame decides the template.
  for (TemplateView* v : doc->Views())
    if (v->ParentFrame() == frame) view = v;
  DocTemplate* t = utils.FindTemplate(doc, view, frame);
  if (!t || !m_host.PrepareDocumentForSave(frame, doc)) return nullptr;
  const std::string path = m_host.DocumentPath(doc);
  // A document the user did not save has no file to reopen.
  if (path.empty()) return nullptr;
  SECPersistentTreeNode* node = docNode->CreateChild("ViewFrame-" + std::to_string(index));
  if (!node) return nullptr;
  const std::string id = utils.IdentifyingString(*t);
  node->SetKeyValue(kDocPath, path);
  node->SetKeyValue(kDocString, id);
  // The template index is written only when found; restoring then reads 0 for it.
  if (int ti = utils.GetTemplateIndex(t, id); ti != -1) node->SetKeyValueLong(kTemplateIndex, ti);
  // Dockable frames store their bar id and floating placement instead of a frame placement.
  if (m_host.IsDockableFrame(frame)) {
    node->SetKeyValueLong(kBarId, long(m_host.DockedBarId(frame)));
    WindowPlacement wp;
    if (m_host.DockedFloating(frame, &wp)) {
      node->SetKeyValueBool(kFloating, true);
      SetPlacement(node, kFloatingWp, wp);
    } else {
      node->SetKeyValueLong(kFloating, 0);
    }
  } else {
    SetPlacement(node, kPlacement, m_host.FramePlacement(frame));
  }
  node->SetKeyValueBool(kActive, frame == active);
  node->SetKeyValueBool(kVisible, std::find(visible.begin(), visible.end(), frame) != visible.end());
  return node;
}

bool SECWorkspaceManagerEx::SaveAdditionalView(TemplateDocument* doc, const TemplateView* view,
                                               const TemplateFrame* frame, SECPersistentTreeNode* frameNode,
                                               int index) {
  if (!doc || !view || !frame || !frameNode) return false;
  SECDocTemplateUtils utils(m_host.App());
  DocTemplate* t = utils.FindTemplate(doc, view, frame);
  if (!t) return false;
  // Only the template is recorded; the view is recreated in the frame of the node it sits under.
  SECPersistentTreeNode* node = frameNode->CreateChild("AdditionalViewPerFrame-" + std::to_string(index));
  if (!node) return false;
  const std::string id = utils.IdentifyingString(*t);
  node->SetKeyValue(kDocString, id);
  if (int ti = utils.GetTemplateIndex(t, id); ti != -1) node->SetKeyValueLong(kTemplateIndex, ti);
  return true;
}

bool SECWorkspaceManagerEx::CloseWorkspace() {
  // Refusing the save prompt keeps every document, frame and the current workspace.
  if (!m_host.SaveModifiedDocuments()) return false;
  return CloseDocumentFrames();
}

bool SECWorkspaceManagerEx::CloseDocumentFrames() {
  // The workspace counts as closed even when there is no application to close frames in.
  m_open = false;
  m_current.clear();
  const TemplateApp* app = m_host.App();
  if (!app) return false;
  for (TemplateFrame* f : DocumentFrames(app)) m_host.CloseFrame(f);
  return true;
}

// m_appShow comes from a restored MDI main placement; zero or less falls back to 1.
void SECWorkspaceManagerEx::ShowMainWindow() { m_host.ShowMainWindow(m_appShow <= 0 ? 1 : m_appShow); }

bool SECWorkspaceManagerEx::OpenWorkspace(std::string name, bool silent) {
  if (name.empty() && !PromptForName(&name, false)) {
    ShowMainWindow();
    return false;
  }
  SECPTNFactory factory;
  auto strategy = CreateStrategy(name, nullptr);
  bool v11 = false;
  SECPersistentTreeNode* root = LoadWorkspaceTree(factory, strategy.get(), &v11);
  if (!root) {
    // The name leaves the recent list even when silent, and the main window is still shown.
    if (!silent) m_prompts.ShowError(kIdsWsInvalid, name, UnreadReason(name, *strategy));
    RemoveFromWorkspaceList(name);
    ShowMainWindow();
    return false;
  }
  // Asked before any window closes: Cancel leaves the documents, and the
  // workspace that is current, as they were.
  if (!m_host.SaveModifiedDocuments()) {
    ShowMainWindow();
    return false;
  }
  CloseDocumentFrames();
  m_host.HideControlBars();
  TemplateFrame* active = nullptr;
  // Show command for the active frame; RestoreViewFrame overwrites it when the active frame has a
  // placement.
  m_restoredShow = 1;
  RestoreFrames(root, v11, &active);
  m_host.RestoreDockState(root);
  // With no active frame stored, the first child is activated; a dockable one is activated its own
  // way.
  if (!active) m_host.ActivateFirstChild();
  else if (m_host.IsDockableFrame(active)) m_host.ActivateDockableFrame(active);
  else m_host.ActivateFrame(active, m_restoredShow);
  LoadCustomData(root, name);
  m_open = true;
  m_current = name;
  MakeRecent(name);
  // For an MDI main frame the placement was set with show command 0, so the window is shown here
  // with the saved one.
  if (m_host.IsMdiFrame()) ShowMainWindow();
  return true;
}

// Store mode always reports the missing key of the current root name. File mode checks in turn: no
// such file, a path of another kind, the strategy's own error, then a damaged or missing section.
std::string SECWorkspaceManagerEx::UnreadReason(const std::string& name, const SECPTNStrategy& strategy) const {
  if (m_place.registryMode)
    return "The settings hold no key '" + m_place.baseKey + name + "\\" + kWorkspaceRoot + "'.";
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return "The file '" + name + "' does not exist.";
  if (const char* kind = FileKindText(st.st_mode)) return "'" + name + "' is " + kind + ", not a workspace file.";
  if (const auto* file = dynamic_cast<const SECPTNStrategyProfile*>(&strategy); file && !file->LastError().empty())
    return file->LastError() + ".";
  return "The file '" + name + "' holds no section [" + kWorkspaceRoot +
         "] with entries: it is no workspace file, or that section is damaged.";
}

bool SECWorkspaceManagerEx::RestoreFrames(const SECPersistentTreeNode* root, bool v11, TemplateFrame** active) {
  const SECPersistentTreeNode* frames = root->FindChild(kFrames);
  if (!frames) return false;
  if (const SECPersistentTreeNode* main = frames->FindChild(kMainFrame)) {
    WindowPlacement wp;
    if (GetPlacement(main, kPlacement, &wp)) {
      // For MDI only the placement is applied now and the show command is kept in m_appShow for
      // ShowMainWindow.
      if (m_host.IsMdiFrame()) {
        m_appShow = int(wp.showCmd);
        m_host.SetMainPlacement(wp, 0);
      } else {
        m_host.SetMainPlacement(wp, int(wp.showCmd));
      }
    }
    // A missing title reads as empty and still replaces the current one.
    std::string title;
    main->GetKeyValue(kTitle, &title);
    m_host.SetMainTitle(title);
  }
  const SECPersistentTreeNode* children = frames->FindChild(kChildFrames);
  if (!children) return false;
  // doc and frame start empty for each document, so its first view node opens the document and
  // later nodes add frames to it.
  for (const SECPersistentTreeNode* docNode : children->Children()) {
    TemplateDocument* doc = nullptr;
    TemplateFrame* frame = nullptr;
    // A document that can no longer be opened is skipped; the rest goes on.
    for (const SECPersistentTreeNode* viewNode : docNode->Children()) RestoreViewFrame(viewNode, v11, &doc, &frame, active);
  }
  return true;
}

bool SECWorkspaceManagerEx::RestoreViewFrame(const SECPersistentTreeNode* node, bool v11, TemplateDocument** doc,
                                             TemplateFrame** frame, TemplateFrame** active) {
  if (!node) return false;
  std::string id, path;
  std::int32_t ti = 0, barId = 0;
  node->GetKeyValue(kDocString, &id);
  node->GetKeyValueInt(kTemplateIndex, &ti, 0);
  node->GetKeyValueInt(kBarId, &barId, 0);
  // Trees of the older version name templates by their file-type names.
  SECDocTemplateUtils utils(m_host.App(), !v11);
  // A missing template skips the node; without one no document or frame can be made.
  DocTemplate* t = utils.GetTemplateByIndex(id, ti);
  if (!t) return false;
  node->GetKeyValue(kDocPath, &path);
  bool isActive = false, isVisible = true;
  node->GetKeyValueBool(kActive, &isActive, false);
  node->GetKeyValueBool(kVisible, &isVisible, true);
  auto firstFrame = [](TemplateDocument* d) -> TemplateFrame* {
    auto views = d->Views();
    return views.empty() ? nullptr : views.front()->ParentFrame();
  };
  TemplateFrame* f = nullptr;
  if (!*doc) {
    // A nonzero bar id first tries a docked view; if that does not open, the document opens as an
    // ordinary one.
    if (barId != 0) {
      if (TemplateDocument* d = m_host.OpenDockedView(t, path, unsigned(barId))) {
        *doc = d;
        *frame = firstFrame(d);
        // The document stays set, so later nodes add frames to it even though this one fails.
        if (!*frame) return false;
        m_host.InitialUpdateFrame(t, *frame, d);
        bool floating = false;
        node->GetKeyValueBool(kFloating, &floating, false);
        WindowPlacement wp;
        // Only the normal rectangle of the floating placement is used.
        if (floating && GetPlacement(node, kFloatingWp, &wp)) m_host.FloatDockedView(*frame, wp.normal);
        if (isActive) *active = *frame;
        m_host.ShowFrame(*frame, isVisible);
        return true;
      }
    }
    *doc = m_host.OpenDocument(t, path);
    if (!*doc) return false;
    f = firstFrame(*doc);
  } else {
    // A later node adds a docked view when it has a bar id, falling back to another frame created
    // from the previous one.
    if (barId != 0) f = m_host.CreateAdditionalDockedView(t, *doc, unsigned(barId));
    if (!f) f = m_host.CreateAdditionalFrame(t, *doc, *frame);
  }
  if (!f) return false;
  m_host.InitialUpdateFrame(t, f, *doc);
  WindowPlacement wp;
  const bool hasWp = GetPlacement(node, kPlacement, &wp);
  if (hasWp) m_host.SetFramePlacement(f, wp);
  // Only the active frame's show command is kept, and only when its node has a placement.
  if (isActive) {
    *active = f;
    if (hasWp) m_restoredShow = int(wp.showCmd);
  }
  *frame = f;
  m_host.ShowFrame(f, isVisible);
  return true;
}

bool SECWorkspaceManagerEx::OpenDefaultWorkspace(bool useMostRecent, bool silent) {
  std::string name;
  if (useMostRecent) {
    std::vector<std::string> list;
    // Without a readable, non-empty list nothing opens and no window is shown.
    if (!ReadWorkspaceList(&list) || list.empty()) return false;
    name = list.front();
  } else if (!PromptForName(&name, false)) {
    ShowMainWindow();
    return false;
  }
  return OpenWorkspace(name, silent);
}

bool SECWorkspaceManagerEx::PromptForName(std::string* name, bool forSave) {
  name->clear();
  // Store mode runs the workspace dialog; file mode the file dialog with m_filter, where an empty
  // name counts as cancel.
  if (m_place.registryMode) return PromptForRegistryName(name, !forSave, forSave);
  return m_prompts.PromptForFileName(forSave, m_filter, name) && !name->empty();
}

bool SECWorkspaceManagerEx::PromptForRegistryName(std::string* name, bool forOpen, bool forSave) {
  WorkspaceNameLists lists;
  // Workspaces another program of this user saved meanwhile are listed too.
  m_store.Refresh(nullptr);
  ReadWorkspaceList(&lists.stored);
  // The recent list keeps the most recent few; every stored one is listed.
  AddUnlistedWorkspaces(&lists.stored);
  // newNames starts as a copy, so index i of both lists names the same workspace; the dialog edits
  // newNames and deleted.
  lists.newNames = lists.stored;
  std::string chosen = m_current;
  if (!m_prompts.RunWorkspaceDialog(&lists, &chosen, forOpen, forSave)) return false;
  std::vector<std::string> errors;
  // The result is ignored; failures arrive as errors, and entries that were reverted already hold
  // their old names.
  ApplyWorkspaceListChanges(m_store, m_place.baseKey, lists.stored, &lists.newNames, lists.deleted, &errors);
  // The open workspace follows its own change of name.
  for (std::size_t i = 0; i < lists.stored.size(); ++i)
    if (lists.stored[i] == m_current) {
      m_current = lists.newNames[i];
      if (chosen == lists.stored[i]) chosen = m_current;
      break;
    }
  for (const std::string& d : lists.deleted) {
    if (d == m_current) {
      m_current.clear();
      m_open = false;
    }
    // Done after the chosen row was deleted opens nothing.
    if (d == chosen) chosen.clear();
  }
  // The dialog's whole list, including names AddUnlistedWorkspaces appended, becomes the recent
  // list.
  WriteWorkspaceList(lists.newNames);
  if (!errors.empty()) {
    // Only the first error is shown.
    m_error = errors.front();
    SayIfFailed(false);
  }
  *name = chosen;
  // Cancelling, or deleting the chosen row, leaves an empty name and returns false.
  return !name->empty();
}

}  // namespace pm2
