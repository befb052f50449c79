// Whole four-hole games played with the mouse through the headless backend.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/frame/frame.h"
#include "menu/highs.h"
#include "platform/backends/headless/headless.h"
#include "tests/game_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::HeadlessBackend;
using platform::machine;
using test::kBlack;
using test::kWhite;
using test::px;

// kHidden and each backend in these tests take this same start value. If the two differed, the row
// the tests expect might not be the row the game hides.
constexpr long kSecond = 1'000'000'000L;
// Colour 5 is hidden twice, so guesses with one, two or four fives show whether a hidden peg is
// ever counted more than once.
const std::vector<int> kHidden = test::hidden_row(kSecond);  // 5 6 5 8

// The value is a signed level and not a flag: 0 already means shown, and only a negative value
// means hidden.
bool cursor_shown() { return machine().mouse.visible >= 0; }

using test::default_records;
using test::record;

// Three samples stand for the whole cover: the first and last peg places and a point up and to the
// left of the first. A peg of a colour other than 2 showing at either end is enough to make it
// false.
bool hidden_row_covered() {
  return px(test::hidden_peg(0)) == 2 && px(test::hidden_peg(3)) == 2 && px({260, 20}) == 2;
}
// Looks at all ten rows, not just the current one, so a score drawn beside the wrong row is caught
// too. An empty place has the board's colour, 62 & 15 = 14.
bool no_key_pegs() {
  for (int row = 0; row < 10; ++row)
    if (test::key_pegs(row) != test::key_pattern(0, 0)) return false;
  return true;
}
// True only when both tips are white. A false result says just that at least one of them is not,
// so a test that needs both gone reads each tip itself.
bool arrows_at(int row) {
  return px(test::left_arrow_tip(row)) == kWhite && px(test::right_arrow_tip(row)) == kWhite;
}

// The end-of-game texts to the right of the hidden row, and what a message
// looks like there (drawn on a screen of its own, outside a run).
std::vector<int> message_area() {
  // 81 lines of 195 pixels, so two results are equal only if the whole area agrees. It takes in
  // row 9's right arrow tip at (450, 75), and a game that ends on that row is compared there as
  // well.
  std::vector<int> v;
  for (int y = 10; y <= 90; ++y)
    for (int x = 445; x < platform::kWidth; ++x) v.push_back(px({x, y}));
  return v;
}
std::vector<int> message(const char* text) {
  // The return value is built before this local screen is destroyed, so the pixels are read while
  // the text is still there. The tests call message() before play(), because both draw on the one
  // machine surface.
  test::Screen screen;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(63);
  outtextxy(450, 20, text);
  outtextxy(450, 50, "PRESS ANY KEY");
  return message_area();
}

// A test first queues input and checks on h; the checks run inside play(), when the program
// reaches them. What is expected of the high-score table and its file is tested after play(), once
// the program has ended.
class GameTest : public ::testing::Test {
 protected:
  // Set again before each test, so a count changed by an earlier run does not carry over.
  void SetUp() override { test::games_to_play = 1; }
  int play() { return test::run_program(h, test::four_hole_program); }
  // Runs `check` when the game has taken the script so far and waits.
  void at_idle(std::function<void()> check) {
    // The wait lets input queued ahead of the check be acted on and drawn. Locals that a check
    // captures by reference must stay alive until play() has returned.
    h.wait(50).at_idle([this, check] {
      // A check that is never reached fails nothing by itself, so the tests compare this count
      // with the number of checks they queued.
      ++checks_run;
      check();
    });
  }
  std::string high_file() const { return test::read_file(dir.file("vornhigh.kvx")); }

  // Declared before h, so it is created first and destroyed last: the directory outlives the
  // backend.
  test::ScratchDir dir;
  HeadlessBackend h{kSecond};
  int checks_run = 0;
};

TEST_F(GameTest, WinOnTheFirstRowRevealsPausesAndRanksTheWinner) {
  const auto won = message("F**K YOU!");
  h.wait(200);
  test::play_row(h, 0, kHidden);
  h.wait(1200);
  test::press(h, test::GO);  // released at 2.46 s
  at_idle([&] {
    EXPECT_EQ(test::key_pegs(0), test::key_pattern(4, 0));
    for (int j = 0; j < 4; ++j) EXPECT_EQ(px(test::hidden_peg(j)), test::peg_colour(kHidden[j]));
    EXPECT_EQ(px(test::left_arrow_tip(0)), kBlack);
    EXPECT_EQ(px(test::right_arrow_tip(0)), kBlack);
    EXPECT_EQ(message_area(), won);
    EXPECT_TRUE(cursor_shown());
  });
  // This key only ends the pause. The name is typed 200 ms later and closed with 13, Enter; it is
  // stored with a newline at its end.
  h.wait(400).key(' ');
  h.wait(200).text("ANNA").key(13);
  EXPECT_EQ(play(), 0);
  EXPECT_EQ(checks_run, 1);
  EXPECT_TRUE(h.finished());
  EXPECT_STREQ(HIGH[0][0].nimi, "ANNA\n");
  EXPECT_EQ(HIGH[0][0].level, 1);
  // The release at 2.46 s is stored as 2 whole seconds. The level is the number of rows used, 1
  // here and 10 for a win on the last row.
  EXPECT_EQ(HIGH[0][0].aika, 2);
  // The new entry goes in above the old first one, which moves to second place, and 19 of the 20
  // default records remain in the file.
  EXPECT_STREQ(HIGH[0][1].nimi, "MASTER-QERLO!\n");
  EXPECT_EQ(high_file(), record("ANNA", 1, 2) + default_records(19));
}

TEST_F(GameTest, TenthWrongRowRevealsTheHiddenRowAndAsksNoName) {
  // Against 5 6 5 8, {5, 5, 5, 5} scores two blacks and no white, since only two fives are hidden;
  // {6, 5, 8, 5} scores four whites and {5, 6, 8, 5} two of each. None scores four blacks, so all
  // ten rows get played.
  const std::vector<std::vector<int>> guesses = {
      {1, 2, 3, 4}, {5, 5, 5, 5}, {6, 5, 8, 5}, {5, 6, 5, 7}, {8, 8, 6, 6},
      {5, 6, 8, 5}, {7, 7, 7, 7}, {6, 6, 6, 6}, {5, 8, 5, 6}, {5, 6, 5, 5},
  };
  const auto lost = message("YOU FAILED!");
  for (int row = 0; row < 10; ++row) {
    test::play_row(h, row, guesses[row]);
    test::press(h, test::GO);
    // After the first GO! the arrows stand at row 1, and the caption is back in colour 1 because
    // the new row has no pegs yet.
    if (row == 0)
      at_idle([] {
        EXPECT_TRUE(arrows_at(1));
        EXPECT_FALSE(arrows_at(0));
        EXPECT_TRUE(hidden_row_covered());
        EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{1});
      });
  }
  at_idle([&] {
    for (int row = 0; row < 10; ++row) {
      // The expected key pegs come from the tests' own count, and key_pattern() fills the places
      // from 0 up, blacks before whites.
      auto [blacks, whites] = test::score(kHidden, guesses[row]);
      EXPECT_EQ(test::row_pegs(row), test::shown_row(guesses[row])) << row;
      EXPECT_EQ(test::key_pegs(row), test::key_pattern(blacks, whites)) << row;
      EXPECT_FALSE(arrows_at(row)) << row;
    }
    for (int j = 0; j < 4; ++j) EXPECT_EQ(px(test::hidden_peg(j)), test::peg_colour(kHidden[j]));
    EXPECT_EQ(message_area(), lost);
    EXPECT_TRUE(cursor_shown());
  });
  h.click(300, 200);  // a click ends the pause
  EXPECT_EQ(play(), 0);
  EXPECT_EQ(checks_run, 2);
  EXPECT_TRUE(h.finished());
  EXPECT_FALSE(cursor_shown());
  // Nobody was ranked: the entries still have the default name and level 99. The script types no
  // name and yet runs to its end, so none was asked for.
  for (const auto& e : HIGH[0]) {
    EXPECT_STREQ(e.nimi, "MASTER-QERLO!\n");
    EXPECT_EQ(e.level, 99);
  }
  EXPECT_EQ(high_file(), default_records(20));
}

TEST_F(GameTest, WinOnTheTenthRowCountsTenRows) {
  const auto won = message("F**K YOU!");
  for (int row = 0; row < 9; ++row) {
    // Four sevens share no colour with 5 6 5 8, so these nine rows cannot end the game early.
    test::play_row(h, row, {7, 7, 7, 7});
    test::press(h, test::GO);
  }
  test::play_row(h, 9, kHidden);
  test::press(h, test::GO);
  at_idle([&] {
    EXPECT_EQ(message_area(), won);
    EXPECT_EQ(test::key_pegs(9), test::key_pattern(4, 0));
    for (int j = 0; j < 4; ++j) EXPECT_EQ(px(test::hidden_peg(j)), test::peg_colour(kHidden[j]));
    EXPECT_FALSE(arrows_at(9));
  });
  h.click(300, 200);
  h.wait(200).text("TEN").key(13);
  EXPECT_EQ(play(), 0);
  EXPECT_EQ(checks_run, 1);
  EXPECT_TRUE(h.finished());
  EXPECT_STREQ(HIGH[0][0].nimi, "TEN\n");
  EXPECT_EQ(HIGH[0][0].level, 10);
}

TEST_F(GameTest, ExitLeavesAtOnceWithTheRowCovered) {
  // Each case runs on its own backend and directory and counts its own checks, since the first
  // queues none and the second queues one.
  struct Case {
    const char* what;
    std::function<void(HeadlessBackend&, int&)> script;
    int checks;
  };
  const Case cases[] = {
      {"EXIT clicked", [](HeadlessBackend& s, int&) { test::press(s, test::EXIT); }, 0},
      {"press begun on a hole and slid onto EXIT",
       [](HeadlessBackend& s, int& checks) {
         auto c = test::hole(0, 1);
         // The button goes down on a hole and is held all the way to (585, 380), the centre of
         // EXIT. The caption has to change on arrival and the game has to end on release, although
         // the press began elsewhere.
         s.move(c.x, c.y).wait(30).down().wait(30).move(450, 330).wait(20).move(585, 380).wait(30);
         s.at_idle([&checks] {
           ++checks;
           EXPECT_EQ(test::caption_colours(test::EXIT), std::vector<int>{1});
         });
         s.up().wait(30);
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir d;
    HeadlessBackend s(kSecond);
    int checks = 0;
    s.wait(300);
    // This peg is never sent with GO!. It must still be in hole 2 after the run, which shows that
    // leaving does not clear the row.
    test::place(s, 3, 0, 2);
    c.script(s, checks);
    EXPECT_EQ(test::run_program(s, test::four_hole_program), 0);
    EXPECT_EQ(checks, c.checks);
    EXPECT_TRUE(s.finished());
    EXPECT_TRUE(hidden_row_covered());
    EXPECT_TRUE(no_key_pegs());
    EXPECT_EQ(test::row_pegs(0), test::shown_row({0, 0, 3, 0}));
    EXPECT_FALSE(cursor_shown());
    EXPECT_EQ(test::read_file(d.file("vornhigh.kvx")), default_records(20));
  }
}

TEST_F(GameTest, DropsFillOnlyHolesOfTheCurrentRow) {
  platform::Pixels base{};
  h.wait(200);
  auto c = test::hole(0, 0);
  h.click(c.x, c.y);  // a click on a hole does nothing
  // base is filled while the script runs, not here; the later checks can use it because queued
  // steps run in order. board_view() blanks the clock, which could differ from one check to the
  // next.
  at_idle([&] { base = test::board_view(); });
  // Drops that place nothing: far from any hole, exactly 20 pixels from
  // hole 0, onto the row above, beyond the right and bottom edges.
  test::place(h, 2, 0, 0, 150, -150);
  at_idle([&] { EXPECT_TRUE(test::board_view() == base); });
  // The distance is the root of 144 + 256, exactly 20, and that is already too far. The later drop
  // at 12 and 15 is about 19.2 away and fills the hole.
  test::place(h, 2, 0, 0, 12, 16);
  at_idle([&] { EXPECT_TRUE(test::board_view() == base); });
  test::place(h, 2, 1, 0);
  at_idle([&] { EXPECT_TRUE(test::board_view() == base); });
  // The pointer itself stays on the surface, but the peg's centre, 18 further each way, would be
  // at (656, 496), outside 640 x 480.
  h.drag(28, 117, 638, 478);
  at_idle([&] { EXPECT_TRUE(test::board_view() == base); });
  // Within 20 pixels; and a press begun beside the column that reaches a peg.
  test::place(h, 5, 0, 0, 12, 15);
  auto peg = test::colour_peg(6), to = test::hole(0, 1);
  h.move(80, peg.y).wait(30).down().wait(30).move(peg.x + 5, peg.y).wait(30);
  h.move(to.x - 18, to.y - 18).wait(30).up().wait(30);
  at_idle([] {
    EXPECT_EQ(test::row_pegs(0), test::shown_row({5, 6, 0, 0}));
    EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{1});
  });
  // The row is complete (and right), then a peg is replaced: still complete.
  test::place(h, 5, 0, 2);
  test::place(h, 8, 0, 3);
  at_idle([] { EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{5}); });
  // Colour 1 replaces the 6 without a CLEAR in between, so the row still has four pegs and GO!
  // keeps its enabled colour 5.
  test::place(h, 1, 0, 1);
  at_idle([] {
    EXPECT_EQ(test::row_pegs(0), test::shown_row({5, 1, 5, 8}));
    EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{5});
    EXPECT_TRUE(no_key_pegs());
  });
  test::press(h, test::GO);
  at_idle([] {
    // 5 1 5 8 against 5 6 5 8 gives three blacks, and no white because colour 1 is not hidden.
    EXPECT_EQ(test::key_pegs(0), test::key_pattern(3, 0));
    EXPECT_TRUE(arrows_at(1));
    EXPECT_TRUE(hidden_row_covered());
  });
  test::press(h, test::EXIT);
  EXPECT_EQ(play(), 0);
  EXPECT_EQ(checks_run, 9);
}

TEST_F(GameTest, GoActsOnlyOnACompleteRowPressedAndReleasedOnIt) {
  platform::Pixels base{};
  h.wait(200);
  test::play_row(h, 0, {1, 2, 3, 0});
  at_idle([&] { base = test::board_view(); });
  test::press(h, test::GO);  // incomplete: nothing changes
  at_idle([&] { EXPECT_TRUE(test::board_view() == base); });
  test::place(h, 4, 0, 3);
  // Held on GO!, then released on CLEAR, then outside every button.
  for (auto release : {test::button(test::CLEAR), test::Point{300, 100}}) {
    auto go = test::button(test::GO);
    h.move(go.x, go.y).wait(30).down().wait(30);
    // Colour 1 means held down here, not disabled: the row is complete, and the caption is 5 again
    // after the release.
    at_idle([] { EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{1}); });
    // The release must act on neither button. CLEAR would empty 1 2 3 4, and GO! would move the
    // arrows to row 1.
    h.move(release.x, release.y).wait(30).up().wait(30);
    at_idle([] {
      EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{5});
      EXPECT_EQ(test::caption_colours(test::CLEAR), std::vector<int>{5});
      EXPECT_EQ(test::row_pegs(0), test::shown_row({1, 2, 3, 4}));
      EXPECT_TRUE(no_key_pegs());
      EXPECT_TRUE(arrows_at(0));
    });
  }
  test::press(h, test::GO);
  at_idle([] {
    EXPECT_EQ(test::key_pegs(0), test::key_pattern(0, 0));  // 1 2 3 4 against 5 6 5 8
    EXPECT_TRUE(arrows_at(1));
    EXPECT_FALSE(arrows_at(0));
    EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{1});
  });
  test::play_row(h, 1, {6, 5, 8, 5});
  test::press(h, test::GO);
  at_idle([] {
    // The right four colours, each in a wrong place, give four whites.
    EXPECT_EQ(test::key_pegs(1), test::key_pattern(0, 4));
    EXPECT_TRUE(arrows_at(2));
  });
  test::press(h, test::EXIT);
  EXPECT_EQ(play(), 0);
  EXPECT_EQ(checks_run, 8);
}

TEST_F(GameTest, ClearEmptiesTheRowAndDisablesGo) {
  platform::Pixels base{};
  h.wait(200);
  at_idle([&] { base = test::board_view(); });
  test::press(h, test::CLEAR);  // on an empty row
  at_idle([&] { EXPECT_TRUE(test::board_view() == base); });
  test::play_row(h, 0, {2, 4, 6, 8});
  at_idle([] { EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{5}); });
  test::press(h, test::CLEAR);  // on a full row
  at_idle([&] {
    EXPECT_TRUE(test::board_view() == base);
    EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{1});
  });
  // Four pegs lay here before CLEAR. If the game still counted them, this press or the one after
  // the single 7 would take the row as complete and move the arrows.
  test::press(h, test::GO);
  test::place(h, 7, 0, 0);  // one peg does not complete the cleared row
  test::press(h, test::GO);
  at_idle([] {
    EXPECT_EQ(test::row_pegs(0), test::shown_row({7, 0, 0, 0}));
    EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{1});
    EXPECT_TRUE(no_key_pegs());
    EXPECT_TRUE(arrows_at(0));
  });
  test::press(h, test::EXIT);
  EXPECT_EQ(play(), 0);
  EXPECT_EQ(checks_run, 5);
}

TEST_F(GameTest, PickUpWithoutMemoryForTheImageIsIgnored) {
  platform::Pixels base{};
  h.wait(200);
  at_idle([&] {
    base = test::board_view();
    // Switched on from inside the script, so it holds from this point until the check after the
    // release switches it off. The same drag then succeeds.
    machine().fail_image_alloc = true;
  });
  auto peg = test::colour_peg(4), to = test::hole(0, 2);
  h.move(peg.x, peg.y).wait(30).down().wait(30);
  at_idle([&] {
    // A drag that has picked up a peg hides the pointer; here it must stay visible, through the
    // move and the release too.
    EXPECT_TRUE(cursor_shown());
    EXPECT_TRUE(test::board_view() == base);
  });
  h.move(to.x - 18, to.y - 18).wait(30);
  at_idle([&] {
    EXPECT_TRUE(cursor_shown());
    EXPECT_TRUE(test::board_view() == base);
  });
  h.up().wait(30);
  at_idle([&] {
    EXPECT_TRUE(test::board_view() == base);
    EXPECT_TRUE(cursor_shown());
    machine().fail_image_alloc = false;
  });
  test::place(h, 4, 0, 2);
  at_idle([] { EXPECT_EQ(test::row_pegs(0), test::shown_row({0, 0, 4, 0})); });
  test::press(h, test::EXIT);
  EXPECT_EQ(play(), 0);
  EXPECT_EQ(checks_run, 5);
}

TEST_F(GameTest, QuittingForfeitsTheGameAndWritesTheTables) {
  // What the player sees when the game ends: the pointer, or the dragged
  // peg, or GO! held down.
  struct Case {
    const char* what;
    std::function<void(HeadlessBackend&)> before;
    // Evaluated while the game waits, just before the quit, to prove that the intended state was
    // really reached.
    std::function<bool()> seen;
  };
  auto peg = test::colour_peg(1);
  const Case cases[] = {
      {"while polling", [](HeadlessBackend&) {}, [] { return cursor_shown(); }},
      {"in a drag",
       [&](HeadlessBackend& s) { s.move(peg.x, peg.y).wait(30).down().wait(30).move(470, 300).wait(30); },
       [] { return !cursor_shown() && px({470 + 18, 300 + 18}) == kWhite; }},
      {"holding GO!",
       [](HeadlessBackend& s) {
         auto go = test::button(test::GO);
         s.move(go.x, go.y).wait(30).down().wait(30);
       },
       [] { return test::caption_colours(test::GO) == std::vector<int>{1}; }},
  };
  for (bool window : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << (window ? ", window closed" : ", SIGTERM"));
      test::ScratchDir d;
      HeadlessBackend s(kSecond);
      int checks = 0;
      s.wait(200);
      // The winning row lies ready, so a quit mistaken for a release of GO! would uncover the
      // hidden row and draw four black key pegs. Both are looked for after the run.
      test::play_row(s, 0, kHidden);
      c.before(s);
      s.at_idle([&] {
        ++checks;
        EXPECT_TRUE(c.seen());
      });
      if (window)
        s.close();
      else
        s.at_idle([] { machine().request_quit(); });  // what SIGTERM's handler does
      EXPECT_EQ(test::run_program(s, test::four_hole_program), 0);
      EXPECT_EQ(checks, 1);
      EXPECT_TRUE(test::quit_seen);
      EXPECT_TRUE(hidden_row_covered());
      EXPECT_TRUE(no_key_pegs());
      EXPECT_EQ(test::read_file(d.file("vornhigh.kvx")), default_records(20));
    }
}

// The program itself: START GAME in the main menu, as a player starts a game.
// Each run starts as a fresh process would (test::run_program resets the state).
TEST(GameFromTheMenu, WinIsRankedAndStoredWhenThePlayerLeaves) {
  test::ScratchDir dir;
  HeadlessBackend h(kSecond);
  // The click lands in the middle of the START GAME area, x 250 to 390 and y 275 to 311.
  h.wait(200).click(320, 293);  // START GAME; the game starts at 0.26 s
  test::play_row(h, 0, kHidden);
  test::press(h, test::GO);  // released at 1.35 s
  h.wait(300).key(' ');
  h.wait(200).text("EVA").key(13);
  h.wait(300).key(27);  // back in the menu: leave
  EXPECT_EQ(test::run_program(h, program_main), 0);
  EXPECT_TRUE(h.finished());
  // From 0.26 s to 1.35 s is about 1.09 s, stored as 1.
  EXPECT_EQ(test::read_file(dir.file("vornhigh.kvx")), record("EVA", 1, 1) + default_records(19));
}

TEST(GameFromTheMenu, ClosingTheWindowOrSigtermForfeitsTheGame) {
  for (bool window : {true, false}) {
    SCOPED_TRACE(window ? "window closed" : "SIGTERM");
    int checks = 0;
    test::ScratchDir dir;
    HeadlessBackend h(kSecond);
    h.wait(200).click(320, 293);
    // Hole 3 stays empty while its peg is in the air, so the quit interrupts the drag that would
    // have completed the winning row.
    test::play_row(h, 0, {kHidden[0], kHidden[1], kHidden[2], 0});
    auto peg = test::colour_peg(kHidden[3]);
    h.move(peg.x, peg.y).wait(30).down().wait(30).move(470, 150).wait(30);  // mid-drag
    h.at_idle([&] {
      ++checks;
      EXPECT_EQ(test::row_pegs(0), test::shown_row({kHidden[0], kHidden[1], kHidden[2], 0}));
    });
    if (window)
      h.close();
    else
      h.at_idle([] { machine().request_quit(); });
    // The release is queued after the quit, so the request arrives with the button still down.
    h.wait(100).up().wait(100);
    EXPECT_EQ(test::run_program(h, program_main), 0);
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(hidden_row_covered());
    EXPECT_EQ(test::read_file(dir.file("vornhigh.kvx")), default_records(20));
  }
}

}  // namespace
}  // namespace qv
