// The road the sweep walks at its end to judge a list of the target's
// options (walk_option_list_kept.h), given from Project > Options with the
// target's row selected (where the state selected another, the target's
// clicked first): the project file's value read back after Save All; on
// the sheet's compiler page another row of "Warnings:" chosen by the arrow
// keys (from the seed's row on; never "<default>", which a target, with
// no level above it, does not take), then Cancel, Save All, the file read
// back; another row, then OK, Save All, the file read back; the sheet
// opened again, its row noted, Cancel; the old row chosen again, OK, so
// that the state goes on as it was given.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <string>

#include "command_walk.h"
#include "walk_device_road.h"
#include "walk_option_box_road.h"
#include "walk_option_list_kept.h"

namespace pm2::test {

// The list of a sheet the walk judges (known by its label and its rows, as
// a user knows it), with its row of JudgedLists(); null where the sheet
// shows none.
inline QComboBox* JudgedListOf(QDialog& d, const JudgedList** which) {
  for (QLabel* label : d.findChildren<QLabel*>()) {
    auto* list = qobject_cast<QComboBox*>(label->buddy());
    if (!list || list->count() < 2) continue;
    for (const JudgedList& row : JudgedLists())
      if (label->text().remove('&') == row.label && list->itemText(1) == row.firstRow) return *which = &row, list;
  }
  return nullptr;
}

// A row of the list chosen by the arrow keys, as a user chooses it; whether
// the list then shows it.
inline bool ChooseListRow(QComboBox& list, int row) {
  list.setFocus();
  while (list.currentIndex() != row) {
    const int before = list.currentIndex();
    QTest::keyClick(&list, list.currentIndex() < row ? Qt::Key_Down : Qt::Key_Up);
    if (list.currentIndex() == before) break;
  }
  return list.currentIndex() == row;
}

inline std::string CommandWalk::ChooseAListRow(unsigned pick, const std::string& step) {
  const ProjectRec* p = m_app->Project();
  if (!p || !p->curTarget || !m_frame->isVisible()) return {};
  const std::string target = p->curTarget->name.str(), file = ProjectSiblingPath(*p, "Pm2");
  // (A folder whose saves are refused keeps no value to read back.)
  if (WriteRefused(file)) return {};
  const auto offered = [&] { return TargetOptionsOffered(); };
  const JudgedList* which = nullptr;
  const auto saved = [&]() -> std::optional<unsigned> {
    Execute(cmd::kSaveAll, step);
    return which ? TargetListValue(UntouchedFiles::Read(file), target, *which) : std::nullopt;
  };
  enum Pass { kLook, kCancel, kOk, kAgain, kBack };
  Pass pass = kLook;
  ListChoices c;
  int was = -1;
  bool chosen = false;
  const auto before = m_answers.beforeAccept;
  m_answers.beforeAccept = [&](QDialog& d) {
    const JudgedList* found = nullptr;
    QComboBox* list = JudgedListOf(d, &found);
    if (!list) {
      if (before) before(d);
      return;
    }
    // (The sheet first looked at only: the file's value is read once the
    // walk knows which list the target's sheet shows.)
    if (pass == kLook) return which = found, was = list->currentIndex(), chosen = true, ClickCancel(d);
    ShowSheetPage(d, list);
    if (pass == kAgain) return c.reopened = list->currentText().toStdString(), chosen = true, ClickCancel(d);
    if (!list->isVisible() || !list->isEnabled()) return ClickCancel(d);
    int row = was;
    for (int k = 0; pass != kBack && k < list->count() - 1; ++k) {
      row = 1 + int((pick + unsigned(pass) + unsigned(k)) % unsigned(list->count() - 1));
      if (row != was && row != list->currentIndex()) break;
    }
    chosen = row > 0 && row != list->currentIndex() && ChooseListRow(*list, row);
    if (pass == kCancel) c.cancelled = list->currentText().toStdString();
    if (pass == kOk) c.chosen = list->currentText().toStdString(), c.chosenPlace = unsigned(row);
    if (pass == kCancel || !chosen) ClickCancel(d);
  };
  const auto run = [&](Pass now) {
    pass = now;
    chosen = false;
    m_answers.NextWindowsAreNew();
    if (offered()) Execute(cmd::kOptionsForItem, step);
    return chosen;
  };
  std::string why;
  if (offered() && run(kLook) && was >= 0) {
    c.kept = saved();
    if (run(kCancel)) {
      c.afterCancel = saved();
      if (run(kOk)) {
        c.afterOk = saved();
        run(kAgain);
        why = JudgeListRowKept(which->label, c);
        run(kBack);
      }
    }
  }
  m_answers.beforeAccept = before;
  return why;
}

// At the sweep's end, outside a debug session, where the project's target
// has options.
inline bool CommandWalk::ChooseTheListRow() {
  if (!TargetSheetMayRun()) return true;
  return SweepRun("option-list:" + std::to_string(m_seed)) && Reselect();
}

}  // namespace pm2::test
