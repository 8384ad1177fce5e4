// The road the sweep walks at its end to judge a check box of the target's
// options (walk_option_box_kept.h), given from Project > Options with the
// target's row selected (where the state selected another, the target's
// clicked first): the project file's bit read back after Save All; on the
// sheet's Output page "Create HEX File" clicked, then Cancel, Save All, the
// file read back; clicked again, then OK, Save All, the file read back;
// the sheet opened again, the box noted, Cancel; the box clicked back, OK,
// so that the state goes on as it was given.
#pragma once

#include <QCheckBox>
#include <QTest>

#include <string>

#include "command_walk.h"
#include "walk_device_road.h"
#include "walk_option_box_kept.h"

namespace pm2::test {

// The Output page's "Create HEX File" of an options sheet (either family's
// page, known by its text as a user knows it), or null.
inline QCheckBox* HexFileBox(QDialog& d) {
  for (QCheckBox* box : d.findChildren<QCheckBox*>())
    if (box->text().remove('&') == "Create HEX File") return box;
  return nullptr;
}

inline std::string CommandWalk::TurnAnOptionOver(const std::string& step) {
  const ProjectRec* p = m_app->Project();
  if (!p || !p->curTarget || !m_frame->isVisible()) return {};
  const std::string target = p->curTarget->name.str(), file = ProjectSiblingPath(*p, "Pm2");
  // (A folder whose saves are refused keeps no bit to read back.)
  if (WriteRefused(file)) return {};
  const auto offered = [&] { return TargetOptionsOffered(); };
  const auto saved = [&] {
    Execute(cmd::kSaveAll, step);
    return TargetFlagLine(UntouchedFiles::Read(file), target, "GenHex");
  };
  enum Pass { kCancel, kOk, kAgain, kBack };
  Pass pass = kCancel;
  BoxChoices c;
  bool clicked = false, was = false;
  const auto before = m_answers.beforeAccept;
  m_answers.beforeAccept = [&](QDialog& d) {
    QCheckBox* box = HexFileBox(d);
    if (!box) {
      if (before) before(d);
      return;
    }
    ShowSheetPage(d, box->parentWidget());
    if (pass == kAgain) return c.reopened = box->isChecked(), ClickCancel(d);
    if (!box->isVisible() || !box->isEnabled()) return ClickCancel(d);
    if (pass == kCancel) was = box->isChecked();
    ClickChoice(box);
    clicked = box->isChecked() != (pass == kBack ? !was : was);
    if (pass == kOk) c.turnedTo = box->isChecked();
    if (pass == kCancel || !clicked) ClickCancel(d);
  };
  const auto run = [&](Pass now) {
    pass = now;
    clicked = false;
    m_answers.NextWindowsAreNew();
    if (offered()) Execute(cmd::kOptionsForItem, step);
    return clicked;
  };
  std::string why;
  if (offered()) {
    c.kept = saved();
    if (run(kCancel)) {
      c.afterCancel = saved();
      if (run(kOk)) {
        c.afterOk = saved();
        run(kAgain);
        why = JudgeBoxKept("Create HEX File", c);
        run(kBack);
      }
    }
  }
  m_answers.beforeAccept = before;
  return why;
}

// At the sweep's end, outside a debug session, where the project's target
// has options.
inline bool CommandWalk::TurnTheOptionOver() {
  if (!TargetSheetMayRun()) return true;
  return SweepRun("option-box:" + std::to_string(m_seed)) && Reselect();
}

}  // namespace pm2::test
