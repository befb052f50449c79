// Bevelled frames and caption boxes.
#pragma once

namespace qv {

void boxi(int x1, int y1, int x2, int y2, int color0, int color1, int color2);
void laske_alue(int& x1, int& y1, int& x2, int& y2, int x, int y, const char* text);
void box(int x, int y, const char* text);

}  // namespace qv
