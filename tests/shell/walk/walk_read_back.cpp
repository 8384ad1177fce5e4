// The walk's read-back of a project: the texts a save wrote (in two files),
// read with the project reader as the program reads a project with none
// open, and written again. It runs beside the walk for the walk's whole
// length, in a process of its own, so it shares no lock and no record with
// the walk, and ends with the walk that started it. Each line on its input
// names a project and its two text files, tab-separated; each answer is
// "<status> <length>\n" and that many bytes: why the texts differ, or
// nothing (status 0), or why they could not be read (status 2).
//
//   shell_walk_read_back <walk's pid>   (then: <project path>\t<project text file>\t<options text file>\n ...)
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "project/files/project_file.h"
#include "project/files/stored_texts.h"
#include "project/model/project_records.h"
#include "project/text/pool.h"
#include "walk_texts.h"

namespace {

// A pool the program never uses: the records read back stay apart from
// anything the reader takes defaults from.
constexpr int kReadBackPool = 12;

std::string ReadAll(const char* path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = bool(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ReadBackFault(const std::string& path, const std::string& text, const std::string& options) {
  pm2::ProjectFileIo io;
  io.pool = kReadBackPool;
  const std::string_view optionsView(options);
  const int rc = pm2::ReadProjectText(io, path, text, &optionsView);
  if (rc != pm2::kProjectFileOk || !io.project)
    return "the project as written does not read back (" + std::to_string(rc) + "): " + io.message;
  const std::string again = pm2::BuildProjectFileText(*io.project);
  const std::string againOptions = pm2::BuildOptionsFileText(*io.project);
  if (again != text) return "the project file reads back different, " + pm2::test::FirstDifference(text, again);
  if (againOptions != options)
    return "the options file reads back different, " + pm2::test::FirstDifference(options, againOptions);
  return {};
}

void Answer(int status, const std::string& text) {
  std::printf("%d %zu\n", status, text.size());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <walk's pid>\n", argv[0]);
    return 2;
  }
  // Ends with the walk, even when the walk is killed or ends itself at a
  // hang: nothing of the test may hold the runner's output after it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != std::atoi(argv[1])) return 3;
  std::string request;
  while (std::getline(std::cin, request)) {
    const size_t first = request.find('\t'), second = request.find('\t', first + 1);
    if (first == std::string::npos || second == std::string::npos) {
      Answer(2, "a request without its three names: " + request);
      continue;
    }
    const std::string textFile = request.substr(first + 1, second - first - 1), optionsFile = request.substr(second + 1);
    bool textOk = false, optionsOk = false;
    const std::string text = ReadAll(textFile.c_str(), &textOk), options = ReadAll(optionsFile.c_str(), &optionsOk);
    if (!textOk || !optionsOk) {
      Answer(2, "cannot read '" + textFile + "' or '" + optionsFile + "'");
      continue;
    }
    Answer(0, ReadBackFault(request.substr(0, first), text, options));
    // Each read starts from an empty pool, as a process started afresh.
    pm2::PoolFree(kReadBackPool);
  }
  return 0;
}
