// The roads the sweep walks at its end for Performance Analyzer Setup and
// Memory Map (walk_simulator_setups.h), in a session of the Scripted Test
// Driver: the setup opened, its list noted, a range of the seed's typed and
// given (Define, Map Range with Read and Execute checked), then Close; the
// setup opened again and its list judged, another range typed and not
// given, then Cancel (Esc); opened once more and its list judged against
// the one before the Cancel.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

#include "command_walk.h"
#include "debugger/dialogs/memory_map_dialog.h"
#include "debugger/dialogs/perf_analyzer_setup.h"
#include "walk_simulator_setups.h"

namespace pm2::test {

// "<start>, <end>" as a user types a range.
inline std::string TypedRange(uint32_t start, uint32_t end) {
  char text[40];
  std::snprintf(text, sizeof text, "0x%X, 0x%X", start, end);
  return text;
}

// A field given a text as a user gives it: its text selected and typed over.
inline void TypeOver(QLineEdit* field, const std::string& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, QString::fromStdString(text));
}

// The three openings of a setup (kGive, kAgain, kLast), each given to
// `act` with the dialog the command opened and its pass; false where the
// first did not give its range (nothing to judge).
template <class Dialog, class Act>
bool CommandWalk::OpenThreeTimes(CommandId id, const std::string& step, Act act) {
  int pass = 0;
  bool given = false;
  const auto before = m_answers.beforeAccept;
  m_answers.beforeAccept = [&](QDialog& d) {
    auto* dialog = dynamic_cast<Dialog*>(&d);
    if (!dialog) {
      if (before) before(d);
      return;
    }
    if (act(*dialog, pass)) given = true;
  };
  const size_t boxes = m_answers.boxes.size();
  for (pass = 0; pass < 3 && (pass == 0 || given); ++pass) {
    m_answers.NextWindowsAreNew();
    if (!m_frame->isVisible() || !m_frame->QueryCommand(id).enabled) break;
    Execute(id, step);
  }
  m_answers.beforeAccept = before;
  // (A message refused what was given: nothing kept to judge.)
  return given && pass == 3 && m_answers.boxes.size() == boxes;
}

inline std::string CommandWalk::DefineAnAnalyserRange(unsigned pick, const std::string& step) {
  const uint32_t start = 0x40000000u + 0x100u * (pick % 64), end = start + 0x3F;
  const std::string typed = TypedRange(start, end);
  std::vector<std::string> before, reopened, last;
  const bool judged = OpenThreeTimes<PerfAnalyzerSetup>(35079, step, [&](PerfAnalyzerSetup& d, int pass) {
    if (pass == 0) {
      before = d.RangeLines();
      TypeOver(d.Definition(), typed);
      if (!d.DefineButton()->isEnabled()) return false;
      QTest::mouseClick(d.DefineButton(), Qt::LeftButton);
      return true;
    }
    (pass == 1 ? reopened : last) = d.RangeLines();
    if (pass == 1) {
      TypeOver(d.Definition(), TypedRange(end + 1, end + 0x40));
      d.reject();
    }
    return false;
  });
  if (!judged) return {};
  if (std::string why = JudgeAnalyserRangeDefined(before, typed, start, end, reopened); !why.empty()) return why;
  return JudgeKeptAfterCancel("Performance Analyzer Setup", reopened, last);
}

inline std::string CommandWalk::MapAMemoryRange(unsigned pick, const std::string& step) {
  const uint32_t start = 0x50000000u + 0x1000u * (pick % 16), end = start + 0x7FF;
  std::vector<std::string> before, reopened, last;
  const bool judged = OpenThreeTimes<MemoryMapDialog>(35069, step, [&](MemoryMapDialog& d, int pass) {
    if (pass == 0) {
      before = d.Lines();
      // (A run the walk's buttons left in the range's 64 K would merge
      // with it or renumber: nothing of its own to judge.)
      for (const std::string& line : before)
        if (line.find(ShownAddress(start).substr(0, 6)) != std::string::npos) return false;
      TypeOver(d.Range(), TypedRange(start, end));
      for (QCheckBox* box : {d.Read(), d.Write(), d.Exec()})
        if (box->isChecked() != (box != d.Write())) QTest::mouseClick(box, Qt::LeftButton);
      if (!d.MapButton()->isEnabled()) return false;
      QTest::mouseClick(d.MapButton(), Qt::LeftButton);
      return true;
    }
    (pass == 1 ? reopened : last) = d.Lines();
    if (pass == 1) {
      TypeOver(d.Range(), TypedRange(end + 1, end + 0x800));
      d.reject();
    }
    return false;
  });
  if (!judged) return {};
  if (std::string why = JudgeMemoryRangeMapped(before, start, end, "exec read", reopened); !why.empty()) return why;
  return JudgeKeptAfterCancel("Memory Map", reopened, last);
}

// At the sweep's end, in a session of the Scripted Test Driver, which keeps
// the ranges given as a simulator does (the GDB driver offers the map to
// show and refuses to change it, saying so).
inline bool CommandWalk::DefineTheSimulatorRanges() {
  if (FrameHeld() || !m_frame->isVisible() || m_start != "scripted") return true;
  if (m_frame->QueryCommand(35079).enabled && !SweepRun("analyser-range:" + std::to_string(m_seed))) return false;
  if (m_frame->QueryCommand(35069).enabled && !SweepRun("memory-map:" + std::to_string(m_seed))) return false;
  return true;
}

}  // namespace pm2::test
