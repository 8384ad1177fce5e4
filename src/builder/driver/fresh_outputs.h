// The outputs a build ran its tools to write, checked at the build's end.
//
// A tool that ended well without writing the output it was named (an
// argument lost on its command line sent the object elsewhere) leaves the
// previous build's file in its place; the link would take that file and
// the build report success for a program other than the one asked for. So
// the file at an output's name is looked at as its tool starts, and at
// the build's end it must be there and another or changed since: its
// change time, which no tool can set back, or its inode differ. (No clock
// is compared: a file system's own time stamps may be coarser than any
// clock, and the build's folders are watched, so none is stamped.)
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pm2 {

class FreshOutputs {
 public:
  // Forgets what was noted: a build starts.
  void Start() { expected_.clear(); }
  // A tool is about to be run to write the output: its stored path and
  // this machine's file. An output noted before keeps its first look.
  void Expect(const std::string& stored, const std::string& local);
  // The outputs noted (stored paths, in order) that are missing or the
  // very files their tools found. localNow gives the file a stored name
  // stands for at the end: a tool of the 51 family names its object in
  // upper case, so a name may stand for another file than at the start.
  std::vector<std::string> Stale(const std::function<std::string(const std::string&)>& localNow) const;

 private:
  struct Output {
    std::string stored, local;
    bool existed = false;
    ino_t inode = 0;
    timespec changed{};
  };
  std::vector<Output> expected_;
};

}  // namespace pm2
