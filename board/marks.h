// Marks of the colour-vision aid: each of the twelve peg colours carries a
// small shape of its own (dot, ring, plus, square, cross, triangles, bars,
// diamonds), black on light pegs and white on dark ones, so that colours
// that look alike are told apart by shape.
#pragma once

namespace qv {

// Called after each peg is drawn: the peg of colour number `colour` in fill
// style `style`, a disc of radius `radius` around (x, y). With the aid on the
// mark is drawn on it; either way the peg is noted, so that switching the
// aid puts the marks on, or takes them off, the pegs still on screen.
void peg_mark(int x, int y, int radius, int colour, int style);

// The picture of a peg a drag carries: `image`, taken by getimage from the
// rectangle (left, top)-(right, bottom) around the peg, shown by
// exclusive-or with its corner at the place carried_at() gave last. A
// switch of the aid meanwhile takes the picture off, lets the pegs follow,
// takes the picture again from its peg and puts it back: the carried peg
// follows too, and the drop still removes it by exclusive-or.
void carry_peg(void* image, int left, int top, int right, int bottom);
void carried_at(int x, int y);
void carry_end();

// Index 0..11 of the six-hole colour (varit6, style6) that colour number
// `colour` in fill style `style` shows; -1 for none.
int mark_index(int colour, int style);
// Whether pixel (dx, dy) from the centre belongs to mark `index` (0..11).
bool mark_cell(int index, int dx, int dy);
// Half the width of every mark, in pixels: a mark lies within
// |dx|, |dy| <= kMarkReach.
constexpr int kMarkReach = 6;

}  // namespace qv
