// The outputs a build ran its tools to write, checked at the build's end.
//
// A tool that ended well without writing the output it was named (an
// argument lost on its command line sent the object elsewhere) leaves the
// previous build's file in its place; the link would take that file and
// the build report success for a program other than the one asked for. A
// build therefore notes the start time as the output folder's file system
// stamps it, and at its end every output it ran a tool for must be there
// and no older than that.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace pm2 {

class FreshOutputs {
 public:
  // Forgets what was noted and takes the start: the time the file system
  // stamps now on `folder` (a folder of the build's own, whose times it
  // may set), or, when that cannot be had, the clock's whole even second
  // (the coarsest file times a file system keeps).
  void Start(const std::string& folder);
  // A tool is run to write the output (stored path).
  void Expect(const std::string& stored);
  // The outputs noted (stored paths, each once, in order) that are missing
  // or older than the start; `local` maps one to this machine's file.
  std::vector<std::string> Stale(const std::function<std::string(const std::string&)>& local) const;

 private:
  timespec start_{};
  std::vector<std::string> expected_;
};

}  // namespace pm2
