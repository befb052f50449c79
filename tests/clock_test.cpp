// The game clock beside "TIME:" and the "PRESS ANY KEY" pause.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/state/common.h"
#include "game/clock.h"
#include "hiiri/hiiri.h"
#include "platform/backends/headless/headless.h"
#include "platform/services/graphics.h"
#include "platform/services/input.h"
#include "platform/services/system.h"
#include "tests/game_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::HeadlessBackend;
using platform::machine;

constexpr long kSecond = 1'000'000'000L;

// The clock's value area and what the clock should leave there.
std::vector<std::uint8_t> value_area() {
  // Reads row by row, 124 by 41 pixels, so two results can be compared as plain vectors.
  std::vector<std::uint8_t> v;
  for (int y = 0; y <= 40; ++y)
    for (int x = 76; x <= 199; ++x) v.push_back(static_cast<std::uint8_t>(getpixel(x, y)));
  return v;
}
// Draws the expected text on a screen of its own, at the clock's place and in its style. The
// pixels are copied into the result before that screen is destroyed.
std::vector<std::uint8_t> shown(const char* text) {
  test::Screen screen;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(63);
  outtextxy(80, 10, text);
  return value_area();
}

TEST(Clock, ShowsWholeSecondsFromTheFirstOnAndErasesTheOldValue) {
  // Only the size of value_area is used here, so what the screen holds at this point does not
  // matter.
  const auto blank = std::vector<std::uint8_t>(value_area().size(), 0);
  const auto one = shown("1"), nine = shown("9"), ten = shown("10");
  // If the font drew nothing, all the pictures would be equal and the later comparisons would
  // prove nothing.
  ASSERT_NE(one, blank);
  test::ScratchDir dir;
  HeadlessBackend h(kSecond);
  test::games_to_play = 1;
  int checks = 0;
  // Waits add up, so the four checks fall at 0.5, 1.5, 9.5 and 10.5 seconds, half a second away
  // from each change of the clock.
  h.wait(500).at_idle([&] {
    ++checks;
    EXPECT_EQ(value_area(), blank);
  });
  h.wait(1000).at_idle([&] {
    ++checks;
    EXPECT_EQ(value_area(), one);
  });
  h.wait(8000).at_idle([&] {
    ++checks;
    EXPECT_EQ(value_area(), nine);
  });
  h.wait(1000).at_idle([&] {
    ++checks;
    EXPECT_EQ(value_area(), ten);
  });
  test::press(h, test::EXIT);
  EXPECT_EQ(test::run_program(h, test::four_hole_program), 0);
  // Fails if a callback was never run, which would otherwise skip its checks unnoticed.
  EXPECT_EQ(checks, 4);
}

TEST(Clock, StartsAgainWithEveryGame) {
  const auto blank = std::vector<std::uint8_t>(value_area().size(), 0);
  const auto one = shown("1"), three = shown("3");
  test::ScratchDir dir;
  HeadlessBackend h(kSecond);
  test::games_to_play = 2;
  int checks = 0;
  h.wait(3500).at_idle([&] {
    ++checks;
    EXPECT_EQ(value_area(), three);
  });
  test::press(h, test::EXIT);  // the next game starts at 3.61 s
  h.wait(100).at_idle([&] {
    ++checks;
    EXPECT_EQ(value_area(), blank);
  });
  // The clock counts whole calendar seconds: a game started at 3.61 s counts from 3, so at about
  // 4.4 s it shows 1 although less than a second has passed.
  h.wait(700).at_idle([&] {
    ++checks;
    EXPECT_EQ(value_area(), one);
  });
  test::press(h, test::EXIT);
  EXPECT_EQ(test::run_program(h, test::four_hole_program), 0);
  // The setting is shared between tests, so it goes back to a single game.
  test::games_to_play = 1;
  EXPECT_EQ(checks, 3);
}

TEST(Clock, LongGamesStopAtFiveDigitsAndABackwardClockDrawsNothing) {
  const auto limit = shown("99999"), seven = shown("7");
  test::Screen screen;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  aika2 = 0;
  // Pretends the game began 123456 seconds ago. aika keeps the true figure, and only the text
  // drawn is held at 99999.
  start = calendar_seconds() - 123456;
  check_time();
  EXPECT_EQ(aika, 123456);
  EXPECT_EQ(value_area(), limit);
  EXPECT_EQ(machine().gfx.hjust, CENTER_TEXT);
  EXPECT_EQ(machine().gfx.vjust, CENTER_TEXT);

  // The calendar went back: nothing is drawn until the shown value is passed.
  aika2 = 9;
  // With 7 seconds gone and 9 already shown, aika still follows the calendar but the picture
  // stays.
  start = calendar_seconds() - 7;
  check_time();
  EXPECT_EQ(aika, 7);
  EXPECT_EQ(aika2, 9);
  EXPECT_EQ(value_area(), limit);
  // Now 7 is past the shown value and is drawn, and all five old digits must be gone.
  aika2 = 6;
  check_time();
  EXPECT_EQ(value_area(), seven);
}

TEST(Clock, KeysTypedInPlayAreDroppedAndDoNotEndThePause) {
  test::ScratchDir dir;
  HeadlessBackend h(kSecond);
  test::games_to_play = 1;
  const auto hidden = test::hidden_row(kSecond);
  int checks = 0;
  // The extended key takes two places in the queue, a zero and its code, so with the two letters 4
  // entries are expected.
  h.wait(100).text("QV").key(0, 71);  // Home: no key of keyboard play
  h.wait(50).at_idle([&] {
    ++checks;
    EXPECT_EQ(machine().keys.size(), 4u);
  });
  h.wait(1000).at_idle([&] {
    ++checks;
    EXPECT_TRUE(machine().keys.empty());
  });
  test::play_row(h, 0, hidden);
  // This key may still be queued when the game is won, and it must not be taken for the answer to
  // the pause.
  h.text("X");  // in the last second before the win
  test::press(h, test::GO);
  h.wait(2000).at_idle([&] {
    ++checks;
    // Still the won board, waiting.
    EXPECT_EQ(test::key_pegs(0), test::key_pattern(4, 0));
    EXPECT_EQ(test::px(test::hidden_peg(0)), test::peg_colour(hidden[0]));
  });
  h.click(300, 300);
  h.wait(200).text("Z").key(13);
  EXPECT_EQ(test::run_program(h, test::four_hole_program), 0);
  EXPECT_EQ(checks, 3);
  EXPECT_TRUE(h.finished());
}

// The pause alone: `hold_first` waits for the left button before it starts,
// `key_first` for a key.
HeadlessBackend* g_backend = nullptr;
bool hold_first = false, key_first = false;
// No correct run returns at -1, so a pass that never gets past wait cannot look right.
std::int64_t returned_at = -1;
std::size_t keys_left = 99;

// Run as the program itself and takes no arguments, so its settings and results travel through the
// variables above.
int pause_entry() {
  int d = VGA, m = VGAHI;
  initgraph(&d, &m, "");
  if (hold_first)
    do nappulat(vasen, oikea);
    while (vasen == FALSE);
  // kbhit only looks at the queue, so the key is still there when wait begins.
  if (key_first)
    while (!kbhit()) {
    }
  wait();
  returned_at = g_backend->script_ms();
  keys_left = machine().keys.size();
  return 0;
}

TEST(Pause, EndsOnAKeyOrWhenAClickIsReleased) {
  struct Case {
    const char* what;
    bool hold_first, key_first;
    std::function<void(HeadlessBackend&)> script;
    std::int64_t returns_at;
  };
  // The final 'b' is a way out: a pause that missed its proper event would end on it later and
  // fail on the time instead of hanging. A click counts on release, so down at 100 and up 300
  // later gives 400.
  const Case cases[] = {
      {"key", false, false, [](HeadlessBackend& s) { s.wait(100).key('a').wait(400).key('b'); }, 100},
      {"extended key", false, false, [](HeadlessBackend& s) { s.wait(100).key(0, 59).wait(400).key('b'); }, 100},
      {"left click", false, false, [](HeadlessBackend& s) { s.wait(100).down().wait(300).up().wait(300).key('b'); }, 400},
      {"right click", false, false, [](HeadlessBackend& s) { s.wait(100).down(1).wait(200).up(1).wait(300).key('b'); }, 300},
      {"button held at the start", true, false, [](HeadlessBackend& s) { s.wait(100).down().wait(400).up().wait(300).key('b'); }, 500},
      {"key typed before the pause", false, true, [](HeadlessBackend& s) { s.wait(100).key('a').wait(200).down().wait(100).up().wait(300).key('b'); }, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessBackend s;
    c.script(s);
    // Points at a backend that lives for this pass only, so it is set anew for each case.
    g_backend = &s;
    hold_first = c.hold_first;
    key_first = c.key_first;
    returned_at = -1;
    EXPECT_EQ(test::run_program(s, pause_entry), 0);
    EXPECT_EQ(returned_at, c.returns_at);
    EXPECT_EQ(keys_left, 0u);
  }
}

}  // namespace
}  // namespace qv
