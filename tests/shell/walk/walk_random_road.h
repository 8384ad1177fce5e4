// The random road of the walk (command_walk.h's CommandWalk::Random): a
// seeded road of enabled commands and menu items, Exit, Close Project and
// Stop Build among them. A command that starts something is now and then
// followed at once by one that ends it (Stop Build, Close Project, Exit,
// the session's end, Stop Running). Where Exit closed the frame with steps
// left, the program is started again (where the walk can: `restart`) and
// the road goes on.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "command_walk.h"

namespace pm2::test {

inline bool CommandWalk::Random(int steps) {
  std::mt19937 rng(RoadSeed(m_seed, m_state));
  const std::vector<CommandId> all = WalkCommands();
  for (int n = 0; n < steps && (!closed || restart); ++n) {
    if (closed) {
      if (!Run("restart")) return false;
      closed = false;
      continue;
    }
    std::vector<std::string> choices;
    if (FrameHeld()) {
      choices = HeldChoices();
      std::string step = choices[rng() % choices.size()];
      if (WalkModeless::IsStep(step)) step = WalkModeless::StepFor(step.substr(9), rng);
      ++counts.random;
      if (!Run(step)) return false;
      closed = !m_frame->isVisible();
      continue;
    }
    for (CommandId id : all)
      if (m_frame->QueryCommand(id).enabled) choices.push_back(std::to_string(id));
    for (const std::string& target : Menus().MenuTargets()) choices.push_back("ctx:" + target);
    // A window left open beside the main window, typed into (it weighs
    // as a few commands: a user goes back to it).
    for (const auto& [name, d] : WalkModeless::Open())
      for (int w = 0; w < 4; ++w) choices.push_back("modeless:" + name);
    // Where the road chose a row of the project window, another row now
    // and then (a target, a group or a file).
    if (!m_selected.empty() && Bars().TreeShown() && !Bars().ProjectRows().empty()) choices.push_back("select:");
    // Another target, where the project has several.
    if (!Bars().OtherTargets().empty()) choices.push_back("target:");
    if (choices.empty()) return Fail("no command is enabled");
    std::string step = choices[rng() % choices.size()];
    bool starter = false;
    // Now and then the session ended and started again.
    if (m_app->Project() && rng() % 30 == 0) step = "bp-session";
    // Now and then, in a session, a text typed into a debug window.
    const DebugSession& session = m_frame->Debugger()->Session();
    if (step != "bp-session" && session.SessionActive() && rng() % 15 == 0)
      step = WalkDebugInput::TypingStep(rng, session.TargetExecuting());
    if (step == "bp-session" || WalkDebugInput::IsTyping(step)) {
    } else if (step == "select:") {
      const std::vector<std::string> rows = Bars().ProjectRows();
      step += rows[rng() % rows.size()];
    } else if (step == "target:") {
      const std::vector<std::string> others = Bars().OtherTargets();
      step += others[rng() % others.size()];
    } else if (WalkModeless::IsStep(step)) {
      const std::string window = step.substr(9);
      step = WalkModeless::StepFor(window, rng);
      if (WalkModeless::TakesALine(window) && rng() % 3 == 0)
        step = "modeless:" + window + "/l" + std::to_string(WalkJudge::LineInside(m_frame, unsigned(rng())));
      else if (window.find("EditFindDialog") != std::string::npos && rng() % 3 == 0)
        step = "find:" + std::to_string(rng() % 1000);
    } else if (step.rfind("ctx:", 0) == 0) {
      std::vector<std::string> enabled;
      for (const MenuItem& item : Menus().ListMenu(step.substr(4)))
        if (item.enabled) enabled.push_back(item.text);
      if (!MenuOpened(step.substr(4))) return false;
      if (enabled.empty()) continue;
      step += ":" + enabled[rng() % enabled.size()];
      if (rng() % 3 == 0) {
        step += "/c";
      } else if (rng() % 4 == 0) {
        // The window the item opens (an entry of values, a name) given
        // one of the texts a user may leave in a field.
        const std::string& text = WalkDebugInput::Texts()[rng() % WalkDebugInput::Texts().size()];
        if (text.find(';') == std::string::npos && !Run("with:" + text)) return false;
      }
    } else {
      const CommandId id = CommandId(std::stoul(step));
      starter = Starts(id) && rng() % 3 == 0;
      if (HasKey(id) && rng() % 2 == 0) step = "key:" + step;
      switch (rng() % 8) {
        case 0:
        case 1:
          step += "/c";
          break;
        case 2:
          if (step[0] != 'k') step += "/f" + std::to_string(rng() % FieldTexts().size());
          break;
        case 3:
          if (step[0] != 'k') step += ActsOnRows(id) && rng() % 2 == 0 ? "/r" : "/b";
          break;
        default:
          break;
      }
      // Now and then the next step follows at once, as a second key
      // pressed before the program took up the first: the roads where a
      // posted event meets what the command after it freed.
      if (starter || rng() % 8 == 0) step += "!";
    }
    ++counts.random;
    if (!Run(step)) return false;
    closed = !m_frame->isVisible();
    if (!starter || closed) continue;
    // What ends the started thing, at once or after the event loop turned.
    // Exit less often than the others: it ends the road.
    std::string end = Ender(rng);
    ++n;
    ++counts.random;
    if (!Run(end)) return false;
    closed = !m_frame->isVisible();
    // An ender given at once is followed 1 time in 2 by another (Stop
    // Running, then the session's end): what the first posted is taken up
    // after the second freed what it names.
    if (closed || end.back() != '!' || rng() % 2 != 0) continue;
    end = Ender(rng);
    ++n;
    ++counts.random;
    if (!Run(end)) return false;
    closed = !m_frame->isVisible();
  }
  return true;
}

}  // namespace pm2::test
