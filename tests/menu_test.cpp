/*
 * Runs the whole program against a scripted headless backend and checks what its menu shows and
 * how it reacts. The fixture first draws the captions and difficulty texts on fresh screens, so
 * that regions of the running menu can be compared with them. A test then queues input and waits,
 * with at_idle probes in between, and none of it happens until run_program plays the script.
 * Probes store their findings in local variables, which are checked after the run returns. Every
 * script must also bring the program to its end, by Escape, the EXIT button or closing the window.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/frame/frame.h"
#include "menu/menu.h"
#include "menu/title_seeds.h"
#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"
#include "tests/menu_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::HeadlessBackend;
using platform::machine;

using test::grab;
using test::Rect;

constexpr const char* kView = "VIEW HIGHSCORES";
constexpr const char* kStart = "START GAME";
constexpr const char* kExit = "EXIT AND SAVE HIGHSCORES";
// getpixel yields the low four bits of a drawing colour, so 62 reads back as 14 and 63 as 15.
constexpr int kDarkRed = 62 & 15, kWhite = 63 & 15;

struct Caption {
  const char* text;
  int y;
};
// The order fixes the button numbers used by area, caption, cx and cy. The y values must be those
// at which the menu draws, as the references are drawn there too.
constexpr Caption kCaptions[3] = {{kView, 250}, {kStart, 300}, {kExit, 350}};

// Corners are inclusive, so a margin of 2 makes the rectangle 4 pixels wider and higher.
Rect grow(Rect r, int d) { return {r.x1 - d, r.y1 - d, r.x2 + d, r.y2 + d}; }

// A region of the screen showing a reference: the reference's drawn pixels
// in place, and no caption colour (1 or 5) where it draws nothing.
bool shows(Rect r, const std::vector<std::uint8_t>& want) {
  auto got = grab(r);
  // Also covers an empty reference, which would otherwise be indexed past its end.
  if (got.size() != want.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // References are drawn on black, so a 0 there says nothing about the menu's own background.
    // With want 0, a 14 passes as background, but a 5 fails as a stray piece of text.
    if (want[i] != 0 ? got[i] != want[i] : (got[i] == 1 || got[i] == 5)) return false;
  }
  return true;
}

// Holds the reference pictures for one test. They must be taken before run_program, since
// reference() refuses to work inside a run.
class Menu : public test::RunTest {
 public:
  // The order matters: the program state is reset first, and area[i] has to be known before the
  // captions are grabbed, because it sets the rectangle.
  void SetUp() override {
    RunTest::SetUp();
    dir.add_bold_font();
    for (int i = 0; i < 3; ++i) {
      area[i] = test::caption_area(kCaptions[i].y, kCaptions[i].text);
      for (int colour : {1, 5}) {
        // The comparison serves as the index: colour 1 goes to slot 1, the pressed look, and
        // colour 5 to slot 0, the look at rest.
        caption[i][colour == 1] = test::reference(grow(area[i], 2), [&] {
          test::draw_caption(kCaptions[i].y, kCaptions[i].text, colour);
        });
      }
    }
    for (int t = 0; t < 2; ++t)
      difficulty[t] = test::reference(test::kDifficultyText, [t] { test::draw_difficulty(t, 5); });
  }

  // Centre of button i (0 view, 1 start, 2 exit).
  int cx(int) const { return 320; }
  // Valid only after SetUp has filled area.
  int cy(int i) const { return (area[i].y1 + area[i].y2) / 2; }
  // The margin must equal the one used in SetUp, or the sizes differ and the answer is always
  // false.
  bool caption_shows(int i, bool pressed) const {
    return shows(grow(area[i], 2), caption[i][pressed ? 1 : 0]);
  }
  // Picture 0 is the four-hole text and picture 1 the six-hole text.
  bool difficulty_shows(int t) const { return shows(test::kDifficultyText, difficulty[t]); }

  Rect area[3]{};
  // First index the button, second index 1 for pressed and 0 for at rest.
  std::vector<std::uint8_t> caption[3][2];
  std::vector<std::uint8_t> difficulty[2];
};

TEST_F(Menu, ScreenHasLegendCaptionsAndDifficulty) {
  // An all-black reference would match nearly any region, so the caption probes would prove
  // nothing.
  ASSERT_GT(test::count_colour(caption[1][0], 5), 0) << "caption reference draws no text";
  std::vector<std::string> failed;  // the probes that did not hold
  // Starting values differ from the expected ones, so a probe that never ran shows up as a
  // failure.
  int px = -1, py = -1, visible = -2;
  HeadlessBackend h;
  h.wait(100).at_idle([&] {
    const std::pair<const char*, bool> probes[] = {
        {"white legend peg", getpixel(28, 453) == kWhite},
        {"black legend peg", getpixel(28, 468) == 0},
        {"white peg's rim", getpixel(33, 453) == 0},
        {"black peg's rim between the pegs", getpixel(28, 458) == 0},
        {"legend strip top-left corner", getpixel(20, 445) == kDarkRed},
        {"legend strip bottom-right corner", getpixel(36, 476) == kDarkRed},
        {"legend strip between the pegs", getpixel(28, 460) == kDarkRed},
        {"VIEW HIGHSCORES caption", caption_shows(0, false)},
        {"START GAME caption", caption_shows(1, false)},
        {"EXIT AND SAVE HIGHSCORES caption", caption_shows(2, false)},
        {"difficulty text", difficulty_shows(0)},
    };
    for (const auto& [what, ok] : probes)
      if (!ok) failed.push_back(what);
    visible = machine().mouse.visible;
  });
  // The target lies outside the 640 by 480 screen, so the position read back is the pointer limit
  // itself: 638, 430.
  h.move(700, 600).wait(50).at_idle([&] {
    px = machine().mouse.x;
    py = machine().mouse.y;
  });
  h.key(27);
  EXPECT_EQ(test::run_program(h, program_main), 0);
  EXPECT_EQ(failed, std::vector<std::string>{});
  EXPECT_EQ(visible, 0) << "pointer shown";
  EXPECT_EQ(px, 638);
  EXPECT_EQ(py, 430);
}

// Components of 4-connected pixels that are not `wall`; label per pixel.
std::vector<int> components(const std::vector<std::uint8_t>& img, int wall, int& count) {
  std::vector<int> label;
  // The count comes back through the reference parameter. The caller treats a negative label as
  // belonging to no component.
  count = test::label_regions([&](int i) { return img[static_cast<std::size_t>(i)] != wall; }, label);
  return label;
}

TEST_F(Menu, TitleSeedsFillEveryLetterAndNothingElse) {
  // The shipped font is part of the game: without it this is a failure.
  ASSERT_FALSE(test::read_file(std::string(QV_SOURCE_DIR) + "/BOLD.CHR").empty())
      << "BOLD.CHR is missing from the source tree";
  constexpr int kOutline = 61 & 15;
  // Grabs the full screen, so pixel (x, y) is at index y * 640 + x here and in the labels.
  const auto outline = test::reference({0, 0, 639, 479}, [] {
    setcolor(61);
    settextstyle(BOLD_FONT, HORIZ_DIR, 5);
    moveto(320, 10);
    settextjustify(CENTER_TEXT, TOP_TEXT);
    outtext("QUARVELLON");
  });
  ASSERT_GT(test::count_colour(outline, kOutline), 0) << "the bold font draws nothing";

  int n = 0;
  const auto label = components(outline, kOutline, n);
  // The top-left pixel stands for the background around the letters.
  const int outside = label[0];
  // A letter's body touches the outside across its outline; a counter (the
  // hole of A, O, Q, R) lies within a body.
  std::set<int> bodies;
  // Stays one pixel off the border so that the 3 by 3 neighbourhood below never leaves the
  // picture.
  for (int y = 1; y < 479; ++y)
    for (int x = 1; x < 639; ++x) {
      if (outline[y * 640 + x] != kOutline) continue;
      std::set<int> near;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int l = label[(y + dy) * 640 + x + dx];
          if (l >= 0) near.insert(l);
        }
      // An outline pixel next to {outside, body} adds the body. One between a body and its hole
      // sees no outside and adds nothing, so holes stay out of the set.
      if (near.count(outside))
        for (int l : near)
          if (l != outside) bodies.insert(l);
    }
  std::set<int> seeded;
  // All seeds lie on row 42. The set merges seeds that hit the same component, so fewer than ten
  // entries for the ten letters means two share one.
  for (int x : kTitleSeeds) seeded.insert(label[42 * 640 + x]);
  EXPECT_EQ(seeded.size(), 10u) << "two seeds share a letter";
  EXPECT_EQ(seeded.count(outside), 0u) << "a seed lies on the background";
  EXPECT_EQ(seeded, bodies) << "a letter is left unfilled or a hole filled";

  std::vector<std::uint8_t> shown;
  HeadlessBackend h;
  h.wait(100).at_idle([&] { shown = grab({0, 0, 639, 479}); }).key(27);
  EXPECT_EQ(test::run_program(h, program_main), 0);
  ASSERT_EQ(shown.size(), outline.size());
  int wrong = 0;
  // Only the top 100 rows are compared, as the buttons and other parts of the menu lie below the
  // title.
  for (int i = 0; i < 640 * 100; ++i) {
    if (outline[i] == kOutline) {
      wrong += shown[i] != kOutline;
    } else {
      // Background and holes are not in seeded, so they must have stayed black.
      bool filled = seeded.count(label[i]) > 0;
      wrong += filled ? shown[i] != kDarkRed : shown[i] != 0;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of the title band differ from outline plus filled letters";
}

TEST_F(Menu, WithoutTheFontFileTheFillsSpreadAndTheMenuWorks) {
  // SetUp put the file there, so it is removed only now, before the program starts.
  std::remove("BOLD.CHR");
  int corner = -1;
  bool toggled = false;
  HeadlessBackend h;
  h.wait(100).at_idle([&] { corner = getpixel(5, 5); });
  // The click is left of the difficulty text, which starts at x 185, yet on its row, and still has
  // to switch to six holes.
  h.click(100, 195).wait(50).at_idle([&] { toggled = difficulty_shows(1); });
  h.key(27);
  EXPECT_EQ(test::run_program(h, program_main), 0);
  // Without outlines nothing stops the title fills, so their colour reaches the corner of the
  // screen.
  EXPECT_EQ(corner, kDarkRed);
  EXPECT_TRUE(toggled);
}

// Presses that do not start anything: the caption is pressed only while the
// press lies on it, and the menu stays as it was.
TEST_F(Menu, PressAndReleaseMustMeetOnOneButton) {
  struct Case {
    const char* what;
    int press_x, press_y, release_x, release_y;
    // Whether START GAME must look pressed while the button is still down, after the pointer has
    // moved to the release point.
    bool start_pressed;
  };
  const Case cases[] = {
      {"released off the button", cx(1), cy(1), 600, 420, true},
      {"released on another button", cx(1), cy(1), cx(0), cy(0), true},
      {"pressed outside, released on a button", 600, 420, cx(1), cy(1), false},
      {"pressed on the strip left of the buttons", 30, 300, cx(1), cy(1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> before;
    bool held = false, back = false, same = false;
    HeadlessBackend h;
    h.wait(100).at_idle([&] { before = grab({0, 0, 639, 479}); });
    // Press and release are separate steps with a move between them, so the probe that follows
    // sees the button held at the second position.
    h.move(c.press_x, c.press_y).wait(30).down().wait(30).move(c.release_x, c.release_y).wait(30);
    h.at_idle([&] { held = caption_shows(1, c.start_pressed); });
    h.up().wait(50).at_idle([&] {
      back = caption_shows(1, false);
      // Compares the full screen with the picture from before the press, which also catches a
      // switched difficulty or another caption left pressed.
      same = grab({0, 0, 639, 479}) == before;
    });
    h.key(27);
    EXPECT_EQ(test::run_program(h, program_main), 0);
    EXPECT_TRUE(held);
    EXPECT_TRUE(back);
    EXPECT_TRUE(same) << "the menu changed";
  }
}

TEST_F(Menu, DifficultySurvivesGamesAndTheHighScores) {
  std::vector<std::string> seen;
  // Records only what failed, so seen must be empty at the end and otherwise names the broken
  // steps.
  auto note = [&](const std::string& what, bool ok) {
    if (!ok) seen.push_back(what);
  };
  auto pointer_at = [](int x, int y) { return machine().mouse.x == x && machine().mouse.y == y; };
  HeadlessBackend h;
  h.wait(100).at_idle([&] { note("4 holes at start", difficulty_shows(0)); });
  h.click(300, 195).wait(50).at_idle([&] { note("6 holes after a click", difficulty_shows(1)); });
  // The boards are told apart by their left edge: (180, 300) is dark red with six holes, but black
  // with four, where the board has begun by x = 210.
  h.click(cx(1), cy(1)).wait(200).at_idle([&] { note("six-hole board", getpixel(180, 300) == kDarkRed); });
  // The game has its own pointer limits: a move to (700, 0) must stop at (638, 36). The later move
  // to (700, 600) shows that the menu's limits are back after the game.
  h.move(700, 0).wait(50).at_idle([&] { note("game limits", pointer_at(638, 36)); });
  h.click(585, 376).wait(100).at_idle([&] { note("6 holes after the game", difficulty_shows(1)); });
  h.move(700, 600).wait(50).at_idle([&] { note("menu limits", pointer_at(638, 430)); });
  h.click(cx(0), cy(0)).wait(100).key(' ').wait(50).key(' ').wait(100);
  h.at_idle([&] { note("6 holes after the high scores", difficulty_shows(1)); });
  h.click(60, 190).wait(50).at_idle([&] { note("4 holes by DIFFICULTY:", difficulty_shows(0)); });
  h.click(cx(1), cy(1)).wait(200).at_idle([&] {
    note("four-hole board", getpixel(180, 300) == 0 && getpixel(210, 300) == kDarkRed);
  });
  h.click(585, 376).wait(100).key(27);
  EXPECT_EQ(test::run_program(h, program_main), 0);
  EXPECT_EQ(seen, std::vector<std::string>{});
}

// Ways out of the menu; each ends the run with code 0 and the tables saved.
TEST_F(Menu, LeavingTheMenu) {
  struct Case {
    const char* what;
    // The scripts capture nothing, so the fixture is passed in for button positions and caption
    // checks. What a script finds wrong goes into the last argument.
    std::function<void(Menu&, HeadlessBackend&, std::vector<std::string>&)> script;
    bool exit_caption_pressed = false;  // the run ends with EXIT's caption drawn pressed
  };
  const Case cases[] = {
      {"Escape while waiting", [](Menu&, HeadlessBackend& h, auto&) { h.wait(100).key(27); }},
      {"Escape read in the pass that sees the press",
       [](Menu& m, HeadlessBackend& h, auto& bad) {
         // Escape typed while the difficulty line is held waits in the
         // buffer; the line is released on START GAME and START GAME is
         // pressed at once, so the next pass reads both.
         h.wait(100).move(300, 195).wait(30).down().wait(50).key(27).wait(50);
         // No second Escape is queued after this, so only the one already waiting in the buffer
         // can end the run.
         h.move(m.cx(1), m.cy(1)).up().down().wait(50);
         h.at_idle([&] {
           if (!m.caption_shows(1, true)) bad.push_back("START GAME not pressed");
           if (!m.difficulty_shows(0)) bad.push_back("difficulty switched");
         });
         h.up();
       }},
      {"EXIT AND SAVE HIGHSCORES, caption left pressed",
       [](Menu& m, HeadlessBackend& h, auto&) { h.wait(100).click(m.cx(2), m.cy(2)); }, true},
      {"window closed", [](Menu&, HeadlessBackend& h, auto&) { h.wait(100).close(); }},
      {"window closed on the high scores",
       [](Menu& m, HeadlessBackend& h, auto&) { h.wait(100).click(m.cx(0), m.cy(0)).wait(100).close(); }},
      {"Escape typed while VIEW HIGHSCORES is held is not read",
       [](Menu& m, HeadlessBackend& h, auto& bad) {
         // The Escape typed during the hold must be lost. The peg pixel, white in the menu, then
         // shows whether the high scores are up; two spaces leave them and a new Escape ends the
         // program.
         h.wait(100).move(m.cx(0), m.cy(0)).wait(30).down().wait(50).key(27).wait(50).up().wait(100);
         h.at_idle([&] {
           if (getpixel(28, 453) == kWhite) bad.push_back("still in the menu");
         });
         h.key(' ').wait(50).key(' ').wait(100).key(27);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the table file of the preceding case, so the file read below was written by this
    // run.
    std::remove("vornhigh.kvx");
    std::vector<std::string> bad;
    HeadlessBackend h;
    c.script(*this, h, bad);
    EXPECT_EQ(test::run_program(h, program_main), 0);
    EXPECT_EQ(bad, std::vector<std::string>{});
    // No game is played in these scripts, so the saved tables must equal the default ones.
    EXPECT_EQ(test::read_file("vornhigh.kvx"), test::default_file());
    if (c.exit_caption_pressed) {
      // Read after the run has returned, from the last picture left on the surface.
      EXPECT_TRUE(caption_shows(2, true));
    }
  }
}

}  // namespace
}  // namespace qv
