/*
 * Keeps recent paths in memory, most recent first, plus a log of additions and removals since the
 * last load or save. Save replays that log onto the store's list and then rereads it, so the
 * stored list wins.
 */
#include "shell/app/recent_projects.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/settings_store.h"

namespace pm2 {

void RecentProjects::Add(const std::string& path) {
  if (path.empty()) return;
  Erase(path);
  m_entries.insert(m_entries.begin(), path);
  // Trims after the insert: with m_max 10 and 10 entries, a new path makes 11 and the oldest
  // drops.
  if (int(m_entries.size()) > m_max) m_entries.resize(m_max);
  m_edits.emplace_back(true, path);
}

void RecentProjects::Remove(const std::string& path) {
  if (path.empty()) return;
  Erase(path);
  m_edits.emplace_back(false, path);
}

void RecentProjects::Erase(const std::string& path) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const std::string& e) { return EqualIgnoringCase(e, path); });
  if (it != m_entries.end()) m_entries.erase(it);
}

SettingsListForm RecentProjects::Form(const SettingsStore& store) const {
  return {store.ProfileRoot() + "\\" + m_section, m_keyPrefix, 1, m_max, true};
}

void RecentProjects::Load(const SettingsStore& store) {
  m_entries = store.ReadList(Form(store));
  m_edits.clear();
}

void RecentProjects::Save(SettingsStore& store) {
  const SettingsListForm form = Form(store);
  for (const auto& [opened, path] : m_edits) {
    if (opened) store.AddToList(form, path);
    else store.RemoveFromList(form, path);
  }
  m_edits.clear();
  // Rereading picks up entries another program stored meanwhile.
  m_entries = store.ReadList(form);
}

const std::string& RecentProjects::At(int i) const {
  static const std::string kEmpty;
  // Out-of-range indexes get a static empty string, so the returned reference stays valid.
  return (i >= 0 && i < Count()) ? m_entries[i] : kEmpty;
}

}  // namespace pm2
