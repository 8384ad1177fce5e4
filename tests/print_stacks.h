// The stacks of every thread of this process, printed by gdb attached to
// it (on standard output): what a watch that found a hang leaves behind
// before it ends the process.
#pragma once

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

namespace pm2::test::case_watch {

inline void PrintStacks() {
  const std::string pid = std::to_string(getpid());
  // A child may look into its parent only when the parent says so.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  const char* argv[] = {"gdb", "-p", pid.c_str(), "-batch", "-nx", "-ex", "thread apply all bt 40", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  pid_t child = 0;
  if (posix_spawnp(&child, "gdb", &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
  } else {
    std::fprintf(stderr, "(gdb is not installed: no stacks)\n");
  }
  posix_spawn_file_actions_destroy(&actions);
}


}  // namespace pm2::test::case_watch
