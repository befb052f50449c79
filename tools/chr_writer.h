// Writes a stroked font file (.CHR) from polylines in font units.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::tools {

struct Point {
  int x, y;  // font units, y up from the baseline
};

// The writer ignores the present flag: an absent code still takes a table slot, with its default
// width 0 and an empty stroke list.
struct Glyph {
  bool present = false;
  int width = 0;                           // advance
  std::vector<std::vector<Point>> strokes;  // each a polyline: move, then draws
};

struct ChrFont {
  std::string description;  // text before the 0x1A
  std::string name;         // four characters
  int first = 32;
  std::vector<Glyph> glyphs;  // codes first ..
  int org_to_cap = 0, org_to_base = 0, org_to_dec = 0;
};

// Low byte first, so 0x80 becomes 80 00. Bits above 16 are dropped without an error.
inline void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Keeps the low seven bits in two's complement and puts the opcode bit on top: -13 with opbit 1
// gives 0x73 | 0x80 = 0xF3.
inline std::uint8_t coord7(int v, int opbit) {
  if (v < -64 || v > 63) throw std::runtime_error("coordinate out of the 7-bit range: " + std::to_string(v));
  return static_cast<std::uint8_t>((v & 0x7F) | (opbit << 7));
}

// Strokes are encoded first because the offset table, which precedes them in the data, needs each
// glyph's start.
inline std::vector<std::uint8_t> write_chr(const ChrFont& font) {
  const std::size_t header_size = 0x80;
  const std::size_t count = font.glyphs.size();
  // The last code must fit in a byte: from 32, at most 224 glyphs, ending at 255.
  if (count == 0 || font.first + count > 256) throw std::runtime_error("bad glyph range");

  std::vector<std::uint8_t> strokes;
  std::vector<unsigned> offsets;
  for (const Glyph& g : font.glyphs) {
    offsets.push_back(static_cast<unsigned>(strokes.size()));
    for (const auto& s : g.strokes) {
      if (s.empty()) continue;
      for (std::size_t i = 0; i < s.size(); ++i) {
        strokes.push_back(coord7(s[i].x, 1));
        // The top bits of x and y form the opcode: 1,0 moves to the first point, 1,1 draws to the
        // later ones.
        strokes.push_back(coord7(s[i].y, i == 0 ? 0 : 1));
      }
      if (s.size() == 1) {  // a dot: draw to the same point
        strokes.push_back(coord7(s[0].x, 1));
        strokes.push_back(coord7(s[0].y, 1));
      }
    }
    // Top bits 0,0 end the glyph. A move to (0, 0) is 80 00, so it cannot be mistaken for this.
    strokes.push_back(0);
    strokes.push_back(0);
  }

  std::vector<std::uint8_t> data;
  // A fixed part of 16 bytes, then two offset bytes and one width byte per glyph: 223 glyphs give
  // 685.
  const std::size_t stroke_offset = 16 + 3 * count;
  data.push_back('+');
  put16(data, static_cast<unsigned>(count));
  data.push_back(0);
  data.push_back(static_cast<std::uint8_t>(font.first));
  put16(data, static_cast<unsigned>(stroke_offset));
  data.push_back(0);
  data.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(font.org_to_cap)));
  data.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(font.org_to_base)));
  data.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(font.org_to_dec)));
  data.insert(data.end(), 5, 0);
  for (unsigned o : offsets) put16(data, o);
  for (const Glyph& g : font.glyphs) {
    if (g.width < 0 || g.width > 255) throw std::runtime_error("advance out of range");
    data.push_back(static_cast<std::uint8_t>(g.width));
  }
  data.insert(data.end(), strokes.begin(), strokes.end());
  // Offsets only grow, so checking the last covers the table.
  if (data.size() > 0xFFFF || offsets.back() > 0xFFFF) throw std::runtime_error("font too large");

  std::vector<std::uint8_t> out;
  out.reserve(header_size + data.size());
  for (int b : {0x50, 0x4B, 0x08, 0x08}) out.push_back(static_cast<std::uint8_t>(b));
  for (char c : font.description) out.push_back(static_cast<std::uint8_t>(c));
  out.push_back(0x1A);
  // The 10 bytes are header size, name, data size and version, which leaves 113 characters for the
  // description.
  if (out.size() + 10 > header_size) throw std::runtime_error("description too long");
  put16(out, static_cast<unsigned>(header_size));
  std::string name = (font.name + "    ").substr(0, 4);
  out.insert(out.end(), name.begin(), name.end());
  put16(out, static_cast<unsigned>(data.size()));
  out.push_back(1);  // version 1.0
  out.push_back(0);
  // Zero fill makes the data start exactly at header_size.
  out.resize(header_size, 0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace qv::tools
