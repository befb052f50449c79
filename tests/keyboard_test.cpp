// Quick clicks and keyboard play in the four-hole game, as a player meets them:
// whole runs through the headless backend, asserting on the screen and the
// score file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/backends/kit/keys.h"
#include "platform/services/graphics.h"
#include "tests/game_support.h"
#include "tests/keyboard_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::HeadlessBackend;
using platform::machine;
namespace scan = platform::scan;
using namespace test;

constexpr long kSecond = 1'000'000'000L;

// --- Press and release in one burst -----------------------------------------

void burst_click(HeadlessBackend& h, test::Point p) { test::burst_click(h, p.x, p.y); }
void burst_drag(HeadlessBackend& h, test::Point from, test::Point to) {
  test::burst_drag(h, from.x, from.y, to.x, to.y);
}

TEST(Bursts, FourHoleButtonsAndDragsTakeEveryBurst) {
  test::ScratchDir dir;
  test::games_to_play = 1;
  const auto hidden = test::hidden_row(kSecond);
  HeadlessBackend h(kSecond);
  int checks = 0;
  h.wait(100);
  auto fill = [&] {
    for (int j = 0; j < 4; ++j) {
      auto to = test::hole(0, j);
      burst_drag(h, test::colour_peg(1 + (hidden[j] % 8)), {to.x - 18, to.y - 18});
    }
  };
  fill();
  h.at_idle([&] {
    ++checks;
    std::vector<int> wrong;
    for (int j = 0; j < 4; ++j) wrong.push_back(1 + hidden[j] % 8);
    EXPECT_EQ(test::row_pegs(0), test::shown_row(wrong)) << "a one-burst drag was lost";
  });
  burst_click(h, test::button(test::CLEAR));
  h.at_idle([&] {
    ++checks;
    EXPECT_EQ(test::row_pegs(0), test::shown_row({0, 0, 0, 0})) << "CLEAR lost";
  });
  fill();
  burst_click(h, test::button(test::GO));
  h.at_idle([&] {
    ++checks;
    EXPECT_NE(test::key_pegs(0), test::key_pattern(0, 0)) << "GO! lost";
    EXPECT_EQ(test::row_pegs(1), test::shown_row({0, 0, 0, 0}));
  });
  burst_click(h, test::button(test::EXIT));
  EXPECT_EQ(run(h, test::four_hole_program, dir), test::default_file());
  EXPECT_EQ(checks, 3);
}

// --- Keyboard play -------------------------------------------------------------

// The same four-hole win by the keyboard alone and by the mouse: the menu,
// the game, the pause and the name; the score files are byte for byte the same.
TEST(KeyboardPlay, FourHoleWinIsStoredAsTheSameMouseWin) {
  const auto hidden = test::hidden_row(kSecond);
  std::string by_keys, by_mouse;
  {
    test::ScratchDir dir;
    HeadlessBackend h(kSecond);
    int checks = 0;
    h.wait(200);
    down(h);  // the first key stands on START GAME
    enter(h);
    h.wait(100);
    // A wrong guess first, placed by picking up and dropping: colour 2 held
    // from the column and carried along the row, dropped in the first hole.
    down(h);  // the place nearest the arrow
    h.at_idle([&] {
      ++checks;
      EXPECT_EQ(machine().mouse.x, 315);  // the second hole of the current row
      EXPECT_EQ(machine().mouse.y, 445);
    });
    left(h), left(h), left(h);  // first hole, then the colour column
    h.at_idle([&] {
      ++checks;
      EXPECT_EQ(machine().mouse.x, 28);
      EXPECT_EQ(machine().mouse.y, 404);  // the colour nearest the row: code 8
    });
    for (int i = 0; i < 6; ++i) up(h);
    enter(h);  // picks up code 2
    right(h), right(h), left(h);
    enter(h);  // drops it into the first hole
    h.at_idle([&] {
      ++checks;
      EXPECT_EQ(test::row_pegs(0), test::shown_row({2, 0, 0, 0}));
      EXPECT_EQ(machine().mouse.x, 270) << "the arrow stands on the chosen hole";
      EXPECT_TRUE(machine().mouse.visible >= 0);
    });
    for (int k : {3, 4}) colour_key(h, k);  // into the next empty holes
    h.key('c').wait(40);                    // CLEAR
    h.at_idle([&] {
      ++checks;
      EXPECT_EQ(test::row_pegs(0), test::shown_row({0, 0, 0, 0}));
    });
    for (int k : hidden) colour_key(h, k);
    h.wait(1500).key('G').wait(100);  // GO! at 2.5 s
    by_keys = name_and_leave(h, 13, dir);  // PRESS ANY KEY
    EXPECT_EQ(checks, 4);
  }
  {
    test::ScratchDir dir;
    HeadlessBackend h(kSecond);
    h.wait(200).click(320, 293);
    test::play_row(h, 0, hidden);
    h.wait(1000);
    test::press(h, test::GO);
    by_mouse = name_and_leave(h, 13, dir);
  }
  EXPECT_EQ(by_keys, test::record(kName, 1, 2) + test::default_records(19));
  EXPECT_EQ(by_keys, by_mouse);
}

// The first key after a mouse move brings the arrow to the place nearest it,
// whatever the key; from there the keys move it on.
TEST(KeyboardPlay, AMouseMoveTakesOverAtOnce) {
  test::ScratchDir dir;
  test::games_to_play = 1;
  HeadlessBackend h(kSecond);
  std::vector<std::pair<int, int>> seen;
  auto where = [&] { h.at_idle([&] { seen.push_back({machine().mouse.x, machine().mouse.y}); }); };
  h.wait(100);
  // The hole nearest the arrow at (320, 400), the two beyond it, then GO!,
  // where Right enters the buttons.
  for (int i = 0; i < 4; ++i) right(h);
  where();
  h.move(100, 300).wait(50);
  enter(h);  // only shows where the keyboard is: colour 5, nothing picked up
  where();
  right(h);
  where();
  h.at_idle([&] { EXPECT_EQ(test::row_pegs(0), test::shown_row({0, 0, 0, 0})); });
  for (int i = 0; i < 4; ++i) right(h);
  down(h), down(h);
  enter(h);  // EXIT
  EXPECT_EQ(run(h, test::four_hole_program, dir), test::default_file());
  const std::vector<std::pair<int, int>> want = {{585, 260}, {28, 281}, {270, 445}};
  EXPECT_EQ(seen, want);
}

// Keys that arrive all at once act one after the other, each on the board the
// ones before it left: four pegs, CLEAR, four other pegs.
TEST(KeyboardPlay, KeysTypedAllAtOnceActInTurn) {
  test::ScratchDir dir;
  test::games_to_play = 1;
  HeadlessBackend h(kSecond);
  int checks = 0;
  h.wait(100);
  for (int code : {'1', '2', '3', '4', 'c', '5', '6', '7', '8'}) h.key(code);
  h.wait(100).at_idle([&] {
    ++checks;
    EXPECT_EQ(test::row_pegs(0), test::shown_row({5, 6, 7, 8}));
    EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{5});
  });
  right(h);  // from the last hole to GO!, not to EXIT
  h.at_idle([&] {
    ++checks;
    EXPECT_EQ(machine().mouse.y, 260);
  });
  down(h), down(h);
  enter(h);  // EXIT
  EXPECT_EQ(run(h, test::four_hole_program, dir), test::default_file());
  EXPECT_EQ(checks, 2);
}


// --- Keys as the window reports them: pressed, repeated, released ----------

// What shows: the menu, a board, the pause after a game, the name entry.
std::string screen_now() {
  auto& m = machine();
  if (m.keyplay.active()) return m.mouse.ymin == 0 ? "menu" : "board";
  const bool board = test::px(test::colour_peg(1)) == test::peg_colour(1);
  if (board) return "pause";
  return test::colours_in(20, 20, 300, 45, test::kBlack).empty() ? "other" : "name";
}

// The keyboard's repeats of a held key: the first after 660 ms, then every 40.
void held(HeadlessBackend& h, int code, int code2 = -1, int position = 0, int repeats = 12) {
  h.key(code, code2, position).wait(660);
  for (int i = 0; i < repeats; ++i) h.key_repeat(code, code2, position).wait(40);
}

struct StrokeCase {
  const char* what;
  // From the board of a four-hole game started from the menu by keys;
  // `seen` notes what shows where the case looks.
  std::function<void(HeadlessBackend&, const std::vector<int>& hidden, const std::function<void()>& look)> play;
  std::vector<std::string> seen;
  std::string name;  // the name stored by a win; empty: no win stored
};

// D-key-once: each key acts once, on the screen where it went down.
TEST(KeyStrokes, RepeatsAndKeysHeldAcrossScreens) {
  auto fill = [](HeadlessBackend& h, const std::vector<int>& row) {
    for (int k : row) colour_key(h, k);
  };
  auto wrong_rows = [&](HeadlessBackend& h, const std::vector<int>& hidden, int rows) {
    std::vector<int> wrong;
    for (int k : hidden) wrong.push_back(k % 8 + 1);
    for (int r = 0; r < rows; ++r) {
      fill(h, wrong);
      h.key('g').wait(100);
    }
  };
  auto name_entry = [](HeadlessBackend& h, const char* typed) {
    for (const char* c = typed; *c; ++c) h.key(*c).wait(40);
    h.key(13).wait(200);
  };
  const StrokeCase cases[] = {
      {"G held on the winning row: the reveal stays, the name gets no g",
       [&](HeadlessBackend& h, const std::vector<int>& hidden, const std::function<void()>& look) {
         fill(h, hidden);
         held(h, 'g');
         look();
         h.key_up('g').wait(100).key(' ').wait(200);
         look();
         name_entry(h, "AB");
       },
       {"pause", "name"},
       "AB"},
      {"G repeated after the losing row: the pause stays",
       [&](HeadlessBackend& h, const std::vector<int>& hidden, const std::function<void()>& look) {
         wrong_rows(h, hidden, 9);
         std::vector<int> wrong;
         for (int k : hidden) wrong.push_back(k % 8 + 1);
         fill(h, wrong);
         h.key('g').wait(150).key_repeat('g').wait(40).key_repeat('g').wait(100);
         look();
         h.key(' ').wait(200);
         look();
       },
       {"pause", "menu"},
       ""},
      {"a second G pressed with the first: not on the pause that follows",
       [&](HeadlessBackend& h, const std::vector<int>& hidden, const std::function<void()>& look) {
         fill(h, hidden);
         h.key('g').key('g').wait(200);
         look();
         h.key(' ').wait(200);
         name_entry(h, "C");
       },
       {"pause"},
       "C"},
      {"Enter held on EXIT: the game is left, the menu stays",
       [&](HeadlessBackend& h, const std::vector<int>&, const std::function<void()>& look) {
         right(h);  // the hole nearest the arrow
         for (int i = 0; i < 4; ++i) right(h);
         down(h), down(h);
         held(h, 13);
         look();
       },
       {"menu"},
       ""},
      {"a letter held into the name entry types nothing there; one held in it types on",
       [&](HeadlessBackend& h, const std::vector<int>& hidden, const std::function<void()>& look) {
         fill(h, hidden);
         h.key('g').wait(200);
         held(h, 'x', -1, 0, 3);  // ends the pause; its repeats reach the name entry
         look();
         h.key_up('x').wait(40);
         held(h, 'a', -1, 0, 3);  // typed four times
         h.key_up('a').wait(40).key_repeat('a').wait(40);  // a repeat after the release: nothing
         name_entry(h, "");
       },
       {"name"},
       "aaaa"},
      {"a key of the digit row that types nothing of code page 437 places by where it lies",
       [&](HeadlessBackend& h, const std::vector<int>& hidden, const std::function<void()>& look) {
         for (int k : hidden) h.key(platform::kNoCode, -1, scan::Digit1 + k - 1).wait(40);
         h.key('g').wait(200);
         look();
         h.key(' ').wait(200);
         h.key(platform::kNoCode, -1, scan::Digit1 + 1).wait(40);  // types nothing in a name
         name_entry(h, "D");
       },
       {"pause"},
       "D"},
  };
  const auto hidden = test::hidden_row(kSecond);
  for (const StrokeCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    HeadlessBackend h(kSecond);
    std::vector<std::string> seen;
    h.wait(200);
    down(h);  // START GAME
    enter(h);
    h.wait(100);
    c.play(h, hidden, [&] { h.at_idle([&] { seen.push_back(screen_now()); }); });
    h.wait(300).key(27);
    const std::string file = run(h, program_main, dir);
    EXPECT_EQ(seen, c.seen);
    if (c.name.empty())
      EXPECT_EQ(file, test::default_file());
    else
      EXPECT_EQ(file.substr(0, c.name.size() + 1), c.name + "\n");
  }
}

// Where the arrow goes, key by key: the places of each screen in turn, with
// repeats of the keys that move it.
TEST(KeyStrokes, TheArrowAmongThePlaces) {
  struct Case {
    const char* what;
    std::function<void(HeadlessBackend&)> keys;
    test::Point at;
  };
  const Case cases[] = {
      {"the first key in the menu stands on START GAME", [](HeadlessBackend& h) { up(h); }, {320, 293}},
      {"after a mouse move, on the place nearest the arrow",
       [](HeadlessBackend& h) { h.move(300, 340).wait(50), up(h); }, {320, 343}},
      {"Up held runs up the column and stops at its top",
       [](HeadlessBackend& h) { held(h, 0, scan::Up, 0, 5); }, {320, 192}},
      {"Right held on the board runs along the row to GO!",
       [](HeadlessBackend& h) {
         down(h), enter(h);
         h.wait(100);
         held(h, 0, scan::Right, 0, 8);
       },
       {585, 260}},
      {"a pointer report where the arrow stands is no mouse move",
       [](HeadlessBackend& h) {
         down(h), enter(h);
         h.wait(100);
         right(h), right(h);  // the hole nearest, then the next
         h.move(360, 445).wait(50);
         right(h);
       },
       {405, 445}},
      {"a repeat of a key pressed on the menu does not move on the board",
       [](HeadlessBackend& h) {
         down(h), h.key(13).wait(100);
         h.key_repeat(0, scan::Right).wait(40);  // the arrow key held since the menu
         h.key_repeat(13).wait(40);
         right(h);  // the first key on the board: the hole nearest the arrow
       },
       {315, 445}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    HeadlessBackend h(kSecond);
    test::Point at{-1, -1};
    h.wait(200);
    c.keys(h);
    h.at_idle([&] { at = {machine().mouse.x, machine().mouse.y}; });
    h.close();
    EXPECT_EQ(test::run_program(h, program_main), 0);
    EXPECT_EQ(at.x, c.at.x);
    EXPECT_EQ(at.y, c.at.y);
  }
}

}  // namespace
}  // namespace qv
