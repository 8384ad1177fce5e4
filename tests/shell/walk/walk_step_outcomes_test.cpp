// The judges of the run control against the walk's own reading of the
// sources: a stop the program shows consistently (the arrow, the status
// bar and the program counter agreeing) fails them where it is not the
// place the walk worked out.
#include <gtest/gtest.h>

#include "walk_step_outcomes.h"

namespace pm2::test {
namespace {

constexpr const char* kMain =
    "int main(void) {\n"        // 1
    "  unsigned n = Count();\n"  // 2
    "  for (;;) {\n"             // 3
    "    On(n);\n"               // 4
    "    Put(\"x\");\n"          // 5
    "  }\n"                      // 6
    "}\n"                        // 7
    "static void Put(const char *s) {\n"  // 8
    "  while (*s) Char(*s++);\n"         // 9
    "}\n";                               // 10
constexpr const char* kLedText =
    "void On(unsigned n);\n"           // 1 (a declaration)
    "void On(unsigned n) {\n"          // 2
    "  if (n < 8) Set(n);\n"           // 3
    "}\n"                              // 4
    "void Char(char c) { Out(c); }\n";  // 5

// Blinky.c's rows: line 4 from 0x100 to 0x10C (its call the last), line 5
// from 0x10C; LED.c's from 0x200, its end row at 0x220.
const std::vector<LineRow> kMainRows = {{0x100, 4}, {0x104, 4}, {0x10C, 5}, {0x118, 3}, {0x11C, 0}};
const std::vector<LineRow> kLedRows = {{0x200, 2}, {0x208, 3}, {0x214, 4}, {0x218, 5}, {0x220, 0}};

TEST(WalkStepModel, TheSourcesReadAsTheWalkReadsThem) {
  EXPECT_EQ(FunctionIn(kLedText, "On").first, 2);  // not the declaration
  EXPECT_EQ(FunctionIn(kLedText, "On").last, 4);
  EXPECT_EQ(FunctionIn(kMain, "main").last, 7);
  EXPECT_EQ(FunctionIn(kMain, "Char").first, 0);
  EXPECT_EQ(CallsIn(kMain, 3, 6), (std::set<std::string>{"On", "Put"}));
  EXPECT_EQ(NextCodeLine(kLedRows, 2, 4), 3u);
  EXPECT_EQ(NextCodeLine(kMainRows, 5, 7), 0u);  // the loop goes back up
  EXPECT_EQ(AddressAfterLine(kMainRows, 4), std::optional<uint32_t>(0x10C));
  EXPECT_EQ(PlaceOfAddress({{"Blinky.c", kMainRows}, {"LED.c", kLedRows}}, 0x20C).file, "LED.c");
  EXPECT_EQ(PlaceOfAddress({{"Blinky.c", kMainRows}, {"LED.c", kLedRows}}, 0x180).line, 0u);
  // The loop's lines and those it calls, and theirs in turn, in any file.
  std::vector<std::string> spans;
  for (const LoopLines& s : RunningLoopLines({{"Blinky.c", kMain}, {"LED.c", kLedText}}, {"Blinky.c", 3, 6}))
    spans.push_back(s.file + ":" + std::to_string(s.first) + "-" + std::to_string(s.last));
  EXPECT_EQ(spans, (std::vector<std::string>{"Blinky.c:3-6", "LED.c:2-4", "Blinky.c:8-10", "LED.c:5-5"}));
}

// Step Out of On, called on line 4: the return address 0x10C, line 5.
struct StopRow {
  const char* name;
  StopShown shown;
  bool fault;
};
const StopRow kStopRows[] = {
    {"AtTheReturnAddress", {0x10C, "PC: 0x0000010C", "Blinky.c", 5}, false},
    {"OnTheCallsLineBeforeTheCall", {0x104, "PC: 0x00000104", "Blinky.c", 4}, true},
    {"StillInTheFunction", {0x214, "PC: 0x00000214", "LED.c", 4}, true},
    {"ALineOnAtTheRightLine", {0x118, "PC: 0x00000118", "Blinky.c", 5}, true},
    {"TheStatusBarNotReadAgain", {0x10C, "PC: 0x00000214", "Blinky.c", 5}, true},
    {"TheArrowInAnotherFile", {0x10C, "PC: 0x0000010C", "LED.c", 5}, true},
    {"NoArrow", {0x10C, "PC: 0x0000010C", "", 0}, true},
};
class WalkStepStop : public ::testing::TestWithParam<StopRow> {};
TEST_P(WalkStepStop, TheStopAgainstTheAddressWorkedOut) {
  const StopExpected out{"Step Out", "Blinky.c", {*AddressAfterLine(kMainRows, 4)}, LineOfAddress(kMainRows, 0x10C), {}};
  EXPECT_EQ(!JudgeStop(out, GetParam().shown).empty(), GetParam().fault) << JudgeStop(out, GetParam().shown);
}
INSTANTIATE_TEST_SUITE_P(Rows, WalkStepStop, ::testing::ValuesIn(kStopRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Step at On's call: anywhere in its first line with code (past its
// prologue), not in the caller or the function's opening line.
TEST(WalkStepInto, AnAddressOfTheFunctionsFirstLine) {
  const StopExpected into{"Step", "LED.c", {}, 3, kLedRows};
  const struct {
    const char* name;
    uint32_t pc;
    bool fault;
  } rows[] = {{"AtTheLinesRow", 0x208, false}, {"PastThePrologue", 0x20C, false}, {"AtTheEntry", 0x200, true},
              {"OnTheLineAfter", 0x214, true}, {"SteppedOverInTheCaller", 0x10C, true}};
  for (const auto& r : rows)
    EXPECT_EQ(!JudgeStop(into, {r.pc, PcStatus(r.pc), "LED.c", 3}).empty(), r.fault) << r.name;
}

TEST(WalkStopRunning, TheTargetInTheRunningLoopsCode) {
  const std::vector<LoopLines> spans = RunningLoopLines({{"Blinky.c", kMain}, {"LED.c", kLedText}}, {"Blinky.c", 3, 6});
  const struct {
    const char* name;
    bool running;
    SourcePlace at;
    uint32_t pc;
    const char* status;
    bool fault;
  } rows[] = {
      {"InTheLoop", false, {"Blinky.c", 5}, 0x10C, "PC: 0x0000010C", false},
      {"InACalledFunction", false, {"LED.c", 3}, 0x208, "PC: 0x00000208", false},
      {"StillRunning", true, {"Blinky.c", 5}, 0x10C, "PC: 0x0000010C", true},
      {"BeforeTheLoop", false, {"Blinky.c", 2}, 0x0F8, "PC: 0x000000F8", true},
      {"AtTheResetAddress", false, {}, 0, "PC: 0x00000000", true},
      {"StatusNotReadAgain", false, {"LED.c", 3}, 0x208, "PC: 0x0000010C", true},
  };
  for (const auto& r : rows)
    EXPECT_EQ(!JudgeStoppedRunning(r.running, r.at, r.pc, r.status, spans).empty(), r.fault) << r.name;
}

}  // namespace
}  // namespace pm2::test
