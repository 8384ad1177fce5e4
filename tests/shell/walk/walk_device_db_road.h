// The road the sweep walks at its end to judge the Device Database editor
// (walk_device_db_kept.h), where the program offers one database (no list
// of them to choose from): the database file's bytes noted; in the editor
// a device's row clicked (from the seed's row on), its description typed
// anew and Update pressed, then Cancel, and the file read back; another
// row so, then OK, and the file read back; the editor opened again, the
// row clicked and its description noted, Cancel; the row given its old
// description again, OK, so that the state goes on as it was given.
#pragma once

#include <QPlainTextEdit>
#include <QTest>

#include <string>
#include <vector>

#include "command_walk.h"
#include "project/dialogs/device_db_editor.h"
#include "walk_device_db_kept.h"
#include "walk_device_road.h"

namespace pm2::test {

// The editor's description field (the text field that is not its options').
inline QPlainTextEdit* DescriptionField(DeviceDbEditor& editor) {
  for (QPlainTextEdit* e : editor.findChildren<QPlainTextEdit*>())
    if (e != editor.OptionsEdit()) return e;
  return nullptr;
}

// A text field's text replaced by `text` as a user replaces it: all of it
// selected, deleted, and the new text typed, Enter between its lines (the
// keys a user has: a character no key types is left out).
inline void RetypeText(QPlainTextEdit& field, const std::string& text) {
  field.setFocus();
  QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&field, Qt::Key_Delete);
  for (char c : text) {
    if (c == '\n') QTest::keyClick(&field, Qt::Key_Return);
    else if (c >= ' ' && c <= '~') QTest::keyClick(&field, c);
  }
}

// The database the Device Database command edits where the program offers
// one ("" where it offers a list to choose from, or none).
inline std::string OnlyDeviceDatabase(const ShellApp& app) {
  if (const EnvironmentInfo* env = app.State().m_pEnvironment)
    return env->deviceDatabases.size() == 1 ? env->deviceDatabases.front().path : std::string();
  return app.m_szDeviceDbPath;
}

inline std::string CommandWalk::ChangeADeviceRow(unsigned pick, const std::string& step) {
  const std::string path = OnlyDeviceDatabase(*m_app);
  // (A database whose writes are refused keeps nothing to read back.)
  if (path.empty() || WriteRefused(path) || !m_frame->isVisible()) return {};
  enum Pass { kCancel, kOk, kAgain, kBack };
  Pass pass = kCancel;
  DeviceDbChoices c;
  c.typed = "Edited by the walk, seed " + std::to_string(m_seed);
  bool changed = false;
  const auto before = m_answers.beforeAccept;
  m_answers.beforeAccept = [&](QDialog& d) {
    auto* editor = dynamic_cast<DeviceDbEditor*>(&d);
    if (!editor) {
      if (before) before(d);
      return;
    }
    SECTreeCtrl& tree = *editor->Tree();
    const std::vector<std::pair<HTREEITEM, DeviceRow>> rows = DeviceTreeRows(tree);
    QPlainTextEdit* description = DescriptionField(*editor);
    if (rows.empty() || !description) return ClickCancel(d);
    DeviceRow& row = pass == kCancel ? c.cancelled : c.chosen;
    if (pass == kCancel || pass == kOk) row = rows[(pick + unsigned(pass)) % rows.size()].second;
    HTREEITEM item = nullptr;
    for (const auto& [at, named] : rows)
      if (named == row) item = at;
    if (!item || !ClickDeviceRow(tree, item)) return ClickCancel(d);
    if (pass == kAgain) return c.reopened = description->toPlainText().toStdString(), ClickCancel(d);
    std::string text = c.typed;
    if (pass == kBack)
      for (const DeviceDbRow& was : c.rowsBefore)
        if (was.Row() == row) text = was.description;
    RetypeText(*description, text);
    editor->UpdateButton()->click();
    changed = true;
    if (pass == kCancel) ClickCancel(d);
  };
  const auto run = [&](Pass now) {
    pass = now;
    changed = false;
    m_answers.NextWindowsAreNew();
    if (m_frame->isVisible() && m_frame->QueryCommand(32710).enabled) Execute(32710, step);
    return changed || now == kAgain;
  };
  std::string why;
  c.before = UntouchedFiles::Read(path);
  c.rowsBefore = DeviceDbRows(c.before);
  if (run(kCancel)) {
    c.afterCancel = UntouchedFiles::Read(path);
    if (run(kOk)) {
      c.rowsAfter = DeviceDbRows(UntouchedFiles::Read(path));
      run(kAgain);
      why = JudgeDeviceDbEdited(c);
      run(kBack);
    }
  }
  m_answers.beforeAccept = before;
  return why;
}

// At the sweep's end, where the device database can be edited.
inline bool CommandWalk::ChangeTheDeviceDatabase() {
  if (FrameHeld() || !m_frame->isVisible() || !m_frame->QueryCommand(32710).enabled) return true;
  return SweepRun("device-db:" + std::to_string(m_seed)) && Reselect();
}

}  // namespace pm2::test
