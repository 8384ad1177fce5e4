// The open project after each step: its records read back as they are,
// its files as the program read or wrote them read back the same.
#pragma once

#include "command_walk.h"

namespace pm2::test {

// "Cannot open project file '<name>.pm2'", or "'<name>.Opt' is damaged",
// where the road opened that project's file or its options file as a
// text: the user's editing (a paste, a line cut) may have left them
// unreadable, and the refusal is the right answer.
inline bool CommandWalk::ProjectEditedAsText(const std::string& text) {
  const bool refused = text.rfind("Cannot open project file '", 0) == 0 ||
                       (text.rfind("'", 0) == 0 && text.find("' is damaged") != std::string::npos);
  const size_t from = text.find('\''), end = from == std::string::npos ? from : text.find('\'', from + 1);
  if (!refused || end == std::string::npos) return false;
  const std::string file = text.substr(from + 1, end - from - 1);
  const size_t dot = file.find_last_of('.');
  if (dot == std::string::npos) return false;
  for (EditorDocument* doc : m_frame->Editors().Documents().Documents()) m_asText.insert(SameFile(doc->Path()));
  for (const char* ext : {".pm2", ".Opt", ".PM2", ".opt"})
    if (m_asText.count(SameFile(file.substr(0, dot) + ext))) return true;
  return false;
}

// The open project against the records in memory: they read back as
// they are (the read-back program). The project's files on disk, as the
// program read them at open and as its own save wrote them, read back
// as they are too, so a reader that damages a field shows at once. The
// project files of a project not open (any more) keep their bytes.
inline bool CommandWalk::ProjectMatches() {
  ProjectRec* p = m_app->Project();
  std::vector<std::string> files;
  if (p) files = {ProjectSiblingPath(*p, "Pm2"), ProjectSiblingPath(*p, "Opt")};
  // Each project open at some point of the step (or of the steps it
  // followed at once) may have been saved.
  for (const std::string& f : m_projectFiles) m_files.Watch(f);
  for (const std::string& f : m_openedFiles) m_files.Watch(f);
  m_openedFiles.clear();
  for (const std::string& f : files) m_files.Watch(f);
  if (!p) {
    m_projectFiles.clear();
    m_projectTexts.clear();
    return true;
  }
  const std::string trip = ProjectRoundTrip(*p);
  if (!trip.empty()) return Fail(trip);
  const std::vector<std::string> texts = {UntouchedFiles::Read(files[0]), UntouchedFiles::Read(files[1])};
  const bool opened = files != m_projectFiles;
  // A project file the road opened as a text (a file dialog's first
  // file) holds what the user's editing left there once its editor saved
  // it (its first line cut, say): no longer the program's to read back.
  for (EditorDocument* doc : m_frame->Editors().Documents().Documents()) m_asText.insert(SameFile(doc->Path()));
  const bool editedAsText = m_asText.count(SameFile(files[0])) || m_asText.count(SameFile(files[1]));
  if (texts[0] != "<missing>" && (opened || texts != m_projectTexts) && !editedAsText) {
    const std::string disk = ReadBack(files[0], texts[0], texts[1] == "<missing>" ? "" : texts[1]);
    if (!disk.empty())
      return Fail("'" + files[0] + "' " + (opened ? "as the program read it at open" : "as the program's save wrote it") +
                  ": " + disk);
  }
  m_projectFiles = files;
  m_projectTexts = texts;
  return true;
}

// The text with its editor-window lines (a project file's "OPTFFF", an
// other file's "ExtF") cut to the file they name: the window's state
// (open, active, caret, top line, place) goes.
inline std::string WithoutWindowPlaces(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    const size_t key = line.find_first_not_of(' ');
    const size_t names = line.find('<'), end = line.rfind('>');
    if (key != std::string::npos && (line.compare(key, 7, "OPTFFF ") == 0 || line.compare(key, 5, "ExtF ") == 0) &&
        names != std::string::npos && end != std::string::npos && names < end)
      line = line.substr(0, line.find(' ', key)) + " " + line.substr(names, end + 1 - names);
    out += line + "\n";
  }
  return out;
}

// At the start, before any step: the project the program opened
// compares equal with its files.
// The editor windows the project reopens take the places the frame
// gives them now (a window that fills the area fills the area of this
// start, one of them is the active one), and their records follow at
// once: the windows' states are left out.
inline bool CommandWalk::StartMatches() {
  ProjectRec* p = m_app->Project();
  if (!p) return true;
  const std::string names[] = {ProjectSiblingPath(*p, "Pm2"), ProjectSiblingPath(*p, "Opt")};
  const std::string memory[] = {WithoutWindowPlaces(BuildProjectFileText(*p)),
                                WithoutWindowPlaces(BuildOptionsFileText(*p))};
  for (int i = 0; i < 2; ++i)
    if (const std::string read = UntouchedFiles::Read(names[i]), disk = WithoutWindowPlaces(read);
        read != "<missing>" && disk != memory[i])
      return Fail("'" + names[i] + "' as the program read it at open differs from the project in memory: " +
                  FirstDifference(disk, memory[i], "in the file", "in memory"));
  return ProjectMatches();
}

}  // namespace pm2::test
