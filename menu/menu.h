// Main menu.
#pragma once

#include "app/state/common.h"

namespace qv {

// Texts of the two difficulties (kuvaus: description), indexed by `level`.
extern const char kuvaus[2][25];

// Draws the title screen and menu and runs it until one choice is made:
// returns 1 after the high-score screen, 2 after a game, 0 for "EXIT AND SAVE
// HIGHSCORES" or Escape. Switching the difficulty stays inside.
int main_menu();

}  // namespace qv
