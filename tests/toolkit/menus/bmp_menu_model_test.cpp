/*
 * Tests the menu model's pure functions with no live menu: reading an item label's key and shown
 * text, deciding which items are converted, measuring an item, choosing its colours by selected,
 * disabled and XP state, matching a typed key to items, and drawing an item's image into a pixel
 * cell. The colour and image tests fill a SysColorTable and build the XP palette first, because
 * their expected values are read back from those same tables.
 */
#include "toolkit/menus/bmp_menu_model.h"

#include <gtest/gtest.h>

#include "toolkit/core/color_math.h"

namespace pm2 {
namespace {

// The key comes back upper case, so "Save A&ll" answers 'L'. A label with no '&' answers 0.
TEST(BmpMenuText, MnemonicAndSplit) {
  EXPECT_EQ(MenuMnemonic("&New\tCtrl+N"), 'N');
  EXPECT_EQ(MenuMnemonic("Save A&ll"), 'L');
  EXPECT_EQ(MenuMnemonic("Exit"), 0);
  // What is drawn, and so measured: a doubled '&' is one '&'.
  EXPECT_EQ(MenuShownText("&Watch && Call Stack Window"), "Watch & Call Stack Window");
  EXPECT_EQ(MenuShownText("Save A&ll"), "Save All");
  EXPECT_EQ(MenuShownText("R&&D"), "R&D");
  // A '&' at the end has no letter after it, so there is no key.
  EXPECT_EQ(MenuMnemonic("Trailing&"), 0);
  // A doubled '&' is no key: "&1 R&&D" is chosen by 1, "R&&D" by none.
  EXPECT_EQ(MenuMnemonic("R&&D &Notes"), 'N');
  EXPECT_EQ(MenuMnemonic("R&&D"), 0);
}

// The rows fill MenuItemFacts by position: the id first, then the flags that the row names show
// (separator, drawn by another owner, following a system command).
struct ConvertRow {
  const char* name;
  MenuItemFacts item;
  bool xp, excluded, converts;
};

class BmpMenuConvert : public testing::TestWithParam<ConvertRow> {};

TEST_P(BmpMenuConvert, Row) {
  const ConvertRow& r = GetParam();
  EXPECT_EQ(ConvertsItem(r.item, r.xp, r.excluded), r.converts);
}

// A command converts unless its id is in the system range (0xF060 is, 0xFF00 is past it), it is
// excluded, or another owner draws it. A separator converts only under the XP look, and not when
// it follows a system command.
INSTANTIATE_TEST_SUITE_P(
    Rows, BmpMenuConvert,
    testing::Values(ConvertRow{"Command", {57600}, false, false, true},
                    ConvertRow{"SystemCommand", {0xF060}, false, false, false},
                    ConvertRow{"PastSystemRange", {0xFF00}, false, false, true},
                    ConvertRow{"Excluded", {57600}, false, true, false},
                    ConvertRow{"DrawnByOther", {57600, false, true}, false, false, false},
                    ConvertRow{"SeparatorPlain", {0, true}, false, false, false},
                    ConvertRow{"SeparatorXP", {0, true}, true, false, true},
                    ConvertRow{"SeparatorAfterSystemCommand", {0, true, false, true}, true, false, false}),
    [](const auto& info) { return info.param.name; });

// The width is 96 in each row: text 50 + image 16 + 30, the same room the live menu test asks for.
// The height is the largest of the text height, the menu height and the image height + 4: 19 beats
// 12 in the second row, and the text's 25 wins in the third.
TEST(BmpMenuMeasure, ImageAndMenuHeight) {
  EXPECT_EQ(MeasureMenuItem({50, 13}, {16, 15}, 19), (Size{96, 19}));
  EXPECT_EQ(MeasureMenuItem({50, 13}, {16, 15}, 12), (Size{96, 19}));  // image + 4
  EXPECT_EQ(MeasureMenuItem({50, 25}, {16, 15}, 19), (Size{96, 25}));
}

struct ColorRow {
  const char* name;
  bool selected, disabled, xp;
  Color background, text;
  bool embossed;
};

class BmpMenuColors : public testing::TestWithParam<ColorRow> {};

// The table holds the distinct values 1 to 6, so a row's expected colour names the system colour
// that was taken. Only a plain, disabled, unselected item is embossed, with BtnShadow (6). Under
// XP a disabled item keeps palette entry 15 as its background whether or not it is selected.
TEST_P(BmpMenuColors, Row) {
  const ColorRow& r = GetParam();
  SysColorTable t;
  t.Set(SysColor::Highlight, 1);
  t.Set(SysColor::Menu, 2);
  t.Set(SysColor::HighlightText, 3);
  t.Set(SysColor::MenuText, 4);
  t.Set(SysColor::GrayText, 5);
  t.Set(SysColor::BtnShadow, 6);
  // The palette is built before the colours are chosen, so SECGetXPColor answers from the same
  // palette the code under test read.
  SECBuildXPPalette();
  const MenuItemColors c = MenuItemColorsFor(r.selected, r.disabled, r.xp, t);
  // 119 becomes SECGetXPColor(19); plain values such as 5 pass through unchanged.
  const auto expect = [](Color v) { return v >= 100 ? SECGetXPColor(int(v - 100)) : v; };
  EXPECT_EQ(c.background, expect(r.background));
  EXPECT_EQ(c.text, expect(r.text));
  EXPECT_EQ(c.embossed, r.embossed);
}

// Values of 100 and above name XP palette entries (100 + index).
INSTANTIATE_TEST_SUITE_P(Rows, BmpMenuColors,
                         testing::Values(ColorRow{"PlainSelected", true, false, false, 1, 3, false},
                                         ColorRow{"PlainNormal", false, false, false, 2, 4, false},
                                         ColorRow{"PlainDisabledSelected", true, true, false, 1, 5, false},
                                         ColorRow{"PlainDisabled", false, true, false, 2, 6, true},
                                         ColorRow{"XPSelected", true, false, true, 119, 121, false},
                                         ColorRow{"XPNormal", false, false, true, 115, 116, false},
                                         ColorRow{"XPDisabledSelected", true, true, true, 115, 118, false},
                                         ColorRow{"XPDisabled", false, true, true, 115, 118, false}),
                         [](const auto& info) { return info.param.name; });

// There is one key per item in menu order, with 0 for an item without a key. highlighted is the
// index of the selected item, or -1 for none.
struct CharRow {
  const char* name;
  std::vector<char> mnemonics;
  int highlighted;
  char key;
  MenuCharResult::Action action;
  int position;
};

class BmpMenuChar : public testing::TestWithParam<CharRow> {};

TEST_P(BmpMenuChar, Row) {
  const CharRow& r = GetParam();
  const MenuCharResult got = MatchMenuChar(r.mnemonics, r.highlighted, r.key);
  EXPECT_EQ(got.action, r.action);
  EXPECT_EQ(got.position, r.position);
}

// Keys match regardless of case ('o' matches 'O'). A single match executes. With several matches,
// the next one after the highlighted item is selected, wrapping from the last back to the first. A
// 0 never matches.
INSTANTIATE_TEST_SUITE_P(
    Rows, BmpMenuChar,
    testing::Values(CharRow{"NoMatch", {'N', 'O'}, -1, 'x', MenuCharResult::None, -1},
                    CharRow{"OneMatchRuns", {'N', 'O', 'S'}, -1, 'o', MenuCharResult::Execute, 1},
                    CharRow{"FirstOfTwo", {'P', 'N', 'P'}, -1, 'p', MenuCharResult::Select, 0},
                    CharRow{"NextOfTwo", {'P', 'N', 'P'}, 0, 'p', MenuCharResult::Select, 2},
                    CharRow{"WrapsAround", {'P', 'N', 'P'}, 2, 'p', MenuCharResult::Select, 0},
                    CharRow{"ItemsNotOursIgnored", {0, 'A', 0}, -1, 'a', MenuCharResult::Execute, 1}),
    [](const auto& info) { return info.param.name; });

// The image is filled with 0xC0C0C0, the colour the tests also pass to the drawing call, and has
// one dark pixel at (0,0), so a test can find where the image landed from that pixel alone.
class BmpMenuImage : public testing::Test {
 protected:
  void SetUp() override {
    colors.ResetToClassic();
    SECBuildXPPalette();
    image = PixelBuffer(16, 15, 0xC0C0C0);
    image.Set(0, 0, 0x000080);
  }
  SysColorTable colors;
  PixelBuffer image;
};

TEST_F(BmpMenuImage, PlainImageSitsInItsBox) {
  PixelBuffer cell(20, 21);
  DrawMenuItemImage(cell, image, 0xC0C0C0, {}, colors);
  // Box of 19 rows centred in 21: top 1; image two pixels in.
  EXPECT_EQ(cell.At(2, 3), 0x000080u);
  // The image's 0xC0C0C0 pixel beside it comes out as the menu colour, so that colour is drawn as
  // transparent.
  EXPECT_EQ(cell.At(3, 3), colors.Get(SysColor::Menu));
}

TEST_F(BmpMenuImage, PlainCheckedIsSunkenSelectedRaised) {
  PixelBuffer cell(20, 21);
  // The flags run selected, disabled, checked, XP, as these calls show. A checked item gets a
  // sunken box, with shadow at the top left (0,1) and highlight at the bottom right (19,19); a
  // selected item gets the reverse.
  DrawMenuItemImage(cell, image, 0xC0C0C0, {false, false, true, false}, colors);
  EXPECT_EQ(cell.At(0, 1), colors.Get(SysColor::BtnShadow));
  EXPECT_EQ(cell.At(19, 19), colors.Get(SysColor::BtnHighlight));
  DrawMenuItemImage(cell, image, 0xC0C0C0, {true, false, false, false}, colors);
  EXPECT_EQ(cell.At(0, 1), colors.Get(SysColor::BtnHighlight));
  EXPECT_EQ(cell.At(19, 19), colors.Get(SysColor::BtnShadow));
}

TEST_F(BmpMenuImage, PlainDisabledIsEmbossed) {
  PixelBuffer cell(20, 21);
  DrawMenuItemImage(cell, image, 0xC0C0C0, {false, true, false, false}, colors);
  // The dark pixel is drawn in shadow colour, and a copy one pixel right and down, at (3,4), in
  // highlight colour.
  EXPECT_EQ(cell.At(2, 3), colors.Get(SysColor::BtnShadow));
  EXPECT_EQ(cell.At(3, 4), colors.Get(SysColor::BtnHighlight));
}

TEST_F(BmpMenuImage, NoImageTakesTheTextBackground) {
  PixelBuffer cell(20, 21);
  // An empty PixelBuffer means no image, so the cell takes the selected background: Highlight in
  // the plain look, and XP palette entry 19 under XP, the same as XPSelected's background in the
  // colour rows.
  DrawMenuItemImage(cell, PixelBuffer(), 0xC0C0C0, {true, false, false, false}, colors);
  EXPECT_EQ(cell.At(10, 10), colors.Get(SysColor::Highlight));
  DrawMenuItemImage(cell, PixelBuffer(), 0xC0C0C0, {true, false, false, true}, colors);
  EXPECT_EQ(cell.At(10, 10), SECGetXPColor(19));
}

TEST_F(BmpMenuImage, XPSelectedLiftsTheImageOverItsShadow) {
  PixelBuffer cell(20, 21);
  DrawMenuItemImage(cell, image, 0xC0C0C0, {true, false, false, true}, colors);
  EXPECT_EQ(cell.At(0, 3), 0x000080u);           // two pixels left
  EXPECT_EQ(cell.At(2, 5), SECGetXPColor(30));  // the shadow two pixels down
}

}  // namespace
}  // namespace pm2
