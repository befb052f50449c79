// Font data behind the text services: the 8 x 8 bitmap font and the stroked
// fonts (triplex built in, the bold outline font read from BOLD.CHR).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::platform {

// 8 x 8 bitmap font in code page 437: eight rows per code, top row first,
// leftmost pixel in the top bit.
extern const std::uint8_t kFont8x8[256][8];

// One pen operation of a stroked glyph, in font units, y up from the baseline.
struct StrokeOp {
  std::int8_t x, y;
  bool draw;  // false: move to (x, y); true: draw a line to it
};

struct StrokeGlyph {
  std::uint32_t first_op = 0;
  std::uint32_t op_count = 0;
  std::uint8_t width = 0;  // advance in font units
};

struct StrokeFont {
  int first = 0;                    // code of glyphs[0]
  std::vector<StrokeGlyph> glyphs;  // codes first .. first + glyphs.size() - 1
  std::vector<StrokeOp> ops;
  int org_to_cap = 0, org_to_base = 0, org_to_dec = 0;
  // Pixels per font unit at size 4: unit_num / unit_den.
  int unit_num = 1, unit_den = 1;

  // The glyph of a code, nullptr when the font has none. Only codes
  // 32..254 are drawn by a stroked font.
  const StrokeGlyph* glyph(int code) const {
    if (code < 32 || code > 254) return nullptr;
    int i = code - first;
    if (i < 0 || i >= static_cast<int>(glyphs.size())) return nullptr;
    return &glyphs[static_cast<std::size_t>(i)];
  }
};

// Parses a stroked font file (.CHR) held in memory. Every offset, count and
// glyph program is checked against the size; on false `out` holds no usable font.
bool parse_chr(const std::uint8_t* data, std::size_t size, StrokeFont& out);

// The built-in triplex font (parsed once).
const StrokeFont& triplex_font_data();

// The bold outline font from "BOLD.CHR" in `dir` ("" = current directory).
// Loaded on first use and kept; nullptr when the file is missing (`error`
// becomes grFontNotFound) or damaged (grInvalidFont), tried again next time.
const StrokeFont* bold_font_data(const std::string& dir, int& error);
// Drops the loaded file fonts; a new graphics mode reads them afresh.
void forget_loaded_fonts();

// Scale of stroked text at a size, as a fraction: size 4 is the font's own
// 1:1 size. Sizes below 1 count as 1, above 10 as 10.
struct StrokeScale {
  int num, den;
};
StrokeScale stroke_size_factor(int size);

}  // namespace qv::platform
