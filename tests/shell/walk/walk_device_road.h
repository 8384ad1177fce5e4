// The road the sweep walks at its end to judge Select Device
// (walk_device_kept.h): the target's row selected where the state selected
// another (the command acts on it), the project file's device read back
// after Save All; in the device sheet another device's row of the family
// it shows clicked (from the seed's row on), then Cancel, Save All, and
// the file read back; another row clicked, then OK, Save All, the file read
// back; the sheet opened again, its selected row noted, Cancel; the old
// device's row clicked again, OK, so that the state goes on as it was
// given.
#pragma once

#include <QPushButton>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "command_walk.h"
#include "project/dialogs/device_selection.h"
#include "walk_device_kept.h"

namespace pm2::test {

// The device rows of the sheet's tree in its order, each named with its
// vendor's row.
inline std::vector<std::pair<HTREEITEM, DeviceRow>> DeviceTreeRows(SECTreeCtrl& tree) {
  std::vector<std::pair<HTREEITEM, DeviceRow>> out;
  for (HTREEITEM v = tree.GetRootItem(); v; v = tree.GetNextSiblingItem(v))
    for (HTREEITEM d = tree.GetChildItem(v); d; d = tree.GetNextSiblingItem(d))
      out.push_back({d, {SECTreeCtrl::DisplayLabel(tree.GetItemText(v)), SECTreeCtrl::DisplayLabel(tree.GetItemText(d))}});
  return out;
}

// The device row the tree shows selected ("" none: a vendor's row, or none).
inline DeviceRow SelectedDeviceRow(SECTreeCtrl& tree) {
  const HTREEITEM item = tree.GetCaretItem();
  const HTREEITEM vendor = item ? tree.GetParentItem(item) : nullptr;
  if (!vendor) return {};
  return {SECTreeCtrl::DisplayLabel(tree.GetItemText(vendor)), SECTreeCtrl::DisplayLabel(tree.GetItemText(item))};
}

// A click on a device's row, its vendor's row opened first as a user opens
// it; whether the row is then the selected one.
inline bool ClickDeviceRow(SECTreeCtrl& tree, HTREEITEM item) {
  if (HTREEITEM vendor = tree.GetParentItem(item)) tree.Expand(vendor, TVE_EXPAND);
  tree.EnsureVisible(item);
  // (No turn of the event loop: the walk's answers would meet the sheet
  // again from inside its own answer.)
  Rect r;
  if (!tree.GetItemRect(tree.GetRowOfItem(item), &r, 2 /* the label */)) return false;
  QTest::mouseClick(&tree, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  return tree.GetCaretItem() == item;
}

// The sheet's Cancel clicked, as a user closes it without a choice.
inline void ClickCancel(QDialog& d) {
  for (QPushButton* b : d.findChildren<QPushButton*>())
    if (b->text().remove('&') == "Cancel" && b->isVisible()) return b->click();
}

inline std::string CommandWalk::ChooseADevice(unsigned pick, const std::string& step) {
  const ProjectRec* p = m_app->Project();
  if (!p || !p->curTarget || !m_frame->isVisible()) return {};
  const std::string target = p->curTarget->name.str(), file = ProjectSiblingPath(*p, "Pm2");
  // (A folder whose saves are refused keeps no device to read back.)
  if (WriteRefused(file)) return {};
  const auto offered = [&] {
    if (!m_frame->isVisible()) return false;
    if (!m_frame->QueryCommand(cmd::kSelectDevice).enabled && Bars().TreeShown())
      Bars().Click(Bars().Row("target", m_selected), false);
    return m_frame->QueryCommand(cmd::kSelectDevice).enabled;
  };
  const auto saved = [&] {
    Execute(cmd::kSaveAll, step);
    return DeviceInFile(UntouchedFiles::Read(file), target);
  };
  enum Pass { kCancel, kOk, kAgain, kBack };
  Pass pass = kCancel;
  DeviceChoices c;
  bool answered = false;
  const auto before = m_answers.beforeAccept;
  m_answers.beforeAccept = [&](QDialog& d) {
    auto* sheet = dynamic_cast<DeviceSheet*>(&d);
    if (!sheet) {
      if (before) before(d);
      return;
    }
    SECTreeCtrl& tree = *sheet->Selector()->Tree();
    const std::vector<std::pair<HTREEITEM, DeviceRow>> rows = DeviceTreeRows(tree);
    answered = true;
    if (pass == kAgain) return c.reopened = SelectedDeviceRow(tree), ClickCancel(d);
    if (pass == kBack) {
      for (const auto& [item, row] : rows)
        if (row == c.kept && ClickDeviceRow(tree, item)) return;
      return ClickCancel(d);
    }
    // Another device of the family the sheet shows (another family's
    // would take the target's options with it).
    const QString family = sheet->Selector()->FamilyLabel()->text();
    const DeviceRow shown = SelectedDeviceRow(tree);
    DeviceRow& chosen = pass == kCancel ? c.cancelled : c.chosen;
    for (size_t k = 0; k < rows.size() && chosen.device.empty(); ++k) {
      const auto& [item, row] = rows[(pick + unsigned(pass) + k) % rows.size()];
      if (row != shown && row != c.kept && ClickDeviceRow(tree, item) &&
          sheet->Selector()->FamilyLabel()->text() == family)
        chosen = row;
    }
    if (pass == kCancel || chosen.device.empty()) ClickCancel(d);
  };
  const auto run = [&](Pass now) {
    pass = now;
    answered = false;
    m_answers.NextWindowsAreNew();
    if (offered()) Execute(cmd::kSelectDevice, step);
    return answered;
  };
  std::string why;
  if (offered()) {
    c.kept = saved();
    if (run(kCancel) && !c.cancelled.device.empty()) {
      c.afterCancel = saved();
      if (run(kOk) && !c.chosen.device.empty()) {
        c.afterOk = saved();
        run(kAgain);
        why = JudgeDeviceChosen(c);
        run(kBack);
      }
    }
  }
  m_answers.beforeAccept = before;
  return why;
}

inline bool CommandWalk::TargetOptionsOffered() {
  if (!m_frame->isVisible()) return false;
  const NodeRec* selected = m_app->m_pSelItem;
  if ((!selected || selected->kind != kKindTarget) && Bars().TreeShown())
    Bars().Click(Bars().Row("target", m_selected), false);
  selected = m_app->m_pSelItem;
  return selected && selected->kind == kKindTarget && m_frame->QueryCommand(cmd::kOptionsForItem).enabled;
}

inline bool CommandWalk::TargetSheetMayRun() {
  const ProjectRec* p = m_app->Project();
  return !FrameHeld() && m_frame->isVisible() && p && p->curTarget &&
         !m_frame->Debugger()->Session().SessionActive() && Bars().Row("target", m_selected);
}

// At the sweep's end, outside a debug session, where the project's target
// can take another device.
inline bool CommandWalk::ChooseTheDevice() {
  if (!TargetSheetMayRun()) return true;
  // (The state's own row selected again after the target's.)
  return SweepRun("device-chosen:" + std::to_string(m_seed)) && Reselect();
}

}  // namespace pm2::test
