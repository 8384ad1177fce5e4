/*
 * Finds a local process at the far end of a TCP connection, or one listening on a port, by joining
 * three /proc views. These are each process's open socket inodes from its fd links, the kernel's
 * IPv4 and IPv6 TCP tables, and each process's stat line. LocalServerOf takes a client's socket
 * inodes, finds its established rows and collects the inodes of the mirrored rows, whose local and
 * remote addresses are swapped. LocalListenerOf instead picks the listening rows by port. HolderOf
 * returns a process only when exactly one process holds those inodes, and records its start time
 * so that Held can tell a reused pid apart.
 */
#include "debugger/gdb/process/local_server.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pm2::gdb {

namespace {

// The socket inodes a process has open ("socket:[1234]").
std::set<unsigned long> SocketInodes(pid_t pid) {
  std::set<unsigned long> inodes;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(folder.c_str());
  if (!d) return inodes;
  while (dirent* e = readdir(d)) {
    // This skips "." and "..".
    if (e->d_name[0] == '.') continue;
    char target[64] = {};
    const ssize_t n = readlink((folder + "/" + e->d_name).c_str(), target, sizeof target - 1);
    unsigned long inode = 0;
    // Links to files or pipes fail the sscanf and are skipped.
    if (n > 0 && std::sscanf(target, "socket:[%lu]", &inode) == 1) inodes.insert(inode);
  }
  closedir(d);
  return inodes;
}

struct TcpLine {
  // Each address is in hex with its hex port after the colon.
  std::string local, remote;  // "0100007F:0D05" as the kernel writes them
  unsigned state = 0;
  unsigned long inode = 0;
};

std::vector<TcpLine> TcpTable() {
  std::vector<TcpLine> lines;
  for (const char* file : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);  // the heading
    while (std::getline(in, text)) {
      std::istringstream words(text);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
      TcpLine l;
      // The inode is the tenth column. A line that does not parse is skipped, and a file that
      // cannot be opened adds nothing.
      if (!(words >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> l.inode))
        continue;
      l.local = local;
      l.remote = remote;
      // The state column is hex: "01" is established and "0A" is listening.
      l.state = unsigned(std::strtoul(state.c_str(), nullptr, 16));
      lines.push_back(l);
    }
  }
  return lines;
}

constexpr unsigned kEstablished = 1, kListening = 0x0A;

// The one process among all that holds one of `inodes`; pid -1 when none
// or several do.
LocalProcess HolderOf(const std::set<unsigned long>& inodes, pid_t except) {
  LocalProcess found;
  if (inodes.empty()) return found;
  DIR* d = opendir("/proc");
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    // Entries that are not numbers, such as "self", give 0 from atoi and are skipped.
    const pid_t pid = pid_t(std::atoi(e->d_name));
    if (pid <= 0 || pid == except) continue;
    for (unsigned long inode : SocketInodes(pid)) {
      if (!inodes.count(inode)) continue;
      // One process holding several of the inodes is still a single holder.
      if (found.pid > 0 && found.pid != pid) {
        // Two programs hold them: which one answers gdb is not known.
        closedir(d);
        return LocalProcess{};
      }
      found.pid = pid;
    }
  }
  closedir(d);
  char state = 0;
  // A holder that has since died or become a zombie gives no process.
  if (found.pid > 0 && !ReadProcessStat(found.pid, &state, &found.started, &found.name)) return LocalProcess{};
  return found;
}

}  // namespace

bool ReadProcessStat(pid_t pid, char* state, unsigned long long* started, std::string* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // rfind is used because the command name may itself contain ')' or spaces.
  const std::size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 2 >= line.size()) return false;
  if (name) *name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  // The state is the first field after ") ".
  rest >> *state;
  // The start time is field 22; the state is field 3.
  for (int i = 4; i < 22 && rest >> field; ++i) {
  }
  // A zombie ('Z') or dead ('X') process counts as a failed read.
  return bool(rest >> *started) && *state != 'Z' && *state != 'X';
}

bool LocalProcess::Held() const {
  if (pid <= 0) return false;
  char state = 0;
  unsigned long long now = 0;
  // A different start time means the pid now belongs to another process.
  if (!ReadProcessStat(pid, &state, &now) || now != started) return false;
  // 'T' is stopped by a signal, and 't' is stopped under tracing.
  return state == 'T' || state == 't';
}

LocalProcess LocalServerOf(pid_t client) {
  LocalProcess found;
  const std::set<unsigned long> mine = SocketInodes(client);
  if (mine.empty()) return found;
  const std::vector<TcpLine> table = TcpTable();
  // The far ends of the client's established connections.
  std::set<unsigned long> far;
  for (const TcpLine& l : table) {
    // For example, the client's row has local 0100007F:A000 and remote 0100007F:0D05. The server's
    // row is its mirror, with local 0100007F:0D05 and remote 0100007F:A000. Only connections that
    // stay on this host have such a mirrored row.
    if (l.state != kEstablished || !mine.count(l.inode)) continue;
    for (const TcpLine& other : table)
      if (other.state == kEstablished && other.local == l.remote && other.remote == l.local && other.inode != 0)
        far.insert(other.inode);
  }
  return HolderOf(far, client);
}

LocalProcess LocalListenerOf(int port) {
  char suffix[8];
  // Port 3333 gives ":0D05", four uppercase hex digits as the kernel writes them.
  std::snprintf(suffix, sizeof suffix, ":%04X", port);
  std::set<unsigned long> listening;
  // Only the last five characters are compared, so a listener on any local address, IPv4 or IPv6,
  // matches.
  for (const TcpLine& l : TcpTable())
    if (l.state == kListening && l.local.size() > 5 && l.local.compare(l.local.size() - 5, 5, suffix) == 0)
      listening.insert(l.inode);
  // -1 leaves no process out.
  return HolderOf(listening, -1);
}

}  // namespace pm2::gdb
