// The files a build step must write when its tool ends well, by tool code.
//
// A tool that ends without an error has written what its line named: the
// translators their object (unless told to write assembler source
// instead), the linkers and librarians their output, the hex converters
// their hex file. One that did not (an argument lost, an output sent
// elsewhere) leaves the previous build's file at the name, which the next
// step or the user would take for this build's (fresh_outputs.h). Steps
// whose outputs the IDE does not name (a custom translator, the user's
// programs, the object converter of banked 51 targets) expect nothing. The
// C++ translator of the 166 family writes a C file beside its source.
#pragma once

#include <string>
#include <vector>

namespace pm2 {

struct ToolRunRequest;

// The stored names (without quotes) the request's tool must write.
std::vector<std::string> StepOutputs(const ToolRunRequest& request);

}  // namespace pm2
