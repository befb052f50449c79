// The six-hole game.
#pragma once

namespace qv {

void game6();

}  // namespace qv
