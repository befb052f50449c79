// The colour-vision aid's switch as the game uses it: marks on the pegs that
// tell the colours apart by shape. The board code asks it while drawing a
// peg, and registers a redraw that puts the marks on (or takes them off)
// the pegs already on screen.
#pragma once

#include <functional>

namespace qv::platform {

// Whether the pegs carry their marks (off unless switched on).
bool symbols_on();
// Switches the aid. When that changes it: the redraw runs (with the drawing
// state saved around it, so the game's colour and fill stay as they were),
// then the keeper is told the new state.
void set_symbols(bool on);
// The redraw returns false while some pegs could not follow yet (a dragged
// picture over them); it then runs again at each input poll until they have.
void set_symbols_redraw(bool (*redraw)());
// Who remembers the choice for the next start (the settings file, the page).
void set_symbols_keeper(std::function<void(bool)> keeper);

}  // namespace qv::platform
