// The four-hole game.
#pragma once

namespace qv {

void game();

}  // namespace qv
