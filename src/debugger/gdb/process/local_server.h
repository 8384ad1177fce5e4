// The program at the other end of gdb's connection to its server, when it
// runs on this machine under the same user (an OpenOCD-like server, an
// emulator the user started): a server the user holds (Ctrl+Z in its
// terminal, SIGSTOP) answers nothing, and gdb waits for it on every
// question that touches the target. Knowing the server's process lets the
// driver see that at once, as it sees its own emulator held.
#pragma once

#include <sys/types.h>

#include <string>

namespace pm2::gdb {

struct LocalProcess {
  pid_t pid = -1;                 // -1: none found
  unsigned long long started = 0;  // its start time (a number reused later is another process)
  std::string name;               // its command name ("openocd")
  // Stopped by a signal now; false once it has ended.
  bool Held() const;
};

// The process holding the far end of `client`'s TCP connection (IPv4 or
// IPv6) to a peer on this machine; pid -1 when there is none or it cannot
// be seen (another user's, not a TCP connection, several connections
// that disagree).
LocalProcess LocalServerOf(pid_t client);

// The process listening on TCP `port` of this machine's loopback or any
// address (IPv4 or IPv6); pid -1 when none can be seen.
LocalProcess LocalListenerOf(int port);

// The state letter and the start time of a process from its stat line;
// false when it has ended (or the line cannot be read).
bool ReadProcessStat(pid_t pid, char* state, unsigned long long* started, std::string* name = nullptr);

}  // namespace pm2::gdb
