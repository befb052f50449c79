// Main menu.
#pragma once

namespace qv {

// Texts of the two difficulties, indexed by `level`.
extern const char kuvaus[2][25];
// The difficulty chosen in the menu: 0 four holes, 1 six holes. A run starts
// at 0; only the menu changes it.
extern int level;

int main_menu();

}  // namespace qv
