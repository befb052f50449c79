// Graphics services of the 640 x 480, 16-colour screen: the drawing calls the
// game makes, in the form the game expects of them.
#pragma once

#include <memory>

namespace qv {

// initgraph: driver and mode numbers.
constexpr int VGA = 9;
constexpr int VGAHI = 2;

// graphresult codes.
constexpr int grOk = 0;
constexpr int grNotDetected = -2;
constexpr int grFileNotFound = -3;
constexpr int grInvalidDriver = -4;
constexpr int grNoLoadMem = -5;
constexpr int grInvalidFont = -13;
constexpr int grFontNotFound = -8;
constexpr int grError = -11;

// Fonts, justification and put operations.
constexpr int DEFAULT_FONT = 0;
constexpr int TRIPLEX_FONT = 1;
constexpr int BOLD_FONT = 10;
constexpr int HORIZ_DIR = 0;
constexpr int LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2;
constexpr int BOTTOM_TEXT = 0, TOP_TEXT = 2;  // vertical centre is CENTER_TEXT
constexpr int COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4;
constexpr int EMPTY_FILL = 0, SOLID_FILL = 1, INTERLEAVE_FILL = 9;

// Tokens for the linked-in driver and font.
extern const unsigned char linked_vga_driver[];
extern const unsigned char linked_triplex_font[];

int registerbgidriver(const void* driver);
int registerbgifont(const void* font);
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult();
const char* grapherrormsg(int errorcode);
void closegraph();

void clearviewport();
void setcolor(int color);
int getcolor();
void putpixel(int x, int y, int color);
int getpixel(int x, int y);
void line(int x1, int y1, int x2, int y2);
void circle(int x, int y, int radius);
void setfillstyle(int pattern, int color);
void bar(int left, int top, int right, int bottom);
void floodfill(int x, int y, int border);
// The colour (0..15) a fill in `pattern` and `color` gives pixel (x, y): the
// patterns are fixed to the screen.
int fill_colour_at(int pattern, int color, int x, int y);

void settextstyle(int font, int direction, int charsize);
void settextjustify(int horiz, int vert);
void moveto(int x, int y);
int getx();
int gety();
void outtext(const char* text);
void outtextxy(int x, int y, const char* text);
int textwidth(const char* text);
int textheight(const char* text);

unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);
// Heap block for an image; nullptr when none can be had (or size is 0).
void* image_alloc(unsigned size);
void image_free(void* block);
// Holds an image block and frees it however the holder's scope is left.
struct ImageFree {
  void operator()(void* block) const { image_free(block); }
};
using ImageBlock = std::unique_ptr<void, ImageFree>;

// BIOS video service 10h/1012h: load `count` DAC registers from `first` on,
// three bytes (red, green, blue, 0..63) each.
void bios_set_dac_block(int first, int count, const unsigned char* rgb);

}  // namespace qv
