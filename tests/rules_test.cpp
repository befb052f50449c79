// The generator, the hidden row, the scoring of a guess and the hit tests.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "game/rules.h"
#include "game/scroll.h"
#include "platform/services/graphics.h"
#include "tests/game_support.h"
#include "tests/support.h"

namespace qv {
namespace {

// Seed 0 gives 0 and then seed 1's values one draw later (346, 130, 10982, 1090), so the first two
// rows check each other. 65535 is the largest seed of 16 bits.
TEST(Generator, SeedGivesTheRecurrencesSequence) {
  struct Case {
    unsigned seed;
    std::array<int, 5> values;
  };
  const Case cases[] = {
      {0, {0, 346, 130, 10982, 1090}},
      {1, {346, 130, 10982, 1090, 11656}},
      {42, {14544, 24056, 29925, 21512, 18870}},
      {65535, {19674, 22826, 13739, 4027, 10529}},
  };
  for (const auto& c : cases) {
    srand(c.seed);
    for (int v : c.values) EXPECT_EQ(rand(), v) << "seed " << c.seed;
  }
}

// A draw is scaled, not reduced to a remainder: 32767 * 12 / 32768 rounds down to 11, while 32767
// % 12 would be 7. random(8) alone could not tell the two apart, as both ways give 7.
TEST(Generator, RandomScalesTheFullRangeOfRand) {
  srand(0);  // first rand() is 0
  EXPECT_EQ(random(8), 0);
  srand(3501);  // first rand() is 32767
  EXPECT_EQ(random(8), 7);
  // Seeded again because the random(8) above used up the 32767.
  srand(3501);
  EXPECT_EQ(random(12), 11);
  // Every seed the clock can give draws colours 1..8 only.
  for (unsigned seed = 0; seed <= 0xFFFF; ++seed) {
    srand(seed);
    for (int i = 0; i < 4; ++i) {
      // random(8) gives 0..7; the added 1 keeps 0 free, which in a guess stands for an empty hole.
      int v = random(8) + 1;
      ASSERT_GE(v, 1);
      ASSERT_LE(v, 8);
    }
  }
}

TEST(Generator, HiddenRowComesFromTheLow16BitsOfTheCalendarSecond) {
  struct Case {
    long second;
    std::vector<int> row;
  };
  // 1000000000 & 0xFFFF = 51712; a second 65536 later repeats the row.
  const Case cases[] = {
      {1'000'000'000L, {5, 6, 5, 8}},
      {1'000'000'000L + 65536, {5, 6, 5, 8}},
      {0, {1, 1, 1, 3}},
  };
  // Second 0 shows the whole path: the draws 0, 346, 130, 10982 scaled to 8 colours give 0, 0, 0,
  // 2, and one added to each gives {1, 1, 1, 3}.
  for (const auto& c : cases) {
    // arvo_oikea is given no seed, so the second reaches it through the backend's calendar. The
    // backend is declared before the screen that takes its address, and so is destroyed after it.
    platform::HeadlessBackend h(c.second);
    test::Screen screen(&h);
    int master[4] = {};
    arvo_oikea(master, 4, 8);
    EXPECT_EQ(std::vector<int>(master, master + 4), c.row) << c.second;
    // Random play fills in rows predicted by test::hidden_row, so the helper has to agree with the
    // game too.
    EXPECT_EQ(test::hidden_row(c.second), c.row);
  }
  platform::HeadlessBackend h(123456789L);
  test::Screen screen(&h);
  int six[6] = {};
  arvo_oikea(six, 6, 12);
  EXPECT_EQ(std::vector<int>(six, six + 6), test::hidden_row(123456789L, 6, 12));
}

// A board strip with empty key-peg holes of one row, in either layout.
constexpr int kRow = 3;
int key_x(int monta, int p) { return monta == 4 ? (p % 2 ? 233 : 218) : 182 + 15 * (p % 3); }
// The first half of the key pegs lies on the lower line. For kRow b is 287, so of four pegs 0 and
// 1 sit at y 329, and 2 and 3 at y 315.
int key_y(int monta, int p) {
  int b = 41 * (10 - kRow);
  return b + (p < monta / 2 ? 42 : 28);
}
// The bar wipes the pegs of the case before. The circles are outlines, so a hole left empty keeps
// the board colour at its centre, the pixel drawn_key_pegs reads.
void key_holes(int monta) {
  setfillstyle(SOLID_FILL, 62);
  bar(170, 0, 250, 479);
  setcolor(0);
  for (int p = 0; p < monta; ++p) circle(key_x(monta, p), key_y(monta, p), 5);
}
std::vector<int> drawn_key_pegs(int monta) {
  std::vector<int> k;
  for (int p = 0; p < monta; ++p) k.push_back(test::px({key_x(monta, p), key_y(monta, p)}));
  return k;
}
// Blacks come first, then whites, then empty holes: 4 holes with 1 black and 2 whites read black,
// white, white, board.
std::vector<int> pattern(int monta, int blacks, int whites) {
  std::vector<int> k;
  for (int p = 0; p < monta; ++p)
    k.push_back(p < blacks ? test::kBlack : p < blacks + whites ? test::kWhite : test::kBoard);
  return k;
}

// In {1, 1, 2, 2} against {1, 2, 1, 1} the first 1 is black; of the rest, 1, 2, 2 against 2, 1, 1,
// one 1 and one 2 pair up, which makes two whites. A 0 in the guess matches nothing.
TEST(Scoring, KeyPegsAndResult) {
  struct Case {
    std::vector<int> hidden, guess;
    int blacks, whites;
  };
  const Case cases[] = {
      {{1, 1, 2, 2}, {1, 2, 1, 1}, 1, 2},
      {{3, 3, 3, 3}, {3, 1, 1, 1}, 1, 0},
      {{1, 1, 1, 2}, {1, 2, 2, 2}, 2, 0},
      {{1, 2, 3, 4}, {4, 3, 2, 1}, 0, 4},
      {{5, 5, 6, 6}, {6, 6, 5, 5}, 0, 4},
      {{7, 2, 8, 2}, {7, 2, 8, 2}, 4, 0},
      {{1, 2, 3, 4}, {1, 0, 4, 0}, 1, 1},
      {{2, 2, 2, 2}, {0, 0, 0, 0}, 0, 0},
      {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 6, 5, 4}, 4, 2},
      {{12, 11, 10, 9, 8, 7}, {12, 11, 10, 9, 8, 7}, 6, 0},
      {{1, 1, 2, 2, 3, 3}, {3, 3, 1, 0, 2, 9}, 0, 4},
  };
  test::Screen screen;
  for (const auto& c : cases) {
    int monta = static_cast<int>(c.hidden.size());
    key_holes(monta);
    // With six holes the counts are also left in oikein6 and read back below from entry 0.
    // Clearing it keeps the counts of the case before from passing for this one's.
    rivi6 = 0;
    oikein6[0][0] = oikein6[0][1] = 0;
    int result = tarkista_rivi(c.hidden.data(), c.guess.data(), kRow, monta);
    SCOPED_TRACE(::testing::PrintToString(c.hidden) + " / " + ::testing::PrintToString(c.guess));
    EXPECT_EQ(result, c.blacks == monta ? 1 : 0);
    EXPECT_EQ(drawn_key_pegs(monta), pattern(monta, c.blacks, c.whites));
    if (monta == 6) {
      EXPECT_EQ(oikein6[0][0], c.blacks);
      EXPECT_EQ(oikein6[0][1], c.whites);
    }
  }
}

TEST(Scoring, RandomRowsAgreeWithAnIndependentCount) {
  std::mt19937 gen(20240611);
  test::Screen screen;
  for (int monta : {4, 6}) {
    const int max = monta == 4 ? 8 : 12;
    for (int n = 0; n < 150; ++n) {
      std::vector<int> hidden(monta), guess(monta);
      for (int& v : hidden) v = std::uniform_int_distribution<>(1, max)(gen);
      // Narrow colour ranges make repeats, the hard cases, common.
      int top = std::uniform_int_distribution<>(2, max)(gen);
      for (int& v : guess) v = std::uniform_int_distribution<>(0, top)(gen);
      // Copied before the call, so that a change to either row shows up in the last two checks.
      const std::vector<int> hidden0 = hidden, guess0 = guess;

      // Blacks: equal positions; blacks + whites: the sum over colours of
      // the smaller count.
      auto [blacks, whites] = test::score(hidden, guess);

      key_holes(monta);
      int result = tarkista_rivi(hidden.data(), guess.data(), kRow, monta);
      SCOPED_TRACE(::testing::PrintToString(hidden) + " / " + ::testing::PrintToString(guess));
      ASSERT_EQ(result, blacks == monta ? 1 : 0);
      ASSERT_EQ(drawn_key_pegs(monta), pattern(monta, blacks, whites));
      ASSERT_EQ(hidden, hidden0);
      ASSERT_EQ(guess, guess0);
    }
  }
}

// The result is still worked out for a row with no place on the board. Row 10 would put its key
// pegs at y 42 and 28, still on the screen, so a peg drawn there would change the pixels.
TEST(Scoring, RowsOffTheBoardDrawNothing) {
  test::Screen screen;
  key_holes(4);
  const platform::Pixels before = platform::machine().pixels;
  const int hidden[4] = {1, 2, 3, 4}, guess[4] = {1, 2, 4, 3};
  EXPECT_EQ(tarkista_rivi(hidden, guess, 10, 4), 0);
  EXPECT_EQ(tarkista_rivi(hidden, hidden, -1, 4), 1);
  EXPECT_TRUE(platform::machine().pixels == before);
}

TEST(Distance, HitTestsMatchTheirSquaredBounds) {
  EXPECT_EQ(etaisyys(0, 0, 3, 4), 5.0f);
  // Each hit test against its bound on dx^2 + dy^2, over whole-pixel offsets.
  struct Probe {
    float cx, cy;
    double limit;
    int bound;
  };
  const Probe tests[] = {
      {28.0f, 117.0f + 41 * 7, 18.2, 331},  // pointer over a colour peg, four holes
      {405.0f, 76.0f, 20.0, 399},          // dragged peg over a hole, four holes
      {68.0f, 158.0f + 41 * 5, 15.2, 231},  // six holes
      {444.0f, 445.0f, 17.0, 288},
  };
  // Offsets up to 25 reach past the largest limit, 20, so both hits and misses are met in every
  // direction.
  for (const auto& t : tests)
    for (int dx = -25; dx <= 25; ++dx)
      for (int dy = -25; dy <= 25; ++dy) {
        const float x = t.cx + static_cast<float>(dx), y = t.cy + static_cast<float>(dy);
        // The comparison is strict and the offsets are whole, so the bound is the largest integer
        // below the squared limit: 18.2 squared is 331.24, giving 331, but 20 squared is exactly
        // 400, giving 399.
        bool hit = etaisyys(t.cx, t.cy, x, y) < t.limit;
        ASSERT_EQ(hit, dx * dx + dy * dy <= t.bound) << t.limit << ": " << dx << ", " << dy;
      }
}

}  // namespace
}  // namespace qv
