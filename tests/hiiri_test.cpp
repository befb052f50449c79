#include <gtest/gtest.h>

#include "hiiri/hiiri.h"
#include "platform/services/input.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::machine;

bool pointer_shown() { return machine().mouse.visible == 0; }

TEST(Hiiri, HidesDoNotNestAndOneShowUndoesThem) {
  test::Screen s;
  asenna_hiiri();
  EXPECT_FALSE(pointer_shown());
  hiiri_esiin();
  EXPECT_TRUE(pointer_shown());
  hiiri_piiloon(TRUE);
  hiiri_piiloon(TRUE);
  EXPECT_FALSE(pointer_shown());
  EXPECT_EQ(piilossa, 1);
  hiiri_esiin();
  EXPECT_TRUE(pointer_shown());
  EXPECT_EQ(piilossa, 0);
  // Shows do not pile up either: one hide after many shows hides.
  hiiri_esiin();
  hiiri_esiin();
  hiiri_piiloon(TRUE);
  EXPECT_FALSE(pointer_shown());
}

TEST(Hiiri, HideWithoutCheckOnlySetsTheFlag) {
  test::Screen s;
  asenna_hiiri();
  hiiri_esiin();
  hiiri_piiloon(FALSE);
  EXPECT_TRUE(pointer_shown());
  EXPECT_EQ(piilossa, 1);
  hiiri_piiloon(TRUE);
  EXPECT_TRUE(pointer_shown());
}

TEST(Hiiri, RectangleTests) {
  struct Case { int x, y; boolean in; } cases[] = {
      {10, 40, TRUE}, {30, 20, TRUE}, {31, 30, FALSE}, {20, 19, FALSE}, {9, 30, FALSE}, {20, 41, FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(tutki_aluexy(10, 20, 30, 40, c.x, c.y), c.in) << c.x << "," << c.y;
  EXPECT_EQ(tutki_aluexy(30, 20, 10, 40, 20, 30), FALSE);  // not normalised
}

TEST(Hiiri, TextCellConversion) {
  struct Case { int x, y, cx, cy; } to_cell[] = {{0, 0, 1, 1}, {7, 8, 1, 2}, {639, 199, 80, 25}};
  for (auto c : to_cell) {
    int x = c.x, y = c.y;
    muuta_ip(x, y);
    EXPECT_EQ(x, c.cx);
    EXPECT_EQ(y, c.cy);
  }
  int x = 1, y = 1;
  muuta_pi(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  x = 80, y = 25;
  muuta_pi(x, y);
  EXPECT_EQ(x, 632);
  EXPECT_EQ(y, 192);
  for (int cell = 1; cell <= 80; ++cell) {
    int a = cell, b = cell;
    muuta_pi(a, b);
    muuta_ip(a, b);
    EXPECT_EQ(a, cell);
  }
}

TEST(Hiiri, ButtonsPositionsAndRanges) {
  platform::HeadlessBackend h;
  test::Screen s(&h);
  asenna_hiiri();
  aseta_paikka(320, 400);
  int x, y;
  paikka(x, y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 400);
  h.move(100, 450).down(0).down(1).wait(10).move(120, 460).up(0).wait(10).up(1);
  // A program that reads the position alone sees the motion before a press.
  paikka(x, y);
  EXPECT_EQ(x, 100);
  nappulat(vasen, oikea);
  EXPECT_EQ(vasen, TRUE);
  EXPECT_EQ(oikea, FALSE);  // one button change per status read
  nappulat(vasen, oikea);
  EXPECT_EQ(vasen, TRUE);
  EXPECT_EQ(oikea, TRUE);
  // A status read returns at once; the next batch arrives as time passes.
  for (int i = 0; i < 1000 && vasen == TRUE; ++i) nappulat(vasen, oikea);
  EXPECT_EQ(vasen, FALSE);
  EXPECT_EQ(oikea, TRUE);
  vasen_pohjaan(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 450);
  vasen_irti(x, y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 460);
  for (int i = 0; i < 1000 && oikea == TRUE; ++i) nappulat(vasen, oikea);
  EXPECT_EQ(oikea, FALSE);
  oikea_pohjaan(x, y);
  EXPECT_EQ(x, 100);
  oikea_irti(x, y);
  EXPECT_EQ(x, 120);
  // Ranges clamp the pointer at once and hold it inside.
  rajat(0, 0, 638, 430);
  paikka(x, y);
  EXPECT_EQ(y, 430);
  EXPECT_EQ(tutki_alue(0, 430, 200, 430), TRUE);
  h.move(700, -50).wait(10);
  for (int i = 0; i < 1000 && x != 638; ++i) paikka(x, y);
  EXPECT_EQ(x, 638);
  EXPECT_EQ(y, 0);
  paikka2(x, y);
  EXPECT_EQ(x, 80);
  EXPECT_EQ(y, 1);
}

TEST(Hiiri, FastClickIsStillSeenAsPressAndRelease) {
  platform::HeadlessBackend h;
  test::Screen s(&h);
  asenna_hiiri();
  h.move(50, 60).down().up();  // arrive together
  nappulat(vasen, oikea);
  EXPECT_EQ(vasen, TRUE);
  nappulat(vasen, oikea);
  EXPECT_EQ(vasen, FALSE);
}

TEST(Keyboard, ExtendedKeysComeAsTwoCodes) {
  platform::HeadlessBackend h;
  test::Screen s(&h);
  h.key(0, 72).key('a').key(13);
  ASSERT_TRUE(kbhit());
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 72);
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 13);
  EXPECT_FALSE(kbhit());
}

TEST(Keyboard, ClearBufferTakesEveryWaitingCode) {
  platform::HeadlessBackend h;
  test::Screen s(&h);
  clear_buffer();  // nothing waiting: returns at once
  // Forty keys at once: more than the buffer holds; extended keys among them.
  h.key(0, 59);
  for (int i = 0; i < 38; ++i) h.key('a' + i % 26);
  h.key(0, 80).wait(100).key('z');
  ASSERT_TRUE(kbhit());
  clear_buffer();
  EXPECT_FALSE(kbhit()) << "clear_buffer left a key";
  // Keys that arrive later are not lost with the others.
  EXPECT_EQ(getch(), 'z');
  EXPECT_FALSE(kbhit());
}

}  // namespace
}  // namespace qv
