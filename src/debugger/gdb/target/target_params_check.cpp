/*
 * Checks the values of the GDB driver's settings words before they reach gdb, the emulator or a
 * gdb command. RemoteFault, MachineFault, ProgramFault, UartFault and TimeoutFault each test one
 * value, built from the character predicates and SplitRemote. CheckTargetParams walks the text
 * word by word, sends the value after each known word to its check through kValueWords, and stops
 * at the first refusal. LoopbackPort reuses SplitRemote to find a local server's port, and
 * MachineNames reuses MachineFault to pick names out of the emulator's help listing.
 */
#include "debugger/gdb/target/target_params_check.h"

#include "debugger/gdb/process/stub_socket.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace pm2::gdb {

namespace {

// True for an empty text, so each caller rules out emptiness itself before relying on it.
bool AllOf(const std::string& text, bool (*take)(char)) {
  for (char c : text)
    if (!take(c)) return false;
  return true;
}
bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool V6Char(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }

// What gdb would make of a target that is no host and port.
std::string TargetHint(const std::string& value) {
  if (!value.empty() && value[0] == '|') return " ('|' has gdb run the rest as a program of this machine)";
  struct stat st {};
  // Only an absolute path is looked up on disk. Any other text with a '/' gets the device-or-file
  // hint below.
  if (!value.empty() && value[0] == '/' && ::stat(value.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
    return " (a socket of this machine: gdb would write its packets into whatever listens there)";
  if (value.find('/') != std::string::npos) return " (gdb would open it as a device or a file)";
  return "";
}

using Check = std::string (*)(const std::string&);
struct ValueWord {
  const char* word;
  Check check;
};
// The words of the settings text whose value reaches gdb, the emulator
// or a gdb command ("-sim" takes none).
const ValueWord kValueWords[] = {
    {"-remote", RemoteFault}, {"-gdb", ProgramFault},  {"-qemu", ProgramFault},
    {"-machine", MachineFault}, {"-uart", UartFault}, {"-timeout", TimeoutFault},
};

}  // namespace

std::string RemoteFault(const std::string& value) {
  // A path is no server: gdb would open a device or a file, or connect to
  // whatever listens on a socket of the user's (an X server's) and write
  // its packets there. Only an emulator's stub socket as the driver makes
  // them (a private folder of its own kind) is one.
  if (IsStubSocketPath(value)) return "";
  const std::string refused = "not a host and a port from 1 to 65535" + TargetHint(value);
  std::string host, port;
  if (!SplitRemote(value, &host, &port) || host.empty()) return refused;
  // The length cap keeps atoi away from long digit runs. "0" and "65536" are refused, and "3333"
  // passes.
  if (port.empty() || port.size() > 5 || !AllOf(port, Digit) || std::atoi(port.c_str()) < 1 ||
      std::atoi(port.c_str()) > 65535)
    return refused;
  // "[::1]" passes as v6. A bare "::1:3333" splits into host "::1", whose ':' fails NameChar
  // below, so it is refused.
  const bool v6 = host.size() > 2 && host.front() == '[' && host.back() == ']' &&
                  AllOf(host.substr(1, host.size() - 2), V6Char);
  // A leading '-' would read as an option on the program's command line.
  if (!v6 && (host[0] == '-' || !AllOf(host, NameChar))) return refused;
  return "";
}

bool SplitRemote(const std::string& value, std::string* host, std::string* port) {
  std::string rest = value;
  for (const char* prefix : {"tcp:", "tcp4:", "tcp6:"})
    if (rest.rfind(prefix, 0) == 0) {
      rest.erase(0, std::strlen(prefix));
      break;
    }
  // The last ':' is used so that "[::1]:3333" splits into "[::1]" and "3333".
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return false;
  *host = rest.substr(0, colon);
  *port = rest.substr(colon + 1);
  return true;
}

int LoopbackPort(const std::string& remote) {
  std::string host, port;
  if (!SplitRemote(remote, &host, &port)) return 0;
  const bool loopback = host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]" || host == "::1";
  // The port is not checked here: "localhost:abc" gives atoi's 0, the same answer as a host that
  // is not loopback.
  return loopback ? std::atoi(port.c_str()) : 0;
}

std::string MachineFault(const std::string& value) {
  if (!value.empty() && value[0] != '-' && AllOf(value, NameChar)) return "";
  return "not a machine's name: a name holds only letters, digits, '.', '-' and '_'" +
         std::string(value.find_first_of(",=") != std::string::npos
                         ? " (after ',' the emulator would take options of the machine, such as a file it writes)"
                         : "");
}

std::string ProgramFault(const std::string& value) {
  if (value.empty()) return "no program";
  if (value[0] == '-') return "an option, not a program";
  for (char c : value)
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c)))
      return "not one word";
  return "";
}

bool NamedByPath(const std::string& program) { return program.find('/') != std::string::npos; }

std::string UartFault(const std::string& value) {
  if (value == "none") return "";
  char* end = nullptr;
  // Base 0 takes "0x" as hex, a leading 0 as octal and anything else as decimal. "0x100000000"
  // parses but exceeds the cap and is refused.
  const unsigned long long base = value.empty() ? 0 : std::strtoull(value.c_str(), &end, 0);
  if (value.empty() || value[0] == '-' || value[0] == '+' || !end || *end != '\0' || base > 0xFFFFFFFFull)
    return "neither an address nor 'none'";
  return "";
}

std::string TimeoutFault(const std::string& value) {
  // "007" passes as 7 seconds. "0" and "601" are refused.
  if (value.empty() || value.size() > 3 || !AllOf(value, Digit) || std::atoi(value.c_str()) < 1 ||
      std::atoi(value.c_str()) > 600)
    return "not a number of seconds from 1 to 600";
  return "";
}

ParamsFault CheckTargetParams(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  // A value is taken off the stream with its word, so a value spelled like a word is checked only
  // as a value. For example, "-remote -gdb" sends "-gdb" to RemoteFault.
  while (in >> word)
    for (const ValueWord& w : kValueWords) {
      if (word != w.word) continue;
      std::string value;
      if (!(in >> value)) return {word, "", "has no value"};
      const std::string why = w.check(value);
      if (!why.empty()) return {word, value, why};
    }
  return {};
}

std::vector<std::string> MachineNames(const std::string& helpOutput) {
  std::vector<std::string> names;
  std::istringstream in(helpOutput);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    // The heading ("Supported machines are:") ends with a colon.
    if (!(words >> name) || line.back() == ':' || MachineFault(name) != "") continue;
    names.push_back(name);
  }
  return names;
}

}  // namespace pm2::gdb
