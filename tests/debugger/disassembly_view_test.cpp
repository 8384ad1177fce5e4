// The disassembly window over a record answered in-process, whose listing
// gdb answers in part at first (a slow gdb): Show Code at Address waits for
// the rest rather than taking it for no code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "debugger/windows/disassembly_window.h"

namespace pm2 {
namespace {

// Code lines 4 bytes apart from 0x1000. Lines at and past `answeredTo` are
// not answered yet: the listing ends before them, and the driver says so by
// answering kDbgEvalNotAnsweredYet (it posts "read again" once it has them).
// own12 holds the index + 1.
struct PartListing {
  static constexpr uint32_t kFirst = 0x1000;
  int lines = 256;
  uint32_t answeredTo = 0xFFFFFFFFu;
  DebugInterface record{};
  std::string text;
  int beeps = 0;
  std::vector<std::string> commands;  // sent on as the driver's own ("U ...")

  uint32_t Address(int i) const { return kFirst + uint32_t(i) * 4; }
  intptr_t Set(DisasmLine* l, int i) {
    const bool request = l->kind == kDisasmRequest;
    *l = DisasmLine{};
    if (i < 0 || i >= lines) {
      l->kind = kDisasmEnd;
      return 0;
    }
    if (Address(i) >= answeredTo) {
      l->kind = kDisasmEnd;
      return kDbgEvalNotAnsweredYet;
    }
    l->kind = kDisasmCode;
    l->address = Address(i);
    l->own12 = uint32_t(i + 1);
    if (request && l->address == record.disasmRequest[0]) l->state |= kDisasmAsked;
    return 0;
  }
};
PartListing* g_listing = nullptr;

intptr_t Next(void* p) {
  auto* l = static_cast<DisasmLine*>(p);
  if (l->kind == kDisasmEnd) return 0;
  if (l->kind == kDisasmRequest) {
    const uint32_t at = g_listing->record.disasmRequest[0];
    const int i = at <= PartListing::kFirst ? 0 : int((at - PartListing::kFirst + 3) / 4);
    return g_listing->Set(l, i);
  }
  return g_listing->Set(l, int(l->own12));
}
intptr_t Prev(void* p) {
  auto* l = static_cast<DisasmLine*>(p);
  if (l->kind == kDisasmEnd || l->kind == kDisasmRequest) return 0;
  return g_listing->Set(l, int(l->own12) - 2);
}
intptr_t Refresh(void*) { return 0; }
intptr_t Text(void* p) {
  const auto* l = static_cast<DisasmLine*>(p);
  char line[64];
  std::snprintf(line, sizeof line, "0x%08X  mov r0, r0", unsigned(l->address));
  g_listing->text = line;
  return reinterpret_cast<intptr_t>(g_listing->text.c_str());
}
// Address texts are numbers; anything else is no address.
intptr_t Control(int32_t code, intptr_t a, intptr_t b) {
  if (code != kDbgCtlEvalAddress) return 0;
  char* end = nullptr;
  const char* text = reinterpret_cast<const char*>(a);
  const uint32_t value = uint32_t(std::strtoul(text, &end, 0));
  if (end == text || *end) return 1;
  std::memcpy(reinterpret_cast<uint8_t*>(b) + 12, &value, 4);
  return 0;
}

class DisassemblyPartListing : public ::testing::Test {
 protected:
  void SetUp() override {
    g_listing = &listing;
    listing.record.DbgGetDisasmLine = Next;
    listing.record.DbgPrevDisasmLine = Prev;
    listing.record.DbgRefreshDisasmLine = Refresh;
    listing.record.DbgDisasmLineText = Text;
    listing.record.DbgControl = Control;
    listing.record.family = 3;
    listing.record.flags |= kDbgFlagActive;
    host.record = [this] { return &listing.record; };
    host.active = [] { return true; };
    host.beep = [this] { ++listing.beeps; };
    host.askText = [this](const std::string&, const std::string&, std::string* text) {
      *text = typed;
      return true;
    };
    host.execute = [this](const std::string& command) { listing.commands.push_back(command); };
    view = std::make_unique<DisassemblyView>(host);
    view->resize(500, 200);
    view->show();
    QApplication::processEvents();
    view->GotoAddress(PartListing::kFirst);
  }
  void TearDown() override {
    view.reset();
    g_listing = nullptr;
  }
  // Whether the view shows the code line of the address.
  bool Shows(uint32_t address) {
    const DisasmCache& c = view->Cache();
    for (int i = 0; i < std::min(c.Size(), c.Visible()); ++i)
      if (c.Line(i).kind == kDisasmCode && c.Line(i).address == address) return true;
    return false;
  }
  // The driver's "read again": the window fills itself again where it is.
  void ReadAgain() { view->ScrollToAddressAndSelect(0, 2); }

  PartListing listing;
  DisassemblyHost host;
  std::unique_ptr<DisassemblyView> view;
  std::string typed;
};

// gdb has answered the listing only up to an address before the one asked
// for: the window neither beeps nor gives up, and goes there at the
// driver's "read again" once gdb has answered the rest. A listing gdb has
// answered whole that has no code at the address beeps, and is not asked
// again.
TEST_F(DisassemblyPartListing, ShowCodeAtWaitsForAListingGdbHasNotAnsweredWhole) {
  const uint32_t asked = PartListing::kFirst + 0x300;
  // gdb's answer ends long before the address, or just before it, inside
  // the stretch the walk to the address reads.
  for (const uint32_t answeredTo : {PartListing::kFirst + 0x40, asked - 0x10}) {
    SCOPED_TRACE(answeredTo);
    view->GotoAddress(PartListing::kFirst);
    ASSERT_FALSE(Shows(asked));
    const uint32_t shown = view->Cache().Line(0).address;
    listing.answeredTo = answeredTo;
    typed = "0x1300";
    view->ShowCodeAt();
    EXPECT_EQ(listing.beeps, 0) << "a listing gdb has not answered whole was taken for no code";
    EXPECT_FALSE(Shows(asked));
    EXPECT_EQ(view->Cache().Line(0).address, shown) << "the last line gdb answered was shown as the address's";
    // A "read again" while gdb still has not answered it: still asked.
    ReadAgain();
    EXPECT_EQ(listing.beeps, 0);
    listing.answeredTo = 0xFFFFFFFFu;
    ReadAgain();
    EXPECT_TRUE(Shows(asked)) << "the Show Code at Address was dropped";
    EXPECT_EQ(view->Cache().Line(0).address, asked);
    EXPECT_EQ(listing.beeps, 0);
    EXPECT_TRUE(listing.commands.empty()) << listing.commands.front();
  }

  view->GotoAddress(PartListing::kFirst);
  listing.lines = 64;
  view->ShowCodeAt();
  EXPECT_EQ(listing.beeps, 1) << "no code at the address, and no beep";
  listing.lines = 256;
  ReadAgain();
  EXPECT_FALSE(Shows(asked)) << "a refused Show Code at Address was kept";
}

// Show Code at Address only reads: a text that is no address goes on as
// "U text", save one that opens with an assignment's operator, which the
// command page takes for an assignment to the variable U.
TEST_F(DisassemblyPartListing, ShowCodeAtNeverSendsAnAssignment) {
  for (const char* text : {"+= 2", "= 5", " <<= 1"}) {
    typed = text;
    view->ShowCodeAt();
  }
  typed = "LED.c:12";
  view->ShowCodeAt();
  EXPECT_EQ(listing.commands, std::vector<std::string>{"U LED.c:12\n"});
  EXPECT_EQ(listing.beeps, 4);
}

// The scroll thumb let go at an address gdb has not answered yet: no beep,
// and the view goes there at the "read again" that brings the rest. Let go
// past the end of a listing gdb has answered whole, it beeps.
TEST_F(DisassemblyPartListing, TheThumbLetGoWhereGdbHasNotAnsweredGoesThereOnceItHas) {
  const uint32_t asked = PartListing::kFirst + 0x300;
  listing.answeredTo = PartListing::kFirst + 0x40;
  QScrollBar* bar = view->VerticalBar();
  bar->setValue(int(asked));
  emit bar->sliderReleased();
  EXPECT_EQ(listing.beeps, 0) << "a listing gdb has not answered whole was taken for no code";
  EXPECT_FALSE(Shows(asked));
  listing.answeredTo = 0xFFFFFFFFu;
  ReadAgain();
  EXPECT_TRUE(Shows(asked)) << "the thumb's place was dropped";
  EXPECT_EQ(bar->value(), int(asked));

  bar->setValue(int(PartListing::kFirst + 0x1000));
  emit bar->sliderReleased();
  EXPECT_EQ(listing.beeps, 1) << "no code where the thumb was let go, and no beep";
}

}  // namespace
}  // namespace pm2
