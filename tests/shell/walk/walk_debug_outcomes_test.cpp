// The debugger's judges against what the walk knows of the target: a row
// that still shows what it showed is judged too (the program's own word
// before is no reference); a byte the walk wrote, in each format of one
// byte.
#include <gtest/gtest.h>

#include "walk_debug_outcomes.h"
#include "walk_simulator_setups.h"

namespace pm2::test {
namespace {

// 'a' (97) in the row sample.name[1], after a radix was chosen on it.
struct KnownRadixRow {
  const char* name;
  int radix;
  const char* shown;
  bool fault;
};
class WalkKnownRadixTest : public ::testing::TestWithParam<KnownRadixRow> {};
TEST_P(WalkKnownRadixTest, TheKnownNumberInTheRadixChosen) {
  const KnownRadixRow& r = GetParam();
  const std::string why = JudgeKnownRadix("sample.name[1]", 'a', r.radix, r.shown);
  EXPECT_EQ(!why.empty(), r.fault) << why;
}
const KnownRadixRow kKnownRadixRows[] = {
    {"Hex", 16, "0x61 'a'", false},
    {"HexInCapitals", 16, "0X61", false},
    {"Decimal", 10, "97 'a'", false},
    {"DecimalLeftWhereHexChosen", 16, "97 'a'", true},
    {"DecimalDigitsBehind0x", 16, "0x97 'a'", true},
    {"HexLeftWhereDecimalChosen", 10, "0x61 'a'", true},
    {"AnotherNumber", 16, "0x62 'b'", true},
};
INSTANTIATE_TEST_SUITE_P(Watch, WalkKnownRadixTest, ::testing::ValuesIn(kKnownRadixRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A byte the walk wrote, as it expects the memory page's first value in a
// format of one byte, read from the page's first row.
struct ByteRow {
  const char* name;
  uint8_t byte;
  bool isSigned, decimal, ascii;
  const char* row;  // the page's first row
  bool fault;
};
class WalkByteFormatTest : public ::testing::TestWithParam<ByteRow> {};
TEST_P(WalkByteFormatTest, TheWrittenByteInTheFormatChosen) {
  const ByteRow& r = GetParam();
  EXPECT_EQ(FirstMemoryValue(r.row, r.ascii) != ByteInFormat(r.byte, r.isSigned, r.decimal, r.ascii), r.fault);
}
const ByteRow kByteRows[] = {
    {"UnsignedHex", 0xA5, false, false, false, "0x40000010: A5 00 00", false},
    {"UnsignedDecimal", 0xA5, false, true, false, "0x40000010: 165 000", false},
    {"SignedDecimal", 0xA5, true, true, false, "0x40000010: -091  000", false},
    {"SignedHex", 0xA5, true, false, false, "0x40000010: -5B  00", false},
    {"SignedPositive", 0x5A, true, false, false, "0x40000010:  5A  00", false},
    {"Ascii", 0xA5, false, false, true, "0x40000010: ...", false},
    {"UnsignedWhereSignedChosen", 0xA5, true, true, false, "0x40000010: 165 000", true},
    {"HexWhereDecimalChosen", 0xA5, false, true, false, "0x40000010: A5 00", true},
    {"AnotherByte", 0xA5, false, false, false, "0x40000010: 5A 00", true},
};
INSTANTIATE_TEST_SUITE_P(Memory, WalkByteFormatTest, ::testing::ValuesIn(kByteRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The analyser's range typed "0x100, 0x13F" and defined, judged against
// the list of the setup opened again and the list before it; the lines the
// setup showed after Define are no reference.
struct AnalyserRow {
  const char* name;
  std::vector<std::string> reopened;
  bool fault;
};
class WalkAnalyserRangeTest : public ::testing::TestWithParam<AnalyserRow> {};
TEST_P(WalkAnalyserRangeTest, TheRangeTypedBesideThoseBefore) {
  const std::string why = JudgeAnalyserRangeDefined({"1\tmain (0x00000000-0x0000003F)"}, "0x100, 0x13F", 0x100, 0x13F,
                                                    GetParam().reopened);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const AnalyserRow kAnalyserRows[] = {
    {"DefinedAndKept", {"1\tmain (0x00000000-0x0000003F)", "2\t0x100, 0x13F (0x00000100-0x0000013F)"}, false},
    {"NotDefined", {"1\tmain (0x00000000-0x0000003F)"}, true},
    {"OneBeforeLost", {"2\t0x100, 0x13F (0x00000100-0x0000013F)"}, true},
    {"EndCutShort", {"1\tmain (0x00000000-0x0000003F)", "2\t0x100, 0x13 (0x00000100-0x00000013)"}, true},
    {"DefinedTwice",
     {"1\tmain (0x00000000-0x0000003F)", "2\t0x100, 0x13F (0x00000100-0x0000013F)",
      "3\t0x100, 0x13F (0x00000100-0x0000013F)"},
     true},
};
INSTANTIATE_TEST_SUITE_P(Simulator, WalkAnalyserRangeTest, ::testing::ValuesIn(kAnalyserRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The range 0x100, 0x1FF mapped "exec read", judged against the map
// opened again and the runs before it (their numbers may change).
struct MapRow {
  const char* name;
  std::vector<std::string> reopened;
  bool fault;
};
class WalkMemoryMapTest : public ::testing::TestWithParam<MapRow> {};
TEST_P(WalkMemoryMapTest, TheRunTypedBesideThoseBefore) {
  const std::string why =
      JudgeMemoryRangeMapped({"001:  0x00001000 - 0x00001FFF  read write "}, 0x100, 0x1FF, "exec read", GetParam().reopened);
  EXPECT_EQ(!why.empty(), GetParam().fault) << why;
}
const MapRow kMapRows[] = {
    {"MappedAndKept", {"001:  0x00000100 - 0x000001FF  exec read ", "002:  0x00001000 - 0x00001FFF  read write "}, false},
    {"NotMapped", {"001:  0x00001000 - 0x00001FFF  read write "}, true},
    {"WriteForRead", {"001:  0x00000100 - 0x000001FF  exec write ", "002:  0x00001000 - 0x00001FFF  read write "}, true},
    {"OneBeforeLost", {"001:  0x00000100 - 0x000001FF  exec read "}, true},
    {"EndShort", {"001:  0x00000100 - 0x000001FE  exec read ", "002:  0x00001000 - 0x00001FFF  read write "}, true},
};
INSTANTIATE_TEST_SUITE_P(Simulator, WalkMemoryMapTest, ::testing::ValuesIn(kMapRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WalkSetupAfterCancel, ListsWhatItListedBefore) {
  EXPECT_EQ(JudgeKeptAfterCancel("Memory Map", {"a", "b"}, {"a", "b"}), "");
  EXPECT_NE(JudgeKeptAfterCancel("Memory Map", {"a", "b"}, {"a"}), "");
  EXPECT_NE(JudgeKeptAfterCancel("Memory Map", {"a"}, {"a", "c"}), "");
}

}  // namespace
}  // namespace pm2::test
