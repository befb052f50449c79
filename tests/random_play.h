// Random play through the headless backend: a player that looks at the
// screen after every step, the way a person would, and picks its next input
// at random with a bias towards what the screen offers (the menu's buttons,
// colours dragged into the current row, GO!, the scroll arrows, letters and
// Enter in name entry, a key on the high-score pages), mixed with noise
// (moves anywhere, stray button changes, any key). After every step it
// checks what must always hold:
//  * the pointer inside its limits, which are the menu's (0, 0)-(638, 430)
//    on the menu and the game's (0, 36)-(638, 478) on a board;
//  * both tables in ranking order;
//  * every name a terminated string of at most 20 characters and a final
//    newline, with no newline inside.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/frame/frame.h"
#include "app/state/common.h"
#include "menu/highs.h"
#include "menu/menu.h"
#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"
#include "tests/game_support.h"
#include "tests/support.h"

namespace qv::test {

// What the screen shows, told from a few pixels.
enum class View { Menu, Board4, Board6, NameEntry, Scores, Other };

inline int pix(int x, int y) { return platform::machine().pixels[y * platform::kWidth + x]; }

inline bool any_in(int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (pix(x, y) == colour) return true;
  return false;
}

inline View classify() {
  constexpr int kBoardColour = 62 & 15;
  if (pix(22, 447) == kBoardColour && pix(34, 474) == kBoardColour) return View::Menu;
  if (pix(170, 240) == kBoardColour && pix(470, 240) == kBoardColour) return View::Board6;
  if (pix(205, 460) == kBoardColour && pix(435, 240) == kBoardColour) return View::Board4;
  if (any_in(20, 20, 200, 45, kWhite)) return View::NameEntry;
  if (any_in(200, 15, 440, 50, 2) && any_in(450, 65, 600, 90, kWhite)) return View::Scores;
  return View::Other;
}

// The end of a game: its message and "PRESS ANY KEY" beside the board.
inline bool game_over_shown(View v) {
  if (v == View::Board4) return any_in(450, 20, 560, 40, kWhite);
  if (v == View::Board6) return any_in(485, 125, 600, 145, kWhite);
  return false;
}

// The slot (0..9) of the row arrows on a board, -1 when not shown.
inline int arrow_slot(View v) {
  const int tip = v == View::Board6 ? 154 : 190;
  for (int s = 0; s < 10; ++s)
    if (pix(tip, 34 + 41 * (10 - s)) == (63 & 15)) return s;
  return -1;
}

// Empty when a table entry is a well-formed name, else what is wrong.
inline std::string name_fault(const HIGHTYPE& e) {
  const void* nul = std::memchr(e.nimi, '\0', sizeof e.nimi);
  if (!nul) return "name without a terminator";
  std::size_t n = static_cast<const char*>(nul) - e.nimi;
  if (n == 0 || e.nimi[n - 1] != '\n') return "name without its final newline";
  if (n - 1 > 20) return "name of more than 20 characters";
  if (std::memchr(e.nimi, '\n', n - 1)) return "newline inside a name";
  return "";
}

// Empty when both tables are in ranking order with well-formed names.
inline std::string table_fault() {
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 10; ++k) {
      const HIGHTYPE& e = HIGH[t][k];
      std::string where = "table " + std::to_string(t) + " entry " + std::to_string(k) + ": ";
      if (std::string f = name_fault(e); !f.empty()) return where + f;
      if (k < 9) {
        const HIGHTYPE& n = HIGH[t][k + 1];
        if (e.level > n.level || (e.level == n.level && e.aika > n.aika)) return where + "out of ranking order";
      }
    }
  return "";
}

// The bytes the high-score file must hold for the tables in memory.
inline std::string encode_tables() {
  std::string out;
  for (auto& table : HIGH)
    for (auto& e : table) out += record_bytes(std::string(e.nimi), e.level, e.aika);
  return out;
}

// What one player saw over its runs.
struct Coverage {
  int runs = 0, games4 = 0, games6 = 0, rows_scored = 0, scrolls = 0, game_overs = 0;
  int name_entries = 0, score_pages = 0, events = 0;
};

class RandomPlayer {
 public:
  // `budget` events, then the player makes its way to the menu and leaves
  // with Escape. `calendar_start` must be the backend's.
  RandomPlayer(std::mt19937& rng, platform::HeadlessBackend& h, long calendar_start, int budget,
               Coverage& cov)
      : rng_(rng), h_(h), calendar_start_(calendar_start), budget_(budget), cov_(cov) {}

  // Called after every step, once the program has taken the step's input.
  std::function<void(View)> after_step;
  // Called as each event is added, with the number of events so far.
  std::function<void(int)> on_event;
  // Whether the player may leave the menu before its budget is used up.
  bool may_leave = true;

  void begin() {
    wait(100);
    h_.at_idle([this] { step(); });
  }
  int events() const { return events_; }
  const std::string& failure() const { return failure_; }

 private:
  // --- input, with the player's own clock --------------------------------
  void wait(int ms) {
    h_.wait(ms);
    t_ += ms;
  }
  void gap() { wait(uniform(20, 50)); }
  void counted() {
    ++events_;
    ++cov_.events;
    if (on_event) on_event(events_);
  }
  void move(int x, int y) {
    h_.move(x, y);
    counted();
  }
  void down(int b = 0) {
    h_.down(b);
    counted();
  }
  void up(int b = 0) {
    h_.up(b);
    last_up_ms_ = t_;
    counted();
  }
  void key(int code, int code2 = -1) {
    h_.key(code, code2);
    counted();
  }
  void click(int x, int y, int b = 0) {
    move(x, y);
    gap();
    down(b);
    gap();
    up(b);
    gap();
  }
  void drag(int x1, int y1, int x2, int y2) {
    move(x1, y1);
    gap();
    down();
    gap();
    int steps = uniform(1, 4);
    for (int i = 1; i <= steps; ++i) {
      move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
      gap();
    }
    up();
    gap();
  }

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

  // --- one step -----------------------------------------------------------
  void step() {
    if (!failure_.empty()) return;
    if (t_ < h_.script_ms()) wait(static_cast<int>(h_.script_ms() - t_));
    View v = classify();
    check(v);
    if (!failure_.empty()) {
      h_.close();  // end the run through the program's own quit path
      return;
    }
    if (after_step) after_step(v);
    note(v);
    if (events_ >= budget_ && ++finishing_steps_ > 3000) {
      fail("no way back to the menu to finish the run");
      h_.close();
      return;
    }
    act(v);
    h_.at_idle([this] { step(); });
  }

  void fail(const std::string& what) {
    if (failure_.empty())
      failure_ = what + " (after " + std::to_string(events_) + " events, at " + std::to_string(t_) + " ms)";
  }

  void check(View v) {
    const auto& m = platform::machine().mouse;
    const bool menu_limits = m.xmin == 0 && m.ymin == 0 && m.xmax == 638 && m.ymax == 430;
    const bool game_limits = m.xmin == 0 && m.ymin == 36 && m.xmax == 638 && m.ymax == 478;
    if (!menu_limits && !game_limits) fail("pointer limits are neither the menu's nor the game's");
    if (m.x < m.xmin || m.x > m.xmax || m.y < m.ymin || m.y > m.ymax) fail("pointer outside its limits");
    if (v == View::Menu && !menu_limits) fail("menu shown without the menu's limits");
    if ((v == View::Board4 || v == View::Board6) && !game_limits) fail("board shown without the game's limits");
    if (std::string f = table_fault(); !f.empty()) fail(f);
  }

  // Keeps count of what was seen, and of the game being played.
  void note(View v) {
    bool board = v == View::Board4 || v == View::Board6;
    if (board && !on_board_) {
      (v == View::Board4 ? cov_.games4 : cov_.games6)++;
      long second = calendar_start_ + static_cast<long>(last_up_ms_ / 1000);
      hidden_ = v == View::Board4 ? hidden_row(second, 4, 8) : hidden_row(second, 6, 12);
      last_slot_ = arrow_slot(v);
    }
    if (board) {
      int slot = arrow_slot(v);
      if (slot >= 0 && last_slot_ >= 0 && slot != last_slot_ && !scrolled_) ++cov_.rows_scored;
      if (slot >= 0) last_slot_ = slot;
      scrolled_ = false;
      bool over = game_over_shown(v);
      if (over && !game_over_) ++cov_.game_overs;
      game_over_ = over;
    }
    if (v == View::NameEntry && view_ != View::NameEntry) ++cov_.name_entries;
    if (v == View::Scores && view_ != View::Scores) ++cov_.score_pages;
    on_board_ = board;
    view_ = v;
  }

  void act(View v) {
    const bool finishing = events_ >= budget_;
    if (!finishing && chance(0.12)) return noise(v);
    switch (v) {
      case View::Menu: return menu(finishing);
      case View::Board4:
      case View::Board6:
        if (game_over_shown(v)) return any_key_or_click();
        if (finishing) return click(585, 380);  // EXIT
        return board(v);
      case View::NameEntry: return finishing ? key(13) : name_key();
      case View::Scores: return any_key_or_click();
      case View::Other: return finishing ? key(13) : noise(v);
    }
  }

  void menu(bool finishing) {
    if (finishing) {
      key(27);
      wait(50);
      return;
    }
    int r = uniform(0, 999);
    if (r < 400) return click(uniform(260, 380), uniform(285, 298));        // START GAME
    if (r < 600) return click(uniform(60, 430), uniform(185, 200));         // the difficulty line
    if (r < 700) return click(uniform(240, 400), uniform(235, 248));        // VIEW HIGHSCORES
    if (r < 800) {                                                          // a press carried off
      move(uniform(240, 400), chance(0.5) ? 243 : 293);
      gap();
      down();
      gap();
      move(uniform(0, 638), uniform(360, 430));
      gap();
      up();
      return gap();
    }
    if (r < 998 || !may_leave) return click(uniform(0, 638), uniform(0, 430), chance(0.2) ? 1 : 0);
    if (r < 999) return click(uniform(200, 440), uniform(335, 348));        // EXIT AND SAVE HIGHSCORES
    key(27);
    wait(50);
  }

  void any_key_or_click() {
    int r = uniform(0, 2);
    if (r == 0) {
      key(uniform(1, 255));
      return gap();
    }
    click(uniform(0, 638), uniform(36, 430), r == 2 ? 1 : 0);
  }

  void name_key() {
    int r = uniform(0, 999);
    if (r < 70) key(13);
    else if (r < 160) key(8);
    else if (r < 200) key(10);                     // Ctrl+J: a newline must not get in
    else if (r < 230) key(0, uniform(59, 83));     // arrows, function keys
    else if (r < 260) key(uniform(1, 31));         // control codes, Escape among them
    else if (r < 290) key(uniform(127, 255));      // code page 437 letters and the rest
    else key(chance(0.9) ? uniform('A', 'Z') : uniform(' ', '~'));
    gap();
  }

  // Pointer position that puts a dragged peg's centre on hole j of a slot.
  std::pair<int, int> drop_point(View v, int slot, int j) const {
    int y = 35 + 41 * (10 - slot);
    if (v == View::Board4) return {270 + 45 * j - 18, y - 18};
    return {249 + 39 * j - 15, y - 15};
  }
  std::pair<int, int> colour_peg(View v, int code) const {
    if (v == View::Board4) return {28, 117 + 41 * (code - 1)};
    return {28 + 40 * ((code - 1) / 6), 158 + 41 * ((code - 1) % 6)};
  }

  void board(View v) {
    const int holes = v == View::Board4 ? 4 : 6, colours = v == View::Board4 ? 8 : 12;
    int slot = arrow_slot(v);
    int r = uniform(0, 999);
    if (slot >= 0 && r < 700) {
      // Fill the current row, with the hidden row now and then, and press GO!.
      bool right = chance(0.2) && static_cast<int>(hidden_.size()) == holes;
      for (int j = 0; j < holes; ++j) {
        if (!right && chance(0.1)) continue;  // leave a hole empty
        int code = right ? hidden_[j] : uniform(1, colours);
        auto [cx, cy] = colour_peg(v, code);
        auto [dx, dy] = drop_point(v, slot, j);
        int off = chance(0.9) ? 0 : uniform(-25, 25);
        drag(cx + uniform(-3, 3), cy + uniform(-3, 3), dx + off, dy + off);
      }
      if (chance(0.9)) click(585, 260);  // GO!
      return;
    }
    if (r < 780) return click(585, 320);  // CLEAR
    if (v == View::Board6 && r < 900) {
      click(585, chance(0.5) ? 60 : 100);  // the scroll arrows
      scrolled_ = true;
      ++cov_.scrolls;
      return;
    }
    if (r < 930) return click(585, 380);  // EXIT
    if (r < 965) {                         // a colour dropped anywhere
      auto [cx, cy] = colour_peg(v, uniform(1, colours));
      return drag(cx, cy, uniform(0, 638), uniform(36, 478));
    }
    // GO! pressed and released elsewhere.
    move(585, 260);
    gap();
    down();
    gap();
    move(uniform(0, 638), uniform(36, 478));
    gap();
    up();
    gap();
  }

  void noise(View v) {
    int n = uniform(1, 6);
    for (int i = 0; i < n; ++i) {
      int r = uniform(0, 9);
      if (r < 5) {
        move(uniform(-40, 680), uniform(-40, 520));
      } else if (r < 8) {
        if (chance(0.5)) down(chance(0.7) ? 0 : 1); else up(chance(0.7) ? 0 : 1);
      } else {
        int code = uniform(0, 255);
        if (code == 27 && v == View::Menu) code = 'Q';
        if (code == 0) key(0, uniform(59, 83)); else key(code);
      }
      if (chance(0.7)) gap();
    }
  }

  std::mt19937& rng_;
  platform::HeadlessBackend& h_;
  long calendar_start_;
  int budget_;
  Coverage& cov_;
  int events_ = 0;
  int finishing_steps_ = 0;
  std::int64_t t_ = 0;
  std::int64_t last_up_ms_ = 0;
  std::string failure_;
  View view_ = View::Other;
  bool on_board_ = false, scrolled_ = false, game_over_ = false;
  int last_slot_ = -1;
  std::vector<int> hidden_;
};

}  // namespace qv::test
