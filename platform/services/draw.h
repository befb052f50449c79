// Pixel-level drawing on the surface, shared by the graphics and text code.
// Every routine clips to the screen.
#pragma once

namespace qv::platform {

void plot(int x, int y, int color);
// 1-pixel line, both end points included; the pixels are those of the
// unclipped line, whatever the arguments.
void draw_line(int x1, int y1, int x2, int y2, int color);

}  // namespace qv::platform
