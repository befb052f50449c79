// 100,000 random inputs through the whole program, over as many runs as it
// takes: each run starts from the high-score file the previous one saved and
// ends with Escape in the menu once its share of the events is used up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "app/frame/frame.h"
#include "app/state/common.h"
#include "menu/highs.h"
#include "menu/menu.h"
#include "platform/backends/headless/headless.h"
#include "tests/random_play.h"
#include "tests/support.h"

namespace qv {
namespace {

using test::Coverage;
using test::RandomPlayer;

// A fixed seed keeps failures reproducible; QV_RANDOM_SEED explores others.
std::uint32_t seed() {
  const char* s = std::getenv("QV_RANDOM_SEED");
  return s ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10)) : 20240611u;
}

TEST(RandomPlay, HundredThousandEventsKeepPointerTablesAndNamesSound) {
  const std::uint32_t s = seed();
  SCOPED_TRACE("QV_RANDOM_SEED=" + std::to_string(s));
  test::ScratchDir dir;
  dir.add_bold_font();
  std::mt19937 rng(s);
  Coverage cov;
  constexpr int kEvents = 100'000;
  while (cov.events < kEvents && !testing::Test::HasFailure()) {
    const long calendar = 1'000'000'000L + 100'000L * cov.runs;
    platform::HeadlessBackend h(calendar);
    int budget = std::min(kEvents - cov.events, std::uniform_int_distribution<int>(5'000, 25'000)(rng));
    RandomPlayer player(rng, h, calendar, budget, cov);
    player.begin();
    const int code = test::run_program(h, program_main);
    ++cov.runs;
    ASSERT_TRUE(player.failure().empty()) << player.failure();
    ASSERT_EQ(code, 0) << "run " << cov.runs;
    // What was left in memory is what the file holds.
    EXPECT_EQ(test::read_file(dir.file("vornhigh.kvx")), test::encode_tables()) << "run " << cov.runs;
  }
  // The play reached every screen and the things that change the tables.
  EXPECT_GE(cov.events, kEvents);
  EXPECT_GT(cov.games4, 0);
  EXPECT_GT(cov.games6, 0);
  EXPECT_GT(cov.rows_scored, 0);
  EXPECT_GT(cov.scrolls, 0);
  EXPECT_GT(cov.game_overs, 0);
  EXPECT_GT(cov.name_entries, 0);
  EXPECT_GT(cov.score_pages, 0);
  RecordProperty("runs", cov.runs);
  RecordProperty("games", cov.games4 + cov.games6);
  RecordProperty("names", cov.name_entries);
}

}  // namespace
}  // namespace qv
