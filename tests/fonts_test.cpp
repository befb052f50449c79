/*
 * Draws text on the emulated screen and judges it by the pixels left behind: ink() finds the
 * bounding box of what was drawn, and inside() compares it with the place the text may take.
 * Metrics and justification come first, then the texts and positions of the game's screens, then
 * the bold title with its flood fills, and last the loading of BOLD.CHR from whole, damaged and
 * missing files. Text style, justification, colour and pixels are shared state in machine(), so
 * tests set what they need and clear the screen between drawings that are measured separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board/boxes.h"
#include "menu/title_seeds.h"
#include "platform/services/fonts.h"
#include "platform/services/graphics.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::kHeight;
using platform::kWidth;
using platform::machine;

// Both corners belong to the rectangle, so a single pixel has x1 == x2 and a width is x2 - x1 + 1.
struct Rect {
  int x1, y1, x2, y2;
  bool empty() const { return x2 < x1; }
};

// Bounding box of the non-zero pixels inside `area`.
Rect ink(Rect area = {0, 0, kWidth - 1, kHeight - 1}) {
  // Starting inside out lets the first pixel set all four sides. With no ink the result stays
  // {kWidth, kHeight, -1, -1}, which empty() recognises.
  Rect r{kWidth, kHeight, -1, -1};
  const auto* px = machine().pixels.data();
  for (int y = area.y1; y <= area.y2; ++y)
    for (int x = area.x1; x <= area.x2; ++x)
      if (px[y * kWidth + x]) {
        r.x1 = std::min(r.x1, x);
        r.y1 = std::min(r.y1, y);
        r.x2 = std::max(r.x2, x);
        r.y2 = std::max(r.y2, y);
      }
  return r;
}

// An empty box passes, which suits glyphs without strokes. Where text must be visible, the caller
// has to check empty() as well.
bool inside(const Rect& r, const Rect& limit) {
  return r.empty() || (r.x1 >= limit.x1 && r.y1 >= limit.y1 && r.x2 <= limit.x2 && r.y2 <= limit.y2);
}

std::string show(const Rect& r) {
  std::ostringstream s;
  s << '(' << r.x1 << ',' << r.y1 << ")-(" << r.x2 << ',' << r.y2 << ')';
  return s.str();
}

// Wipes to colour 0, which ink() ignores. It leaves the fill style at solid 0, so a test that
// fills later must set its own style.
void clear(Rect area) {
  setfillstyle(SOLID_FILL, 0);
  bar(area.x1, area.y1, area.x2, area.y2);
}

std::string bold_bytes() { return test::read_file(std::string(QV_SOURCE_DIR) + "/BOLD.CHR"); }

bool parse(const std::string& bytes, platform::StrokeFont& font) {
  // An exact-size copy, so that a read past the end is caught by the sanitizers.
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  return platform::parse_chr(data.data(), data.size(), font);
}

// ---------------------------------------------------------------------------
// Glyphs and their metrics

TEST(Fonts, EveryGlyphStaysInsideItsAdvanceAndCell) {
  test::ScratchDir dir;
  dir.add_bold_font();
  test::Screen screen;
  // The margin of 40 pixels to the left of and above the drawing point lets ink() see strokes that
  // stray out of the cell on those sides too.
  const Rect area{60, 60, 260, 260};
  const int x = 100, y = 100;
  struct Case {
    int font, size, first, last;
  };
  for (Case c : {Case{TRIPLEX_FONT, 1, 32, 254}, Case{TRIPLEX_FONT, 3, 32, 254}, Case{TRIPLEX_FONT, 4, 32, 254},
                 Case{BOLD_FONT, 1, 32, 90}, Case{BOLD_FONT, 5, 32, 90}, Case{DEFAULT_FONT, 1, 0, 255},
                 Case{DEFAULT_FONT, 3, 0, 255}}) {
    settextstyle(c.font, HORIZ_DIR, c.size);
    // A fallback to the bitmap font would otherwise let the loop measure the wrong glyphs.
    ASSERT_EQ(machine().gfx.font, c.font);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    setcolor(15);
    // Stroked cells run from the top line to the bottom line, both
    // included; bitmap cells are 8 x size pixels.
    const int last_row = c.font == DEFAULT_FONT ? textheight("") - 1 : textheight("");
    for (int code = c.first; code <= c.last; ++code) {
      // Code 0 makes an empty string, so that round draws nothing and passes through the empty
      // case of inside().
      char text[2] = {static_cast<char>(code), 0};
      clear(area);
      outtextxy(x, y, text);
      int w = textwidth(text);
      // A bitmap glyph at size 3 is 24 wide and covers columns 0 to 23, while a stroke may also
      // touch column w, where the next glyph begins.
      int last_col = c.font == DEFAULT_FONT ? w - 1 : w;
      Rect r = ink(area);
      EXPECT_TRUE(inside(r, {x, y, x + last_col, y + last_row}))
          << "font " << c.font << " size " << c.size << " code " << code << " ink " << show(r)
          << " width " << w;
    }
  }
}

TEST(Fonts, TriplexAtSize3HasTheNameEntryGeometry) {
  test::Screen screen;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  EXPECT_EQ(textheight("X"), 28);
  EXPECT_EQ(textheight(""), 28);
  // Lines of the high-score table are 30 px apart.
  EXPECT_LT(textheight("X"), 30);

  // The cursor lies on row y + 28 alone, where name entry wipes it.
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(63);
  outtextxy(20, 80, "_");
  Rect r = ink();
  // Equal top and bottom rows prove that the cursor is one pixel thick: 80 + 28 = 108.
  EXPECT_EQ(r.y1, 108);
  EXPECT_EQ(r.y2, 108);
  EXPECT_EQ(r.x1, 20);
  setcolor(0);
  // Drawn in colour 0 over the cursor's row, the line must leave no pixel on the whole screen.
  line(20, 108, 515, 108);
  EXPECT_TRUE(ink().empty());
}

// With BOTTOM_TEXT the given y is the baseline: "H" ends on 200 and "_" lies 8 rows lower, on 208.
// TOP_TEXT puts the cell's top at y, so the bottom line is 200 + 28 = 228, and CENTER_TEXT moves
// it up by half the height, to 214.
TEST(Fonts, StrokedVerticalJustificationMeetsTheBaseline) {
  test::Screen screen;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  setcolor(15);
  // "H" stands on the baseline; "_" lies on the bottom line of the cell.
  struct Case {
    int vjust;
    const char* text;
    int top, bottom;
  } cases[] = {
      {BOTTOM_TEXT, "H", 187, 200}, {BOTTOM_TEXT, "_", 208, 208}, {TOP_TEXT, "_", 228, 228},
      {CENTER_TEXT, "_", 214, 214}, {TOP_TEXT, "H", 206, 220},
  };
  for (const Case& c : cases) {
    clearviewport();
    settextjustify(LEFT_TEXT, c.vjust);
    outtextxy(100, 200, c.text);
    Rect r = ink();
    EXPECT_EQ(r.y1, c.top) << c.text << " vjust " << c.vjust;
    EXPECT_EQ(r.y2, c.bottom) << c.text << " vjust " << c.vjust;
  }
}

TEST(Fonts, HorizontalJustificationKeepsTextWithinItsWidth) {
  test::Screen screen;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  setcolor(15);
  const char* text = "MASTERS OF VORN";
  const int w = textwidth(text);
  for (int h : {LEFT_TEXT, CENTER_TEXT, RIGHT_TEXT}) {
    clearviewport();
    settextjustify(h, BOTTOM_TEXT);
    outtextxy(320, 200, text);
    // Integer division here must round as the centring does, or an odd width would shift the
    // expected box.
    int left = h == LEFT_TEXT ? 320 : h == CENTER_TEXT ? 320 - w / 2 : 320 - w;
    Rect r = ink();
    EXPECT_TRUE(inside(r, {left, 0, left + w, 479})) << "hjust " << h << " ink " << show(r);
    // Staying inside the width is not enough, since a width reported too large would pass. The ink
    // must also come within 2 pixels of both ends.
    EXPECT_LE(r.x1, left + 2);
    EXPECT_GE(r.x2, left + w - 2);
  }
}

TEST(Fonts, BitmapFontJustifiesItsCells) {
  test::Screen screen;
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  setcolor(15);
  // Full blocks colour all of their cells, so the ink box equals the cell box. Two cells of 8 x 8
  // at size 2 measure 32 by 16.
  const char block[] = {static_cast<char>(219), static_cast<char>(219), 0};  // two full blocks
  EXPECT_EQ(textwidth(block), 32);
  EXPECT_EQ(textheight(block), 16);
  struct Case {
    int h, v;
    Rect cell;
  } cases[] = {
      {LEFT_TEXT, TOP_TEXT, {100, 100, 131, 115}},
      {LEFT_TEXT, BOTTOM_TEXT, {100, 85, 131, 100}},
      {CENTER_TEXT, CENTER_TEXT, {84, 92, 115, 107}},
      {RIGHT_TEXT, TOP_TEXT, {69, 100, 100, 115}},
  };
  // The anchor pixel belongs to the cell: RIGHT_TEXT ends on column 100 and starts at 100 - 31 =
  // 69, and BOTTOM_TEXT starts at row 100 - 15 = 85. Centring subtracts half the size, giving 100
  // - 16 = 84 and 100 - 8 = 92.
  for (const Case& c : cases) {
    clearviewport();
    settextjustify(c.h, c.v);
    outtextxy(100, 100, block);
    Rect r = ink();
    EXPECT_EQ(show(r), show(c.cell)) << "justify " << c.h << "," << c.v;
  }
}

TEST(Fonts, CodesWithoutAStrokedGlyphTakeNoRoom) {
  test::Screen screen;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(15);
  // The literal is split before "B" because B is a hex digit and would be read as part of the \xff
  // escape.
  EXPECT_EQ(textwidth("A\n\t\x1b\xff" "B"), textwidth("AB"));
  EXPECT_EQ(textwidth(""), 0);
  outtextxy(100, 100, "\n\t\x1b\xff\x01");
  EXPECT_TRUE(ink().empty());
  // The 8 x 8 font gives every code a cell.
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  EXPECT_EQ(textwidth("A\n\t"), 24);
}

TEST(Fonts, AccentedLettersHaveGlyphsInBothFonts) {
  test::Screen screen;
  // Entry i pairs with bases[i], so both lists must keep the same order.
  const int letters[] = {142, 132, 153, 148, 143, 134, 154, 129, 144, 130};  // Ä ä Ö ö Å å Ü ü É é
  const char bases[] = "AaOoAaUuEe";
  for (int i = 0; i < 10; ++i) {
    const std::uint8_t* g = platform::kFont8x8[letters[i]];
    EXPECT_TRUE(std::any_of(g, g + 8, [](std::uint8_t row) { return row != 0; })) << letters[i];
    // The bitmap glyph must also differ from its plain letter, or a lost accent would go
    // unnoticed.
    EXPECT_FALSE(std::equal(g, g + 8, platform::kFont8x8[static_cast<unsigned char>(bases[i])]));

    // Triplex: the base letter with a mark above it, same advance.
    char accented[2] = {static_cast<char>(letters[i]), 0}, base[2] = {bases[i], 0};
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    setcolor(15);
    EXPECT_EQ(textwidth(accented), textwidth(base));
    clearviewport();
    outtextxy(100, 100, base);
    Rect b = ink();
    clearviewport();
    outtextxy(100, 100, accented);
    Rect a = ink();
    // The mark has to rise at least two rows above the base letter, while the bottom row stays the
    // same.
    EXPECT_LT(a.y1, b.y1 - 1) << letters[i];
    EXPECT_EQ(a.y2, b.y2) << letters[i];
  }
}

TEST(Fonts, OuttextAdvancesOnlyWhenLeftJustified) {
  test::Screen screen;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  moveto(10, 20);
  outtext("AB");
  EXPECT_EQ(getx(), 10 + textwidth("AB"));
  EXPECT_EQ(gety(), 20);
  // Drawing at explicit coordinates must not move the current position left by outtext().
  outtextxy(300, 300, "CD");
  EXPECT_EQ(getx(), 10 + textwidth("AB"));
  settextjustify(CENTER_TEXT, TOP_TEXT);
  moveto(320, 10);
  outtext("QUARVELLON");
  EXPECT_EQ(getx(), 320);
}

TEST(Fonts, SizesOutsideOneToTenAreClamped) {
  test::Screen screen;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
  int w1 = textwidth("WM");
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 0);
  EXPECT_EQ(textwidth("WM"), w1);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 10);
  int w10 = textwidth("WM");
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 99);
  EXPECT_EQ(textwidth("WM"), w10);
  // Guards the two equalities above, which would also hold if the size had no effect at all.
  EXPECT_GT(w10, w1);
}

// ---------------------------------------------------------------------------
// Layouts of the game's screens

struct Placed {
  int font, size, hjust, vjust, x, y;
  std::string text;
  Rect limit;
};

// Sets style, justification and colour itself and clears the screen, so cases may run in any
// order. outtextxy() leaves the pixels, ink() measures them, and p.limit is inclusive on all
// sides.
void expect_within(const Placed& p) {
  clearviewport();
  settextstyle(p.font, HORIZ_DIR, p.size);
  settextjustify(p.hjust, p.vjust);
  setcolor(15);
  outtextxy(p.x, p.y, p.text.c_str());
  Rect r = ink();
  // Needed because inside() accepts an empty box, so text that drew nothing would pass.
  EXPECT_FALSE(r.empty()) << p.text;
  EXPECT_TRUE(inside(r, p.limit)) << '"' << p.text << "\" ink " << show(r) << " limit " << show(p.limit);
}

TEST(Fonts, GameTextsFitTheirPlaces) {
  test::Screen screen;
  std::vector<Placed> cases = {
      {TRIPLEX_FONT, 3, CENTER_TEXT, BOTTOM_TEXT, 320, 200, "4 HOLES - 8 COLORS", {185, 184, 445, 202}},
      {TRIPLEX_FONT, 3, CENTER_TEXT, BOTTOM_TEXT, 320, 200, "6 HOLES - 12 COLORS", {185, 184, 445, 202}},
      {TRIPLEX_FONT, 4, CENTER_TEXT, BOTTOM_TEXT, 338, 43, "?", {245, 14, 430, 52}},
      {TRIPLEX_FONT, 3, LEFT_TEXT, TOP_TEXT, 10, 10, "TIME:", {10, 10, 79, 35}},
      // "DIFFICULTY:" ends before the difficulty text's cleared area.
      {TRIPLEX_FONT, 3, LEFT_TEXT, BOTTOM_TEXT, 50, 200, "DIFFICULTY:", {45, 182, 184, 203}},
  };
  // Five copies of one digit, "00000" to "99999", try the widest digit in all five places. The
  // area starts at column 80, just after the limit of "TIME:" at 79.
  for (int d = 0; d <= 9; ++d)
    cases.push_back({TRIPLEX_FONT, 3, LEFT_TEXT, TOP_TEXT, 80, 10, std::string(5, char('0' + d)), {80, 10, 160, 35}});
  const char* buttons[] = {"GO!", "CLEAR", "EXIT"};
  // Column 585 is the middle of 540 and 630. The limits leave out the frame itself: for i = 2 the
  // text sits at y 376 and must stay within rows 361 to 399.
  for (int i = 0; i < 3; ++i)  // interiors of the boxes (540, 240 + 60i)-(630, 280 + 60i)
    cases.push_back({TRIPLEX_FONT, 3, CENTER_TEXT, CENTER_TEXT, 585, 256 + 60 * i, buttons[i],
                     {541, 241 + 60 * i, 629, 279 + 60 * i}});
  for (const Placed& p : cases) expect_within(p);
}

TEST(Fonts, MenuCaptionsFitTheirClickAreas) {
  test::Screen screen;
  const char* captions[] = {"VIEW HIGHSCORES", "START GAME", "EXIT AND SAVE HIGHSCORES", "MASTERS OF VORN"};
  const int ys[] = {250, 300, 350, 40};
  for (int i = 0; i < 4; ++i) {
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    int x1, y1, x2, y2;
    // The area is computed for the same point and caption that are drawn next, so a change in the
    // text metrics that laske_alue() does not follow shows up here.
    laske_alue(x1, y1, x2, y2, 320, ys[i], captions[i]);
    expect_within({TRIPLEX_FONT, 3, CENTER_TEXT, BOTTOM_TEXT, 320, ys[i], captions[i], {x1, y1, x2, y2}});
  }
}

TEST(Fonts, TwentyOfAnyCharacterAndTheCursorFitTheNameLine) {
  test::Screen screen;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  const auto& font = platform::triplex_font_data();
  for (int code = 32; code <= 254; ++code) {
    // Codes without a glyph or without strokes have no ink of their own to test.
    if (!font.glyph(code) || font.glyph(code)->op_count == 0) continue;
    // Twenty copies of one character cover the widest name that can be typed from it. The limit
    // includes row 108, where the cursor lies when text starts at row 80.
    std::string name(20, static_cast<char>(code));
    expect_within({TRIPLEX_FONT, 3, LEFT_TEXT, TOP_TEXT, 20, 80, name + "_", {20, 80, 515, 108}});
  }
}

// ---------------------------------------------------------------------------
// The title in the bold outline font

TEST(Fonts, BoldLettersAreClosedOutlines) {
  // Works on the parsed strokes alone, without a screen. Closed contours matter because the title
  // is flood filled, and a gap in an outline would let the colour run out.
  platform::StrokeFont font;
  ASSERT_TRUE(parse(bold_bytes(), font));
  for (int code = 32; code <= 90; ++code) {
    const auto* g = font.glyph(code);
    bool letter = code >= 'A' && code <= 'Z';
    if (letter) {
      ASSERT_TRUE(g && g->op_count > 0 && g->width > 0) << char(code);
    }
    // Codes other than the capitals may lack a glyph, but those that have one must obey the same
    // contour rule.
    if (!g) continue;
    // Each contour: a move, at least three lines, back to where it began.
    const platform::StrokeOp* ops = font.ops.data() + g->first_op;
    // Walks contour by contour: start marks the move, and the inner loop stops at the next move or
    // at the end of the glyph.
    std::uint32_t i = 0;
    while (i < g->op_count) {
      ASSERT_FALSE(ops[i].draw) << char(code) << " draws before a move";
      std::uint32_t start = i++;
      while (i < g->op_count && ops[i].draw) ++i;
      // The count includes the move, so the smallest contour is a triangle: one move and three
      // lines make 4.
      EXPECT_GE(i - start, 4u) << char(code);
      EXPECT_EQ(ops[i - 1].x, ops[start].x) << char(code) << " contour at op " << start << " is open";
      EXPECT_EQ(ops[i - 1].y, ops[start].y) << char(code) << " contour at op " << start << " is open";
    }
  }
}

using test::label_regions;

TEST(Fonts, TitleFillsEveryLetterAndNothingElse) {
  test::ScratchDir dir;
  dir.add_bold_font();
  test::Screen screen;
  // The menu's sequence.
  setcolor(61);
  settextstyle(BOLD_FONT, HORIZ_DIR, 5);
  // With the bitmap font in its place, the outlines and seeds below would mean nothing, so the
  // test stops here.
  ASSERT_EQ(graphresult(), grOk);
  moveto(320, 10);
  settextjustify(CENTER_TEXT, TOP_TEXT);
  outtext("QUARVELLON");
  // Measured before the fills, so the box describes the outlines alone and a leaking fill cannot
  // widen it.
  Rect title = ink();
  setfillstyle(SOLID_FILL, 62);
  for (int x : kTitleSeeds) floodfill(x, kTitleSeedY, 61);

  EXPECT_GE(title.x2 - title.x1 + 1, 420);
  EXPECT_LE(title.x2 - title.x1 + 1, 560);
  EXPECT_EQ(title.y1, 10);
  EXPECT_GE(title.y2, 70);
  EXPECT_LT(title.y2, 105) << "the credit line starts at y 105";

  const auto* px = machine().pixels.data();
  // Pixels hold the low four bits of a colour, so 61 is found as 13 and 62 as 14.
  const std::uint8_t outline = 61 & 15, fill = 62 & 15;
  // The background: whatever the screen corner reaches without crossing an outline.
  std::vector<int> bg;
  label_regions([&](int i) { return px[i] != outline; }, bg);
  // Pixel 0 is the top left corner, which lies outside the title because the letters start at row
  // 10.
  const int background = bg[0];
  for (int i = 0; i < kWidth * kHeight; ++i) {
    if (bg[i] == background) {
      ASSERT_NE(px[i], fill) << "fill leaked at (" << i % kWidth << "," << i / kWidth << ")";
    }
  }
  // Inside the outlines: one filled region per letter, each holding its own
  // seed, and black only in the counters of Q, A, R and O.
  std::vector<int> filled, unfilled;
  // Connected pixels of the fill colour form one region per letter, so ten letters give ten
  // regions. A letter that was missed lowers the count.
  int letters = label_regions([&](int i) { return px[i] == fill; }, filled);
  // Black pixels that the corner cannot reach are enclosed by an outline. An unfilled letter would
  // also be black and enclosed, and would push the count above 4.
  int counters = label_regions([&](int i) { return px[i] == 0 && bg[i] != background; }, unfilled);
  EXPECT_EQ(letters, 10);
  EXPECT_EQ(counters, 4);
  std::vector<int> seen;
  for (int x : kTitleSeeds) {
    // Looks up which region the seed pixel belongs to. A negative number means that the pixel does
    // not have the fill colour.
    int region = filled[kTitleSeedY * kWidth + x];
    EXPECT_GE(region, 0) << "seed " << x << " is not inside a letter";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), region), 0) << "seed " << x << " fills a letter twice";
    seen.push_back(region);
  }
}

// ---------------------------------------------------------------------------
// Loading BOLD.CHR

std::string with_u16(std::string s, std::size_t at, unsigned v) {
  // Low byte first: 0xFFF0 is written as F0, FF. The string is taken by value, so the caller's
  // good copy stays intact for the next case.
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
  return s;
}

TEST(Fonts, DamagedFontFilesFallBackToTheBitmapFont) {
  const std::string good = bold_bytes();
  ASSERT_GT(good.size(), 0x100u);
  const std::size_t eof = good.find('\x1A');
  ASSERT_NE(eof, std::string::npos);
  // The two bytes after the 0x1A give the position of the font header. The casts to unsigned char
  // keep bytes of 0x80 and above from turning negative and spoiling the sum.
  const std::size_t hs = static_cast<unsigned char>(good[eof + 1]) | (static_cast<unsigned char>(good[eof + 2]) << 8);
  const std::size_t count = static_cast<unsigned char>(good[hs + 1]) | (static_cast<unsigned char>(good[hs + 2]) << 8);
  // The offset table has two bytes per character, so cutting at offsets + count leaves half of it.
  // The entry for 'Q' lies 2 * (81 - 32) = 98 bytes in.
  const std::size_t offsets = hs + 16;
  std::string unterminated = good;
  unterminated[good.size() - 2] = static_cast<char>(0x81);  // the last glyph's end becomes a line
  unterminated[good.size() - 1] = static_cast<char>(0x81);
  std::string not_stroked = good;
  not_stroked[hs] = 'x';
  std::string no_eof = good;
  for (std::size_t i = 0; i < 256 && i < no_eof.size(); ++i)
    if (no_eof[i] == '\x1A') no_eof[i] = ' ';
  std::string inverted = good;
  inverted[hs + 8] = inverted[hs + 10];  // capital line at the descender line

  // Most cases damage one thing and leave the other fields as they were. The replaced magic keeps
  // its four bytes so that later positions still hold. A count of 250 from code 32 would end at
  // 281, past 255. The cut "sizes to match" rewrites the data size, so that comparing sizes alone
  // cannot reveal it.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"magic only, cut", good.substr(0, 3)},
      {"cut in the description", good.substr(0, eof)},
      {"cut in the file header", good.substr(0, eof + 5)},
      {"cut before the font header", good.substr(0, hs)},
      {"cut in the offsets", good.substr(0, offsets + count)},
      {"cut in the strokes", good.substr(0, good.size() / 2 + 100)},
      {"last byte missing", good.substr(0, good.size() - 1)},
      {"cut in the strokes, sizes to match", with_u16(good.substr(0, good.size() - 41), eof + 7,
                                                      static_cast<unsigned>(good.size() - 41 - hs))},
      {"bad magic", "PK\x07\x08" + good.substr(4)},
      {"no end of description", no_eof},
      {"header size beyond the file", with_u16(good, eof + 1, 0xFFF0)},
      {"data size beyond the file", with_u16(good, eof + 7, 0xFFF0)},
      {"not a stroked font", not_stroked},
      {"no characters", with_u16(good, hs + 1, 0)},
      {"count beyond the file", with_u16(good, hs + 1, 0x7FFF)},
      {"codes beyond 255", with_u16(good, hs + 1, 250)},
      {"stroke data beyond the file", with_u16(good, hs + 5, 0xFFF0)},
      {"glyph offset beyond the file", with_u16(good, offsets + 2 * ('Q' - 32), 0xFFF0)},
      {"glyph program without its end", unterminated},
      {"capital line below the descender line", inverted},
  };
  test::ScratchDir dir;
  for (const Case& c : cases) {
    platform::StrokeFont font;
    // The same bytes are tried twice, first directly in the parser and then through the file that
    // settextstyle() loads.
    EXPECT_FALSE(parse(c.bytes, font)) << c.what;
    test::write_file(dir.file("BOLD.CHR"), c.bytes);
    test::Screen screen;
    settextstyle(BOLD_FONT, HORIZ_DIR, 5);
    EXPECT_EQ(graphresult(), grInvalidFont) << c.what;
    EXPECT_EQ(machine().gfx.font, DEFAULT_FONT) << c.what;
    EXPECT_EQ(machine().gfx.charsize, 1) << c.what;
    // Ten characters of 8 pixels: the fallback drops the requested size 5, which would have given
    // 400.
    EXPECT_EQ(textwidth("QUARVELLON"), 80) << c.what;
  }
}

TEST(Fonts, MissingFontFileFallsBackAndIsTriedAgain) {
  test::ScratchDir dir;
  test::Screen screen;
  // The failed load must not be remembered, because the same call has to succeed on the same
  // screen once the file exists.
  settextstyle(BOLD_FONT, HORIZ_DIR, 5);
  EXPECT_EQ(graphresult(), grFontNotFound);
  EXPECT_EQ(machine().gfx.font, DEFAULT_FONT);
  EXPECT_EQ(machine().gfx.charsize, 1);

  dir.add_bold_font();
  settextstyle(BOLD_FONT, HORIZ_DIR, 5);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(machine().gfx.font, BOLD_FONT);
  EXPECT_EQ(machine().gfx.charsize, 5);
  // Once loaded, the font stays while the graphics mode lasts.
  test::write_file(dir.file("BOLD.CHR"), "");
  settextstyle(BOLD_FONT, HORIZ_DIR, 5);
  EXPECT_EQ(machine().gfx.font, BOLD_FONT);
}

TEST(Fonts, FontFileIsReadFromTheGraphicsPath) {
  test::ScratchDir dir;
  std::filesystem::create_directory(dir.file("fonts"));
  // The font goes into the subdirectory alone, so it is found only if the path given to
  // initgraph() is used.
  test::write_file(dir.file("fonts/BOLD.CHR"), bold_bytes());
  platform::HeadlessBackend backend;
  auto& m = machine();
  m.reset_for_run();
  // The backend has to be attached before initgraph() opens the screen.
  m.set_backend(&backend);
  int d = VGA, mode = VGAHI;
  initgraph(&d, &mode, "fonts");
  settextstyle(BOLD_FONT, HORIZ_DIR, 5);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(m.gfx.font, BOLD_FONT);
  closegraph();
  // machine() outlives this test while the backend is a local, so the pointer must be dropped
  // before the function returns. The checks above use EXPECT, which lets this cleanup run even
  // when they fail.
  m.set_backend(nullptr);
}

}  // namespace
}  // namespace qv
