// The tool box's lines of the driver's own: DEFINE BUTTON "label",
// "command" and KILL BUTTON n (* for all), read into what they ask of the
// IDE's tool box (services 32 and 33), which only the window's thread may
// touch. A button's command runs as typed when the button is pressed: one
// defined by a file's line or a client is held to a file's rule
// (file_commands.h), as the user did not write it, and may not take a
// built-in button's label.
#pragma once

#include <cstdint>
#include <string>

#include "debugger/gdb/commands/command_language.h"

namespace pm2::gdb {

struct ToolBoxLine {
  enum class Kind { None, Define, Kill, Refused } kind = Kind::None;
  std::string label, command;  // Define
  intptr_t number = 0;         // Kill: the button's number, -1 all
  std::string refusal;         // Refused: the words the command page shows
  bool kept = false;           // Refused: the words are kept for DbgControl 7
};

// Whether `line` starts as one of them (any case).
bool IsToolBoxLine(const std::string& line);
// What `line` asks; Kind::None when it is no tool-box line.
ToolBoxLine ReadToolBoxLine(const std::string& line, CommandOrigin origin);

}  // namespace pm2::gdb
