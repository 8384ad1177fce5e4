// What a user expects of a command, judged against what the user asked
// for: the walk keeps its own account of the request (the row clicked, the
// line typed, the text the editor held, the word pointed at) and compares
// the program's outcome with it. The program's own report is never the
// reference: a wrong deletion, a short save or a caret on the next line
// would agree with itself.
//
// CommandOutcomes() writes each judged command's outcome down once, in a
// user's words; walk_never_ran.sh names the offered commands it leaves out
// as unjudged (they are held only to the walk's general checks: an answer,
// no hang, no unexplained message or process, the project as kept).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/frame/command_table.h"
#include "walk_text_outcomes.h"

namespace pm2::test {

struct CommandOutcome {
  CommandId id;
  const char* expected;  // as a user expects it
};
// Each row of the Project menu's recent projects (walk_recent_projects.h).
inline constexpr const char* kRecentOutcome =
    "answered with its defaults: the project open after is the one the row names, as the walk's own list of the "
    "projects it saw open has them, the last first";
inline const std::vector<CommandOutcome>& CommandOutcomes() {
  static const std::vector<CommandOutcome> rows = {
      {cmd::kFileSave, "the file holds the editor's text byte for byte"},
      {57604, "the file named holds the editor's text byte for byte"},
      {cmd::kSaveAll, "each text saved holds its editor's text byte for byte, the project file what the fields held"},
      {57602, "a changed text saved on closing holds the editor's text byte for byte; one closed unasked keeps its "
              "changes in its file"},
      {cmd::kCloseAll, "each changed text saved on closing holds its editor's text byte for byte"},
      {cmd::kAppExit, "each changed text saved on leaving holds its editor's text byte for byte"},
      {35130, "the caret stands on the line typed into Go to Line"},
      {35041, "Kill Selected removes the row clicked, and the driver's breakpoint of that row, and no other"},
      {35051, "a text typed into a kept field is stored as typed (case and letters outside ASCII included)"},
      {57636, "Find Next selects the next match of the text typed after the caret or selection (the first of the text "
              "when it wraps around), as the walk counts the matches in the text; the first in the dialog closed and "
              "opened again begins a pass of its own, which it never ends"},
      {57641, "Replace replaces the match Find Next selected and nothing else; Replace All replaces exactly the "
              "matches the walk counted in the text before, and nothing else; Undo brings the text back"},
      {45027, "the bookmark is turned over on the caret's line, and no other line's changes"},
      {35012, "outside a debug session, the breakpoint is turned over on the caret's line, and no other line's "
              "changes (unless the program says why it cannot set one); a text the walk saved under a name no "
              "file of the project has (Save As) is no file of the project: the command is not offered there"},
      {35017, "outside a debug session, the breakpoint on the caret's line is enabled where it was disabled and "
              "disabled where it was enabled; no other line's state changes, and every breakpoint stays"},
      {35071, "each line of the block selected (its last included) gains blanks at its start, and no other line "
              "changes"},
      {35070, "each line of the block selected (its last included) that begins with blanks loses some of them, "
              "and nothing else; no other line changes"},
      {35056, "Find in Files shows each line that holds the text typed, in every file of the folder that the "
              "types name (the last file too), and no other line"},
      {32704, "a group renamed on its row and a new one typed into the empty last row, then OK: the project's "
              "groups are those listed, that one under the name typed, the new one last under its name"},
      {35016, "no breakpoint is left: none stored for the target, none marked in an editor's margin, none the "
              "driver keeps in a session"},
      {1088, "the target chosen in the Build toolbar's box is the project's current target"},
      {cmd::kBuildTarget, "after a header was changed and saved: the C files that include it compile again, and "
                          "no other"},
      {43013, "the workspace saved under the name given, opened again from the Window menu: the files that were "
              "open in editors are open again, and no other, the same one in front"},
      {cmd::kRemoveItem, "confirmed, the row selected in the project window goes with what lies under it; every "
                         "other row stays, in its order; not confirmed, every row stays"},
      {35095, "a tool named on a new row of Customize Tools Menu, its program and arguments typed, then OK: the "
              "Tools menu offers it, the settings file read back keeps it as typed, once, and the dialog opened "
              "again shows it with what was typed"},
      {35415, "an external flash tool chosen in Configure Flash Tools, its command and arguments typed, then OK: "
              "the project file written next holds them for the target, and the page opened again shows them"},
      {35404, "through an external flash tool whose arguments name the output file (#L) and the device ($D): the "
              "tool runs beside the project, given the project's output file's path and device, and the build "
              "page shows its command line so filled in, then what the tool printed (walk_flash.h)"},
      {35405, "through the driver (erase offered by the target's flash options): the driver is asked to prepare "
              "a flash session and erase, and never to download; no message; the Output window shows its build "
              "page after it (walk_flash.h)"},
      {35086, "with the caret on a line it shows and no selection: the text loses that line (its end included) and "
              "nothing else; the last line stays"},
      {35015, "outside a debug session, every breakpoint a margin showed stays on its line, and none is enabled"},
      {cmd::kEditCut, "the text selected goes from the text, nothing else does, and the clipboard holds it"},
      {cmd::kEditPaste, "what the last Cut put on the clipboard stands at the caret, or instead of the text selected; "
                        "nothing else changes"},
      {cmd::kEditUndo, "after a Cut, a Paste or a Cut Whole Line (or a Redo of one): the text as it was before that "
                       "change, byte for byte"},
      {cmd::kEditRedo, "after an Undo of a Cut, a Paste or a Cut Whole Line: the text as that change left it"},
      {35140, "a pattern typed into the Text Document row, then OK: the options file the next Save All writes "
              "holds it for that row, and the dialog opened again shows it"},
      {35103, "a PC-Lint program typed, then OK: the options file the next Save All writes holds it for the "
              "current target, and the dialog opened again shows it"},
      {35110, "an executable typed, then OK: the settings file holds it, and the dialog opened again shows it"},
      {35113, "a user name typed, then OK: the settings file holds it, and the dialog opened again shows it"},
      {32763, "a tab size typed for C files, then OK: the settings file holds it in the section of the current "
              "target's C files, and the dialog opened again shows it"},
      {45031, "a header typed, then OK: the settings file holds it, and the dialog opened again shows it"},
      {45030, "no line of the text keeps a bookmark, every other open text keeps its own, and Next Bookmark "
              "given next does not move the caret"},
      {cmd::kAddFiles, "a file the project lacks, added to the group selected: the project window shows it under "
                       "that group once and every other row as it was; one the project has is not added again; the "
                       "project file written next holds it in that group once"},
      // The workspaces', the project's and its files' (walk_workspace_kept.h).
      {43009, "the workspace open saved again: the settings file read back keeps, under its name, the file of each "
              "editor the user saw, once, and the one in front (Save Workspace As too, under the name given)"},
      {43012, "every editor closed (a question answered Cancel keeps them all), and the workspace kept in the "
              "settings file as it was"},
      {43008, "answered with its defaults: the workspace open comes back as it was saved, the files of its editors "
              "open and no other, the same one in front; answered Cancel, the editors stay as they were"},
      {cmd::kTranslate, "with a source of the project in front: that file is compiled (or assembled), once, and no "
                        "other file"},
      {35403, "with a source's row highlighted in the project window: that file is compiled (or assembled), once, "
              "and no other file"},
      {35092, "with a source's row highlighted in the project window: that file is compiled (or assembled), once, "
              "and no other file"},
      // The project's that change what is kept (walk_rebuilt.h, walk_imported.h).
      {cmd::kRebuildAll, "every C and assembler file of the current target that its options leave in the build "
                         "is compiled (or assembled) once, no other file is, and without an error the program is "
                         "linked once, after them"},
      {cmd::kImportOld, "the walk's old project given, answered with the defaults: the new project is written under "
                        "the name given, its first group holding the files the old project lists, each once, under "
                        "their names and in their order, and no other group holding one (walk_imported.h)"},
      {35409, "turned off, no source's row lists a header; turned on, and after a build with it on, each source's "
              "rows list the headers its text includes, and those they include in turn (walk_include_rows.h)"},
      // The project's commands that change its target's device (walk_device_road.h).
      {cmd::kSelectDevice, "another device's row of the family the sheet shows chosen, then Cancel: the project "
                           "file read back after Save All keeps the device it held; chosen, then OK: it holds that "
                           "row's device and vendor for the target, and the sheet opened again shows the row "
                           "selected"},
      {cmd::kOptionsForItem, "with the target's row selected, the Output page's Create HEX File turned over, then "
                             "Cancel: the project file read back after Save All keeps the bit it held; turned over, "
                             "then OK: it holds the bit the box was turned to, and the sheet opened again shows the "
                             "box so (walk_option_box_road.h); the compiler page's Warnings list given another "
                             "row, then Cancel: the target's flag line keeps its value; then OK: it holds the row's "
                             "place, and the sheet opened again shows the row (walk_option_list_road.h)"},
      {cmd::kCloseProject, "no project is open after it: the window's title no longer leads with the project's "
                           "name, the project window shows no row, and the commands that act on a project are "
                           "greyed; the project file holds what it held or the project as it stood; a question "
                           "answered Cancel keeps the project open and its file byte for byte; each changed text is "
                           "asked about once (walk_close_project.h)"},
      {32710, "a device's row changed in the editor (its description), then Cancel: the database file keeps every "
              "byte; changed, then OK: the file read back holds the row's new description and every other row as it "
              "was, and the editor opened again shows the row so (walk_device_db_road.h)"},
      {cmd::kNewProject, "answered with its defaults: the project is written under the name given to its save "
                         "dialog, with one target whose device is the one chosen in the device sheet, and is the "
                         "project open; the project open before keeps its file, holding the groups and files its "
                         "window showed (walk_new_project.h)"},
      {32804, kRecentOutcome}, {32805, kRecentOutcome}, {32806, kRecentOutcome}, {32807, kRecentOutcome},
      {32808, kRecentOutcome}, {32809, kRecentOutcome}, {32810, kRecentOutcome}, {32811, kRecentOutcome},
      {32812, kRecentOutcome}, {32813, kRecentOutcome},
      // The View menu's bars and look (walk_view_kept.h).
      {35037, "the project window is hidden where it was shown, shown where hidden; Exit outside a session keeps "
              "it so in the settings file read back at the next start"},
      {35033, "the output window is hidden where it was shown, shown where hidden; Exit outside a session keeps it "
              "so in the settings file read back at the next start"},
      {35038, "the File toolbar is hidden where it was shown, shown where hidden; Exit outside a session keeps it "
              "so in the settings file read back at the next start"},
      {35039, "the Build toolbar is hidden where it was shown, shown where hidden; Exit outside a session keeps it "
              "so in the settings file read back at the next start"},
      {35040, "the Debug toolbar is hidden where it was shown, shown where hidden; Exit outside a session keeps it "
              "so in the settings file read back at the next start"},
      {32705, "the menu checks it where it did not, and no longer where it did; Exit outside a session keeps it so "
              "in the settings file read back at the next start"},
      {35081, "in a debug session that offers it, the menu checks it where it did not, and no longer where it did"},
      {cmd::kFileNew, "a new text in front, empty, named \"Text<n>\" for the n-th new text since the program "
                      "started, and every text open before still open, byte for byte (walk_new_text.h)"},
      {35134, "the project window is shown (its Books page), also where it was hidden; an Exit given just before "
              "keeps it shown in the settings file read back at the next start"},
      {35417, "the look not checked before is drawn; Exit outside a session keeps it in the settings file read back "
              "at the next start"},
      {35083, "where it asks for the file (the target names none): the file the walk names is shown, its text as on "
              "disk, byte for byte; a function typed on a line after its last, then Compile: the file holds the "
              "text opened with that line after it, byte for byte (walk_function_editor.h)"},
      // The simulator's setups, against the ranges the walk typed (walk_simulator_setups_road.h).
      {35079, "in a session of the Scripted Test Driver, a range typed \"<start>, <end>\" and Define, then Close: "
              "opened again, the setup lists it under the name typed with its two addresses, beside every range it "
              "listed before; another typed and not defined, then Cancel: opened again, it lists what it listed "
              "before"},
      {35069, "in a session of the Scripted Test Driver, a range typed with Read and Execute checked and Map "
              "Range, then Close: opened again, the map shows that run with that access beside every run it showed "
              "before; another typed and not mapped, then Cancel: opened again, it shows what it showed before"},
      // The debugger's, against what the walk knows of the target (walk_debug_roads.h).
      {35414, "Set Program Counter from the editor's menu on a line with code: the program counter is an address "
              "the program file's line table gives that line, the status bar names it, the arrow stands there"},
      {35413, "Set Program Counter from the disassembly window's menu on a row: the program counter is that row's "
              "address, the status bar names it, the arrow stands on its line"},
      // The debugger's that change the target, against the walk's own account (walk_target_roads.h).
      {35082, "an instruction typed into the Inline Assembler is in the target's memory, as the toolchain encodes "
              "it, at the Address the dialog showed, and no byte beside it changes; the Address then shows the "
              "next instruction's"},
      {32796, "Run to Cursor line from the editor's menu on a line with code, or the disassembly window's on a row, "
              "where the target reaches it: the target stops at an address the program file's line table gives "
              "that line (the row's own address), the status bar names it, the arrow stands on the line"},
      {35020, "the target stands at its reset address: the status bar names it, the disassembly window shows its "
              "row there"},
      // The run control, against the walk's reading of the example's sources (walk_step_roads.h).
      {32791, "Go with a breakpoint set on a line with code the target reaches: it stops at an address the program "
              "file's line table gives that line, the status bar names it, the arrow stands on the line"},
      {32794, "Step at a call: the target stops on the called function's first line with code, at an address the "
              "line table gives it, the status bar naming it, the arrow there"},
      {32741, "Step Out of a function: the target stops in the caller at the address right after the call's line "
              "(where the call returns), the status bar naming it, the arrow on that address's line"},
      {32795, "Step Over on a line that returns: the target stops on the next line with code of the function, at "
              "an address the line table gives it, the status bar naming it, the arrow there"},
      {32797, "the running target stands still, in the code its running loop runs (its lines, or those of a "
              "function it calls, and theirs in turn), the status bar naming where"},
      // Trace recording, against the runs the walk gives (walk_trace_roads.h).
      {35019, "switched on, a run from where the target stood to a line leaves a history the Trace Records window "
              "shows, ending at the line's address with the start above it; switched off, a run leaves the "
              "history no longer than it was"},
  };
  return rows;
}
// The context-menu items judged, by the start of their text, with the
// offered command the item runs (0: one of the window's own, offered
// nowhere else): the record counts that command as judged.
struct ItemOutcome {
  const char* start;
  CommandId id;
  const char* expected;
};
inline const std::vector<ItemOutcome>& ItemOutcomes() {
  static const std::vector<ItemOutcome> rows = {
      {"Add \"", 0, "the Watch row added names the word the editor's menu named, on the page chosen"},
      {"Hexadecimal Display", 35124,
       "a watch row's number read again is the number it showed, written in hexadecimal"},
      {"Decimal Display", 35125, "a watch row's number read again is the number it showed, written in decimal"},
      {"Remove File '", 35085,
       "answered OK, the project file written next holds every group and file it held but that file; answered "
       "Cancel, all of them"},
      {"Remove Group '", 35085,
       "answered OK, the project file written next holds every group and file it held but that group and its "
       "files; answered Cancel, all of them"},
      {"Modify Memory at", 35090,
       "in a session standing still, the bytes typed read back from the target at the address typed into the "
       "memory page"},
      // The memory window's formats of one byte (walk_debug_roads.h).
      {"Unsigned>Char", 0, "the byte the walk wrote at the page's first value shown there in hexadecimal"},
      {"Signed>Char", 0, "the byte the walk wrote shown as a signed number, its sign before its magnitude"},
      {"Decimal", 0, "the byte the walk wrote shown in three decimal digits (and back in hexadecimal)"},
      {"Ascii", 0, "the byte the walk wrote shown as its letter, a dot where it has no printable one"},
  };
  return rows;
}
inline const CommandOutcome* OutcomeOf(CommandId id) {
  for (const CommandOutcome& o : CommandOutcomes())
    if (o.id == id) return &o;
  return nullptr;
}

// Where two texts first differ, for a failure: the byte and a few around it.
inline std::string FirstByteDifference(const std::string& want, const std::string& got) {
  size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  const auto around = [at](const std::string& s) {
    const size_t from = at > 12 ? at - 12 : 0;
    std::string out;
    for (char c : s.substr(from, 24)) out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return "'" + out + "'";
  };
  return "at byte " + std::to_string(at) + " of " + std::to_string(want.size()) + " (expected " + around(want) +
         ", found " + around(got) + ", " + std::to_string(got.size()) + " bytes)";
}

// A save: the file holds the text the editor held, byte for byte. `how`
// says why the walk takes it for saved ("asked to save it").
inline std::string JudgeSaved(const std::string& path, const std::string& editorText, const std::string& disk,
                              const std::string& how = "saved it") {
  if (disk == editorText) return {};
  return "'" + path + "' is not the text its editor held (the user " + how + "): " +
         FirstByteDifference(editorText, disk);
}

// What the walk saw of a text over a step, from which it tells whether the
// user saved it: the program's word (its changed mark) counts only beside
// the file written; what the user asked counts on its own.
struct SaveSeen {
  bool changedBefore = false;  // the text was changed when the step began
  bool typedBefore = false;    // the walk's own keys had changed it since its file last held it
  bool hasFile = false;        // it had a file then
  bool closed = false;         // its window closed in the step
  bool renamed = false;        // its editor names another file now (Save As)
  bool saveAsked = false;      // the step, alone, was Save of this text or Save All
  bool messages = false;       // a message box came up in the step
  bool asked = false;          // "Save changes to '<title>' ?" came up
  bool answeredYes = false;    // and was answered Yes
  bool saysChanged = true;     // the program's changed mark after the step
  bool fileWritten = false;    // the file differs from what it held before
};
// Why the walk takes the text for saved ("" where it does not): the file
// must then hold the text the editor held. A text the walk's keys changed
// counts as changed whatever the program's mark says; closed without the
// question, its changes must be in its file (saved without asking), never
// lost unasked.
inline std::string SavedBecause(const SaveSeen& s) {
  const bool changed = s.changedBefore || s.typedBefore;
  if (s.closed) {
    if (!changed || !s.hasFile) return {};
    if (s.answeredYes) return "answered Yes to save it on closing";
    if (s.typedBefore && !s.asked) return "changed it, and it closed without asking whether to save it";
    return s.fileWritten ? "closed it, and its file was written" : "";
  }
  if (s.renamed) return "saved it under that name";
  if (!changed || !s.hasFile) return {};
  if (s.saveAsked && !s.messages) return "asked to save it";
  // An Undo back to the text saved clears the mark too, the file as it was.
  return !s.saysChanged && s.fileWritten ? "was told it is saved" : "";
}

// Go to Line given `asked` in an editor of `lines` lines: the caret stands
// on that line.
inline std::string JudgeCaretLine(long asked, long lines, long caret) {
  if (asked < 1 || asked > lines || caret == asked) return {};
  return "Go to Line was given line " + std::to_string(asked) + " (of " + std::to_string(lines) +
         "), and the caret stands on line " + std::to_string(caret);
}

// A row of a list as the user saw it, with the record it stands for.
struct ListRow {
  std::string text;
  uintptr_t record = 0;
};
// Kill Selected with row `selected` of `before` clicked: the list shows the
// other rows in their order, and the driver keeps the others' records.
inline std::string JudgeKillSelected(const std::vector<ListRow>& before, int selected,
                                     const std::vector<std::string>& shownAfter,
                                     const std::vector<uintptr_t>& keptAfter) {
  if (selected < 0 || selected >= int(before.size())) return {};
  std::vector<std::string> shown;
  std::vector<uintptr_t> kept;
  for (int i = 0; i < int(before.size()); ++i)
    if (i != selected) shown.push_back(before[size_t(i)].text), kept.push_back(before[size_t(i)].record);
  const std::string asked = "Kill Selected with row " + std::to_string(selected + 1) + " '" +
                            before[size_t(selected)].text + "' clicked (of " + std::to_string(before.size()) + ")";
  if (shownAfter != shown) {
    std::string rows;
    for (const std::string& r : shownAfter) rows += (rows.empty() ? "'" : ", '") + r + "'";
    return asked + " left the list showing " + (rows.empty() ? std::string("nothing") : rows);
  }
  std::vector<uintptr_t> sortedKept = kept, sortedAfter = keptAfter;
  std::sort(sortedKept.begin(), sortedKept.end());
  std::sort(sortedAfter.begin(), sortedAfter.end());
  if (sortedAfter != sortedKept)
    return asked + " left the driver " + std::to_string(keptAfter.size()) +
           " breakpoints that are not the other rows' (" + std::to_string(kept.size()) + " expected)";
  return {};
}

// Remove Item with row `selected` of the project window's rows chosen
// (each row its path of texts from the target, '/'-joined): confirmed,
// the window shows the other rows in their order, that row and its own
// rows gone; its question not answered OK, every row stays.
inline std::string JudgeRemoved(const std::vector<std::string>& before, int selected,
                                const std::vector<std::string>& after, bool confirmed = true) {
  if (selected < 0 || selected >= int(before.size())) return {};
  const std::string& gone = before[size_t(selected)];
  std::vector<std::string> expected;
  for (const std::string& row : before)
    if (!confirmed || (row != gone && row.rfind(gone + "/", 0) != 0)) expected.push_back(row);
  if (after == expected) return {};
  std::string rows;
  for (const std::string& r : after) rows += (rows.empty() ? "'" : ", '") + r + "'";
  return "Remove Item with '" + gone + "' selected and " + (confirmed ? "confirmed" : "not confirmed") +
         " left the project window showing " + (rows.empty() ? std::string("nothing") : rows);
}

// A watch row's value after Hexadecimal (`radix` 16) or Decimal Display
// (10) was chosen, from the value it showed before: where it shows
// another text now and both read as whole numbers (the first word of
// each), it is the same number (on 32 bits: a negative in hexadecimal is
// its two's complement) written in that radix, "0x" and hexadecimal
// digits or decimal digits. A value not read again yet is not judged.
inline std::string JudgeRadixShown(const std::string& row, int radix, const std::string& before,
                                   const std::string& after) {
  const auto number = [](const std::string& text, bool* hex, unsigned long long* n) {
    const std::string word = text.substr(0, text.find(' '));
    *hex = word.rfind("0x", 0) == 0 || word.rfind("0X", 0) == 0;
    const size_t digits = *hex ? 2 : word.rfind('-', 0) == 0 ? 1 : 0;
    if (word.size() <= digits) return false;
    for (size_t i = digits; i < word.size(); ++i)
      if (!(*hex ? std::isxdigit(static_cast<unsigned char>(word[i])) : std::isdigit(static_cast<unsigned char>(word[i]))))
        return false;
    *n = *hex ? std::stoull(word.substr(2), nullptr, 16) : static_cast<unsigned long long>(std::stoll(word));
    return true;
  };
  bool hexBefore = false, hexAfter = false;
  unsigned long long was = 0, is = 0;
  if (after == before || !number(before, &hexBefore, &was) || !number(after, &hexAfter, &is)) return {};
  if (hexAfter == (radix == 16) && (was & 0xFFFFFFFFull) == (is & 0xFFFFFFFFull)) return {};
  return std::string(radix == 16 ? "Hexadecimal" : "Decimal") + " Display chosen, the watch row '" + row +
         "' that showed '" + before + "' shows '" + after + "'";
}

// "Add "<word>" to Watch Window...>#<page>" chosen: the page's rows are
// those it had and the word (added once), the other page's are as they were.
inline std::string JudgeWatchAdded(const std::string& word, int page, const std::vector<std::string> before[2],
                                   const std::vector<std::string> after[2]) {
  if (page != 1 && page != 2) return {};
  const std::string asked = "'" + word + "' was added to Watch Window #" + std::to_string(page);
  const std::vector<std::string>& was = before[page - 1];
  const std::vector<std::string>& is = after[page - 1];
  if (std::find(is.begin(), is.end(), word) == is.end()) {
    std::string rows;
    for (const std::string& r : is) rows += (rows.empty() ? "'" : ", '") + r + "'";
    return asked + ", and the page shows no such row (its rows: " + (rows.empty() ? std::string("none") : rows) + ")";
  }
  std::vector<std::string> expected = was;
  if (std::find(was.begin(), was.end(), word) == was.end()) expected.push_back(word);
  if (is != expected && !(is.size() == was.size() + 1 && std::equal(was.begin(), was.end(), is.begin())))
    return asked + ", and the page's other rows changed";
  if (after[2 - page] != before[2 - page])
    return asked + ", and Watch Window #" + std::to_string(3 - page) + " changed";
  return {};
}

// The file and line a message of the Output window names at its start,
// "<file>(<line>" as the walk reads it; false where it names none.
inline bool MessagePlace(const std::string& message, std::string* file, long* line) {
  const size_t open = message.find('(');
  if (open == std::string::npos || open == 0) return false;
  size_t end = open + 1;
  while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
  if (end == open + 1 || end >= message.size() || (message[end] != ')' && message[end] != ',')) return false;
  *file = message.substr(0, open);
  *line = std::stol(message.substr(open + 1, end - open - 1));
  return *line > 0;
}
// A double click on a message: the editor in front shows the file it names
// (by its name, case ignored: the message may name it from the project's
// folder) with the caret on its line.
inline std::string JudgeMessageFollowed(const std::string& message, const std::string& front, long caretLine) {
  std::string file;
  long line = 0;
  if (!MessagePlace(message, &file, &line)) return {};
  const auto name = [](const std::string& path) {
    std::string n = path.substr(path.find_last_of("/\\") + 1);
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    return n;
  };
  if (!front.empty() && name(file) == name(front) && caretLine == line) return {};
  return "a double click on the message '" + message + "' shows " + (front.empty() ? "no editor" : "'" + front + "'") +
         " with the caret on line " + std::to_string(caretLine);
}

// Components given a group's new name on its row, and a new group's name
// typed into the empty last row ("" none), then OK: the project's groups
// are those the page listed, that row's name the one typed, the new group
// last.
inline std::string JudgeGroupRenamed(const std::vector<std::string>& listed, int row, const std::string& typed,
                                     const std::vector<std::string>& after, const std::string& added = {}) {
  if (row < 0 || row >= int(listed.size())) return {};
  std::vector<std::string> expected = listed;
  expected[size_t(row)] = typed;
  if (!added.empty()) expected.push_back(added);
  if (after == expected) return {};
  std::string groups;
  for (const std::string& g : after) groups += (groups.empty() ? "'" : ", '") + g + "'";
  return "the group '" + listed[size_t(row)] + "' renamed '" + typed + "'" +
         (added.empty() ? std::string() : " and a group '" + added + "' added") +
         " in Components and OK left the project's groups " + (groups.empty() ? std::string("none") : groups);
}

// Add Files to Group given `file` for the group whose row is `group` (its
// path of texts from the target, as JudgeRemoved's rows): where no row
// named the file before, the rows after are those before and that file
// under that group, once; where one did, every row stays.
inline std::string JudgeFileAdded(const std::vector<std::string>& before, const std::string& group,
                                  const std::string& file, const std::vector<std::string>& after) {
  const auto names = [&file](const std::string& row) {
    return row.size() > file.size() && row.compare(row.size() - file.size() - 1, std::string::npos, "/" + file) == 0;
  };
  const bool had = std::any_of(before.begin(), before.end(), names);
  std::vector<std::string> rest = after;
  bool shown = false;
  if (const auto at = std::find(rest.begin(), rest.end(), group + "/" + file); !had && at != rest.end())
    rest.erase(at), shown = true;
  if (rest == before && (had || shown)) return {};
  std::string rows;
  for (const std::string& r : after) rows += (rows.empty() ? "'" : ", '") + r + "'";
  return "Add Files to Group given '" + file + "' for '" + group + "'" +
         (had ? std::string(" (a file the project has)") : std::string()) + " left the project window showing " +
         (rows.empty() ? std::string("nothing") : rows);
}
// The project file as the walk reads it ("Group (<name>)" lines in order,
// "File <group number>,<type>,<path><name>" lines): the file added to
// `group` is in that group once, and in no other.
inline std::string JudgeFileStored(const std::string& projectText, const std::string& group, const std::string& file) {
  std::vector<std::string> groups;
  std::vector<std::string> holders;
  std::istringstream in(projectText);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Group (", 0) == 0 && line.size() > 8) groups.push_back(line.substr(7, line.size() - 8));
    const size_t name = line.rfind("><");
    if (line.rfind("File ", 0) != 0 || name == std::string::npos || line.compare(name + 2, file.size() + 1, file + ">") != 0)
      continue;
    const size_t n = size_t(std::atoi(line.c_str() + 5));
    holders.push_back(n >= 1 && n <= groups.size() ? groups[n - 1] : "group " + std::to_string(n));
  }
  if (holders.size() == 1 && holders.front() == group) return {};
  std::string where;
  for (const std::string& g : holders) where += (where.empty() ? "'" : ", '") + g + "'";
  return "'" + file + "' added to the group '" + group + "': the project file written next holds it in " +
         (where.empty() ? std::string("no group") : where);
}

// A user tool as the walk typed it into Customize Tools Menu, or as a
// place keeps it (the settings file read back, the dialog opened again).
struct ToolTyped {
  std::string name, program, arguments;
  bool operator==(const ToolTyped&) const = default;
};
// Customize Tools Menu given a new row `typed.name` with its program and
// arguments, then OK: the Tools menu offers an item of that name, the
// settings file keeps the tool as typed once, and the dialog opened again
// shows it so (`reopened`, its name empty where no row has that name).
inline std::string JudgeToolKept(const ToolTyped& typed, const std::vector<std::string>& menu,
                                 const std::vector<ToolTyped>& stored, const ToolTyped& reopened) {
  const std::string asked = "the tool '" + typed.name + "' (program '" + typed.program + "', arguments '" +
                            typed.arguments + "') typed into Customize Tools Menu and OK: ";
  if (std::find(menu.begin(), menu.end(), typed.name) == menu.end()) return asked + "the Tools menu does not offer it";
  const auto same = std::count_if(stored.begin(), stored.end(), [&](const ToolTyped& t) { return t.name == typed.name; });
  if (same != 1) return asked + "the settings file keeps " + std::to_string(same) + " tools of that name";
  if (std::find(stored.begin(), stored.end(), typed) == stored.end()) return asked + "the settings file keeps it otherwise";
  if (reopened != typed)
    return asked + "the dialog opened again shows " +
           (reopened.name.empty() ? std::string("no row of that name")
                                  : "program '" + reopened.program + "', arguments '" + reopened.arguments + "'");
  return {};
}

// Configure Flash Tools given an external tool's program and arguments,
// then OK: the project file written next holds them in the target's line
// (`stored`, as the walk reads it: "<program>" (<arguments>)), and the page
// opened again shows them.
inline std::string JudgeFlashToolKept(const ToolTyped& typed, const std::string& stored, const ToolTyped& reopened) {
  const size_t quote = stored.find('"', 1), open = stored.find(" (", quote), end = stored.rfind(')');
  const bool split = stored.rfind('"', 0) == 0 && quote != std::string::npos && open == quote + 1 &&
                     end != std::string::npos && end > open;
  const ToolTyped read = split ? ToolTyped{typed.name, stored.substr(1, quote - 1), stored.substr(open + 2, end - open - 2)}
                               : ToolTyped{typed.name, stored, ""};
  const std::string asked = "the flash tool '" + typed.program + "' with the arguments '" + typed.arguments +
                            "' typed into Configure Flash Tools and OK: ";
  if (read != typed) return asked + "the project file holds '" + stored + "'";
  if (reopened != typed)
    return asked + "the page opened again shows '" + reopened.program + "' and '" + reopened.arguments + "'";
  return {};
}

// The value of a line " <key> (<value>)" of a project's or options file's
// text, as the walk reads it (none: no such line).
inline std::optional<std::string> KeyedLine(const std::string& fileText, const std::string& key) {
  std::istringstream in(fileText);
  const std::string head = " " + key + " (";
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(head, 0) == 0 && line.back() == ')') return line.substr(head.size(), line.size() - head.size() - 1);
  }
  return std::nullopt;
}

// The value of a line "  <key> <<value>>" in the block of target `target`
// ("TARGOPT <n>, (<target>)" to "EndOpt") of an options file's text, as
// the walk reads it (none: no such line).
inline std::optional<std::string> TargetOptionLine(const std::string& fileText, const std::string& target,
                                                   const std::string& key) {
  std::istringstream in(fileText);
  const std::string head = "  " + key + " <";
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("TARGOPT ", 0) == 0) inBlock = line.size() > target.size() + 3 &&
                                                  line.compare(line.size() - target.size() - 3, std::string::npos,
                                                               " (" + target + ")") == 0;
    if (line == "EndOpt") inBlock = false;
    if (inBlock && line.rfind(head, 0) == 0 && line.back() == '>')
      return line.substr(head.size(), line.size() - head.size() - 1);
  }
  return std::nullopt;
}

// A text typed into the field `field` of a dialog, then OK: the file that
// keeps it holds it (`stored`, as the walk reads it; none: nothing for the
// field), and the dialog opened again shows it (`reopened`).
inline std::string JudgeTypedKept(const std::string& field, const std::string& typed,
                                  const std::optional<std::string>& stored, const std::string& reopened) {
  const std::string asked = "'" + typed + "' typed into " + field + " and OK: ";
  if (stored != typed) return asked + (stored ? "the file that keeps it holds '" + *stored + "'" : "no file keeps it");
  if (reopened != typed) return asked + "the dialog opened again shows '" + reopened + "'";
  return {};
}

// The lines of an editor that carry a breakpoint, and those of them
// enabled.
struct LineMarks {
  std::vector<long> set, enabled;
};
// Disable All Breakpoints given outside a session, with the margins showing
// `before` (by file): each file's breakpoints stay on their lines, and
// none is enabled.
inline std::string JudgeAllDisabled(const std::map<std::string, LineMarks>& before,
                                    const std::map<std::string, LineMarks>& after) {
  for (const auto& [file, marks] : before) {
    const auto now = after.find(file);
    if (now == after.end()) continue;
    const auto lines = [](const std::vector<long>& l) {
      std::string out;
      for (long n : l) out += (out.empty() ? "" : ", ") + std::to_string(n);
      return out.empty() ? std::string("none") : out;
    };
    if (now->second.set != marks.set)
      return "Disable All Breakpoints left '" + file + "' with breakpoints on lines " + lines(now->second.set) +
             " (they were on " + lines(marks.set) + ")";
    if (!now->second.enabled.empty())
      return "Disable All Breakpoints left the breakpoints of '" + file + "' on lines " + lines(now->second.enabled) +
             " enabled";
  }
  return {};
}

// Cut Whole Line with the caret on line `line` of `before` (shown, no
// selection), whose editor shows `lines` lines: the text is `before`
// without that line, its end included; the last line is copied, and stays.
inline std::string JudgeLineCut(const std::string& before, long line, long lines, const std::string& after) {
  size_t from = 0;
  for (long n = 1; n < line && from != std::string::npos; ++n)
    if ((from = before.find('\n', from)) != std::string::npos) ++from;
  const size_t end = from == std::string::npos ? from : before.find('\n', from);
  if (from == std::string::npos) return {};
  const std::string expected =
      end == std::string::npos || line >= lines ? before : before.substr(0, from) + before.substr(end + 1);
  if (after == expected) return {};
  return "Cut Whole Line with the caret on line " + std::to_string(line) + ": " +
         FirstByteDifference(expected, after);
}

// Kill All Breakpoints given: the walk expects none left, whatever the
// program says; `left` names each the program still keeps (stored for the
// target, marked in a margin, kept by the driver).
inline std::string JudgeAllKilled(const std::vector<std::string>& left) {
  if (left.empty()) return {};
  std::string names;
  for (const std::string& b : left) names += (names.empty() ? "" : ", ") + b;
  return "Kill All Breakpoints left " + std::to_string(left.size()) + " breakpoint(s): " + names;
}

// The bytes a value typed into Modify Memory's entry names where the page
// shows bytes: each of its comma-separated numbers (in C's notation) one
// byte; none where one reads as no byte.
inline std::vector<uint8_t> TypedBytes(const std::string& typed) {
  std::vector<uint8_t> out;
  size_t at = 0;
  while (at <= typed.size()) {
    const size_t end = std::min(typed.find(',', at), typed.size());
    std::string word = typed.substr(at, end - at);
    word.erase(0, word.find_first_not_of(' '));
    word.erase(word.find_last_not_of(' ') + 1);
    char* stop = nullptr;
    const long value = word.empty() ? -1 : std::strtol(word.c_str(), &stop, 0);
    if (value < -128 || value > 255 || !stop || *stop) return {};
    out.push_back(uint8_t(value));
    at = end + 1;
  }
  return out;
}
// Modify Memory at the address typed (`at`, as typed), given `typed`: the
// target's bytes read back there (none: not read) are those typed.
inline std::string JudgeMemoryModified(const std::string& at, const std::string& typed,
                                       const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& readBack) {
  if (readBack == bytes) return {};
  std::string got;
  for (uint8_t b : readBack) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%s0x%02X", got.empty() ? "" : " ", unsigned(b));
    got += hex;
  }
  return "Modify Memory at '" + at + "' given '" + typed + "': the target reads back " +
         (readBack.empty() ? std::string("nothing") : got) + " there";
}

// A target chosen in the Build toolbar's box among `offered` (the box's
// rows as the user saw them): the project's current target is that one.
inline std::string JudgeTargetChosen(const std::vector<std::string>& offered, const std::string& chosen,
                                     const std::string& current) {
  if (std::find(offered.begin(), offered.end(), chosen) == offered.end() || current == chosen) return {};
  return "the target '" + chosen + "' chosen in the Build toolbar's box left '" + current +
         "' the project's current target";
}

// The headers a source names in its `#include "..."` lines (not those in
// angle brackets), as the walk reads it.
inline std::vector<std::string> IncludedHeaders(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line[hash] != '#') continue;
    const size_t word = line.find_first_not_of(" \t", hash + 1);
    if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
    const size_t open = line.find('"', word + 7), close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close != std::string::npos) out.push_back(line.substr(open + 1, close - open - 1));
  }
  return out;
}
// A header changed and saved after a build that ended without errors, then
// Build: the C files compiled again (the build page's "compiling <file>..."
// lines) are those whose sources include the header (`includes`: each C
// file with the headers it names, as the walk read them), and no other.
inline std::string JudgeHeaderBuilt(const std::string& header,
                                    const std::vector<std::pair<std::string, std::vector<std::string>>>& includes,
                                    const std::vector<std::string>& buildLines) {
  const auto name = [](std::string path) {
    path = path.substr(path.find_last_of("/\\") + 1);
    for (char& c : path) c = char(std::tolower(static_cast<unsigned char>(c)));
    return path;
  };
  std::vector<std::string> expected, compiled;
  for (const auto& [file, headers] : includes)
    for (const std::string& h : headers)
      if (name(h) == name(header)) {
        expected.push_back(name(file));
        break;
      }
  const std::string head = "compiling ", tail = "...";
  for (const std::string& line : buildLines)
    if (line.rfind(head, 0) == 0 && line.size() > head.size() + tail.size() &&
        line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
      compiled.push_back(name(line.substr(head.size(), line.size() - head.size() - tail.size())));
  std::sort(expected.begin(), expected.end());
  std::sort(compiled.begin(), compiled.end());
  if (compiled == expected) return {};
  const auto list = [](const std::vector<std::string>& files) {
    std::string out;
    for (const std::string& f : files) out += (out.empty() ? "'" : ", '") + f + "'";
    return out.empty() ? std::string("none") : out;
  };
  return "'" + header + "' changed and saved, Build compiled " + list(compiled) + " (the files that include it: " +
         list(expected) + ")";
}

// The editors a user sees: the file of each (sorted) and the file of the
// one in front.
struct WindowsSeen {
  std::vector<std::string> files;
  std::string front;
};
// What a workspace saved with `saved` can bring back: its files still on
// disk (a file gone since cannot come back), and the one in front when it is
// one of them (else none: nothing to judge).
inline WindowsSeen StillOnDisk(const WindowsSeen& saved) {
  WindowsSeen out;
  std::error_code ec;
  for (const std::string& f : saved.files)
    if (std::filesystem::exists(f, ec)) out.files.push_back(f);
  out.front = std::filesystem::exists(saved.front, ec) ? saved.front : std::string();
  return out;
}
// A workspace opened again: its editors are those it was saved with (`saved`, as the walk saw them when it gave the name; files gone
// since left out by the caller), the same file in front.
inline std::string JudgeWorkspaceOpened(const std::string& name, const WindowsSeen& saved, const WindowsSeen& now) {
  if (now.files == saved.files && now.front == saved.front) return {};
  const auto list = [](const std::vector<std::string>& files) {
    std::string out;
    for (const std::string& f : files) out += (out.empty() ? "'" : ", '") + f + "'";
    return out.empty() ? std::string("none") : out;
  };
  return "the workspace '" + name + "' saved with the editors " + list(saved.files) + " ('" + saved.front +
         "' in front) opened " + list(now.files) + " ('" + now.front + "' in front)";
}

// A word chosen from the editor's menu item "Add "<word>" to Watch
// Window...>#<n>": the word and the page (0 where the item is another).
inline int WatchItemAsked(const std::string& item, std::string* word) {
  const std::string head = "Add \"", tail = "\" to Watch Window...>#";
  const size_t end = item.rfind(tail);
  if (item.rfind(head, 0) != 0 || end == std::string::npos || end < head.size()) return 0;
  *word = item.substr(head.size(), end - head.size());
  const std::string page = item.substr(end + tail.size());
  return page == "1" ? 1 : page == "2" ? 2 : 0;
}

}  // namespace pm2::test
