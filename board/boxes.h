// Bevelled frames and caption boxes.
#pragma once

namespace qv {

// A filled bevelled frame (boxi: box) around (x1, y1)-(x2, y2): top and left
// edges in `color0`, bottom and right in `color1`, inside in `color2`.
void boxi(int x1, int y1, int x2, int y2, int color0, int color1, int color2);
// Computes (laske alue: compute the area) into x1..y2 the click rectangle of
// `text` drawn centred at x with its bottom at y, in the current font.
void laske_alue(int& x1, int& y1, int& x2, int& y2, int x, int y, const char* text);
// Draws the raised box behind a caption `text` drawn at (x, y) as laske_alue has it.
void box(int x, int y, const char* text);

}  // namespace qv
