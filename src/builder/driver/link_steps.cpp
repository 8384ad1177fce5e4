/*
 * Runs a target's steps after compiling: the library for the 51, 251 and 166 toolsets, the GNU or
 * ADS link, and the hex conversions. Each step clears and fills the shared state's request, writes
 * any command file whole, hands the request to env.run, adds its counts and may set error flags. A
 * link is skipped when its output is newer than every input and its command file text is
 * unchanged. Hex steps run only when no flags are set, hex output is asked for and the first item
 * is the link result. A missing hex file is made again even without a new link. Banked hex files
 * are made only from bank files the converter rewrote in this run.
 */
#include "builder/driver/link_steps.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include "builder/commands/arm_ads_command.h"
#include "builder/commands/arm_gnu_command.h"
#include "builder/commands/command_context.h"
#include "builder/commands/gnu_command_file.h"
#include "builder/driver/build_state.h"
#include "builder/driver/fresh_outputs.h"
#include "builder/runner/batch_file.h"
#include "builder/runner/command_line_split.h"
#include "platform/atomic_file.h"
#include "platform/win_path.h"
#include "project/model/app_state.h"
#include "project/model/project_records.h"
#include "project/text/path_text.h"

namespace pm2 {

namespace {

constexpr int kToolGnuLink = 33;
constexpr int kToolGnuHex = 34;
constexpr int kToolAdsLink = 38;
constexpr int kToolAdsHex = 39;
constexpr int kToolObjectConverter = 22;  // VR51
constexpr int kToolHz51 = 18;
// A previous command file larger than this is not compared; it counts as changed and forces a
// link.
constexpr std::size_t kMaxOldCommandFile = 32767;

void Trace(const LinkStepEnv& env, const std::string& text) {
  if (env.trace) env.trace->Text(text);
}

// The path in double quotes, a quote of its own escaped, so that the
// line splits back into the path (an image named 'q"x').
std::string Quoted(const std::string& path) { return QuotedCommandLinePart(path); }

// Modification time in nanoseconds; nullopt when the file is missing.
std::optional<int64_t> FileTime(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // Seconds and nanoseconds become one count, so an object newer by a fraction of a second still
  // compares as newer: 5 s and 20 ns give 5000000020.
  return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

std::vector<std::string> LinkObjects(BuildState& state) {
  std::vector<std::string> objects;
  // Paths are taken as stored, in LinkInputs order, quotes included.
  for (BuildItem* item : state.LinkInputs()) objects.push_back(item->request.objectFile);
  return objects;
}

}  // namespace

void PrintStepText(const LinkStepEnv& env, const std::string& text) {
  (env.shell ? *env.shell : theApp().Shell()).PostOutputText(text);
}

std::string StepToolFolder(LinkStepEnv& env, bool ads) {
  EnvOverlay scratch;
  // With no overlay in the environment, the tool variables go into a scratch overlay that is
  // dropped on return. Only the folder is kept.
  EnvOverlay& overlay = env.overlay ? *env.overlay : scratch;
  return ads ? SetArmToolEnvironment(env.envInput, 0, overlay, env.batch)
             : SetToolEnvironment(env.envInput, 0, overlay, env.batch);
}

// Writes a command input file; prints the failure and sets bits 0 and 1.
bool WriteStepCommandFile(LinkStepEnv& env, const std::string& path, std::string_view text) {
  std::string err;
  // The text goes to disk whole through the atomic writer; a temp-name observer, if given, sees
  // its temporary name.
  AtomicFileWriter writer(env.disk);
  if (env.onTempFile) writer.SetTempNameObserver(env.onTempFile);
  if (writer.Write(path, text, &err)) return true;
  PrintStepText(env, "error - can't create command input file '" + path + "'\n");
  env.state->SetFlags(kBuildFailed);
  return false;
}

// Runs the current request and adds its counts; errors set bit 0.
void RunCountedStep(LinkStepEnv& env) {
  BuildState& s = *env.state;
  // Without a runner the request is not run, but its counts are still added.
  if (env.run) env.run(s.request);
  s.AddCounts();
  if (s.request.errors) s.SetFlags(kBuildError);
}

std::string OutputBase(const OptionBlock& options) {
  std::string_view folder = options.out.OUTDIR.view();
  // The project folder itself gives no prefix: OUTDIR "out/" and OUTNAME "app" give "out/app",
  // while the project folder gives "app".
  return (IsProjectFolder(folder) ? std::string() : std::string(folder)) + options.out.OUTNAME.str();
}

std::string LocalPath(const LinkStepEnv& env, std::string_view stored) {
  std::string out, err;
  static const DriveMap kNoDrives;
  // With no project folder, or when conversion fails, the stored path is returned unchanged; no
  // drive mappings are used.
  if (!env.projectFolder.empty() && ToLocalPath(stored, env.projectFolder, kNoDrives, &out, &err)) return out;
  return std::string(stored);
}

std::string LibraryCommandText(const BuildState& state, const std::string& libraryPath) {
  std::string text = "TRANSFER\r\n";
  // Every build item goes in, not only link inputs. E.g. a.obj and b.obj give
  // "TRANSFER\r\na.obj,\r\nb.obj \r\nTO \"X.LIB\"\n": a comma after each object but the last,
  // which gets a space.
  for (std::size_t i = 0; i < state.items.size(); ++i) {
    text += state.items[i].request.objectFile;
    text += i + 1 < state.items.size() ? ',' : ' ';
    text += "\r\n";
  }
  return text + "TO \"" + libraryPath + "\"\n";
}

uint8_t CreateTargetLibrary(LinkStepEnv& env, const OptionBlock& options, TargetRec* target) {
  BuildState& s = *env.state;
  const std::string library = OutputBase(options) + ".LIB";
  const std::string text = LibraryCommandText(s, library);
  const uint32_t t51 = options.t51.T51FL;
  struct Row {
    int toolset;
    int code;
  };
  // Librarian codes by toolset; a toolset not listed, or a null target, leaves code 0.
  static const Row kLibrarians[] = {{kToolset51, 16}, {kToolset251, 17}, {kToolset166, 14}};
  int code = 0;
  for (const Row& r : kLibrarians)
    if (target && r.toolset == target->toolset) code = r.code;
  // Only the first row's code changes, when either of the two T51FL bits is set.
  if (code == 16 && (t51 & (0x8000 | 0x20000))) code = 26;  // ARXX51

  // The request is rebuilt from defaults, so no field of an earlier step carries over.
  s.request = ToolRunRequest{};
  s.request.toolCode = static_cast<uint16_t>(code);
  s.request.toolFolder = StepToolFolder(env, false);
  s.request.environment = env.overlay;
  s.request.file = library;
  s.request.objectFile = library;
  std::string commandFile = library;
  // The command file sits beside the library under the "__b" extension.
  ChangeFileExt(commandFile, "__b");
  s.request.commandFile = LocalPath(env, commandFile);
  // A failed write returns 0 without running; once the tool runs, the result is 1 whatever it
  // reported.
  if (!WriteStepCommandFile(env, s.request.commandFile, text)) return 0;
  RunCountedStep(env);
  RecordBuildItem(s, target, nullptr, nullptr);
  return 1;
}

int IsGnuLinkUpToDate(const LinkStepEnv& env, const std::string& output,
                      const std::string& commandFile, std::string_view newText,
                      const std::string& extraFile, std::string* reason) {
  // Any cause for linking returns 1 and leaves its reason for the caller.
  auto link = [&](std::string why) {
    if (reason) *reason = std::move(why);
    return 1;
  };
  // A storedFileTime hook, when set, replaces both path conversion and stat.
  auto timeOf = [&](std::string_view stored, std::string* local) -> std::optional<int64_t> {
    if (env.storedFileTime) return env.storedFileTime(stored, local);
    *local = LocalPath(env, stored);
    return FileTime(*local);
  };
  std::string out, cmd, extra, obj;
  auto outTime = timeOf(output, &out);
  // Checks run in order: output, command file, extra file, then each link input. The first failure
  // decides the reason, and an equal time counts as up to date.
  if (!outTime) return link("'" + out + "' does not exist");
  auto cmdTime = timeOf(commandFile, &cmd);
  if (!cmdTime) return link("'" + cmd + "' does not exist");
  if (!extraFile.empty()) {
    auto t = timeOf(extraFile, &extra);
    if (!t || *t > *outTime) return link("'" + extraFile + "' is missing or newer than '" + out + "'");
  }
  for (BuildItem* item : env.state->LinkInputs()) {
    std::string_view stored = item->request.objectFile;  // in double quotes
    // One double quote is stripped from each end, since link inputs are stored quoted.
    if (!stored.empty() && stored.front() == '"') stored.remove_prefix(1);
    if (!stored.empty() && stored.back() == '"') stored.remove_suffix(1);
    auto t = timeOf(stored, &obj);
    if (!t || *t > *outTime) return link("'" + obj + "' is missing or newer than '" + out + "'");
  }
  std::string old;
  std::error_code ec;
  // With an error code, file_size does not throw, so an unreadable size also forces a link.
  if (std::filesystem::file_size(cmd, ec) > kMaxOldCommandFile || ec)
    return link("'" + cmd + "' is too large");
  if (!ReadWholeFile(cmd, old, nullptr)) return link("'" + cmd + "' cannot be read");
  // Only a byte-for-byte match with the new text keeps the old link; any changed option or input
  // list forces a relink.
  if (old != newText) return link("the command line differs from '" + cmd + "'");
  if (reason) reason->clear();
  return 0;
}

uint8_t LinkGnuTarget(LinkStepEnv& env, TargetRec* target) {
  BuildState& s = *env.state;
  CommandContext& c = *env.cmd;
  // A null target, or one without its own options, links with default options.
  const OptionBlock* own = target ? FindTargetOptions(target->pOpts, target) : nullptr;
  c.LoadWorkOptions(own ? *own : OptionBlock{});
  c.ResetBuffer();
  MakeGnuLdCommand(c, c.g_WorkOptions, 2, LinkObjects(s));
  const std::string output = OutputBase(c.g_WorkOptions) + ".elf";
  s.request = ToolRunRequest{};
  s.request.toolCode = kToolGnuLink;
  s.request.toolFolder = StepToolFolder(env, false);
  s.request.environment = env.overlay;
  s.request.objectFile = output;
  std::string commandFile = output;
  ChangeFileExt(commandFile, "lnp");
  s.request.commandFile = LocalPath(env, commandFile);
  // The GNU linker reads its command file with GNU escapes.
  s.request.arguments = c.Arguments();
  // The text compared is the text written, so the next run compares against exactly this file.
  const std::string text = GnuCommandFileText(s.request.arguments);
  // An up-to-date link returns 0 but is still recorded, so hex steps see the image as the head
  // item.
  if (IsGnuLinkUpToDate(env, output, commandFile, text, std::string()) == 0) {
    RecordBuildItem(s, target, nullptr, nullptr);
    return 0;
  }
  // A failed command-file write returns 1, like a link that ran.
  if (!WriteStepCommandFile(env, s.request.commandFile, text)) return 1;
  RunCountedStep(env);
  // Any positive exit code fails the build; errors alone were already flagged by RunCountedStep.
  if (s.request.exitCode > 0) s.SetFlags(kBuildFailed);
  RecordBuildItem(s, target, nullptr, nullptr);
  return 1;
}

void MakeGnuHexFile(LinkStepEnv& env, TargetRec* target, const OptionBlock& options, bool linked) {
  BuildState& s = *env.state;
  // The linked image is the first item's object file, so this step depends on the link having
  // recorded it.
  if (s.Flags() != 0 || !options.out.flags.GENHEX || !s.HeadIsLinkItem()) return;
  const std::string elf = s.items.front().request.objectFile;
  std::string base = WithoutQuotes(elf);
  ChangeFileExt(base, "");
  // An up-to-date image keeps its hex file; a deleted one is made again, as
  // the hex steps of the other families do.
  if (!linked && FileTime(LocalPath(env, base + ".hex"))) return;
  s.request = ToolRunRequest{};
  s.request.toolCode = kToolGnuHex;
  s.request.toolFolder = StepToolFolder(env, false);
  s.request.environment = env.overlay;
  s.request.file = elf;
  // objcopy takes its files as arguments: hand it this machine's paths.
  auto quoted = [&](const std::string& stored) { return Quoted(LocalPath(env, stored)); };
  // The control string carries quoted local paths ending in CRLF; the argument vector has the same
  // four parts unquoted.
  s.request.controlString = "-O ihex " + quoted(base + ".elf") + " " + quoted(base + ".hex") + "\r\n";
  s.request.arguments = {"-O", "ihex", LocalPath(env, base + ".elf"), LocalPath(env, base + ".hex")};
  s.request.objectFile = base;
  s.request.flags = kToolFlagHexOutput;
  (void)target;
  RunCountedStep(env);
}

void MakeAdsHexFile(LinkStepEnv& env, const OptionBlock& options, bool linked) {
  BuildState& s = *env.state;
  // Unlike the GNU hex step, reported errors also stop this one.
  if (s.Flags() != 0 || s.errors != 0 || !options.out.flags.GENHEX || !s.HeadIsLinkItem()) return;
  std::string base = WithoutQuotes(s.items.front().request.objectFile);
  ChangeFileExt(base, "");
  if (!linked && FileTime(LocalPath(env, base + ".hex"))) return;
  s.request = ToolRunRequest{};
  s.request.toolCode = kToolAdsHex;
  s.request.toolFolder = StepToolFolder(env, true);
  s.request.environment = env.overlay;
  auto quoted = [&](const std::string& stored) { return Quoted(LocalPath(env, stored)); };
  // The output hex file comes before the input .axf in this tool's control string.
  s.request.controlString = "--i32 --output " + quoted(base + ".hex") + " " + quoted(base + ".axf");
  s.request.objectFile = base;
  s.request.flags = kToolFlagHexOutput;
  RunCountedStep(env);
}

uint8_t LinkAdsTarget(LinkStepEnv& env, TargetRec* target) {
  BuildState& s = *env.state;
  CommandContext& c = *env.cmd;
  Trace(env, "### Preparing for ADS-LD.\n");
  const OptionBlock* own = target ? FindTargetOptions(target->pOpts, target) : nullptr;
  c.LoadWorkOptions(own ? *own : OptionBlock{});
  c.ResetBuffer();
  // The trace, when present, is passed on so that building the link command can write to it too.
  MakeAdsLinkCommand(c, c.g_WorkOptions, 2, LinkObjects(s), env.trace);
  const std::string output = OutputBase(c.g_WorkOptions) + ".axf";
  s.request = ToolRunRequest{};
  s.request.toolCode = kToolAdsLink;
  Trace(env, "### Preparing Environment (PrepEnvAds)\n");
  s.request.toolFolder = StepToolFolder(env, true);
  s.request.environment = env.overlay;
  Trace(env, "### ADS-LD Output File: '" + output + "'\n");
  s.request.objectFile = output;
  std::string commandFile = output;
  ChangeFileExt(commandFile, "lnp");
  Trace(env, "### ADS-LD Command File: '" + commandFile + "'\n");
  Trace(env, "### Checking for dirty Components...\n");
  // ADS gets the context text as it stands, not GNU-escaped.
  const std::string text(c.Text());
  // The ADSLDSC file joins the time check; when empty, no extra file is checked.
  if (IsGnuLinkUpToDate(env, output, commandFile, text, c.g_WorkOptions.lAds.ADSLDSC.str()) == 0) {
    Trace(env, "### No dirty Components\n");
    RecordBuildItem(s, target, nullptr, nullptr);
    Trace(env, "### ADS-LD done.\n");
    return 0;
  }
  // The local command-file path is set only when relinking; an up-to-date link leaves it empty in
  // the request.
  s.request.commandFile = LocalPath(env, commandFile);
  // No ", Handle=..." part: the file is written whole by the atomic writer,
  // so no open handle exists to name here.
  Trace(env, "### Creating CmdFile '" + s.request.commandFile + "'\n");
  Trace(env, "### Writing '.lnp' file\n");
  if (!WriteStepCommandFile(env, s.request.commandFile, text)) {
    Trace(env, "### Could not create/write to '" + s.request.commandFile + "'\n");
    return 1;
  }
  Trace(env, "### ADS-LD Command file '" + s.request.commandFile + "' is ready.\n");
  Trace(env, "### ADS-LD: About to start ADS-LD Thread.\n");
  RunCountedStep(env);
  Trace(env, "### ADS-LD: executed with " + std::to_string(s.request.errors) + " errors\n");
  // Here only an exit code above 1 fails the build.
  if (s.request.exitCode > 1) s.SetFlags(kBuildFailed);
  Trace(env, "### Updating obj list\n");
  RecordBuildItem(s, target, nullptr, nullptr);
  Trace(env, "### LDADS_file() completed.\n");
  return 1;
}

// ---------------------------------------------------------------- hex steps

int HexToolCode(HexStep step) {
  static const int kCodes[] = {18, 19, 27, 20};  // HZ51, HZ251, HZX51, HZ166
  // Indexed by HexStep's numeric value, so the table order must follow that enum.
  return kCodes[static_cast<int>(step)];
}

std::string HexControlString(HexStep step, const HexOptions& o, bool* offsetDropped) {
  char piece[64];
  std::string s;
  // A range is given when either bound is nonzero.
  const bool range = o.rangeStart != 0 || o.rangeEnd != 0;
  auto appendRange = [&] {
    if (!range) return;
    std::snprintf(piece, sizeof piece, " RANGE (0x%X-0x%X)", o.rangeStart, o.rangeEnd);
    s += piece;
  };
  auto appendOffset = [&](bool signedForm) {
    // An offset is written only when nonzero and no range was given.
    if (o.offset == 0 || range) return;
    uint32_t magnitude = static_cast<uint32_t>(o.offset);
    const char* sign = "+";
    if (signedForm && o.offset < 0) {
      sign = "-";
      // Only the signed form prints a minus: -16 gives " OFFSET (-0x10)", while the unsigned form
      // prints " OFFSET (+0xFFFFFFF0)".
      magnitude = 0u - magnitude;
    }
    std::snprintf(piece, sizeof piece, " OFFSET (%s0x%X)", sign, magnitude);
    s += piece;
  };
  // The 51 step writes no control string, so it never reports a dropped offset.
  if (offsetDropped) *offsetDropped = step != HexStep::k51 && range && o.offset != 0;
  switch (step) {
    case HexStep::k51:
      break;
    case HexStep::k251:
      if (o.hexSel == 1) s += "H386";
      appendRange();
      appendOffset(false);
      break;
    case HexStep::k51Extended:
      if (o.mergeBanks) s += "MERGE32K H386";
      else s += o.hexSel != 0 ? "H386" : "HEX";
      appendRange();
      appendOffset(false);
      break;
    case HexStep::k166:
      // Only this step begins its options with a space.
      if (o.hexSel == 1) s += " H167";
      // RECLEN appears only for a length other than 16: 32 gives " RECLEN (32)".
      if (o.recordLength != 16) {
        std::snprintf(piece, sizeof piece, " RECLEN (%u)", o.recordLength);
        s += piece;
      }
      appendRange();
      appendOffset(true);
      // Fill values from 0xFFFF up mean no FLASH option; below that only the low byte is printed,
      // so 0x1FF gives " FLASH (0xFF)".
      if (o.flashFill < 0xFFFF) {
        std::snprintf(piece, sizeof piece, " FLASH (0x%02X)", o.flashFill & 0xFF);
        s += piece;
      }
      break;
  }
  // E.g. the 166 step with hexSel 1, record length 32, no range, offset -16 and fill 0xFFFF gives
  // " H167 RECLEN (32) OFFSET (-0x10)".
  return s;
}

void MakeHexFile(LinkStepEnv& env, HexStep step, const OptionBlock& options, const HexOptions& hex,
                 bool linked) {
  BuildState& s = *env.state;
  if (s.Flags() != 0 || !options.out.flags.GENHEX || !s.HeadIsLinkItem()) return;
  // The 166 step writes ".H86"; the others write ".Hex".
  const std::string hexFile = OutputBase(options) + (step == HexStep::k166 ? ".H86" : ".Hex");
  if (!linked && FileTime(LocalPath(env, hexFile))) return;
  bool offsetDropped = false;
  const std::string control = HexControlString(step, hex, &offsetDropped);
  if (offsetDropped) {
    // The warning adds to the count but sets no flag, so later steps still run.
    PrintStepText(env, "OH-Warning: 'RANGE' was given, 'OFFSET' ignored\n");
    ++s.warnings;
  }
  // Read from the first item, not the request, because the request is reset next.
  const std::string object = s.items.front().request.objectFile;
  s.request = ToolRunRequest{};
  s.request.toolCode = static_cast<uint16_t>(HexToolCode(step));
  s.request.toolFolder = StepToolFolder(env, false);
  s.request.environment = env.overlay;
  s.request.file = object;
  s.request.objectFile = object;
  s.request.controlString = control;
  RunCountedStep(env);
}

void MakeBankedHexFiles(LinkStepEnv& env, const OptionBlock& options, bool symbolsOnly) {
  BuildState& s = *env.state;
  if (s.Flags() != 0 || !options.out.flags.GENHEX || !s.HeadIsLinkItem()) return;
  const std::string object = s.items.front().request.objectFile;
  // The project folder as OUTDIR gives no prefix, as in OutputBase.
  const std::string folder = IsProjectFolder(options.out.OUTDIR.view()) ? std::string() : options.out.OUTDIR.str();
  std::string name = options.out.OUTNAME.str();
  ChangeFileExt(name, "");
  const std::string toolFolder = StepToolFolder(env, false);
  auto bankName = [&](int bank) {
    char suffix[16];
    // Bank files are named ".B00" through ".B31".
    std::snprintf(suffix, sizeof suffix, ".B%02d", bank);
    return folder + name + suffix;
  };
  // The converter writes the banks the program uses. A bank file it left
  // as it found it (an earlier build's, of a bank this program no longer
  // uses or one the converter did not write) is no part of this build.
  FreshOutputs written;
  // All 32 names are noted before the converter runs, so each bank file it rewrites shows a new
  // inode or change time afterwards.
  for (int bank = 0; bank < 32; ++bank) written.Expect(bankName(bank), LocalPath(env, bankName(bank)));

  s.request = ToolRunRequest{};
  s.request.toolCode = kToolObjectConverter;
  s.request.toolFolder = toolFolder;
  s.request.environment = env.overlay;
  s.request.file = object;
  s.request.objectFile = object;
  s.request.controlString = symbolsOnly ? "SB" : "";
  // Run by hand, not through RunCountedStep, so that an exit code above 2 counts as one more error
  // before the counts are added.
  if (env.run) env.run(s.request);
  if (s.request.exitCode > 2) ++s.request.errors;
  s.AddCounts();
  if (s.request.errors) {
    s.SetFlags(kBuildError);
    // A converter error stops the banked step before any hex file is made.
    return;
  }
  const std::vector<std::string> stale = written.Stale([&](const std::string& stored) { return LocalPath(env, stored); });
  char suffix[16];
  for (int bank = 0; bank < 32; ++bank) {
    const std::string bankFile = bankName(bank);
    // A bank file missing after the run is one the program does not use and is skipped without a
    // warning.
    if (!FileTime(LocalPath(env, bankFile))) continue;
    if (std::find(stale.begin(), stale.end(), bankFile) != stale.end()) {
      PrintStepText(env, "*** WARNING: '" + bankFile + "' was not written by this build's object converter: "
                         "no hex file is made of it\n");
      ++s.warnings;
      continue;
    }
    // The suffix closes the HEXFILE( parenthesis: bank 3 gives "HEXFILE(out/app.H03)".
    std::snprintf(suffix, sizeof suffix, ".H%02d)", bank);
    s.request = ToolRunRequest{};
    s.request.toolCode = kToolHz51;
    s.request.toolFolder = toolFolder;
    s.request.environment = env.overlay;
    // Each bank file is passed to the hex tool in double quotes.
    s.request.file = "\"" + bankFile + "\"";
    s.request.objectFile = s.request.file;
    s.request.controlString = "HEXFILE(" + folder + name + suffix;
    RunCountedStep(env);
  }
}

}  // namespace pm2
