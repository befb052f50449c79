// What the high-score file tests of every host share: the files they plant,
// whole programs that win or only start and leave, and what a run shows.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/frame/frame.h"
#include "app/state/common.h"
#include "menu/highs.h"
#include "platform/backends/headless/headless.h"
#include "platform/hosts/paths.h"
#include "tests/game_support.h"
#include "tests/support.h"

namespace qv::test {

constexpr const char* kScoresFile = "vornhigh.kvx";
constexpr long kCalendar = 1'700'000'000L;
inline const std::string kDefaultRecord = record("MASTER-QERLO!", 99, 962);

// Three results, then the default entries.
inline std::string good_file() {
  return record("ANNA", 1, 10) + record("BERT", 2, 20) + record("CARL", 3, 30) + default_records(17);
}
// The same file cut inside the fourth record: it loads as good_file().
inline std::string cut_file() { return good_file().substr(0, 3 * 9 + 2); }

// The scores kept at `file` (as --scores gives), made on first save when
// `make_dir`.
inline void scores_at(const std::string& file, bool make_dir = false) {
  platform::Locations where;
  where.scores_file = file;
  where.make_scores_dir = make_dir;
  platform::set_locations(where);
}

// A whole program: a four-hole game won in its first row and named `name`
// (none when empty), then the menu's exit; `at_menu` runs at the menu just
// before it. The exit code.
inline int win_and_leave(platform::HeadlessBackend& h, long calendar, const std::string& name,
                         const std::function<void()>& at_menu = {}) {
  if (!name.empty()) {
    h.wait(100).click(320, 293).wait(300);
    play_row(h, 0, hidden_row(calendar));
    press(h, GO);
    h.wait(200).key(' ').wait(200).text(name).key(13).wait(300);
  }
  if (at_menu) h.at_idle(at_menu);
  h.key(27);
  std::memset(HIGH, 0, sizeof HIGH);
  level = 0;
  ch = 0;
  return platform::run_headless(h, program_main);
}

// The names in the four-hole table of the file here, defaults left out.
inline std::vector<std::string> winners_in_file() {
  std::memset(HIGH, 0, sizeof HIGH);
  load_highs();
  std::vector<std::string> winners;
  for (auto& e : HIGH[0]) {
    std::string n = e.nimi;
    if (n != "MASTER-QERLO!\n") winners.push_back(n.substr(0, n.size() - 1));
  }
  std::sort(winners.begin(), winners.end());
  return winners;
}

// A whole run from start to shutdown, as the player and the console saw it.
struct RunResult {
  int code;
  std::string printed;  // on standard output
  int presents;
  std::vector<std::string> told;  // the messages for the player
  std::string errors;             // on standard error
};

// "" when the start refused the file as the game does: "File could not be
// opened", exit code 1, the graphics mode never entered.
inline std::string expect_refused(const RunResult& r) {
  if (r.code != 1) return "exit code " + std::to_string(r.code);
  if (r.printed != "File could not be opened") return "printed '" + r.printed + "'";
  if (r.presents != 0) return "the graphics mode was entered";
  return "";
}

}  // namespace qv::test
