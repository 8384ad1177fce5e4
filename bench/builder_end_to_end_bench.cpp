// A build as the user times it: the program started, the project opened,
// checked and built, the program ended (`pelmora2 -b`), against `ninja` and
// `make` running the very same compiler, assembler, linker and hex command
// lines with the same number of jobs, in one run, ratios printed.
//
// The project is the example (startup code, three sources, linker script)
// with 200 or 2,000 generated C files that share headers, laid out as users
// lay out theirs: the sources in ten subfolders of src/, the headers in
// three include folders named by the target's options, the objects in Obj/.
// The command
// lines for ninja and make are taken from one build of the program through
// wrappers that note every tool run; they get "-MMD" so that they, too,
// know the headers.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/test_leftovers.h"
#include "builder/driver/translation_pool.h"
#include "ipc/event_catalog.h"
#include "ipc/event_factory.h"
#include "ipc/ipc_transport.h"
#include "platform/ipc_namespace.h"
#include "platform/ipc_objects.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kHeaders = 40;
constexpr int kHeadersPerFile = 6;
const int kSizes[] = {200, 2000};
const char* const kIncludeFolders[] = {"inc/", "inc/dev/", "inc/drv/"};

std::string InstallRoot() { return PM2_BENCH_INSTALL_ROOT "/"; }
std::string Example() { return PM2_BENCH_SOURCE_ROOT "/examples/blinky/"; }

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string Name(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "f%04d", i);
  return buf;
}

void SetOld(const std::string& folder) {
  const auto past = fs::file_time_type::clock::now() - std::chrono::seconds(60);
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) fs::last_write_time(e.path(), past);
}

double Seconds(const std::string& cmd, int* status = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  const int s = std::system(cmd.c_str());
  if (status) *status = s;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One generated project and the ninja and make files of its command lines.
class Project {
 public:
  explicit Project(int files) : files_(files) {
    char pattern[] = "/tmp/pm2e2e_XXXXXX";
    folder_ = std::string(::mkdtemp(pattern)) + "/";
    for (const char* f : {"Startup.s", "Blinky.c", "LED.c", "LED.h", "Timer.c", "Timer.h", "LPC2138.h", "LPC2138.ld"})
      fs::copy_file(Example() + f, folder_ + f);
    for (const char* sub : kIncludeFolders) fs::create_directories(folder_ + sub);
    std::ofstream(folder_ + kIncludeFolders[2] + "common.h")
        << "#ifndef COMMON_H\n#define COMMON_H\n#define WORD(x) ((x) * 2)\n#endif\n";
    for (int h = 0; h < kHeaders; ++h)
      std::ofstream(HeaderPath(h)) << "#ifndef H" << h << "\n#define H" << h << "\n#include \"common.h\"\nextern int v" << h
                                   << ";\n#endif\n";
    std::string lines;
    for (int i = 0; i < files; ++i) {
      const std::string sub = SourceFolder(i);
      fs::create_directories(folder_ + sub);
      std::ofstream f(folder_ + sub + Name(i) + ".c");
      for (int k = 0; k < kHeadersPerFile; ++k) f << "#include \"h" << (i * 7 + k * 5) % kHeaders << ".h\"\n";
      f << "int " << Name(i) << "(int a) { return WORD(a) + " << i << "; }\n";
      lines += "File 2,1,<./" + sub + Name(i) + ".c><" + Name(i) + ".c> 0x0 \r\n";
    }
    // The example's project file with the generated files after its own,
    // and the include folders in the target's C options.
    std::string text = ReadAll(Example() + "Blinky.pm2");
    const std::string last = "File 2,1,<./Timer.c><Timer.c> 0x0 \r\n";
    const size_t at = text.find(last);
    if (at != std::string::npos) text.insert(at + last.size(), lines);
    const std::string noIncludes = " ACINCD ()";
    const size_t inc = text.find(noIncludes);
    std::string includes;
    for (const char* sub : kIncludeFolders) includes += std::string(includes.empty() ? "" : ";") + "./" + sub;
    if (inc != std::string::npos) text.replace(inc, noIncludes.size(), " ACINCD (" + includes + ")");
    std::ofstream(folder_ + "Blinky.pm2", std::ios::binary) << text;
    fs::copy_file(Example() + "Blinky.Opt", folder_ + "Blinky.Opt");
    SetOld(folder_);
    ok_ = text.find(lines) != std::string::npos && inc != std::string::npos && NoteCommandLines();
  }
  ~Project() {
    if (ok_ && !std::getenv("PM2_BENCH_KEEP")) fs::remove_all(folder_);
  }
  bool Ok() const { return ok_; }
  // Header h lies in one of the include folders; source i in one of ten
  // subfolders of src/.
  std::string HeaderPath(int h) const { return folder_ + kIncludeFolders[h % 2] + "h" + std::to_string(h) + ".h"; }
  static std::string SourceFolder(int i) { return "src/mod" + std::to_string(i % 10) + "/"; }
  const std::string& Folder() const { return folder_; }
  int Files() const { return files_; }

  std::string Pm2(const char* option) const {
    return InstallRoot() + "PM2/pelmora2 " + option + " " + folder_ + "Blinky.pm2 >/dev/null 2>&1";
  }
  // Every output and every tool's own records gone: the next build is a full one.
  void Clean() const {
    fs::remove_all(folder_ + "Obj");
    for (const char* f : {"Blinky_LPC2138.dep", ".ninja_log", ".ninja_deps"}) fs::remove(folder_ + f);
  }
  void TouchHeader() const { fs::last_write_time(HeaderPath(3), fs::file_time_type::clock::now()); }

 private:
  // Builds once through wrappers of the tools that note each run (its
  // folder, program and arguments) and keep its command file, then writes
  // build.ninja and Makefile from the notes.
  bool NoteCommandLines() {
    const std::string root = folder_ + "root/";
    fs::copy(InstallRoot(), root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::string bin = root + "GNU/Arm-Tools/Bin/";
    const std::string log = folder_ + "tools.log";
    for (const auto& e : fs::directory_iterator(bin)) {
      const std::string real = fs::canonical(e.path()).string();
      fs::remove(e.path());
      std::ofstream w(e.path());
      w << "#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in @*) cp \"${a#@}\" \"${a#@}.keep\";; esac; done\n"
        << "echo \"" << real << " $*\" >> " << log << "\nexec " << real << " \"$@\"\n";
      w.close();
      fs::permissions(e.path(), fs::perms::owner_all);
    }
    const std::string cmd = root + "PM2/pelmora2 -r " + folder_ + "Blinky.pm2 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "the build through the wrappers failed: %s\n", cmd.c_str());
      return false;
    }
    fs::remove_all(root);
    std::ifstream in(log);
    std::string line;
    std::ofstream ninja(folder_ + "build.ninja");
    std::ofstream make(folder_ + "Makefile");
    ninja << "rule run\n  command = $cmd\n  depfile = $out.d\n  deps = gcc\n"
          << "rule plain\n  command = $cmd\n";
    make << "all: Obj/Blinky.hex\n\n";
    std::string objects;
    int compiles = 0;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string program, word, rsp;
      words >> program;
      std::vector<std::string> args;
      while (words >> word) {
        if (word[0] == '@') {
          rsp = word.substr(1);
          word += ".keep";
        }
        args.push_back(word);
      }
      std::string command = program;
      for (const std::string& a : args) command += " " + a;
      const std::string ext = fs::path(rsp).extension().string();
      std::string out, in;
      if (ext == ".__i" || ext == "._ia") {
        // The command file names the object after "-o"; its last word is the source.
        std::istringstream text(ReadAll(rsp + ".keep"));
        std::string previous;
        while (text >> word) {
          if (previous == "-o") out = word;
          previous = in = word;
        }
        objects += " " + out;
        ++compiles;
        const bool c = ext == ".__i";
        ninja << "build " << out << ": " << (c ? "run " : "plain ") << in << "\n  cmd = " << command
              << (c ? " -MMD -MF " + out + ".d" : "") << "\n";
        make << out << ": " << in << "\n\t@" << command << (c ? " -MMD -MF " + out + ".d" : "") << "\n\n";
      } else if (ext == ".lnp") {
        ninja << "build Obj/Blinky.elf: plain" << objects << " | " << rsp << ".keep\n  cmd = " << command << "\n";
        make << "Obj/Blinky.elf:" << objects << "\n\t@" << command << "\n\n";
      } else if (line.find("objcopy") != std::string::npos) {
        ninja << "build Obj/Blinky.hex: plain Obj/Blinky.elf\n  cmd = " << command << "\n";
        make << "Obj/Blinky.hex: Obj/Blinky.elf\n\t@" << command << "\n\n";
      }
    }
    make << "-include $(wildcard Obj/*.o.d)\n";
    // The kept command files must outlive a clean of the object folder.
    fs::create_directories(folder_ + "keep");
    for (const auto& e : fs::directory_iterator(folder_ + "Obj"))
      if (e.path().extension() == ".keep") fs::copy_file(e.path(), folder_ + "keep/" + e.path().filename().string());
    if (compiles != files_ + 4) std::fprintf(stderr, "%d translations noted in %s\n", compiles, log.c_str());
    return compiles == files_ + 4;
  }

 public:
  // The cleaned object folder gets the kept command files back.
  void CleanKeepingCommandFiles() const {
    Clean();
    fs::create_directories(folder_ + "Obj");
    for (const auto& e : fs::directory_iterator(folder_ + "keep"))
      fs::copy_file(e.path(), folder_ + "Obj/" + e.path().filename().string());
  }

 private:
  int files_;
  std::string folder_;
  bool ok_ = false;
};

enum class Tool { kPelmora2, kNinja, kMake };
enum class Case { kFull, kNoOp, kHeader };
const char* const kCaseNames[] = {"full build", "no-op", "one header touched"};

std::map<std::pair<int, int>, double> g_times[3];  // [tool][(files, case)] seconds

Project& ProjectOf(int files) {
  static std::map<int, std::unique_ptr<Project>> projects;
  auto& p = projects[files];
  if (!p) p = std::make_unique<Project>(files);
  return *p;
}

// The generated project of `files` sources, or nothing (the benchmark
// skipped) when a tool is missing or the command lines could not be taken.
Project* ReadyProject(benchmark::State& state, int files) {
  if (std::system("arm-none-eabi-gcc --version >/dev/null 2>&1") != 0 ||
      std::system("ninja --version >/dev/null 2>&1") != 0 || std::system("make --version >/dev/null 2>&1") != 0) {
    state.SkipWithError("arm-none-eabi-gcc, ninja or make is not installed");
    return nullptr;
  }
  Project& p = ProjectOf(files);
  if (!p.Ok()) {
    state.SkipWithError("the command lines could not be taken from a build");
    return nullptr;
  }
  return &p;
}

std::string CommandOf(const Project& p, Tool tool) {
  const std::string j = std::to_string(pm2::TranslationWorkerCount());
  switch (tool) {
    case Tool::kPelmora2: return p.Pm2("-b");
    case Tool::kNinja: return "ninja -j" + j + " -C " + p.Folder() + " >/dev/null";
    case Tool::kMake: return "make -s -j" + j + " -C " + p.Folder() + " >/dev/null";
  }
  return std::string();
}

void BM_EndToEnd(benchmark::State& state) {
  const int files = int(state.range(0));
  const Tool tool = Tool(state.range(1));
  const Case which = Case(state.range(2));
  Project* ready = ReadyProject(state, files);
  if (!ready) return;
  Project& p = *ready;
  const int jobs = pm2::TranslationWorkerCount();
  const std::string cmd = CommandOf(p, tool);
  // Each tool starts from a full build of its own: no records of another.
  p.CleanKeepingCommandFiles();
  if (which != Case::kFull && std::system(cmd.c_str()) != 0) state.SkipWithError("the first build failed");
  std::vector<double> runs;
  for (auto _ : state) {
    if (which == Case::kFull) p.CleanKeepingCommandFiles();
    if (which == Case::kHeader) p.TouchHeader();
    int status = 0;
    const double t = Seconds(cmd, &status);
    if (status != 0) state.SkipWithError("the build failed");
    state.SetIterationTime(t);
    runs.push_back(t);
  }
  std::sort(runs.begin(), runs.end());
  if (!runs.empty()) g_times[int(tool)][{files, int(which)}] = runs[runs.size() / 2];
  state.counters["jobs"] = jobs;
}

void Args(benchmark::internal::Benchmark* b) {
  for (int files : kSizes)
    for (int c : {int(Case::kFull), int(Case::kNoOp), int(Case::kHeader)})
      for (int tool = 0; tool < 3; ++tool) b->Args({files, tool, c});
}
BENCHMARK(BM_EndToEnd)->Apply(Args)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A no-op takes some 20 ms, so a change of load between the blocks above
// weighs on its ratio: here pelmora2 and ninja check the same up-to-date
// project in turns, run by run, and each is reported as its median.
std::map<int, std::pair<double, double>> g_noOpInTurns;  // files -> (pelmora2, ninja) seconds

void BM_NoOpInTurns(benchmark::State& state) {
  const int files = int(state.range(0));
  Project* ready = ReadyProject(state, files);
  if (!ready) return;
  const std::string mine = CommandOf(*ready, Tool::kPelmora2);
  const std::string ninja = CommandOf(*ready, Tool::kNinja);
  ready->CleanKeepingCommandFiles();
  // Both build once, then each checks once so both know every output.
  for (const std::string* cmd : {&mine, &ninja, &mine, &ninja})
    if (std::system(cmd->c_str()) != 0) {
      state.SkipWithError("the first build failed");
      return;
    }
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    ours.push_back(Seconds(mine));
    theirs.push_back(Seconds(ninja));
    state.SetIterationTime(ours.back());
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  if (!ours.empty()) g_noOpInTurns[files] = {ours[ours.size() / 2], theirs[theirs.size() / 2]};
}
BENCHMARK(BM_NoOpInTurns)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);

// One header touched, in turns likewise: a build of a second or so on a
// shared machine meets different loads from one block to the next.
std::map<int, std::pair<double, double>> g_headerInTurns;  // files -> (pelmora2, ninja) seconds

void BM_HeaderInTurns(benchmark::State& state) {
  const int files = int(state.range(0));
  Project* ready = ReadyProject(state, files);
  if (!ready) return;
  const std::string mine = CommandOf(*ready, Tool::kPelmora2);
  const std::string ninja = CommandOf(*ready, Tool::kNinja);
  ready->CleanKeepingCommandFiles();
  for (const std::string* cmd : {&mine, &ninja})
    if (std::system(cmd->c_str()) != 0) {
      state.SkipWithError("the first build failed");
      return;
    }
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    ready->TouchHeader();
    ours.push_back(Seconds(mine));
    ready->TouchHeader();
    theirs.push_back(Seconds(ninja));
    state.SetIterationTime(ours.back());
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  if (!ours.empty()) g_headerInTurns[files] = {ours[ours.size() / 2], theirs[theirs.size() / 2]};
}
BENCHMARK(BM_HeaderInTurns)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

// A full build in turns likewise (goal 1.1): some ten seconds each on a
// loaded machine, where the blocks above may meet very different loads.
std::map<int, std::pair<double, double>> g_fullInTurns;  // files -> (pelmora2, ninja) seconds

void BM_FullInTurns(benchmark::State& state) {
  const int files = int(state.range(0));
  Project* ready = ReadyProject(state, files);
  if (!ready) return;
  const std::string mine = CommandOf(*ready, Tool::kPelmora2);
  const std::string ninja = CommandOf(*ready, Tool::kNinja);
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    ready->CleanKeepingCommandFiles();
    int status = 0;
    ours.push_back(Seconds(mine, &status));
    if (status != 0) state.SkipWithError("the build failed");
    ready->CleanKeepingCommandFiles();
    theirs.push_back(Seconds(ninja, &status));
    if (status != 0) state.SkipWithError("the build failed");
    state.SetIterationTime(ours.back());
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  if (!ours.empty()) g_fullInTurns[files] = {ours[ours.size() / 2], theirs[theirs.size() / 2]};
}
BENCHMARK(BM_FullInTurns)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The build inside the running IDE: pelmora2 with its window (under Xvfb)
// has the project open and is asked over the event interface to build it,
// as another program would; the time runs from the request to the build's
// end event. The IDE knows what changed since its last build, so a no-op
// looks at no file; ninja's no-op is timed in turns with it.
class Inbox {
 public:
  void Push(std::string s) {
    std::lock_guard<std::mutex> g(lock_);
    texts_.push_back(std::move(s));
    cv_.notify_all();
  }
  std::string Next(int ms) {
    std::unique_lock<std::mutex> g(lock_);
    if (!cv_.wait_for(g, std::chrono::milliseconds(ms), [this] { return !texts_.empty(); })) return "timeout";
    std::string s = texts_.front();
    texts_.pop_front();
    return s;
  }

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  std::deque<std::string> texts_;
};

template <class X>
struct Collect : X::Handler {
  Collect(pm2::EventHandlerRegistry& r, Inbox& inbox, std::function<std::string(X&)> f)
      : X::Handler(r), box(inbox), fn(std::move(f)) {}
  void Handle(X& e) override { box.Push(fn(e)); }
  Inbox& box;
  std::function<std::string(X&)> fn;
};

// An X server for the IDE, started on first use and ended at exit. Xvfb
// picks a free display and writes its number once it takes connections.
struct XServerForIde {
  std::string display;  // ":N"; empty when none started
  pid_t pid = 0;
  XServerForIde() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* args[] = {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                          nullptr};
    if (posix_spawn(&pid, args[0], &actions, nullptr, const_cast<char**>(args), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    char c;
    while (pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~XServerForIde() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

XServerForIde& XServer() {
  static XServerForIde x;
  return x;
}

// The running IDE on the project, ended with the object.
class RunningIde {
 public:
  explicit RunningIde(const Project& p) {
    char pattern[] = "/tmp/pm2ide_XXXXXX";
    home_ = ::mkdtemp(pattern);
    fs::create_directories(home_ + "/run");
    fs::permissions(home_ + "/run", fs::perms::owner_all, fs::perm_options::replace);
    // A test's suffix (test_leftovers.h): what a killed run leaves is reaped.
    suffix_ = pm2::test::TestSuffix("ide");
    // On an X server as a user sees it; offscreen when none could start.
    const std::string& display = XServer().display;
    std::vector<std::string> env = {display.empty() ? "QT_QPA_PLATFORM=offscreen" : "DISPLAY=" + display,
                                    "PM2_NO_SPLASH=1", "HOME=" + home_,
                                    "XDG_CONFIG_HOME=" + home_ + "/.config", "XDG_RUNTIME_DIR=" + home_ + "/run",
                                    "PM2_IPC_SUFFIX=" + suffix_, "PATH=/usr/bin:/bin"};
    // The window program itself, as pelmora2 hands itself over to it.
    const std::string program = InstallRoot() + "PM2/pelmora2_window";
    const std::string project = p.Folder() + "Blinky.pm2";
    std::vector<char*> args = {const_cast<char*>(program.c_str()), const_cast<char*>(project.c_str()), nullptr};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, args[0], &quiet, nullptr, args.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&quiet);
    if (pid_ == 0) return;
    const pm2::IpcNamespace ns = pm2::IpcNamespace::ForTest(suffix_, home_ + "/run");
    client_ = std::make_unique<pm2::EventDispatcher>(
        [ns](pm2::EventSink& sink, std::string* err) -> std::unique_ptr<pm2::EventTransport> {
          return pm2::bs_InterProcessEventHandler::Attach(ns, sink, pm2::GetEventFactory(), err);
        });
    id_ = std::make_unique<Collect<pm2::dtc_Identify::Identity>>(*client_, inbox_, [](auto&) { return "identity"; });
    status_ = std::make_unique<Collect<pm2::dtc_Make::SetStatus>>(*client_, inbox_, [](auto& e) {
      return "status " + std::to_string(e.m_nStatus);
    });
    end_ = std::make_unique<Collect<pm2::dtc_Make::BuildEnd>>(*client_, inbox_, [](auto& e) {
      return "end " + std::to_string(e.m_nResult);
    });
    if (!client_->Activate()) return;
    for (int i = 0; i < 100 && !ready_ && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
      Send(pm2::dtc_Identify::WhoIs());
      for (std::string s = inbox_.Next(100); s != "timeout"; s = inbox_.Next(10))
        if (s == "identity") ready_ = true;
    }
  }
  ~RunningIde() {
    client_.reset();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    // The killed program leaves its event-interface objects; they are ours.
    pm2::IpcObjects::RemoveAll(pm2::IpcNamespace::ForTest(suffix_, home_ + "/run"));
    fs::remove_all(home_);
  }
  bool Ready() const { return ready_; }
  // One build to its end; false when it failed or did not end.
  bool Build() {
    Send(pm2::dtc_Make::Build(0));
    for (;;) {
      const std::string s = inbox_.Next(120000);
      if (s == "status 0" || s == "identity") continue;  // started
      return s == "end 0";
    }
  }

 private:
  void Send(pm2::dtc_EventBase&& e) {
    e.m_nDestination = -1;
    for (int i = 0; i < 200 && !client_->SendEvent(e); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string home_, suffix_;
  pid_t pid_ = 0;
  Inbox inbox_;
  std::unique_ptr<pm2::EventDispatcher> client_;
  std::unique_ptr<Collect<pm2::dtc_Identify::Identity>> id_;
  std::unique_ptr<Collect<pm2::dtc_Make::SetStatus>> status_;
  std::unique_ptr<Collect<pm2::dtc_Make::BuildEnd>> end_;
  bool ready_ = false;
};

// files -> (pelmora2 in the IDE, ninja) seconds, by the wait before the
// request: 0.2 s after the last build ended, or at once on its end event.
std::map<int, std::pair<double, double>> g_inIdeAfterPause, g_inIdeRightAfterEnd;

// Each request is timed as its client sees it, from sending it to the end
// event; ninja's no-op runs in turns with the requests, outside their time.
void InIdeNoOp(benchmark::State& state, bool pause, std::map<int, std::pair<double, double>>& result) {
  const int files = int(state.range(0));
  Project* ready = ReadyProject(state, files);
  if (!ready) return;
  const std::string ninja = CommandOf(*ready, Tool::kNinja);
  ready->CleanKeepingCommandFiles();
  if (std::system(ready->Pm2("-b").c_str()) != 0 || std::system(ninja.c_str()) != 0 ||
      std::system(ninja.c_str()) != 0) {
    state.SkipWithError("the first build failed");
    return;
  }
  RunningIde ide(*ready);
  if (!ide.Ready()) {
    state.SkipWithError("the IDE did not answer over the event interface");
    return;
  }
  // The first builds check every file and leave what they found in memory.
  for (int i = 0; i < 3; ++i)
    if (!ide.Build()) {
      state.SkipWithError("the IDE's build failed");
      return;
    }
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    theirs.push_back(Seconds(ninja));
    // Right after the end: the request follows the previous one's end event
    // at once (ninja ran before that build).
    if (!pause && !ide.Build()) state.SkipWithError("the IDE's build failed");
    if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    if (!ide.Build()) state.SkipWithError("the IDE's build failed");
    ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(ours.back());
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  if (!ours.empty()) result[files] = {ours[ours.size() / 2], theirs[theirs.size() / 2]};
}

void BM_InIdeNoOpAfterPause(benchmark::State& state) { InIdeNoOp(state, true, g_inIdeAfterPause); }
void BM_InIdeNoOpRightAfterEnd(benchmark::State& state) { InIdeNoOp(state, false, g_inIdeRightAfterEnd); }
BENCHMARK(BM_InIdeNoOpAfterPause)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);
BENCHMARK(BM_InIdeNoOpRightAfterEnd)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nmedians; pelmora2 against ninja and make with %d jobs (ninja goals: no-op 1.0, header 1.0, full 1.1)\n",
              pm2::TranslationWorkerCount());
  for (int files : kSizes)
    for (int c = 0; c < 3; ++c) {
      const auto key = std::make_pair(files, c);
      const double me = g_times[0].count(key) ? g_times[0][key] : 0;
      const double ninja = g_times[1].count(key) ? g_times[1][key] : 0;
      const double make = g_times[2].count(key) ? g_times[2][key] : 0;
      if (me <= 0 || ninja <= 0 || make <= 0) continue;
      std::printf("%5d files, %-18s pelmora2 %8.1f ms  ninja %8.1f ms (%.2fx)  make %8.1f ms (%.2fx)\n", files,
                  kCaseNames[c], me * 1000, ninja * 1000, me / ninja, make * 1000, me / make);
    }
  for (const auto& [files, t] : g_noOpInTurns)
    std::printf("%5d files, no-op in turns      pelmora2 %8.1f ms  ninja %8.1f ms (%.2fx, goal <= 1.0: %s)\n", files,
                t.first * 1000, t.second * 1000, t.first / t.second, t.first / t.second <= 1.0 ? "met" : "NOT met");
  for (const auto& [files, t] : g_fullInTurns)
    std::printf("%5d files, full build in turns  pelmora2 %8.1f ms  ninja %8.1f ms (%.2fx, goal <= 1.1: %s)\n", files,
                t.first * 1000, t.second * 1000, t.first / t.second, t.first / t.second <= 1.1 ? "met" : "NOT met");
  for (const auto& [files, t] : g_headerInTurns)
    std::printf("%5d files, header in turns      pelmora2 %8.1f ms  ninja %8.1f ms (%.2fx, goal <= 1.0: %s)\n", files,
                t.first * 1000, t.second * 1000, t.first / t.second, t.first / t.second <= 1.0 ? "met" : "NOT met");
  const char* where = XServer().display.empty() ? "offscreen" : "under Xvfb";
  for (const auto& [files, t] : g_inIdeAfterPause)
    std::printf("%5d files, IDE no-op 0.2 s after the last build (%s): pelmora2 %.1f ms, ninja %.1f ms; %.2fx (goal <= 0.2: %s)\n",
                files, where, t.first * 1000, t.second * 1000, t.first / t.second,
                t.first / t.second <= 0.2 ? "met" : "NOT met");
  for (const auto& [files, t] : g_inIdeRightAfterEnd)
    std::printf("%5d files, IDE no-op right after the last build's end (%s): pelmora2 %.1f ms, ninja %.1f ms; %.2fx (goal <= 0.2: %s)\n",
                files, where, t.first * 1000, t.second * 1000, t.first / t.second,
                t.first / t.second <= 0.2 ? "met" : "NOT met");
  benchmark::Shutdown();
  return 0;
}
