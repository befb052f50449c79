// Name entry of a winner (nimi: name) and the high-score screen.
#pragma once

namespace qv {

// Takes a name from the keyboard into `texti` (22 bytes): up to 20
// characters, then a newline and the terminator. Enter ends it, Backspace
// takes back a character; the typed name is shown with a "_" after it.
void nimi(char* texti);
// Shows the four-hole table, then the six-hole table, each until a key or a
// click.
void highscores();

}  // namespace qv
