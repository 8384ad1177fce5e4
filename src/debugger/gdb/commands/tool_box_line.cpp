/*
 * Turns a line of the tool box's own language into a ToolBoxLine, matching its opening words in
 * any case. A DEFINE BUTTON line yields its quoted label and command, and a KILL BUTTON line
 * yields a button number, or -1 for "*". A button not defined by a typed line is checked first: it
 * is refused if its label is a built-in one, or if TranslateCommand refuses its command as a
 * file's line.
 */
#include "debugger/gdb/commands/tool_box_line.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "debugger/driver_shared/tool_box_labels.h"

namespace pm2::gdb {

namespace {

bool BoxWordAt(const std::string& line, const char* word) {
  return strncasecmp(line.c_str(), word, std::strlen(word)) == 0;
}

ToolBoxLine RefusedBoxLine(std::string words, bool kept) {
  ToolBoxLine t;
  t.kind = ToolBoxLine::Kind::Refused;
  t.refusal = std::move(words);
  t.kept = kept;
  return t;
}

ToolBoxLine ReadDefineButton(const std::string& line, CommandOrigin origin) {
  std::vector<std::string> quoted;
  std::string cur;
  bool in = false;
  // Starts after "DEFINE BUTTON", which is 13 characters long. A backslash takes the next
  // character as it is, and text outside quotes is skipped, so the comma between the two texts is
  // never checked. For example, DEFINE BUTTON "Go", "G" yields {"Go", "G"}.
  for (std::size_t i = 13; i < line.size(); ++i) {
    const char c = line[i];
    if (in && c == '\\' && i + 1 < line.size()) {
      cur += line[++i];
    } else if (c == '"') {
      if (in) quoted.push_back(cur);
      cur.clear();
      in = !in;
    } else if (in) {
      cur += c;
    }
  }
  if (quoted.size() != 2 || quoted[0].empty()) return RefusedBoxLine("DEFINE BUTTON \"label\", \"command\"", false);
  // A file's button labelled as the box's own would pass for it, and a
  // click would run the file's command where the user meant to refresh.
  if (origin != CommandOrigin::Typed && IsBuiltInButtonLabel(quoted[0]))
    return RefusedBoxLine("DEFINE BUTTON \"" + quoted[0] +
                       "\": a button defined by a file may not take the name of the tool box's own button",
                   true);
  if (origin != CommandOrigin::Typed) {
    // The command is only checked here; it is stored untranslated, as the button runs it as typed.
    const CommandTranslation t = TranslateCommand(quoted[1], CommandOrigin::File);
    if (t.action == CommandAction::Refuse) return RefusedBoxLine("DEFINE BUTTON \"" + quoted[0] + "\": " + t.error, true);
  }
  ToolBoxLine t;
  t.kind = ToolBoxLine::Kind::Define;
  t.label = quoted[0];
  t.command = quoted[1];
  return t;
}

}  // namespace

bool IsToolBoxLine(const std::string& line) { return BoxWordAt(line, "DEFINE BUTTON") || BoxWordAt(line, "KILL BUTTON"); }

ToolBoxLine ReadToolBoxLine(const std::string& line, CommandOrigin origin) {
  if (BoxWordAt(line, "DEFINE BUTTON")) return ReadDefineButton(line, origin);
  ToolBoxLine t;
  if (!BoxWordAt(line, "KILL BUTTON")) return t;
  // 11 is the length of "KILL BUTTON". atoi gives 0 when no number follows.
  std::string arg = line.substr(11);
  arg.erase(0, arg.find_first_not_of(' '));
  t.kind = ToolBoxLine::Kind::Kill;
  t.number = arg.compare(0, 1, "*") == 0 ? intptr_t(-1) : intptr_t(std::atoi(arg.c_str()));
  return t;
}

}  // namespace pm2::gdb
