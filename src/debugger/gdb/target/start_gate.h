// The gate every start of the GDB driver passes (a debug session from the
// window, from the command line or from a peer, a download, an erase)
// before it runs gdb or the emulator: the settings text read from the
// project's options file passes the settings form's checks, its machine
// is one of the emulator's own list, and a gdb or emulator other than the
// installation's own runs only when the user says Yes to it: asked before
// anything runs it, the emulator's list of machines included.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pm2::gdb {

struct TargetParams;

struct StartGate {
  // Where the settings text came from, as the refusal and the question
  // say it ("the Parameter field of ... in the project's options file").
  std::string where;
  // The project's folder: a program named by a relative path ("./gdbx")
  // is the folder's, whichever folder the IDE runs in.
  std::string folder;
  // The question before a program named by its path runs: true for Yes.
  std::function<bool(const std::string& question)> ask;
};

// True when the session may start with *params (parsed from `text`, the
// mode a download uses set): a program other than the installation's own
// is given with its full path then. False with *err saying which word of the text and why,
// before anything of the session ran.
bool PassStartGate(const std::string& text, const StartGate& gate, TargetParams* params, std::string* err);

// The question before `program` (its full path; the settings form's name
// of the field: "GDB program"; the installation's own program `own`) runs,
// named `named` by the project.
std::string RunProgramQuestion(const std::string& field, const std::string& own, const std::string& named,
                               const std::string& program, const std::string& where);

// The machines the emulator offers ("<emulator> -machine help"); empty when
// it could not be asked. It is asked in the root folder.
std::vector<std::string> EmulatorMachines(const std::string& emulator);

}  // namespace pm2::gdb
