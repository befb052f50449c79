// The six-hole game.
#pragma once

namespace qv {

// Plays one six-hole game from a fresh board to its end (won, twenty rows
// failed, or EXIT); a win ranks into HIGH[1]. Returns with the pointer hidden.
void game6();

}  // namespace qv
