// The road of Flash > Download through an external flash tool: the
// target's flash page given the walk's stand-in tool (walk_flash.h) and
// arguments with key sequences, then OK; Download run, waited for and
// judged; the page given back what it held afterwards. And Flash > Erase,
// where the tests' driver erases, judged from what the driver was asked.
#pragma once

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "command_walk.h"
#include "options/pages/flash_page.h"
#include "walk_flash.h"

namespace pm2::test {

// The flash page of the options sheet the next step opens given `act`
// (shown first, as a user clicks its tab).
template <class Act>
inline void OnTheFlashPage(WalkAnswers& answers, Act act) {
  const auto before = answers.beforeAccept;
  answers.beforeAccept = [before, act](QDialog& d) {
    if (before) before(d);
    for (QWidget* w : d.findChildren<QWidget*>())
      if (auto* page = dynamic_cast<FlashPage*>(w)) {
        ShowSheetPage(d, page);
        act(*page);
        return;
      }
  };
}

inline std::string CommandWalk::DownloadThroughAStandIn(unsigned pick, const std::string& step) {
  const ProjectRec* p = m_app->Project();
  if (!m_frame->QueryCommand(35415).enabled || !p || !p->curTarget) return {};
  const std::string target = p->curTarget->name.str(), projectFile = ProjectSiblingPath(*p, "Pm2");
  // (Below the walk's own installation root, which even a read-only
  // project folder's state can write.)
  const std::string tools = m_answers.folder() + "root/flash-tool/", program = tools + "stand-in",
                    record = program + ".record";
  std::error_code ec;
  std::filesystem::create_directories(tools, ec);
  std::ofstream(program, std::ios::binary | std::ios::trunc) << kFlashStandIn;
  ::chmod(program.c_str(), 0755);
  std::filesystem::remove(record, ec);
  // The page as the state had it, given back at the end.
  bool driver = false, independent = false, given = false;
  std::string command, arguments;
  const auto answers = m_answers.beforeAccept;
  OnTheFlashPage(m_answers, [&](FlashPage& page) {
    driver = page.UseDriver()->isChecked();
    independent = page.Independent()->isChecked();
    command = page.Command()->text().toStdString();
    arguments = page.Arguments()->text().toStdString();
    ClickChoice(page.UseTool());
    for (auto [field, text] : {std::pair<QLineEdit*, std::string>{page.Command(), program},
                               std::pair<QLineEdit*, std::string>{page.Arguments(), FlashStandInArguments(pick)}}) {
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, QString::fromStdString(text));
    }
    // Run apart, its output is nobody's: the download waits for it here.
    if (page.Independent()->isChecked()) page.Independent()->click();
    given = page.UseTool()->isChecked() && !page.Independent()->isChecked();
  });
  const size_t boxes = m_answers.boxes.size();
  Execute(35415, step);
  m_answers.beforeAccept = answers;
  if (!given || m_answers.boxes.size() > boxes || !m_frame->isVisible()) return {};
  std::string why;
  if (m_frame->QueryCommand(35404).enabled) {
    Execute(35404, step);
    if (!WaitFor([&] { return !m_app->HasState(kStateBusy); })) return "Flash > Download: the tool did not end";
    const std::optional<FlashToolExpected> expected =
        FlashToolExpectation(projectFile, UntouchedFiles::Read(projectFile), target, program, pick);
    std::string written;
    if (std::filesystem::exists(record)) written = UntouchedFiles::Read(record);
    const bool judged = expected && m_answers.boxes.size() == boxes;
    if (judged) why = JudgeFlashDownload(*expected, written, m_frame->Output()->BuildPane()->Model().Lines());
    if (Tracing())
      std::fprintf(stderr, "walk: Flash > Download %s\n",
                   judged ? "judged" : expected ? "not judged: the program said something" : "not judged: no output folder");
    std::filesystem::remove(record, ec);
  }
  // The page given back what it held (its choice, its texts).
  OnTheFlashPage(m_answers, [&](FlashPage& page) {
    // (The tool's fields first: the driver's choice greys them.)
    for (auto [field, text] : {std::pair<QLineEdit*, std::string>{page.Command(), command},
                               std::pair<QLineEdit*, std::string>{page.Arguments(), arguments}}) {
      field->setFocus();
      field->selectAll();
      if (text.empty()) QTest::keyClick(field, Qt::Key_Delete);
      else QTest::keyClicks(field, QString::fromStdString(text));
    }
    if (independent != page.Independent()->isChecked()) page.Independent()->click();
    if (driver) ClickChoice(page.UseDriver());
  });
  Execute(35415, step);
  m_answers.beforeAccept = answers;
  return why;
}

// Flash > Erase through the tests' driver, which the walk keeps loaded
// while the program loads and frees it, to read what it was asked.
inline std::string CommandWalk::EraseThroughTheDriver(const std::string& step) {
  if (!m_frame->QueryCommand(35405).enabled) return {};
  const std::string library = m_app->m_szProgramFolder + "TestDrv.so";
  void* driver = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!driver) return "Flash > Erase: the tests' driver '" + library + "' could not be loaded";
  auto log = reinterpret_cast<const char* (*)()>(dlsym(driver, "TestDriverLog"));
  auto clear = reinterpret_cast<void (*)()>(dlsym(driver, "TestDriverClearLog"));
  std::string why = "Flash > Erase: the tests' driver keeps no log";
  if (log && clear) {
    clear();
    const size_t boxes = m_answers.boxes.size();
    Execute(35405, step);
    const std::vector<std::string> said(m_answers.boxes.begin() + long(boxes), m_answers.boxes.end());
    why = JudgeFlashErase(log(), m_frame->Output()->ActivePage(), COutWin::kBuildPage, said);
  }
  dlclose(driver);
  return why;
}

// At the sweep's end, outside a debug session and a build, where the
// target's flash tools can be configured; and Erase where it is offered.
inline bool CommandWalk::DownloadThroughTheFlashTool() {
  if (FrameHeld() || Held() || !m_frame->isVisible() || m_frame->Debugger()->Session().SessionActive()) return true;
  if (m_frame->QueryCommand(35405).enabled && !SweepRun("flash-erase")) return false;
  return !m_frame->QueryCommand(35415).enabled || SweepRun("flash-download:" + std::to_string(m_seed));
}

}  // namespace pm2::test
