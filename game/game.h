// The four-hole game.
#pragma once

namespace qv {

// Plays one four-hole game from a fresh board to its end (won, ten rows
// failed, or EXIT); a win ranks into HIGH[0]. Returns with the pointer hidden.
void game();

}  // namespace qv
