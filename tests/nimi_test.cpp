/*
 * Queues keys, clicks, waits and callbacks on a headless backend, then calls the name entry, the
 * score check, the score pages or the whole program, which live on that script. The script must be
 * complete before the call, since the test gets control back when the call returns or throws. What
 * happens on screen in between is seen by at_idle callbacks, which compare pixels during the run
 * and leave their findings in captured locals for checking afterwards. The won games go further
 * and read the bytes of the saved score file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/frame/frame.h"
#include "app/state/common.h"
#include "app/state/palette.h"
#include "game/rules.h"
#include "menu/highs.h"
#include "menu/menu.h"
#include "menu/nimi.h"
#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"
#include "tests/golden_support.h"
#include "tests/menu_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::HeadlessBackend;

using test::grab;
using test::Rect;

constexpr Rect kWhole{0, 0, 639, 479};

// The name-entry screen with `shown` (the name and its cursor) on it, as it
// stands right after a Backspace.
std::vector<std::uint8_t> entry_screen(const std::string& shown) {
  // Sets font, justification and colour itself, so the reference does not depend on drawing state
  // left by earlier code. The caller supplies the cursor: a name AB is passed as "AB_".
  return test::reference(kWhole, [&] {
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    setcolor(63);
    outtextxy(20, 20, "YOU HAVE ACHIEVED A LOW SCORE");
    outtextxy(20, 50, "PLEASE ENTER YOUR NAME:");
    outtextxy(20, 80, shown.c_str());
  });
}

// Runs nimi on a screen as check_high leaves it; returns the name.
std::string run_nimi(HeadlessBackend& h) {
  test::Screen s(&h);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  setcolor(63);
  char texti[22];
  // With every byte set to x, a terminator found below must have been written by nimi. The 22
  // bytes hold the longest result exactly: 20 characters, the newline and the terminator.
  std::memset(texti, 'x', sizeof texti);
  nimi(texti);
  EXPECT_NE(std::memchr(texti, '\0', sizeof texti), nullptr);
  return texti;
}

// The wait after each code gives the screen time to redraw; the table's last case shows a key
// without it being lost. Returning h lets calls nest, with the innermost keys typed first.
HeadlessBackend& keys(HeadlessBackend& h, std::initializer_list<int> codes) {
  for (int c : codes) h.key(c).wait(30);
  return h;
}

TEST(Nimi, KeySequencesGiveTheName) {
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  struct Case {
    const char* what;
    std::function<void(HeadlessBackend&)> type;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"Enter first", [](auto& h) { keys(h, {13}); }, "\n"},
      {"letters and a space", [](auto& h) { keys(h.text("A B"), {13}); }, "A B\n"},
      {"Backspace at 0", [](auto& h) { keys(keys(h, {8, 8}).text("A"), {13}); }, "A\n"},
      {"no more than 20", [&](auto& h) { keys(h.text(twenty + "UV"), {13}); }, twenty + "\n"},
      {"Backspace at 20, then a letter",
       [&](auto& h) { keys(keys(h.text(twenty + "U"), {8}).text("Z"), {13}); },
       twenty.substr(0, 19) + "Z\n"},
      {"extended keys add nothing",
       [](auto& h) {
         // A first argument of 0 with a second code makes an extended key. They come both before
         // and after the letter, so neither an empty nor a started name may take them in.
         h.key(0, 72).wait(30).key(0, 59).wait(30).text("A").key(0, 83).wait(30);
         keys(h, {13});
       },
       "A\n"},
      {"code 10 adds nothing", [](auto& h) { keys(keys(h.text("A"), {10}).text("B"), {13}); }, "AB\n"},
      {"Escape, Tab and control codes are characters", [](auto& h) { keys(h, {27, 9, 1, 13}); },
       "\x1B\t\x01\n"},
      {"CP437 letters", [](auto& h) { keys(h.text("ÄÖÅÜÉäöåüé"), {13}); },
       "\x8E\x99\x8F\x9A\x90\x84\x94\x86\x81\x82\n"},
      {"a key typed while the last is drawn is lost",
       [](auto& h) { h.key('A').key('B').wait(30).key(13); }, "A\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessBackend h;
    h.wait(50);
    c.type(h);
    EXPECT_EQ(run_nimi(h), c.name);
    // The global ch still holds the last key read, so 13 shows that Enter ended the entry.
    EXPECT_EQ(ch, 13);
  }
}

TEST(Nimi, ScreenShowsTheNameAndCursor) {
  const auto empty = entry_screen("_");
  const auto ab = entry_screen("AB_");
  // Guards the comparisons below: if the reference had no text in colour 63, a blank screen could
  // match it.
  ASSERT_GT(test::count_colour(empty, 63), 0);

  const std::string twenty = "MMMMMMMMMMMMMMMMMMMM";
  std::vector<std::uint8_t> at_twenty;
  // All start false, so a callback that never runs fails its check instead of passing unnoticed.
  bool empty_at_start = false, silent_keys = false, after_backspace = false, at_zero = false,
       limit_changes_nothing = false;
  HeadlessBackend h;
  h.wait(50).at_idle([&] { empty_at_start = grab(kWhole) == empty; });
  keys(h, {27, 9}).at_idle([&] { silent_keys = grab(kWhole) == empty; });
  // Escape and Tab are in the name by now although nothing shows, so two Backspaces empty it
  // before ABC is typed.
  keys(h, {8, 8}).text("ABC");
  keys(h, {8}).at_idle([&] { after_backspace = grab(kWhole) == ab; });
  // Two letters remain, so the last two of these four Backspaces arrive at an empty name.
  keys(h, {8, 8, 8, 8}).at_idle([&] { at_zero = grab(kWhole) == empty; });
  h.text(twenty).at_idle([&] { at_twenty = grab(kWhole); });
  h.text("W").at_idle([&] { limit_changes_nothing = grab(kWhole) == at_twenty; });
  keys(h, {13});

  EXPECT_EQ(run_nimi(h), twenty + "\n");
  EXPECT_TRUE(empty_at_start) << "heading and lone cursor";
  EXPECT_TRUE(silent_keys) << "Escape and Tab show nothing";
  EXPECT_TRUE(after_backspace) << "Backspace redraws the shortened name";
  EXPECT_TRUE(at_zero) << "Backspace at 0 leaves the lone cursor";
  EXPECT_TRUE(limit_changes_nothing) << "a 21st character changes the screen";
}

TEST(Nimi, ClosingTheWindowKeepsTheNameTyped) {
  // Clears the table before the defaults go in, so nothing from an earlier test remains in this
  // global.
  std::memset(HIGH, 0, sizeof HIGH);
  alusta_highs();
  HeadlessBackend h;
  h.wait(50).text("ZED").close();
  test::Screen s(&h);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  // The quit request must come out after the entry is stored. The name gets its newline although
  // Enter was never typed, and the level passed as 3 is stored as 4.
  EXPECT_THROW(check_high(HIGH[0], 77, 3), platform::QuitRequest);
  EXPECT_STREQ(HIGH[0][0].nimi, "ZED\n");
  EXPECT_EQ(HIGH[0][0].level, 4);
  EXPECT_EQ(HIGH[0][0].aika, 77);
  EXPECT_STREQ(HIGH[0][1].nimi, "MASTER-QERLO!\n");
}

// A whole four-hole game won in the first row: the hidden row follows from
// the calendar second at which the game starts.
class WonGame : public test::RunTest {
 protected:
  static constexpr long kCalendar = 1'000'000'000L;

  void win(HeadlessBackend& h) {
    // Replays the game's own draw: kCalendar & 0xFFFF is 51712, and the four calls to random below
    // give the hidden row as long as the program seeds alike and draws it first. The backend must
    // be built with the same kCalendar.
    srand(static_cast<unsigned>(kCalendar) & 0xFFFFu);
    int master[4];
    // Values run from 1 to 8 and set where each drag below begins: 1 at y 117, 8 at 117 + 41 * 7 =
    // 404. The drops go to x 252, 297, 342 and 387.
    for (int& m : master) m = random(8) + 1;
    test::Rect start = test::caption_area(300, "START GAME");
    h.wait(100).click((start.x1 + start.x2) / 2, (start.y1 + start.y2) / 2).wait(200);
    // The dragged image hangs from the pointer by its top-left corner.
    for (int i = 0; i < 4; ++i)
      h.drag(28, 117 + 41 * (master[i] - 1), 270 + 45 * i - 18, 445 - 18).wait(50);
    h.click(585, 260).wait(200).key(' ').wait(100);  // GO!, then "PRESS ANY KEY"
  }

  // The file holds the win in row 1 first, then the defaults moved down.
  static void expect_first_entry(const std::string& name) {
    std::string bytes = test::read_file("vornhigh.kvx");
    std::size_t n = name.size();
    // An entry is the name with its newline, then two bytes of level and two of seconds, low byte
    // first. WINNER gives 7 + 4 + 342 = 353 bytes. The assertion also protects the indexing below.
    ASSERT_EQ(bytes.size(), n + 4 + 19 * 18);
    EXPECT_EQ(bytes.substr(0, n + 2), name + std::string("\x01\0", 2));
    // Without the unsigned casts, a byte above 127 could turn negative and spoil the sum.
    int seconds = static_cast<unsigned char>(bytes[n + 2]) | static_cast<unsigned char>(bytes[n + 3]) << 8;
    EXPECT_LE(seconds, 10);
    EXPECT_EQ(bytes.substr(n + 4), test::default_file().substr(0, 19 * 18));
  }
};

TEST_F(WonGame, NameIsStoredAndSaved) {
  HeadlessBackend h(kCalendar);
  win(h);
  const auto asking = entry_screen("_");
  bool asked = false;
  h.at_idle([&] { asked = grab(kWhole) == asking; });
  h.text("WINNER");
  keys(h, {13}).wait(200).key(27);
  EXPECT_EQ(test::run_program(h, program_main), 0);
  EXPECT_TRUE(asked) << "no name entry after the win";
  expect_first_entry("WINNER\n");
}

TEST_F(WonGame, ClosingTheWindowDuringNameEntryStoresAndSaves) {
  HeadlessBackend h(kCalendar);
  win(h);
  h.text("HALF").close();
  EXPECT_EQ(test::run_program(h, program_main), 0);
  expect_first_entry("HALF\n");
}

// The pages are those of the golden pictures of tests/golden/scores.txt,
// which shows the same file through the menu.
TEST(HighScores, BothPagesInOrderEachHeld) {
  test::ScratchDir dir;
  std::filesystem::copy_file(test::kGoldenDir / "scores.kvx", dir.file("vornhigh.kvx"));
  const auto first = test::golden("scores_file4.png"), second = test::golden("scores_file6.png");
  ASSERT_FALSE(first.empty() || second.empty());
  // Equal pictures would make classify answer 0 for both pages, hiding a wrong order.
  ASSERT_NE(first, second);

  auto classify = [&] {
    const auto now = test::shown_now();
    return now == first ? 0 : now == second ? 1 : -1;
  };
  std::vector<int> shown;
  auto which = [&] { shown.push_back(classify()); };
  HeadlessBackend h;
  // The second look, 3000 later, shows that the first page waits for a key and does not turn by
  // itself.
  h.wait(50).at_idle(which).wait(3000).at_idle(which);
  h.key(' ').wait(50).at_idle(which);
  // Looks while the button is still held: the second page has to stay until the release.
  h.move(100, 100).down().wait(500).at_idle(which);
  h.up().wait(50);
  test::Screen s(&h);
  load_highs();
  fill_palette();
  VGASetAllPalette(pal);
  // The drawing state the menu leaves.
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  settextjustify(CENTER_TEXT, BOTTOM_TEXT);
  setcolor(1);
  highscores();
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_TRUE(h.finished()) << "returned before the button came up";
}

}  // namespace
}  // namespace qv
