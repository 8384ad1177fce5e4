// The judge of the inline assembler against the walk's own account: the
// instruction's bytes at the Address the dialog showed, nothing beside
// them, the Address moved on past them; a program whose write and field
// agree with each other but not with what was asked fails it too; Run to
// Cursor line's stop against the line pointed at, Reset CPU's against the
// reset address; trace recording against the runs the walk gave.
#include <gtest/gtest.h>

#include "walk_target_outcomes.h"
#include "walk_trace_outcomes.h"

namespace pm2::test {
namespace {

// "mov r1, r1" at 0x104, the bytes read from 0x100 to 0x10B.
const std::vector<uint8_t> kBefore = {0x04, 0xB0, 0x2D, 0xE5, 0x00, 0x00, 0xA0, 0xE3, 0x1E, 0xFF, 0x2F, 0xE1};
struct AssembledRow {
  const char* name;
  std::vector<uint8_t> after;
  const char* field;
  bool fault;
};
class WalkAssembledTest : public ::testing::TestWithParam<AssembledRow> {};
TEST_P(WalkAssembledTest, TheInstructionAtTheAddressShownAndNowhereElse) {
  const AssembledRow& r = GetParam();
  const std::string why = JudgeAssembled("mov r1, r1", 0x104, KnownInstructions(false)[0].bytes, 0x100, kBefore,
                                         r.after, r.field);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const AssembledRow kAssembledRows[] = {
    {"Written", {0x04, 0xB0, 0x2D, 0xE5, 0x01, 0x10, 0xA0, 0xE1, 0x1E, 0xFF, 0x2F, 0xE1}, "0x00000108", false},
    {"FieldWithAPrefix", {0x04, 0xB0, 0x2D, 0xE5, 0x01, 0x10, 0xA0, 0xE1, 0x1E, 0xFF, 0x2F, 0xE1}, "C:0x108", false},
    {"NothingWritten", kBefore, "0x00000108", true},
    {"LastByteLost", {0x04, 0xB0, 0x2D, 0xE5, 0x01, 0x10, 0xA0, 0xE3, 0x1E, 0xFF, 0x2F, 0xE1}, "0x00000108", true},
    {"NextInstructionToo", {0x04, 0xB0, 0x2D, 0xE5, 0x01, 0x10, 0xA0, 0xE1, 0x01, 0x10, 0xA0, 0xE1}, "0x00000108",
     true},
    // Written at the next instruction, the field past it: the program
    // agrees with itself, the user asked for 0x104.
    {"WrittenPastTheAddress", {0x04, 0xB0, 0x2D, 0xE5, 0x00, 0x00, 0xA0, 0xE3, 0x01, 0x10, 0xA0, 0xE1}, "0x0000010C",
     true},
    {"FieldStays", {0x04, 0xB0, 0x2D, 0xE5, 0x01, 0x10, 0xA0, 0xE1, 0x1E, 0xFF, 0x2F, 0xE1}, "0x00000104", true},
    {"FieldEmpty", {0x04, 0xB0, 0x2D, 0xE5, 0x01, 0x10, 0xA0, 0xE1, 0x1E, 0xFF, 0x2F, 0xE1}, "", true},
    {"NotReadBack", {}, "0x00000108", true},
};
INSTANTIATE_TEST_SUITE_P(InlineAssembler, WalkAssembledTest, ::testing::ValuesIn(kAssembledRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The instruction set at an address, from nm's listing of the program's
// mapping symbols (unsorted, as nm without -n may give them).
TEST(WalkMappingMark, TheNearestMarkAtOrBelowTheAddress) {
  const std::string listing =
      "00000200 t $d\n00000000 t $a\n000001f0 t $t\n00000100 T main\n00000210 t $a.1\n00000220 t $dx\n";
  const struct {
    uint32_t address;
    char mark;
  } rows[] = {{0x0, 'a'}, {0x104, 'a'}, {0x1F0, 't'}, {0x1FE, 't'}, {0x204, 'd'}, {0x230, 'a'}};
  for (const auto& r : rows) EXPECT_EQ(MappingMarkIn(listing, r.address), r.mark) << std::hex << r.address;
  EXPECT_EQ(MappingMarkIn("00000100 T main\n", 0x104), 0);
}

// Run to Cursor line on line 2, whose addresses are 0xA4 and 0xB0.
struct RanToRow {
  const char* name;
  PcShown shown;
  bool fault;
};
class WalkRanToCursorTest : public ::testing::TestWithParam<RanToRow> {};
TEST_P(WalkRanToCursorTest, StoppedAtTheLinePointedAt) {
  const RanToRow& r = GetParam();
  const std::string why = JudgeRanToCursor("on line 2", {0xA4, 0xB0}, 2, r.shown);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const RanToRow kRanToRows[] = {
    {"AtTheLine", {0xA4, "PC: 0x000000A4", 2}, false},
    {"AtItsSecondAddress", {0xB0, "PC: 0x000000B0", 2}, false},
    // The program's own arrow and status agree with the stop, not with the
    // line pointed at.
    {"AtAnotherLine", {0xCC, "PC: 0x000000CC", 4}, true},
    {"StatusBehind", {0xA4, "PC: 0x000000CC", 2}, true},
    {"ArrowBehind", {0xA4, "PC: 0x000000A4", 4}, true},
};
INSTANTIATE_TEST_SUITE_P(RunToCursor, WalkRanToCursorTest, ::testing::ValuesIn(kRanToRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Reset CPU: the reset address, whatever the windows agree on.
TEST(WalkReset, TheTargetAtItsResetAddressAndTheWindowsThere) {
  const struct {
    const char* name;
    uint32_t pc;
    const char* status;
    std::optional<uint32_t> pcRow;
    bool fault;
  } rows[] = {
      {"AtTheResetAddress", 0, "PC: 0x00000000", 0u, false},
      {"NoDisassemblyShown", 0, "PC: 0x00000000", std::nullopt, false},
      {"StayedWhereItStood", 0xCC, "PC: 0x000000CC", 0xCCu, true},
      {"StatusNotReadAgain", 0, "PC: 0x000000CC", 0u, true},
      {"DisassemblyNotReadAgain", 0, "PC: 0x00000000", 0xCCu, true},
      {"DisassemblyWithoutThePcRow", 0, "PC: 0x00000000", ~0u, true},
  };
  for (const auto& r : rows) EXPECT_EQ(!JudgeReset(r.pc, r.status, r.pcRow).empty(), r.fault) << r.name;
}

// Trace recording: the history ends where the walk's run was to stop,
// whatever the program counter the history agrees with.
TEST(WalkTrace, RecordedOnlyWhileSwitchedOn) {
  const uint32_t from = 0x1A4, stop = 0x1C0;
  const struct {
    const char* name;
    TraceShown shown;
    bool fault;
  } on[] = {
      {"EndsAtTheStopFromTheStart", {true, true, stop, 12, true}, false},
      {"NotOffered", {false, false, 0, 0, false}, true},
      {"NoPcRow", {true, false, 0, 0, false}, true},
      {"EndsWhereTheProgramStoppedElsewhere", {true, true, 0x1C4, 12, true}, true},
      {"WithoutTheStart", {true, true, stop, 12, false}, true},
  };
  for (const auto& r : on) EXPECT_EQ(!JudgeTraceRecorded(r.shown, from, stop).empty(), r.fault) << r.name;
  const TraceShown before{true, true, stop, 12, true};
  const struct {
    const char* name;
    TraceShown after;
    bool fault;
  } off[] = {
      {"NotOffered", {false, false, 0, 0, false}, false},
      {"AsItWas", {true, true, stop, 12, true}, false},
      {"Grown", {true, true, stop, 20, true}, true},
  };
  for (const auto& r : off) EXPECT_EQ(!JudgeTraceNotRecorded(before, r.after).empty(), r.fault) << r.name;
}

}  // namespace
}  // namespace pm2::test
