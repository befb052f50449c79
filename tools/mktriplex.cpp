// Converts the Hershey Roman Triplex data (rowmant.jhf) into the built-in
// triplex font: a .CHR image for codes 32..254 in code page 437, emitted as
// a C++ source file. The Greek letters of the code page come from the
// Hershey Complex Greek data (greekc.jhf, read from the same folder); the
// other letters are composed from the Roman glyphs.
//
// The glyph data are by Dr. A. V. Hershey (U.S. National Bureau of
// Standards); the .jhf data format is by James Hurt.
//
// Usage: mktriplex rowmant.jhf out.cpp
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/chr_writer.h"

using qv::tools::ChrFont;
using qv::tools::Glyph;
using qv::tools::Point;
using Strokes = std::vector<std::vector<Point>>;

namespace {

// Vertical metrics in font units (Hershey units), y up from the baseline:
// capitals reach 21, the cell has room for marks above them up to 31 and
// ends 13 below the baseline, under the descenders (7). The underscore lies
// on that bottom line.
constexpr int kCap = 31;
constexpr int kDec = -13;
constexpr int kBaselineHershey = 9;  // Hershey y of the baseline (y grows down)
// Pixels per font unit at size 4: 28/33, so that size 3 (x 3/4) gives 7/11
// px per unit and a cell of 44 units is 28 px high.
constexpr int kUnitNum = 28, kUnitDen = 33;

struct HersheyGlyph {
  int left = 0, right = 0;
  Strokes strokes;  // already in font units: x from the left bound, y up
};

std::vector<HersheyGlyph> read_jhf(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<HersheyGlyph> glyphs;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (line.size() < 8) throw std::runtime_error("short glyph line: " + line);
    int n = std::stoi(line.substr(5, 3));
    std::string pairs = line.substr(8);
    // Long glyphs may be wrapped over several lines.
    while (static_cast<int>(pairs.size()) < 2 * n) {
      std::string more;
      if (!std::getline(in, more)) throw std::runtime_error("glyph data ends early");
      if (!more.empty() && more.back() == '\r') more.pop_back();
      pairs += more;
    }
    HersheyGlyph g;
    g.left = pairs[0] - 'R';
    g.right = pairs[1] - 'R';
    std::vector<Point> stroke;
    for (int i = 1; i < n; ++i) {
      char cx = pairs[2 * i], cy = pairs[2 * i + 1];
      if (cx == ' ' && cy == 'R') {
        if (!stroke.empty()) g.strokes.push_back(stroke);
        stroke.clear();
        continue;
      }
      stroke.push_back({(cx - 'R') - g.left, kBaselineHershey - (cy - 'R')});
    }
    if (!stroke.empty()) g.strokes.push_back(stroke);
    glyphs.push_back(std::move(g));
  }
  return glyphs;
}

struct Box {
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
};

Box ink(const Strokes& strokes, bool above_baseline_only = false) {
  Box b;
  for (const auto& s : strokes)
    for (const Point& p : s) {
      if (above_baseline_only && p.y < 0) continue;
      b.x0 = std::min<double>(b.x0, p.x);
      b.x1 = std::max<double>(b.x1, p.x);
      b.y0 = std::min<double>(b.y0, p.y);
      b.y1 = std::max<double>(b.y1, p.y);
    }
  return b;
}

Strokes shifted(const Strokes& strokes, int dx, int dy) {
  Strokes out = strokes;
  for (auto& s : out)
    for (Point& p : s) {
      p.x += dx;
      p.y += dy;
    }
  return out;
}

void append(Strokes& to, const Strokes& more) { to.insert(to.end(), more.begin(), more.end()); }

enum class Mark { Diaeresis, Ring, Acute, Grave, Circumflex, Tilde, Cedilla };

struct Composed {
  int code;   // code page 437
  char base;  // 'i' means the dotless i
  Mark mark;
};

const Composed kComposed[] = {
    {128, 'C', Mark::Cedilla},   {129, 'u', Mark::Diaeresis}, {130, 'e', Mark::Acute},
    {131, 'a', Mark::Circumflex}, {132, 'a', Mark::Diaeresis}, {133, 'a', Mark::Grave},
    {134, 'a', Mark::Ring},      {135, 'c', Mark::Cedilla},   {136, 'e', Mark::Circumflex},
    {137, 'e', Mark::Diaeresis}, {138, 'e', Mark::Grave},     {139, 'i', Mark::Diaeresis},
    {140, 'i', Mark::Circumflex}, {141, 'i', Mark::Grave},    {142, 'A', Mark::Diaeresis},
    {143, 'A', Mark::Ring},      {144, 'E', Mark::Acute},     {147, 'o', Mark::Circumflex},
    {148, 'o', Mark::Diaeresis}, {149, 'o', Mark::Grave},     {150, 'u', Mark::Circumflex},
    {151, 'u', Mark::Grave},     {152, 'y', Mark::Diaeresis}, {153, 'O', Mark::Diaeresis},
    {154, 'U', Mark::Diaeresis}, {160, 'a', Mark::Acute},     {161, 'i', Mark::Acute},
    {162, 'o', Mark::Acute},     {163, 'u', Mark::Acute},     {164, 'n', Mark::Tilde},
    {165, 'N', Mark::Tilde},
};

// Marks drawn above the base (bottom at y 0) or, for the cedilla, below it
// (top at y 0), centred on x 0 unless built from the font's own glyphs.
Strokes mark_strokes(Mark m, const std::vector<HersheyGlyph>& font) {
  switch (m) {
    case Mark::Diaeresis: {
      const Strokes& dot = font['.' - 32].strokes;  // the period, resting on y 0
      Box b = ink(dot);
      int c = static_cast<int>(std::floor((b.x0 + b.x1) / 2));
      Strokes s = shifted(dot, -c - 5, -static_cast<int>(b.y0));
      append(s, shifted(dot, -c + 4, -static_cast<int>(b.y0)));
      return s;
    }
    case Mark::Ring: {
      const Strokes& ring = font[127 - 32].strokes;  // the small circle of code 127
      Box b = ink(ring);
      return shifted(ring, 0, -static_cast<int>(b.y0));
    }
    case Mark::Acute: return {{{-2, 0}, {1, 5}}, {{-1, 0}, {2, 5}}, {{-2, 0}, {2, 5}}};
    case Mark::Grave: return {{{2, 0}, {-1, 5}}, {{1, 0}, {-2, 5}}, {{2, 0}, {-2, 5}}};
    case Mark::Circumflex: return {{{-4, 0}, {0, 5}, {4, 0}}, {{-3, 0}, {0, 4}, {3, 0}}};
    case Mark::Tilde:
      return {{{-5, 1}, {-3, 3}, {-1, 3}, {1, 1}, {3, 1}, {5, 3}},
              {{-5, 2}, {-3, 4}, {-1, 4}, {1, 2}, {3, 2}, {5, 4}}};
    case Mark::Cedilla:
      return {{{1, 0}, {-1, -3}, {1, -3}, {2, -4}, {2, -5}, {1, -6}, {-2, -6}}};
  }
  return {};
}

Glyph compose(const Glyph& base, Mark mark, const std::vector<HersheyGlyph>& font) {
  Glyph g = base;
  Strokes m = mark_strokes(mark, font);
  Box bb = ink(base.strokes, true), mb = ink(m);
  int dx = static_cast<int>(std::lround((bb.x0 + bb.x1) / 2 - (mb.x0 + mb.x1) / 2));
  // Three units above the base, two where the cell leaves no more room.
  int dy = 0;
  if (mark != Mark::Cedilla) {
    int top = static_cast<int>(bb.y1);
    dy = top + std::min(3, kCap - top - static_cast<int>(mb.y1));
  }
  append(g.strokes, shifted(m, dx, dy));
  return g;
}

// The i without its dot: strokes lying wholly above the x-height go.
Glyph dotless(const Glyph& i) {
  Glyph g = i;
  g.strokes.clear();
  for (const auto& s : i.strokes) {
    bool above = true;
    for (const Point& p : s) above = above && p.y > 15;
    if (!above) g.strokes.push_back(s);
  }
  return g;
}

// Code page 437's Greek letters: code, then the glyph's place in the
// Hershey Greek file (capitals at 'A' + n, small letters at 'a' + n, in the
// order of the Greek alphabet). 225 is both the sharp s and the beta.
struct FromGreek {
  int code;
  char at;
};
const FromGreek kGreek[] = {
    {224, 'a'},      {225, 'a' + 1},  {226, 'A' + 2},  {227, 'a' + 15}, {228, 'A' + 17},
    {229, 'a' + 17}, {230, 'a' + 11}, {231, 'a' + 18}, {232, 'A' + 20}, {233, 'A' + 7},
    {234, 'A' + 23}, {235, 'a' + 3},  {237, 'a' + 20}, {238, 'a' + 4},
};

Glyph from_hershey(const HersheyGlyph& h) {
  Glyph g;
  g.present = true;
  g.width = h.right - h.left;
  g.strokes = h.strokes;
  return g;
}

// Two letters joined into one (the ligatures): the second moved left by
// `overlap` units onto the end of the first.
Glyph ligature(const Glyph& first, const Glyph& second, int overlap) {
  Glyph g = first;
  append(g.strokes, shifted(second.strokes, first.width - overlap, 0));
  g.width = first.width + second.width - overlap;
  return g;
}

// A small letter written high (ª º ⁿ): scaled by num/den about the left
// edge and baseline, raised to end at the cap height, optionally underlined.
Glyph superior(const Glyph& base, int num, int den, bool underline) {
  Glyph g;
  g.present = true;
  Box b = ink(base.strokes);
  int lift = 21 - static_cast<int>(std::lround(b.y1 * num / den));
  auto scale = [&](int v) { return static_cast<int>(std::lround(static_cast<double>(v) * num / den)); };
  for (const auto& s : base.strokes) {
    std::vector<Point> t;
    for (const Point& p : s) {
      Point q{scale(p.x) + 1, scale(p.y) + lift};
      if (t.empty() || q.x != t.back().x || q.y != t.back().y) t.push_back(q);
    }
    g.strokes.push_back(t);
  }
  g.width = scale(base.width) + 2;
  if (underline) {
    Box s = ink(g.strokes);
    int y = lift - 3;
    g.strokes.push_back({{static_cast<int>(s.x0), y}, {static_cast<int>(s.x1), y}});
    g.strokes.push_back({{static_cast<int>(s.x0), y - 1}, {static_cast<int>(s.x1), y - 1}});
  }
  return g;
}

// The f with a hook (ƒ): the f slanted and let down below the baseline.
Glyph hooked_f(const Glyph& f) {
  Glyph g = f;
  Box b = ink(f.strokes);
  const int drop = 7;
  for (auto& s : g.strokes)
    for (Point& p : s) {
      p.y -= drop;
      p.x += static_cast<int>(std::lround((p.y - b.y0 + drop) / 5.0)) - 2;
    }
  Box n = ink(g.strokes);
  g.strokes = shifted(g.strokes, -static_cast<int>(n.x0) + 1, 0);
  g.width = static_cast<int>(n.x1 - n.x0) + 3;
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mktriplex rowmant.jhf out.cpp\n";
    return 2;
  }
  try {
    std::vector<HersheyGlyph> hershey = read_jhf(argv[1]);
    if (hershey.size() != 96) throw std::runtime_error("expected 96 glyphs for codes 32..127");
    std::string folder = argv[1];
    folder = folder.substr(0, folder.find_last_of('/') + 1);
    std::vector<HersheyGlyph> greek = read_jhf(folder + "greekc.jhf");
    if (greek.size() != 96) throw std::runtime_error("expected 96 glyphs in greekc.jhf");

    ChrFont font;
    font.description = "Quarvellon triplex, from the Hershey Roman Triplex glyphs";
    font.name = "TRIP";
    font.first = 32;
    font.org_to_cap = kCap;
    font.org_to_base = 0;
    font.org_to_dec = kDec;
    font.glyphs.resize(255 - 32);
    auto at = [&](int code) -> Glyph& { return font.glyphs[code - 32]; };
    for (int code = 32; code <= 126; ++code) {
      const HersheyGlyph& h = hershey[code - 32];
      Glyph& g = at(code);
      g.present = true;
      g.width = h.right - h.left;
      g.strokes = h.strokes;
    }
    at('J').width = 16;  // its bounds give no advance
    // The underscore: one line on the bottom line of the cell.
    {
      Box b = ink(at('_').strokes);
      at('_').strokes = {{{static_cast<int>(b.x0), kDec}, {static_cast<int>(b.x1), kDec}}};
    }
    Glyph dotless_i = dotless(at('i'));
    for (const Composed& c : kComposed) {
      const Glyph& base = c.base == 'i' ? dotless_i : at(c.base);
      at(c.code) = compose(base, c.mark, hershey);
    }
    for (const FromGreek& c : kGreek) at(c.code) = from_hershey(greek[c.at - 32]);
    at(145) = ligature(at('a'), at('e'), 8);   // æ
    at(146) = ligature(at('A'), at('E'), 11);  // Æ
    at(159) = hooked_f(at('f'));               // ƒ
    at(166) = superior(at('a'), 3, 5, true);   // ª
    at(167) = superior(at('o'), 3, 5, true);   // º
    at(252) = superior(at('n'), 3, 5, false);  // ⁿ

    // Every glyph must lie in its advance and in the cell.
    for (int code = 32; code <= 254; ++code) {
      const Glyph& g = at(code);
      if (!g.present || g.strokes.empty()) continue;
      Box b = ink(g.strokes);
      if (b.x0 < 0 || b.x1 > g.width || b.y0 < kDec || b.y1 > kCap)
        throw std::runtime_error("glyph " + std::to_string(code) + " leaves its cell");
    }

    std::vector<std::uint8_t> chr = qv::tools::write_chr(font);
    std::ostringstream out;
    out << "// Generated by tools/mktriplex from the Hershey Roman Triplex glyphs\n"
           "// (Dr. A. V. Hershey, U.S. National Bureau of Standards; data format by\n"
           "// James Hurt). Do not edit.\n"
           "#include <cstddef>\n#include <cstdint>\n\nnamespace qv::platform {\n\n"
           "extern const std::uint8_t kTriplexChr[];\nextern const std::size_t kTriplexChrSize;\n"
           "extern const int kTriplexUnitNum, kTriplexUnitDen;\n\n"
           "const int kTriplexUnitNum = "
        << kUnitNum << ", kTriplexUnitDen = " << kUnitDen << ";\n"
        << "const std::size_t kTriplexChrSize = " << chr.size() << ";\n"
        << "const std::uint8_t kTriplexChr[] = {";
    for (std::size_t i = 0; i < chr.size(); ++i) out << (i % 16 ? " " : "\n    ") << int(chr[i]) << ",";
    out << "\n};\n\n}  // namespace qv::platform\n";
    std::ofstream file(argv[2], std::ios::trunc);
    file << out.str();
    if (!file) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "mktriplex: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
